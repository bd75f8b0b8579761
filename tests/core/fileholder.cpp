// A small Windows program of the tests' own, another process beside the test's:
//
//   file_holder hold PATH SHARING   opens PATH as an editor would, sharing it with others for
//                                   what SHARING names (r read, w write, d delete, - nothing)
//   file_holder save PATH [DATA]    saves a notebook over PATH through the core, with the data
//                                   folder DATA when given, and stops after its first piece, so
//                                   that the test can end it there
//
// Either says "ready" on its output once it got so far, then waits for its input to close.
// Exit status: 0 done, 1 the file could not be opened, 64 wrong arguments.

#include "atomicfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

#include <windows.h>

namespace {

void readyAndWait()
{
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
}

DWORD sharingOf(const QByteArray &letters)
{
    DWORD sharing = 0;
    if (letters.contains('r'))
        sharing |= FILE_SHARE_READ;
    if (letters.contains('w'))
        sharing |= FILE_SHARE_WRITE;
    if (letters.contains('d'))
        sharing |= FILE_SHARE_DELETE;
    return sharing;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the command line in wide characters, so that any name reaches the program whole.
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 64;
    const QString mode = arguments[1];
    const QString path = arguments[2];

    if (mode == u"hold" && arguments.size() == 4) {
        const HANDLE file = ::CreateFileW(path.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE,
                                          sharingOf(arguments[3].toLatin1()), nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 1;
        readyAndWait();
        ::CloseHandle(file);
        return 0;
    }
    if (mode == u"save") {
        const QByteArray piece(1 << 16, 'n');
        // The first piece, then a wait inside the write, held until the test says so.
        const FilePieces content = [&piece]() -> PieceSource {
            return [&piece, given = false]() mutable -> std::optional<QByteArrayView> {
                if (!given) {
                    given = true;
                    return piece;
                }
                readyAndWait();
                return std::nullopt;
            };
        };
        const FileWriteResult result = WriteFileSafely(path, content, arguments.value(3));
        return result.ok ? 0 : 1;
    }
    return 64;
}
