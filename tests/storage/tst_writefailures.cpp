#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "formats/settingsfile.h"
#include "notebook/notebook.h"
#include "storage/savebackup.h"
#include "support/corefiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

#include <sched.h>
#include <sys/mount.h>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

Q_DECLARE_METATYPE(FileErrorCause)

// Writes that fail for real: a missing folder, immutable files and folders, a read-only mount,
// a full disk, a file size limit, system calls made to fail under strace and a user without
// write access. Every failure must leave the old file byte for byte as it was, leave no stray
// file beside it and report a reason. The machine runs these as root, so permission bits alone
// would not stop a write; where a technique needs a right or tool the machine lacks, the case
// is skipped with a message.
class WriteFailuresTest : public QObject
{
    Q_OBJECT

    // Undoes a mount or an attribute when the test ends, also when a check failed on the way.
    struct Undo
    {
        std::function<void()> step;
        ~Undo()
        {
            if (step)
                step();
        }
    };

    QTemporaryDir m_dir;
    QString m_folder;
    const QByteArray m_old = records({"the old notebook\r\nwith two lines", "page two"});

    QString path() const { return m_folder + u"/vihko.vhk"_s; }

    static bool tool(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    // The cause in the writer's report "failed (cause N): reason".
    static QString causeIn(FileErrorCause cause) { return u"(cause %1)"_s.arg(int(cause)); }

    static constexpr char OtherUserSkipped[] =
        "could not run core_writer as user 65534 through setpriv: it needs root, util-linux and a "
        "temporary folder that other users may enter";

    // Runs the writer as the unprivileged user 65534 on a folder that user may look into but not
    // write to; nothing when that cannot be done on this machine.
    std::optional<Run> runAsOtherUser(const QStringList &arguments) const
    {
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadOther | QFile::ExeOther;
        if (!QFile::setPermissions(m_folder, open))
            return std::nullopt;
        return runAsOrdinaryUser(QStringList{QStringLiteral(CORE_WRITER)} + arguments,
                                 QStringLiteral(CORE_WRITER));
    }

    static Notebook newNotebook(qsizetype size)
    {
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, QString(size, u'n'));
        return notebook;
    }

    QStringList folderEntries() const
    {
        return QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                        QDir::System);
    }

    // The old file is there byte for byte, with nothing left beside it.
    bool oldFileIntact() const
    {
        return fileBytes(path()) == m_old && folderEntries() == QStringList{u"vihko.vhk"_s};
    }

private slots:
    // In a mount namespace of the test's own, the mounts made below go away with the test
    // however it ends; where one cannot be made, each case undoes its mount itself.
    void initTestCase()
    {
        if (::unshare(CLONE_NEWNS) == 0)
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    }

    void init()
    {
        // A folder of its own for every case, open to other users for the permission case.
        m_folder = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                                  QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther));
        QVERIFY(putBytes(path(), m_old));
    }

    void pathBelowARegularFile()
    {
        const QString below = path() + u"/asetus.ini"_s;
        const NotebookWriteResult notebook = WriteNotebookFile(below, newNotebook(10));
        QVERIFY(!notebook.ok);
        QVERIFY(!notebook.error.isEmpty());
        const FileWriteResult settings = WriteSettings(below, Settings{});
        QVERIFY(!settings.ok);
        QVERIFY(!settings.error.isEmpty());
        QVERIFY(oldFileIntact());
    }

    void missingFolder()
    {
        const QString inMissing = m_folder + u"/no folder/vihko.vhk"_s;
        const NotebookWriteResult notebook = WriteNotebookFile(inMissing, newNotebook(10));
        QVERIFY(!notebook.ok);
        QCOMPARE(notebook.cause, FileErrorCause::NotFound);
        const FileWriteResult settings = WriteSettings(inMissing, Settings{});
        QCOMPARE(settings.cause, FileErrorCause::NotFound);
        QVERIFY(oldFileIntact());
    }

    void immutable_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }

    // An immutable file cannot be written at all. A writable file in an immutable folder is
    // written in place, through a save backup that is gone again afterwards.
    void immutable()
    {
        QFETCH(bool, folder);
        const QString target = folder ? m_folder : path();
        if (!tool(u"chattr"_s, {u"+i"_s, target}))
            QSKIP("chattr +i failed: it needs root and a file system with the immutable flag");
        Undo undo{[target] { tool(u"chattr"_s, {u"-i"_s, target}); }};

        const QString data = m_dir.filePath(u"data"_s);
        const NotebookWriteResult notebook = WriteNotebookFile(path(), newNotebook(10), data);
        QCOMPARE(notebook.ok, folder);
        QCOMPARE(notebook.error.isEmpty(), folder);
        QVERIFY(notebook.saveBackup.isEmpty());
        if (!folder)
            QCOMPARE(notebook.cause, FileErrorCause::NoPermission);
        if (folder) {
            QCOMPARE(fileBytes(path()), NotebookFileBytes(newNotebook(10)).bytes);
            QCOMPARE(folderEntries(), QStringList{u"vihko.vhk"_s});
            QVERIFY(!QFileInfo::exists(SaveBackupPath(data, path())));
        }
        const FileWriteResult settings = WriteSettings(path(), Settings{}, data);
        QCOMPARE(settings.ok, folder);
        QCOMPARE(settings.error.isEmpty(), folder);
        if (!folder)
            QCOMPARE(settings.cause, FileErrorCause::NoPermission);
        if (folder) {
            QCOMPARE(fileBytes(path()), SettingsBytes(Settings{}));
            QCOMPARE(folderEntries(), QStringList{u"vihko.vhk"_s});
            QVERIFY(!QFileInfo::exists(SaveBackupPath(data, path())));
        } else {
            QVERIFY(oldFileIntact());
        }
    }

    void readOnlyMount()
    {
        if (!tool(u"mount"_s, {u"--bind"_s, m_folder, m_folder}))
            QSKIP("mount --bind failed: a read-only bind mount needs root (CAP_SYS_ADMIN)");
        Undo undo{[this] { tool(u"umount"_s, {m_folder}); }};
        if (!tool(u"mount"_s, {u"-o"_s, u"remount,bind,ro"_s, m_folder}))
            QSKIP("could not remount the bind mount read-only");

        const NotebookWriteResult result = WriteNotebookFile(path(), newNotebook(10));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"Read-only"_s), qPrintable(result.error));
        QCOMPARE(result.cause, FileErrorCause::ReadOnlyFileSystem);
        QVERIFY(oldFileIntact());
    }

    void fullDisk_data()
    {
        QTest::addColumn<bool>("fillFirst");
        QTest::addColumn<int>("size");
        QTest::newRow("larger than the disk") << false << 200'000;
        // The new file is small enough to sit in the write buffer until the end.
        QTest::newRow("disk already full") << true << 10;
    }

    void fullDisk()
    {
        QFETCH(bool, fillFirst);
        QFETCH(int, size);
        if (!tool(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, m_folder}))
            QSKIP("mount -t tmpfs failed: a small disk to fill needs root (CAP_SYS_ADMIN)");
        Undo undo{[this] { tool(u"umount"_s, {m_folder}); }};
        QVERIFY(putBytes(path(), m_old));
        if (fillFirst) {
            QFile filler(m_folder + u"/filler"_s);
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
            filler.close();
        }
        const QStringList entries = folderEntries();

        const NotebookWriteResult result = WriteNotebookFile(path(), newNotebook(size));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(u"No space left"_s), qPrintable(result.error));
        QCOMPARE(result.cause, FileErrorCause::NoSpace);
        QCOMPARE(fileBytes(path()), m_old);
        QCOMPARE(folderEntries(), entries);
    }

    void injected_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("fault"); // strace's -e option, empty for none
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<FileErrorCause>("cause");

        QTest::newRow("no fault") << u"notebook"_s << QString() << 10 << QString()
                                  << FileErrorCause::Other;
        QTest::newRow("write, large")
            << u"notebook"_s << u"inject=write:error=ENOSPC:when=1+"_s << 300'000
            << u"No space left on device"_s << FileErrorCause::NoSpace;
        // The whole file fits in the write buffer, so the first write happens on the way out.
        QTest::newRow("write, buffered")
            << u"notebook"_s << u"inject=write:error=ENOSPC:when=1+"_s << 10
            << u"No space left on device"_s << FileErrorCause::NoSpace;
        QTest::newRow("settings write")
            << u"settings"_s << u"inject=write:error=ENOSPC:when=1+"_s << 0
            << u"No space left on device"_s << FileErrorCause::NoSpace;
        QTest::newRow("write, quota")
            << u"notebook"_s << u"inject=write:error=EDQUOT:when=1+"_s << 10
            << u"Disk quota exceeded"_s << FileErrorCause::QuotaExceeded;
        QTest::newRow("fsync") << u"notebook"_s << u"inject=fsync:error=EIO"_s << 10
                               << u"Input/output error"_s << FileErrorCause::InputOutput;
        QTest::newRow("settings fsync") << u"settings"_s << u"inject=fsync:error=EIO"_s << 0
                                        << u"Input/output error"_s << FileErrorCause::InputOutput;
        QTest::newRow("rename") << u"notebook"_s << u"inject=renameat:error=EACCES"_s << 10
                                << u"Permission denied"_s << FileErrorCause::NoPermission;
        // The second fsync is the folder's, after the rename: by then the new file is safely on
        // disk under its name, so the save stands.
        QTest::newRow("folder fsync") << u"notebook"_s << u"inject=fsync:error=EIO:when=2"_s << 10
                                      << QString() << FileErrorCause::Other;
    }

    void injected()
    {
        QFETCH(QString, mode);
        QFETCH(QString, fault);
        QFETCH(int, size);
        QFETCH(QString, reason);
        QFETCH(FileErrorCause, cause);
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (strace.isEmpty())
            QSKIP("strace is not installed; scripts/install-deps test installs it");

        QStringList arguments{u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s};
        if (!fault.isEmpty())
            arguments << u"-e"_s << fault;
        arguments << QStringLiteral(CORE_WRITER) << mode << path();
        if (mode == u"notebook")
            arguments << QString::number(size);
        const Run result = run(strace, arguments);
        if (result.output.contains(u"ptrace"_s))
            QSKIP("strace cannot trace here (ptrace is not permitted)");

        if (reason.isEmpty()) {
            QCOMPARE(result.exitCode, 0);
            QList<QByteArray> pages(20, "new");
            pages[0] = QByteArray(size, 'n');
            QCOMPARE(fileBytes(path()), records(pages));
            return;
        }
        QVERIFY2(result.exitCode == 1, qPrintable(result.output));
        QVERIFY2(result.output.contains(reason), qPrintable(result.output));
        QVERIFY2(result.output.contains(causeIn(cause)), qPrintable(result.output));
        QVERIFY(oldFileIntact());
    }

    void fileSizeLimit()
    {
        const Run result =
            run(QStringLiteral(CORE_WRITER), {u"notebook"_s, path(), u"100000"_s, u"4096"_s});
        QVERIFY2(result.exitCode == 1, qPrintable(result.output));
        QVERIFY2(result.output.contains(u"File too large"_s), qPrintable(result.output));
        QVERIFY2(result.output.contains(causeIn(FileErrorCause::TooLarge)),
                 qPrintable(result.output));
        QVERIFY(oldFileIntact());
    }

    // A recovery copy that would pass the file size limit fails and says so, as a save does,
    // rather than ending the program with SIGXFSZ, and the typing it keeps with it.
    void recoveryCopyOverFileSizeLimit()
    {
        const QString prlimit = QStandardPaths::findExecutable(u"prlimit"_s);
        if (prlimit.isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        const Run result = run(prlimit, {u"--fsize=16"_s, QStringLiteral(CORE_WRITER), u"keep"_s,
                                         m_folder + u"-data"_s, m_folder});
        QVERIFY2(result.exitCode == 1, qPrintable(result.output));
        QVERIFY2(result.output.contains(u"not kept"_s), qPrintable(result.output));
        QVERIFY(oldFileIntact());
    }

    void otherUserRefused_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("notebook") << u"notebook"_s;
        QTest::newRow("settings") << u"settings"_s;
    }

    void otherUserRefused()
    {
        QFETCH(QString, mode);
        const std::optional<Run> result = runAsOtherUser({mode, path(), u"10"_s});
        if (!result)
            QSKIP(OtherUserSkipped);
        QVERIFY2(result->exitCode == 1, qPrintable(result->output));
        QVERIFY2(result->output.contains(u"Permission denied"_s), qPrintable(result->output));
        QVERIFY2(result->output.contains(causeIn(FileErrorCause::NoPermission)),
                 qPrintable(result->output));
        QVERIFY(oldFileIntact());
    }

    void otherUserCannotRead()
    {
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
        const std::optional<Run> result = runAsOtherUser({u"read"_s, path()});
        if (!result)
            QSKIP(OtherUserSkipped);
        QVERIFY2(result->exitCode == 1, qPrintable(result->output));
        QVERIFY2(result->output.contains(u"Permission denied"_s), qPrintable(result->output));
        QVERIFY2(result->output.contains(causeIn(FileErrorCause::NoPermission)),
                 qPrintable(result->output));
    }

    void tooLargeToRead_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("one byte over the limit") << LargestReadableFile + 1;
        QTest::newRow("4 GB") << (qint64(4) << 30);
    }

    // Refused from its size alone, before anything is read or allocated: the file is sparse, so
    // reading it would take long and fill the memory.
    void tooLargeToRead()
    {
        QFETCH(qint64, size);
        QFile big(path());
        QVERIFY(big.resize(size));
        Notebook notebook = newNotebook(10);
        const auto before = notebook.Pages();
        bool stepped = false;
        QElapsedTimer timer;
        timer.start();
        const NotebookReadResult read =
            ReadNotebookFile(path(), notebook, [&](int) { stepped = true; });
        qInfo("refused in %lld ms", qlonglong(timer.elapsed()));
        QCOMPARE(read.status, NotebookReadResult::Status::Unreadable);
        QCOMPARE(read.error, u"File too large"_s);
        QCOMPARE(notebook.Pages(), before);
        QVERIFY(!stepped);
    }

    // A file under the size limit for which the memory cannot be had (an address space limit far
    // below its size) is refused with the reason, and the program goes on.
    void noMemoryToRead()
    {
#ifdef VIHKURA_SANITIZED
        QSKIP("a sanitizer's shadow memory takes more address space than prlimit --as leaves");
#endif
        const QString prlimit = QStandardPaths::findExecutable(u"prlimit"_s);
        if (prlimit.isEmpty())
            QSKIP("prlimit (util-linux) is not installed");
        QFile big(path());
        QVERIFY(big.resize(LargestReadableFile));
        const Run result = run(
            prlimit, {u"--as=%1"_s.arg(300 << 20), QStringLiteral(CORE_WRITER), u"read"_s, path()});
        QVERIFY2(result.exitCode == 1, qPrintable(result.output));
        QVERIFY2(result.output.contains(u"Cannot allocate memory"_s), qPrintable(result.output));
    }
};

QTEST_GUILESS_MAIN(WriteFailuresTest)
#include "tst_writefailures.moc"
