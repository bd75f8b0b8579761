// Saves onto a disk that is full: a tmpfs of 256 KB, filled up but for a little room, holds the
// notebook being saved over (or the program's folder with the untitled notebook). The old file
// must stay byte for byte, the user must be told and the notebook must stay modified; a save to a
// place with room then succeeds. The settings file on a full disk keeps what it held. Mounting
// needs root; without it the test says so and skips.

#include "faultfiles.h"
#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "recovery/recoverycopy.h"
#include "storage/savebackup.h"
#include "support/corefiles.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

using namespace Qt::Literals::StringLiterals;

class DiskFullTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void settingsSurviveAFullDisk();
    void aFullDataFolderIsNamed();
    void aFullDataFolderWhileTypingIsToldAndRetried();

private:
    qint64 freeBytes() const;
    // Fills the disk so that only `room` bytes stay free.
    bool fillLeaving(qint64 room);

    QTemporaryDir m_dir;
    QString m_full; // the mount point of the small disk
    bool m_mounted = false;
    int m_saves = 0;
};

void DiskFullTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_full = m_dir.filePath(u"full"_s);
    QVERIFY(QDir().mkpath(m_full));
    // In a mount namespace of the test's own the small disk goes away with the test, however
    // it ends; where one cannot be made the mount is undone in cleanupTestCase.
    if (::unshare(CLONE_NEWNS) == 0)
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (::mount("vihkura-full", QFile::encodeName(m_full).constData(), "tmpfs", 0,
                "size=256k,mode=0700") != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QSKIP(qPrintable(u"mounting a small tmpfs is not allowed here (%1), so the saves onto a "
                         u"full disk were skipped"_s.arg(why)));
    }
    m_mounted = true;
}

void DiskFullTest::cleanupTestCase()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_full).constData(), MNT_DETACH);
    qInfo("full disk: %d failed writes checked", m_saves);
}

void DiskFullTest::init()
{
    const QDir full(m_full);
    for (const QString &name : full.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        QVERIFY(QFile::remove(full.filePath(name)));
}

void DiskFullTest::cleanup()
{
    init();
}

qint64 DiskFullTest::freeBytes() const
{
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(m_full).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_bsize);
}

bool DiskFullTest::fillLeaving(qint64 room)
{
    const qint64 filler = freeBytes() - room;
    return filler > 0 &&
           corefiles::putBytes(QDir(m_full).filePath(u"filler"_s), QByteArray(filler, 'x')) &&
           freeBytes() <= room;
}

void DiskFullTest::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Save over an opened notebook") << u"save"_s;
    QTest::newRow("Save As over a notebook") << u"saveAs"_s;
    QTest::newRow("Save of the untitled notebook") << u"untitled"_s;
}

void DiskFullTest::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, how);
    const bool untitled = how == u"untitled"_s;

    // The program's folder is on the full disk only when the untitled notebook is saved there.
    const QString programFolder = untitled ? m_full : m_dir.filePath(u"program"_s);
    QVERIFY(QDir().mkpath(programFolder));
    const QString target =
        untitled ? UntitledPath(programFolder) : QDir(m_full).filePath(u"notebook.vhk"_s);

    // The old file: a notebook of about 80 KB. The new one has the same pages and more, so
    // writing it needs more room than is left.
    QRandomGenerator random(7);
    Notebook old(target);
    for (int page = 1; page <= Notebook::PageCount; ++page)
        old.SetPageText(page, faults::pageText(random, page, 4'000));
    QVERIFY(WriteNotebookFile(target, old).ok);
    const QByteArray oldBytes = corefiles::fileBytes(target);
    QVERIFY(oldBytes.size() > 64 * 1024);

    WindowFixture fault({.programFolder = programFolder});
    Ohjelma &window = *fault.window;
    ScriptedDialogs &dialogs = fault.test.dialogs;
    if (how == u"save"_s || untitled) {
        dialogs.queueFileName(target);
        window.mnuAvaa_Click();
    } else {
        const QString source = m_dir.filePath(u"source.vhk"_s);
        QVERIFY(WriteNotebookFile(source, old).ok);
        dialogs.queueFileName(source);
        window.mnuAvaa_Click();
    }
    QVERIFY(window.currentNotebook().Modified());
    const QString pathBefore = window.currentNotebook().CurrentPath();

    QVERIFY(fillLeaving(16 * 1024));
    const qint64 freeBefore = freeBytes();
    dialogs.clearShown();
    if (how == u"save"_s) {
        window.mnuTallenna_Click();
    } else if (how == u"saveAs"_s) {
        dialogs.queueFileName(target);
        window.mnuTallennaNimella_Click();
    } else {
        // The untitled notebook it came from: Save asks for a name first; cancelled, it writes the
        // untitled file again, with more pasted than the room left.
        fault.editor().insertPlainText(u"more than the disk holds\n"_s.repeated(2048));
        dialogs.queueCancel();
        window.mnuTallenna_Click();
    }
    ++m_saves;

    QCOMPARE(corefiles::fileBytes(target), oldBytes);
    QCOMPARE(fault.messagesNaming(target), 1);
    QVERIFY(window.currentNotebook().Modified());
    if (!untitled)
        QCOMPARE(window.currentNotebook().CurrentPath(), pathBefore);
    // Nothing half-written stays behind to keep the disk full.
    QCOMPARE(freeBytes(), freeBefore);
    QStringList found = QDir(m_full).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    found.removeAll(u"asetus.ini"_s);
    QStringList expected{QFileInfo(target).fileName(), u"filler"_s};
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);

    // A place with room.
    const QString roomy = m_dir.filePath(u"roomy.vhk"_s);
    dialogs.clearShown();
    dialogs.queueFileName(roomy);
    window.mnuTallennaNimella_Click();
    QVERIFY(dialogs.allUsed());
    QCOMPARE(fault.messagesNaming(roomy), 0);
    QVERIFY(!window.currentNotebook().Modified());
    QCOMPARE(window.currentNotebook().CurrentPath(), roomy);
    Notebook saved(roomy);
    QCOMPARE(ReadNotebookFile(roomy, saved).status, NotebookReadResult::Status::Complete);
    QCOMPARE(saved.Pages(), window.currentNotebook().Pages());
    QCOMPARE(corefiles::fileBytes(target), oldBytes);
}

// The settings file is written when the window closes; on a full disk that write fails, the file
// keeps what it held, and the next start reads it.
void DiskFullTest::settingsSurviveAFullDisk()
{
    const QString settings = SettingsPath(m_full);
    const QByteArray held = "usa\r\n255\r\n65280\r\n";
    QVERIFY(corefiles::putBytes(settings, held));
    QVERIFY(fillLeaving(0));
    {
        WindowFixture fault({.programFolder = m_full});
        QCOMPARE(fault.window->LanguageCode(), u"usa"_s);
        fault.window->mnuKieli_Click();
        QVERIFY(fault.window->close());
        QVERIFY(fault.test.dialogs.shown().isEmpty());
    }
    ++m_saves;
    QCOMPARE(corefiles::fileBytes(settings), held);
    WindowFixture next({.programFolder = m_full});
    QCOMPARE(next.window->LanguageCode(), u"usa"_s);
    QCOMPARE(next.editor().palette().color(QPalette::Base), QColor(Qt::red));
}

// A file with two names is saved in place, its copy first going to the user's data folder. With
// that folder on the full disk and room on the notebook's own, the message says, in the
// program's language, that the data folder is full, naming it, not the notebook's disk.
void DiskFullTest::aFullDataFolderIsNamed()
{
    WindowFixture fault({.settings = QByteArray("fin\r\n")});
    const QString full = m_full + u"/data"_s;
    QVERIFY(QDir().mkpath(full));
    QDir(fault.dataFolder()).removeRecursively();
    QVERIFY(QFile::link(full, fault.dataFolder()));

    const QString target = m_dir.filePath(u"two names.vhk"_s);
    QRandomGenerator random(11);
    Notebook old(target);
    for (int page = 1; page <= Notebook::PageCount; ++page)
        old.SetPageText(page, faults::pageText(random, page, 4'000));
    QVERIFY(WriteNotebookFile(target, old).ok);
    QCOMPARE(::link(QFile::encodeName(target).constData(),
                    QFile::encodeName(m_dir.filePath(u"other name.vhk"_s)).constData()),
             0);
    const QByteArray oldBytes = corefiles::fileBytes(target);
    fault.test.dialogs.queueFileName(target);
    fault.window->mnuAvaa_Click();

    QVERIFY(fillLeaving(16 * 1024));
    fault.test.dialogs.clearShown();
    fault.window->mnuTallenna_Click();
    ++m_saves;
    QCOMPARE(fault.test.dialogs.shown().size(), 1);
    QCOMPARE(fault.test.dialogs.shown()[0].text,
             u"Tiedostoa %1 ei voitu tallentaa.\n\nTallennuksen varakopiota ei voitu kirjoittaa "
             u"kansioon %2: Levyllä ei ole tilaa"_s.arg(target, fault.dataFolder() + u'/' +
                                                                    SaveBackupFolder));
    QCOMPARE(corefiles::fileBytes(target), oldBytes);
    QVERIFY(fault.window->currentNotebook().Modified());
    QDir(fault.dataFolder()).removeRecursively();
}

// The data folder on the full disk while the user types: the copy's write fails, which is told
// once beside the window, naming the folder and the reason, while typing goes on; the copy on
// disk stays readable as it was; once there is room again, the copy is written within a few
// seconds without a key, with everything typed meanwhile, and that is told too.
void DiskFullTest::aFullDataFolderWhileTypingIsToldAndRetried()
{
    using namespace std::chrono_literals;
    WindowFixture fault({.settings = QByteArray("fin\r\n"),
                         .recoveryTiming = {.pause = 30ms, .maximumDelay = 60ms, .retry = 300ms}});
    const QString full = m_full + u"/data"_s;
    QVERIFY(QDir().mkpath(full));
    QDir(fault.dataFolder()).removeRecursively();
    QVERIFY(QFile::link(full, fault.dataFolder()));
    RecoveryStore store(fault.dataFolder(), fault.programFolder);
    const auto copyHolds = [&](const QString &text) {
        const std::optional<RecoveryCopy> copy = corefiles::keptCopy(store);
        return copy && copy->notebook.PageText(1) == text;
    };
    const auto notices = [&] {
        QStringList texts;
        for (const ScriptedDialogs::Shown &shown : fault.test.dialogs.shown()) {
            if (shown.kind == ScriptedDialogs::Shown::Kind::Notice)
                texts.append(shown.text);
        }
        return texts;
    };
    QTest::keyClicks(&fault.editor(), u"alku"_s);
    QVERIFY2(QTest::qWaitFor([&] { return copyHolds(u"alku"_s); }, 5000),
             "no copy held the first typing within 5 s");

    QVERIFY(fillLeaving(0));
    fault.editor().insertPlainText(u"enemmän kuin levylle mahtuu\n"_s.repeated(1000));
    QVERIFY2(QTest::qWaitFor([&] { return !notices().isEmpty(); }, 5000),
             "the failed copy was not told within 5 s");
    QTest::keyClicks(&fault.editor(), u"ja viela"_s);
    // Long enough for several retries to have failed, each told again if it were told at all.
    QTest::qWait(1500);
    ++m_saves;
    QCOMPARE(
        notices(),
        QStringList{u"Tallentamattomia muutoksia ei voitu pitää tallessa kansiossa %1: Levyllä "
                    u"ei ole tilaa. Ohjelma yrittää uudelleen muutaman sekunnin välein. "
                    u"Tallenna vihko, jos voit."_s.arg(fault.dataFolder())});
    QCOMPARE(fault.test.dialogs.shown().size(), 1);
    // What reached the disk before the disk was full reads back whole.
    QVERIFY(copyHolds(u"alku"_s));

    QVERIFY(QFile::remove(QDir(m_full).filePath(u"filler"_s)));
    const QString typed = fault.window->currentNotebook().PageText(1).value_or(QString());
    QVERIFY2(QTest::qWaitFor([&] { return copyHolds(typed); }, 5000),
             "no copy held what was typed within 5 s of the disk having room again");
    QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 2, 5000);
    QCOMPARE(notices().last(), u"Tallentamattomat muutokset ovat taas tallessa kansiossa %1."_s.arg(
                                   fault.dataFolder()));
    fault.window.reset();
    QDir(fault.dataFolder()).removeRecursively();
}

QTEST_MAIN(DiskFullTest)
#include "tst_diskfull.moc"
