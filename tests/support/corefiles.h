#pragma once

#include "formats/notebookfile.h"
#include "recovery/recoverycopy.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

// Small helpers shared by the file tests: raw bytes in and out of real files, notebook files
// built record by record, and a writer program run as this user or as an ordinary one.
namespace corefiles {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool putBytes(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// The bytes WriteNotebookFile writes for notebook: the writer's own pieces, joined.
inline QByteArray notebookFileBytes(const Notebook &notebook)
{
    QByteArray bytes;
    const PieceSource source = NotebookFilePieces(notebook)();
    while (const std::optional<QByteArrayView> piece = source())
        bytes += *piece;
    return bytes;
}

// The record of a store, which names its copy that is whole.
inline QString recordPath(const RecoveryStore &store)
{
    return QDir(store.folder()).filePath(QStringLiteral("record.json"));
}

// The recovery copy as a test that waits for the keeper's writer may read it: only once the
// record is there, as read() removes a copy without one, such as the first copy while the writer
// is still writing its record.
inline std::optional<RecoveryCopy> keptCopy(RecoveryStore &store)
{
    if (!QFileInfo::exists(recordPath(store)))
        return std::nullopt;
    return store.read();
}

inline std::optional<RecoveryCopy> keptCopy(RecoveryStore &&store)
{
    return keptCopy(store);
}

// The copy as a store's write of a notebook to begin from.
inline RecoveryUpdate based(const RecoveryCopy &copy)
{
    return {RecoveryUpdate::Base{copy.notebook, copy.fileAsLastSeen},
            {},
            copy.selectedPage,
            copy.keptAt};
}

inline QByteArray record(QByteArrayView page)
{
    return page.toByteArray() + "\r\n" + PageMarker + "\r\n";
}

// A file of records for the pages given, followed by empty ones up to count records.
inline QByteArray records(const QList<QByteArray> &pages, int count = 20)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += record(i < pages.size() ? QByteArrayView(pages[i]) : QByteArrayView());
    return bytes;
}

#ifdef Q_OS_UNIX
// A named pipe, or a device node that reads and writes nothing (the numbers of the null device),
// made at path: what a save must never replace. False when it cannot be made here (a device node
// needs root).
inline bool makeNode(const QString &path, bool pipe)
{
    const QByteArray name = QFile::encodeName(path);
    return (pipe ? ::mkfifo(name.constData(), 0644)
                 : ::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 3))) == 0;
}

// Whether path itself (a link is not followed) is still the node makeNode made.
inline bool isNode(const QString &path, bool pipe)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return pipe ? S_ISFIFO(status.st_mode)
                : S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

// The data rows "pipe" and "throughLink" of a test on the four targets: a pipe, a device node,
// and a link to each.
inline void addNodeRows()
{
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("named pipe") << true << false;
    QTest::newRow("device node") << false << false;
    QTest::newRow("link to a named pipe") << true << true;
    QTest::newRow("link to a device node") << false << true;
}
#endif

// How a program ended: its exit code (-1 when it did not finish on its own within a minute) and
// its output and errors together.
struct Run
{
    int exitCode = -1;
    QString output;
};

inline Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

#ifdef Q_OS_UNIX
// Runs command, a program and its arguments, as the ordinary user 65534 through setpriv, with
// helper, one of the tests' own programs, run from a copy that the user can reach wherever the
// command names it: the build folder may lie where only its owner may enter (a home folder, a
// clone in a folder made by mktemp -d). The copy is in a folder of its own (mode 0755) in the
// temporary folder, gone when this returns. Nothing when the command cannot be run so here (no
// setpriv, not root, no copy the user can run), which shows as an exit code other than the
// writer's 0 or 1.
inline std::optional<Run> runAsOrdinaryUser(QStringList command, const QString &helper)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString test = QStandardPaths::findExecutable(QStringLiteral("test"));
    QTemporaryDir folder;
    if (setpriv.isEmpty() || test.isEmpty() || !folder.isValid())
        return std::nullopt;
    const QString copy = folder.filePath(QFileInfo(helper).fileName());
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    if (!QFile::setPermissions(folder.path(), open) || !QFile::copy(helper, copy) ||
        !QFile::setPermissions(copy, open))
        return std::nullopt;
    for (QString &part : command) {
        if (part == helper)
            part = copy;
    }
    const QStringList asUser{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups")};
    // A temporary folder the user may not enter (TMPDIR set to one of root's) leaves the copy
    // out of reach too.
    if (run(setpriv, asUser + QStringList{test, QStringLiteral("-x"), copy}).exitCode != 0)
        return std::nullopt;
    Run result = run(setpriv, asUser + command);
    if (result.exitCode != 0 && result.exitCode != 1)
        return std::nullopt;
    return result;
}
#endif

} // namespace corefiles
