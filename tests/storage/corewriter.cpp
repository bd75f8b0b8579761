// A small program of the tests' own: writes a notebook or settings file, or reads a notebook,
// through the core and tells how it went, so that a test can run it under strace, with a file
// size limit or as another user and then look at the file. It reports through writev(), not
// write(), so that a test which makes every write() fail still hears the answer.
//
//   core_writer notebook PATH SIZE [LIMIT [DATA]]   page 1 holds SIZE letters; LIMIT caps the
//                                                  file size ("-" for no cap); an in-place write
//                                                  keeps its save backup in the folder DATA
//   core_writer settings PATH [DATA]
//   core_writer read PATH
//   core_writer keep DATA FOLDER                   keeps a recovery copy of a notebook for the
//                                                  program folder FOLDER in the data folder DATA
//   core_writer restore DATA FOLDER                reads that copy back; fails when there is none
//
// A failure is reported as "failed (cause N): reason", N being the FileErrorCause's number.
// Exit status: 0 done, 1 failed with a reason, 2 failed without one, 64 wrong arguments.

#include "formats/notebookfile.h"
#include "formats/settingsfile.h"
#include "notebook/notebook.h"
#include "recovery/recoverycopy.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/uio.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

int report(bool ok, const QString &reason, FileErrorCause cause)
{
    QByteArray line =
        ok ? QByteArray("ok\n")
           : "failed (cause " + QByteArray::number(int(cause)) + "): " + reason.toUtf8() + '\n';
    iovec part{line.data(), std::size_t(line.size())};
    ::writev(2, &part, 1);
    if (ok)
        return 0;
    return reason.isEmpty() ? 2 : 1;
}

// The core itself keeps SIGXFSZ from ending the program, so nothing is done about it here.
bool limitFileSize(const char *limit)
{
    const rlim_t bytes = std::strtoull(limit, nullptr, 10);
    const rlimit value{bytes, bytes};
    return ::setrlimit(RLIMIT_FSIZE, &value) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 64;
    const QByteArray mode = argv[1];
    const QString path = QString::fromLocal8Bit(argv[2]);

    if (mode == "notebook" && argc >= 4) {
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, QString(std::atoi(argv[3]), u'n'));
        for (int page = 2; page <= Notebook::PageCount; ++page)
            notebook.SetPageText(page, u"new"_s);
        if (argc >= 5 && QByteArray(argv[4]) != "-" && !limitFileSize(argv[4]))
            return 64;
        const QString data = argc >= 6 ? QString::fromLocal8Bit(argv[5]) : QString();
        const NotebookWriteResult result = WriteNotebookFile(path, notebook, data);
        return report(result.ok, result.error, result.cause);
    }
    if (mode == "settings") {
        const QString data = argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString();
        const FileWriteResult result = WriteSettings(path, Settings{u"usa"_s, 1, 2}, data);
        return report(result.ok, result.error, result.cause);
    }
    if (mode == "keep" && argc >= 4) {
        RecoveryUpdate update;
        RecoveryUpdate::Base base{Notebook(QString()), FileIdentity()};
        base.notebook.SetPageText(1, u"kept"_s);
        update.base = std::move(base);
        update.keptAt = QDateTime::currentDateTimeUtc();
        const bool kept = RecoveryStore(path, QString::fromLocal8Bit(argv[3])).write(update);
        return report(kept, kept ? QString() : u"not kept"_s, FileErrorCause::Other);
    }
    if (mode == "restore" && argc >= 4) {
        const bool read = RecoveryStore(path, QString::fromLocal8Bit(argv[3])).read().has_value();
        return report(read, read ? QString() : u"nothing restored"_s, FileErrorCause::Other);
    }
    if (mode == "read") {
        Notebook notebook(u"untitled"_s);
        const NotebookReadResult result = ReadNotebookFile(path, notebook);
        return report(result.status != NotebookReadResult::Status::Unreadable, result.error,
                      result.cause);
    }
    return 64;
}
