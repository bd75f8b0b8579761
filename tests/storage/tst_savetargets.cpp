// Every kind of file a save can meet, written through the real core: pipes, device nodes and
// links to them, which are refused and left as they are; files with more than one name, another
// owner, a set-group-ID bit or a name of 255 bytes, which are written and keep all of it; a
// writable file in a folder an ordinary user cannot write; and a kill at every step of the
// in-place write. The file is checked byte for byte, with its links, owner and mode, and nothing
// may be left beside it. The machine runs these as root; a case that needs a right or a tool the
// machine lacks is skipped with a message.

#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "formats/settingsfile.h"
#include "notebook/notebook.h"
#include "storage/savebackup.h"
#include "support/corefiles.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

struct Status
{
    mode_t mode = 0; // type and permission bits
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
    ino_t inode = 0;
};

Status statusOf(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {status.st_mode, status.st_uid, status.st_gid, status.st_nlink, status.st_ino};
}

} // namespace

class SaveTargetsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_folder; // where the file is saved
    QString m_data;   // where an in-place write keeps its save backup
    const QByteArray m_old = records({"the old notebook\r\nwith two lines", "page two"});
    int m_checked = 0;

    QString path() const { return m_folder + u"/vihko.vhk"_s; }

    static Notebook newNotebook(qsizetype size)
    {
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, QString(size, u'n'));
        return notebook;
    }

    // What core_writer writes for "notebook PATH SIZE".
    static QByteArray writerBytes(int size)
    {
        QList<QByteArray> pages(20, "new");
        pages[0] = QByteArray(size, 'n');
        return records(pages);
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System);
    }

    // What a write left in the data folder, besides an empty folder of save backups.
    QStringList leftInData() const
    {
        QStringList left = entries(m_data);
        if (entries(m_data + u'/' + SaveBackupFolder).isEmpty())
            left.removeAll(SaveBackupFolder);
        return left;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Open to the ordinary user of the cases that run as one.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther));
    }

    void init()
    {
        const QString name = QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        m_folder = m_dir.filePath(name);
        m_data = m_dir.filePath(name + u"-data"_s);
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QDir().mkpath(m_data));
    }

    void cleanupTestCase() { qInfo("save targets: %d files checked on disk", m_checked); }

    void notRegularTargets_data() { addNodeRows(); }

    // Neither the notebook nor the settings writer replaces a pipe or a device with a file. The
    // device is one that reads and writes nothing, in the test's own folder, so that even a
    // writer that opened it would harm nothing.
    void notRegularTargets()
    {
        QFETCH(bool, pipe);
        QFETCH(bool, throughLink);
        const QString node = m_folder + u"/node"_s;
        if (!makeNode(node, pipe))
            QSKIP("making a device node needs root (CAP_MKNOD)");
        const QString target = throughLink ? path() : node;
        if (throughLink)
            QVERIFY(QFile::link(node, target));
        const QStringList before = entries(m_folder);

        const NotebookWriteResult notebook = WriteNotebookFile(target, newNotebook(10), m_data);
        QVERIFY(!notebook.ok);
        QCOMPARE(notebook.error, u"Not a regular file"_s);
        QVERIFY(notebook.saveBackup.isEmpty());
        const FileWriteResult settings = WriteSettings(target, Settings{}, m_data);
        QVERIFY(!settings.ok);
        QCOMPARE(settings.error, u"Not a regular file"_s);

        QVERIFY(isNode(node, pipe));
        if (throughLink)
            QCOMPARE(QFileInfo(target).symLinkTarget(), node);
        QCOMPARE(entries(m_folder), before);
        QCOMPARE(leftInData(), QStringList());
        ++m_checked;
    }

    void hardLinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("notebook") << u"notebook"_s;
        QTest::newRow("settings") << u"settings"_s;
    }

    // Every name of the file sees the new content: the file is written in place.
    void hardLinks()
    {
        QFETCH(QString, kind);
        QVERIFY(putBytes(path(), m_old));
        const QString other = m_folder + u"/other-name.vhk"_s;
        QCOMPARE(
            ::link(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()), 0);
        const Status before = statusOf(path());

        QByteArray expected;
        if (kind == u"notebook") {
            const NotebookWriteResult written =
                WriteNotebookFile(path(), newNotebook(5000), m_data);
            QVERIFY2(written.ok, qPrintable(written.error));
            expected = notebookFileBytes(newNotebook(5000));
        } else {
            const FileWriteResult written = WriteSettings(path(), Settings{}, m_data);
            QVERIFY2(written.ok, qPrintable(written.error));
            expected = SettingsBytes(Settings{});
        }
        QCOMPARE(fileBytes(path()), expected);
        QCOMPARE(fileBytes(other), expected);
        const Status after = statusOf(path());
        QCOMPARE(after.inode, before.inode);
        QCOMPARE(after.links, nlink_t(2));
        QCOMPARE(after.mode, before.mode);
        QCOMPARE(entries(m_folder), (QStringList{u"other-name.vhk"_s, u"vihko.vhk"_s}));
        QCOMPARE(leftInData(), QStringList());
        ++m_checked;
    }

    // A link to a notebook stays a link, and the notebook it names is written.
    void symbolicLinkStays()
    {
        const QString real = m_folder + u"/real.vhk"_s;
        QVERIFY(putBytes(real, m_old));
        QVERIFY(QFile::link(u"real.vhk"_s, path()));
        const NotebookWriteResult written = WriteNotebookFile(path(), newNotebook(10), m_data);
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(QFileInfo(path()).symLinkTarget(), real);
        QCOMPARE(fileBytes(real), notebookFileBytes(newNotebook(10)));
        QCOMPARE(entries(m_folder), (QStringList{u"real.vhk"_s, u"vihko.vhk"_s}));
        ++m_checked;
    }

    void inPlaceWithoutASaveBackup_data()
    {
        QTest::addColumn<QString>("data"); // relative to the test's folder; empty for none
        QTest::addColumn<QString>("reason");
        QTest::newRow("no data folder") << QString() << u"No folder for a save backup"_s;
        QTest::newRow("data folder below a file") << u"vihko.vhk/data"_s << u"Not a directory"_s;
    }

    // A file that only an in-place write would keep whole is not written at all when its
    // save backup cannot be made: the old file stays, with both its names.
    void inPlaceWithoutASaveBackup()
    {
        QFETCH(QString, data);
        QFETCH(QString, reason);
        QVERIFY(putBytes(path(), m_old));
        const QString other = m_folder + u"/other-name.vhk"_s;
        QCOMPARE(
            ::link(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()), 0);
        const QString dataFolder = data.isEmpty() ? QString() : m_folder + u'/' + data;

        const NotebookWriteResult written = WriteNotebookFile(path(), newNotebook(10), dataFolder);
        QVERIFY(!written.ok);
        QVERIFY2(written.error.endsWith(reason), qPrintable(written.error));
        // The message names the folder that failed, not the notebook's own.
        QCOMPARE(written.failedFolder,
                 data.isEmpty() ? QString() : dataFolder + u'/' + SaveBackupFolder);
        QVERIFY(written.saveBackup.isEmpty());
        QCOMPARE(fileBytes(path()), m_old);
        QCOMPARE(fileBytes(other), m_old);
        QCOMPARE(entries(m_folder), (QStringList{u"other-name.vhk"_s, u"vihko.vhk"_s}));
        ++m_checked;
    }

    void ownerAndMode_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<uint>("mode");
        // For the ordinary user 65534: whether the folder is the user's own.
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("root, another user's file") << true << 1000u << 1000u << 0644u << true;
        QTest::newRow("root, another user's private file")
            << true << 1000u << 1000u << 0600u << true;
        QTest::newRow("root, set-group-ID bit") << true << 0u << 1000u << 02664u << true;
        QTest::newRow("root, another user's, set-group-ID")
            << true << 1000u << 1000u << 02664u << true;
        QTest::newRow("root, read-only for everyone") << true << 0u << 0u << 0444u << true;
        // The folder takes no new file from the user, but the file may be written.
        QTest::newRow("user, own file, folder not writable")
            << false << 65534u << 65534u << 0644u << false;
        QTest::newRow("user, root's file open to all, folder not writable")
            << false << 0u << 0u << 0666u << false;
        // A new file cannot be given root's ownership, so the user's own folder does not help.
        QTest::newRow("user, root's file open to all, own folder")
            << false << 0u << 0u << 0666u << true;
        // The new file must be given the group and the bit again. (Of a group the user is not
        // in, the system itself drops the bit at any write.)
        QTest::newRow("user, set-group-ID, own folder")
            << false << 65534u << 65534u << 02664u << true;
        QTest::newRow("user, set-group-ID, folder not writable")
            << false << 65534u << 65534u << 02664u << false;
    }

    // A save by root, or by an ordinary user who may write the file, keeps its owner, its group
    // and its whole mode.
    void ownerAndMode()
    {
        QFETCH(bool, asRoot);
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(uint, mode);
        QFETCH(bool, folderWritable);
        if (::geteuid() != 0)
            QSKIP("giving files to other users and running as one needs root");
        QVERIFY(putBytes(path(), m_old));
        const QByteArray name = QFile::encodeName(path());
        QCOMPARE(::chown(name.constData(), owner, group), 0);
        QCOMPARE(::chmod(name.constData(), mode), 0);
        const QByteArray folder = QFile::encodeName(m_folder);
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        if (!asRoot && folderWritable)
            QCOMPARE(::chown(folder.constData(), 65534, 65534), 0);
        // The writer's data folder is the writer's own.
        if (!asRoot)
            QCOMPARE(::chown(QFile::encodeName(m_data).constData(), 65534, 65534), 0);

        const QStringList arguments{u"notebook"_s, path(), u"300"_s, u"-"_s, m_data};
        const std::optional<Run> result =
            asRoot ? std::optional<Run>(run(QStringLiteral(CORE_WRITER), arguments))
                   : runAsOrdinaryUser(QStringList{QStringLiteral(CORE_WRITER)} + arguments,
                                       QStringLiteral(CORE_WRITER));
        if (!result)
            QSKIP("could not run core_writer as user 65534 through setpriv");
        QVERIFY2(result->exitCode == 0, qPrintable(result->output));
        QCOMPARE(fileBytes(path()), writerBytes(300));
        const Status after = statusOf(path());
        QCOMPARE(uint(after.owner), owner);
        QCOMPARE(uint(after.group), group);
        QCOMPARE(uint(after.mode & 07777), mode);
        QCOMPARE(entries(m_folder), QStringList{u"vihko.vhk"_s});
        QCOMPARE(leftInData(), QStringList());
        ++m_checked;
    }

    void longNames_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("250 bytes") << 250;
        QTest::newRow("255 bytes") << 255;
        // Two bytes a letter: 125 letters and the suffix make 254 bytes.
        QTest::newRow("254 bytes of letters beyond ASCII") << -254;
    }

    // Every save works, not only the first that creates the file.
    void longNames()
    {
        QFETCH(int, bytes);
        const QString suffix = u".vhk"_s;
        const QString stem = bytes > 0 ? QString(bytes - suffix.size(), u'x')
                                       : QString((-bytes - suffix.size()) / 2, u'ä');
        const QString target = m_folder + u'/' + stem + suffix;
        QCOMPARE(QFile::encodeName(QFileInfo(target).fileName()).size(), qAbs(bytes));
        for (const int size : {10, 2000, 30}) {
            const NotebookWriteResult written =
                WriteNotebookFile(target, newNotebook(size), m_data);
            QVERIFY2(written.ok, qPrintable(written.error));
            QCOMPARE(fileBytes(target), notebookFileBytes(newNotebook(size)));
            QCOMPARE(entries(m_folder), QStringList{stem + suffix});
        }
        ++m_checked;
    }

    void killDuringInPlaceWrite_data()
    {
        QTest::addColumn<QString>("step"); // strace's -e inject for a SIGKILL at that step
        QTest::newRow("opening the file") << u"inject=openat:signal=KILL:when=%1"_s;
        QTest::newRow("each write") << u"inject=write:signal=KILL:when=%1"_s;
        QTest::newRow("each sync") << u"inject=fsync:signal=KILL:when=%1"_s;
        QTest::newRow("naming the whole copy") << u"inject=linkat:signal=KILL:when=%1"_s;
        QTest::newRow("renaming the copy into place") << u"inject=renameat:signal=KILL:when=%1"_s;
        QTest::newRow("cutting the file") << u"inject=ftruncate:signal=KILL:when=%1"_s;
        QTest::newRow("removing the copy") << u"inject=unlinkat:signal=KILL:when=%1"_s;
    }

    // A kill at any system call of a given kind, the first, the second and so on until one the
    // write never reaches: the file is the old notebook or the new one whole, or the recovery
    // copy is the new one whole.
    void killDuringInPlaceWrite()
    {
        QFETCH(QString, step);
        const QString strace = QStandardPaths::findExecutable(u"strace"_s);
        if (strace.isEmpty())
            QSKIP("strace is not installed; scripts/install-deps test installs it");
        const QString other = m_folder + u"/other-name.vhk"_s;
        const QString copy = SaveBackupPath(m_data, path());
        // Large enough for many writes, so that kills fall between them too.
        constexpr int Size = 600'000;
        const QByteArray newBytes = writerBytes(Size);

        int kills = 0;
        for (int when = 1; when < 400; ++when) {
            QFile::remove(path());
            QFile::remove(other);
            QFile::remove(copy);
            QVERIFY(putBytes(path(), m_old));
            QCOMPARE(
                ::link(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()),
                0);
            QProcess writer;
            writer.setProcessChannelMode(QProcess::MergedChannels);
            writer.start(strace, {u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, step.arg(when),
                                  QStringLiteral(CORE_WRITER), u"notebook"_s, path(),
                                  QString::number(Size), u"-"_s, m_data});
            QVERIFY2(writer.waitForFinished(60'000), "core_writer under strace did not end");
            const QString output = QString::fromUtf8(writer.readAll());
            if (output.contains(u"ptrace"_s))
                QSKIP("strace cannot trace here (ptrace is not permitted)");

            const QByteArray found = fileBytes(path());
            const bool fileWhole = found == m_old || found == newBytes;
            const bool copyWhole = fileBytes(copy) == newBytes;
            QVERIFY2(fileWhole || copyWhole,
                     qPrintable(u"kill at %1: the file holds %2 bytes of neither notebook and the "
                                u"save backup is not whole"_s.arg(step.arg(when))
                                    .arg(found.size())));
            QCOMPARE(fileBytes(other), found);
            ++m_checked;
            // strace ends with the signal that ended its program; a write that was never killed
            // ends as a complete save.
            if (writer.exitStatus() == QProcess::NormalExit) {
                QVERIFY2(writer.exitCode() == 0, qPrintable(output));
                QCOMPARE(found, newBytes);
                QVERIFY(!QFileInfo::exists(copy));
                break;
            }
            ++kills;
        }
        qInfo("%d kills at %s, each left a whole notebook", kills,
              qPrintable(step.arg(u"1.."_s + QString::number(kills))));
        QVERIFY(kills > 0);
    }
};

QTEST_GUILESS_MAIN(SaveTargetsTest)
#include "tst_savetargets.moc"
