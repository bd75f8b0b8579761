// Saves through the real main window onto what an unlucky user or an attacker puts in the way:
// a named pipe, a device node or a link to one chosen in Save As; a notebook with two names; a
// file of another user's with the set-group-ID bit; a file size limit set on the running program
// with prlimit; a file with two names on a disk that fills up during the in-place write; and a
// file of 4 GB to open. The file is checked on disk byte for byte, with its links, owner and
// mode; the user must be told, naming the file, and the work must stay in the window. The fault
// suite runs as root; a case that needs a right or a tool the machine lacks is skipped with a
// message.

#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "storage/savebackup.h"
#include "support/corefiles.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = ScriptedDialogs::Shown::Kind;

const QByteArray English = "usa\r\n12648447\r\n0\r\n";

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

bool prlimit(const QStringList &arguments)
{
    QProcess process;
    process.start(u"prlimit"_s, QStringList{u"--pid"_s, QString::number(::getpid())} + arguments);
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Opens path in the window and types after its first page, so that the notebook is modified
// and differs from the file.
void openAndType(WindowFixture &f, const QString &path)
{
    f.test.dialogs.queueFileName(path);
    f.window->mnuAvaa_Click();
    f.editor().moveCursor(QTextCursor::End);
    QTest::keyClicks(&f.editor(), u" typed"_s);
    f.test.dialogs.clearShown();
}

} // namespace

class SaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void saveAsOntoWhatIsNotAFile_data();
    void saveAsOntoWhatIsNotAFile();
    void notebookWithTwoNames();
    void anotherUsersFileWithTheSetGroupIdBit();
    void fileSizeLimitOnTheRunningProgram();
    void inPlaceWriteOnAFullDisk();
    void inPlaceSaveKilledThenTheNextStart_data();
    void inPlaceSaveKilledThenTheNextStart();
    void fileOfFourGigabytes();

private:
    int m_checked = 0;
};

void SaveFaults::cleanupTestCase()
{
    qInfo("save faults: %d saves through the window checked on disk", m_checked);
}

void SaveFaults::saveAsOntoWhatIsNotAFile_data()
{
    corefiles::addNodeRows();
}

// Refused as Open refuses it, with a message that names the file; the node stays a node (a device
// that reads and writes nothing, in the test's own folder), and the notebook stays modified and
// untitled.
void SaveFaults::saveAsOntoWhatIsNotAFile()
{
    QFETCH(bool, pipe);
    QFETCH(bool, throughLink);
    WindowFixture f(English);
    const QString node = f.folder.filePath(u"node.vhk"_s);
    if (!corefiles::makeNode(node, pipe))
        QSKIP("making a device node needs root (CAP_MKNOD)");
    const QString chosen = throughLink ? f.folder.filePath(u"link.vhk"_s) : node;
    if (throughLink)
        QVERIFY(QFile::link(node, chosen));
    const QStringList before = entries(f.folder.path());

    QTest::keyClicks(&f.editor(), u"work"_s);
    f.test.dialogs.queueFileName(chosen);
    f.window->mnuTallennaNimella_Click();

    QCOMPARE(f.test.dialogs.shown().size(), 2);
    const ScriptedDialogs::Shown &told = f.test.dialogs.shown()[1];
    QCOMPARE(told.kind, Kind::Message);
    QCOMPARE(told.icon, Dialogs::Icon::Critical);
    QCOMPARE(
        told.text,
        u"The file %1 could not be saved.\n\nThe target is not an ordinary file"_s.arg(chosen));
    QVERIFY(f.window->currentNotebook().Modified());
    QCOMPARE(f.window->currentNotebook().CurrentPath(), UntitledPath(f.programFolder));
    QCOMPARE(f.page(1), u"work"_s);
    QVERIFY(corefiles::isNode(node, pipe));
    if (throughLink)
        QCOMPARE(QFileInfo(chosen).symLinkTarget(), node);
    QCOMPARE(entries(f.folder.path()), before);
    ++m_checked;
}

// Both names see the saved notebook, and the save backup of the in-place write is gone.
void SaveFaults::notebookWithTwoNames()
{
    WindowFixture f;
    const QString path = f.folder.filePath(u"vihko.vhk"_s);
    const QString other = f.folder.filePath(u"other name.vhk"_s);
    QVERIFY(corefiles::putBytes(path, corefiles::records({"shared"})));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statusOf(path).st_ino;

    openAndType(f, path);
    f.window->mnuTallenna_Click();
    QVERIFY(f.test.dialogs.shown().isEmpty());
    QVERIFY(!f.window->currentNotebook().Modified());
    const QByteArray saved = NotebookFileBytes(f.window->currentNotebook()).bytes;
    QCOMPARE(corefiles::fileBytes(path), saved);
    QCOMPARE(corefiles::fileBytes(other), saved);
    QCOMPARE(statusOf(path).st_ino, inode);
    QCOMPARE(statusOf(path).st_nlink, nlink_t(2));
    QVERIFY(!QFileInfo::exists(SaveBackupPath(f.dataFolder(), path)));
    ++m_checked;
}

// Root saving another user's file leaves it that user's, with its whole mode.
void SaveFaults::anotherUsersFileWithTheSetGroupIdBit()
{
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    WindowFixture f;
    const QString path = f.folder.filePath(u"theirs.vhk"_s);
    QVERIFY(corefiles::putBytes(path, corefiles::records({"theirs"})));
    const QByteArray name = QFile::encodeName(path);
    QCOMPARE(::chown(name.constData(), 1000, 1000), 0);
    QCOMPARE(::chmod(name.constData(), 02664), 0);

    openAndType(f, path);
    f.window->mnuTallenna_Click();
    QVERIFY(f.test.dialogs.shown().isEmpty());
    QCOMPARE(corefiles::fileBytes(path), NotebookFileBytes(f.window->currentNotebook()).bytes);
    const struct stat status = statusOf(path);
    QCOMPARE(status.st_uid, uid_t(1000));
    QCOMPARE(status.st_gid, gid_t(1000));
    QCOMPARE(status.st_mode & 07777, mode_t(02664));
    ++m_checked;
}

// A file size limit set on the running program (ulimit -f) fails the write instead of ending
// the program with SIGXFSZ: the user is told, the old file stays, and the work stays.
void SaveFaults::fileSizeLimitOnTheRunningProgram()
{
    if (QStandardPaths::findExecutable(u"prlimit"_s).isEmpty())
        QSKIP("prlimit (util-linux) is not installed");
    WindowFixture f(English);
    const QString path = f.folder.filePath(u"vihko.vhk"_s);
    const QByteArray old = corefiles::records({"old"});
    QVERIFY(corefiles::putBytes(path, old));
    openAndType(f, path);
    f.showPage(2, QString(20'000, u'x'));

    QVERIFY2(prlimit({u"--fsize=4096:unlimited"_s}), "prlimit could not set the limit");
    f.window->mnuTallenna_Click();
    QVERIFY(prlimit({u"--fsize=unlimited:unlimited"_s}));

    QCOMPARE(f.test.dialogs.shown().size(), 1);
    QCOMPARE(f.test.dialogs.shown()[0].text,
             u"The file %1 could not be saved.\n\nThe file is too large"_s.arg(path));
    QVERIFY(f.window->currentNotebook().Modified());
    QCOMPARE(corefiles::fileBytes(path), old);
    QCOMPARE(entries(f.folder.path()), (QStringList{u"asetus.ini"_s, u"vihko.vhk"_s}));

    // Without the limit the same window saves.
    f.test.dialogs.clearShown();
    f.window->mnuTallenna_Click();
    QVERIFY(f.test.dialogs.shown().isEmpty());
    QCOMPARE(corefiles::fileBytes(path), NotebookFileBytes(f.window->currentNotebook()).bytes);
    ++m_checked;
}

// A file with two names on a disk that fills up while it is written in place: the message names
// the save backup, which holds the whole notebook, and the notebook stays modified.
void SaveFaults::inPlaceWriteOnAFullDisk()
{
    WindowFixture f(English);
    const QString disk = f.folder.filePath(u"disk"_s);
    QVERIFY(QDir().mkpath(disk));
    // In a mount namespace of the test's own the small disk goes away with the test.
    if (::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("vihkura-inplace", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") !=
        0) {
        QSKIP(qPrintable(u"mounting a small tmpfs is not allowed here (%1)"_s.arg(
            QString::fromLocal8Bit(std::strerror(errno)))));
    }
    struct Unmount
    {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(disk)};

    const QString path = disk + u"/vihko.vhk"_s;
    QVERIFY(corefiles::putBytes(path, corefiles::records({QByteArray(16'000, 'o')})));
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(disk + u"/second.vhk"_s).constData()),
             0);
    // All the room that is left goes to a filler, so the new notebook, larger than the old one,
    // cannot be written in the room the old one leaves.
    struct statvfs room = {};
    QCOMPARE(::statvfs(QFile::encodeName(disk).constData(), &room), 0);
    QVERIFY(corefiles::putBytes(disk + u"/filler"_s,
                                QByteArray(qint64(room.f_bavail) * qint64(room.f_bsize), 'f')));

    openAndType(f, path);
    f.showPage(2, QString(30'000, u'n'));
    f.window->mnuTallenna_Click();

    const QString copy = SaveBackupPath(f.dataFolder(), path);
    QCOMPARE(f.test.dialogs.shown().size(), 1);
    QCOMPARE(f.test.dialogs.shown()[0].text,
             u"The file %1 could not be saved.\n\nThere is no space left on the disk\n\nThe whole "
             u"notebook is kept in the save backup %2."_s.arg(path, copy));
    QCOMPARE(corefiles::fileBytes(copy), NotebookFileBytes(f.window->currentNotebook()).bytes);
    QVERIFY(f.window->currentNotebook().Modified());

    // With room again the next Save writes the file, asks nothing (the file was changed by
    // this program's own write) and removes the copy.
    QVERIFY(QFile::remove(disk + u"/filler"_s));
    f.test.dialogs.clearShown();
    f.window->mnuTallenna_Click();
    QVERIFY(f.test.dialogs.shown().isEmpty());
    QCOMPARE(corefiles::fileBytes(path), NotebookFileBytes(f.window->currentNotebook()).bytes);
    QCOMPARE(corefiles::fileBytes(disk + u"/second.vhk"_s), corefiles::fileBytes(path));
    QVERIFY(!QFileInfo::exists(copy));
    QVERIFY(!f.window->currentNotebook().Modified());
    ++m_checked;
}

void SaveFaults::inPlaceSaveKilledThenTheNextStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a notebook") << u"vihko.vhk"_s;
    QTest::newRow("a notebook named like a note") << u"report.file"_s;
    QTest::newRow("a notebook named like the new notes") << u"x.note"_s;
    QTest::newRow("a name without a suffix") << u"muistio"_s;
}

// A notebook with two names is saved in place by a run of the program's core (savewriter) that
// is killed as it cuts the file. The next start of the window finds the save by its note,
// whatever the notebook is called, names the file and its backup, and Yes writes the whole
// notebook into both names. The user's own files in the data folder, some named as the notes
// once were, stay byte for byte, and nothing of the save is left.
void SaveFaults::inPlaceSaveKilledThenTheNextStart()
{
    QFETCH(QString, name);
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    if (strace.isEmpty())
        QSKIP("strace is not installed; scripts/install-deps test installs it");
    WindowFixture f(English);
    const QString path = f.folder.filePath(name);
    const QString second = f.folder.filePath(u"second-"_s + name);
    const QString saved = f.folder.filePath(u"saved.vhk"_s);
    const QByteArray old = corefiles::records({"vanha"});
    const QByteArray whole = corefiles::records({"uusi vihko", "toinen sivu"});
    QVERIFY(corefiles::putBytes(path, old));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    QVERIFY(corefiles::putBytes(saved, whole));
    const QMap<QString, QByteArray> users{{u"mynotes.file"_s, "omat muistiinpanot"},
                                          {u"x.file"_s, ""},
                                          {u"tyo.vhk.file"_s, QFile::encodeName(path)}};
    QVERIFY(QDir().mkpath(f.dataFolder()));
    for (auto file = users.begin(); file != users.end(); ++file)
        QVERIFY(corefiles::putBytes(f.dataFolder() + u'/' + file.key(), file.value()));

    QProcess writer;
    writer.setProcessChannelMode(QProcess::MergedChannels);
    writer.start(strace,
                 {u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, u"inject=ftruncate:signal=KILL"_s,
                  QStringLiteral(SAVE_WRITER), path, saved, saved, f.dataFolder()});
    QVERIFY2(writer.waitForFinished(60'000), "savewriter under strace did not end");
    const QString output = QString::fromUtf8(writer.readAll());
    if (output.contains(u"ptrace"_s))
        QSKIP("strace cannot trace here (ptrace is not permitted)");
    QVERIFY2(!output.contains(u"saved"_s), qPrintable(output));
    const QString backup = SaveBackupPath(f.dataFolder(), path);
    QCOMPARE(corefiles::fileBytes(backup), whole);

    f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
    f.startAgain();
    f.window->startUp({});

    QCOMPARE(f.test.dialogs.shown().size(), 1);
    const QString asked = f.test.dialogs.shown()[0].text;
    QCOMPARE(f.test.dialogs.shown()[0].kind, Kind::Question);
    QVERIFY2(asked.contains(path) && asked.contains(backup), qPrintable(asked));
    QCOMPARE(corefiles::fileBytes(path), whole);
    QCOMPARE(corefiles::fileBytes(second), whole);
    for (auto file = users.begin(); file != users.end(); ++file)
        QCOMPARE(corefiles::fileBytes(f.dataFolder() + u'/' + file.key()), file.value());
    QCOMPARE(entries(f.dataFolder() + u'/' + SaveBackupFolder), QStringList());
    ++m_checked;
}

// Refused from its size before anything is read; the window stays as it was.
void SaveFaults::fileOfFourGigabytes()
{
    WindowFixture f(English);
    f.openFirstPage(u"kept"_s);
    const QString path = f.folder.filePath(u"huge.vhk"_s);
    QFile huge(path);
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(qint64(4) << 30));
    huge.close();
    f.test.dialogs.queueFileName(path);
    f.window->mnuAvaa_Click();
    QCOMPARE(f.test.dialogs.shown().size(), 2);
    QCOMPARE(f.test.dialogs.shown()[1].text,
             u"The file %1 could not be opened.\n\nThe file is too large"_s.arg(path));
    QCOMPARE(f.page(1), u"kept"_s);
    QVERIFY(f.window->currentNotebook().CurrentPath() != path);
}

QTEST_MAIN(SaveFaults)
#include "tst_savefaults.moc"
