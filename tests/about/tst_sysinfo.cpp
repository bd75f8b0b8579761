// The system information launcher over a registry in memory, a launcher that only records and
// scripted dialogs: which program it asks to start, which registry places it reads, and when the
// one message appears.

#include "about/sysinfo.h"
#include "platform/processlauncher.h"
#include "platform/systemregistry.h"
#include "support/testplatform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The two places looked up, in this order: the value PATH under ToolKey names the program itself,
// and the value MSINFO under LocationKey names a folder that should hold it.
const std::string ToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string LocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const QString Unavailable = u"Järjestelmätietoja ei ole saatavilla tällähetkellä."_s;

const QString ToolPath =
    u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe"_s;
const QString Folder = u"C:\\Windows\\System32"_s;
// Joined with the separator of the system the test runs on, so the expected path differs between
// platforms just before the file name.
const QString FolderTool = Folder + QDir::separator() + u"MSINFO32.EXE"_s;

// What the registry holds for one row. An unset optional stores nothing, while one holding an
// empty array stores a value without data, and the two lead to different outcomes. The rows fill
// the members by position, so their order matters.
struct Stored
{
    std::optional<QByteArray> path;
    std::uint32_t pathType = registry::TypeString;
    std::optional<QByteArray> folder;
    bool refusePath = false;
    bool refuseFolder = false;
};

} // namespace

// Placed outside the unnamed namespace because the macro specializes a template of Qt's at global
// scope.
Q_DECLARE_METATYPE(Stored)

class SysInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void start_data();
    void start();
    void startsTheProgramTheSystemHas();
    void messageWhenTheSystemHasNone();
};

// The column "existing" lists the files the launcher reports as present, "started" the paths it is
// asked to start, including failed attempts, and "folderRead" whether the second registry key was
// opened.
void SysInfoTest::start_data()
{
    QTest::addColumn<Stored>("stored");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QStringList>("started");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("folderRead");

    const QByteArray path = ToolPath.toLatin1() + '\0';
    const QByteArray folder = Folder.toLatin1() + '\0';
    const QStringList both{ToolPath, FolderTool};

    // Both places are filled, yet the folder key stays unopened: a usable PATH ends the search.
    QTest::newRow("path present") << Stored{path, 1, folder} << both << true
                                  << QStringList{ToolPath} << false << false;
    QTest::newRow("path without its terminating zero")
        << Stored{ToolPath.toLatin1(), 1, {}} << both << true << QStringList{ToolPath} << false
        << false;
    // PATH is handed to the launcher without a check that the file exists. The start fails and the
    // message follows, although the folder would have led to a program that is there.
    QTest::newRow("path names no file: no second try")
        << Stored{path, 1, folder} << QStringList{FolderTool} << true << QStringList{ToolPath}
        << true << false;
    QTest::newRow("program does not start")
        << Stored{path, 1, {}} << both << false << QStringList{ToolPath} << true << false;
    QTest::newRow("path missing, folder holds the program")
        << Stored{{}, 1, folder} << both << true << QStringList{FolderTool} << false << true;
    // Unlike PATH, the folder's program is looked for first: the file is absent, so nothing is
    // started and "started" stays empty.
    QTest::newRow("path missing, folder without the program")
        << Stored{{}, 1, folder} << QStringList{ToolPath} << true << QStringList() << true << true;
    QTest::newRow("folder without its terminating zero")
        << Stored{{}, 1, Folder.toLatin1()} << both << true << QStringList{FolderTool} << false
        << true;
    QTest::newRow("neither present") << Stored{} << both << true << QStringList() << true << true;
    // An unconverted type counts as a successful read that leaves the path empty. The expected
    // list holds one empty string, which is not the same as an empty list: a start is attempted
    // and fails.
    QTest::newRow("path of another type: the empty path is tried")
        << Stored{"\x01\x02"_ba, 3, folder} << both << true << QStringList{QString()} << true
        << false;
    // A failed read is not a missing one: it goes straight to the message, with no start and no
    // look at the folder.
    QTest::newRow("path with no data: the message at once")
        << Stored{QByteArray(), 1, folder} << both << true << QStringList() << true << false;
    // 1100 bytes exceed the reader's 1024, which counts as missing, so the search moves on to the
    // folder.
    QTest::newRow("path longer than the buffer reads as missing")
        << Stored{QByteArray(1100, 'x'), 1, folder} << both << true << QStringList{FolderTool}
        << false << true;
    QTest::newRow("path key refused, folder read") << Stored{path, 1, folder, true} << both << true
                                                   << QStringList{FolderTool} << false << true;
    // The folder key is refused but still counts as read, since the log records the attempt to
    // open it.
    QTest::newRow("both keys refused")
        << Stored{path, 1, folder, true, true} << both << true << QStringList() << true << true;
}

// Sets up registry and launcher from the row, runs the launcher function once, then compares the
// start requests, the registry log and the dialogs.
void SysInfoTest::start()
{
    QFETCH(Stored, stored);
    QFETCH(QStringList, existing);
    QFETCH(bool, startSucceeds);
    QFETCH(QStringList, started);
    QFETCH(bool, message);
    QFETCH(bool, folderRead);

    TestPlatform test{QString()};
    ScriptedRegistry &registry = test.registry;
    // When no value is set, the key itself is absent as well.
    if (stored.path)
        registry.setValue(ToolKey, "PATH", {stored.pathType, stored.path->toStdString()});
    if (stored.folder)
        registry.setValue(LocationKey, "MSINFO",
                          {registry::TypeString, stored.folder->toStdString()});
    if (stored.refusePath)
        registry.refuse(ToolKey);
    if (stored.refuseFolder)
        registry.refuse(LocationKey);
    RecordingLauncher &launcher = test.launcher;
    launcher.existingFiles = QSet<QString>(existing.begin(), existing.end());
    launcher.startSucceeds = startSucceeds;
    const ScriptedDialogs &dialogs = test.dialogs;

    StartSysInfo(test.platform, nullptr);

    QCOMPARE(launcher.started, started);
    QCOMPARE(registry.calls().contains(u"open "_s + QString::fromStdString(LocationKey)),
             folderRead);
    QCOMPARE(registry.openKeys(), 0);
    QCOMPARE(dialogs.shown().size(), message ? 1 : 0);
    // The size check above leaves the function when it fails, so first() is reached with exactly
    // one dialog in the list.
    if (message) {
        const ScriptedDialogs::Shown &shown = dialogs.shown().first();
        QCOMPARE(shown.kind, ScriptedDialogs::Shown::Kind::Message);
        QCOMPARE(shown.text, Unavailable);
        QCOMPARE(shown.caption, QString());
        QCOMPARE(shown.icon, Dialogs::Icon::None);
    }
}

// The real launcher and the registry of our own, over a folder holding a fake tool that leaves a
// marker file when it runs.
void SysInfoTest::startsTheProgramTheSystemHas()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile tool(folder.filePath(u"hardinfo"_s));
    QVERIFY(tool.open(QIODevice::WriteOnly));
    // The script finds its own folder through $0, so the marker lands beside it whatever the
    // working directory is.
    QVERIFY(tool.write("#!/bin/sh\n: > \"$(dirname \"$0\")/marker\"\n") > 0);
    // Closing writes out the buffered script and ends the write access; Linux refuses to execute a
    // file that is still open for writing.
    tool.close();
    // The shell has to read the script as well as execute it, so both rights are given.
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::ExeOwner));

    TestPlatform test{QString()};
    SystemRegistry registry({folder.path()});
    ProcessLauncher launcher;
    // Dialogs, clipboard and printers stay the scripted ones, so a message would be recorded
    // instead of waiting for a user.
    Platform platform{test.dialogs, test.clipboard, test.printers, registry, launcher};
    StartSysInfo(platform, nullptr);

    QVERIFY(test.dialogs.shown().isEmpty());
    // The tool runs detached, so its marker is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath(u"marker"_s)), 20000);
}

// The folder given to the registry is empty, so no program is found there and the one message must
// appear, even if the machine running the test has such a tool installed.
void SysInfoTest::messageWhenTheSystemHasNone()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestPlatform test{QString()};
    SystemRegistry registry({folder.path()});
    ProcessLauncher launcher;
    Platform platform{test.dialogs, test.clipboard, test.printers, registry, launcher};
    StartSysInfo(platform, nullptr);

    QCOMPARE(test.dialogs.shown().size(), 1);
    QCOMPARE(test.dialogs.shown().first().text, Unavailable);
}

QTEST_MAIN(SysInfoTest)
#include "tst_sysinfo.moc"
