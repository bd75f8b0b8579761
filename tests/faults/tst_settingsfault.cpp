// A settings file that cannot be written: asetus.ini made immutable (chattr +i, which stops root
// too), asetus.ini replaced by a folder, by a named pipe or a device node or by a link to one,
// or the program folder replaced by a file. The program must start, run and end normally, both by
// closing the window and by Exit, say nothing, leave what is there as it was, and start the next
// time with what the file held. A writable asetus.ini in an immutable program folder is written.

#include "formats/programfiles.h"
#include "storage/savebackup.h"
#include "support/corefiles.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray Held = "usa\r\n255\r\n65280\r\n";

bool chattr(const QString &flag, const QString &path)
{
    QProcess process;
    process.start(u"chattr"_s, {flag, path});
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Takes the immutable flag off again however the test ends, so the temporary folder can go.
class Immutable
{
public:
    explicit Immutable(QString path) : m_path(std::move(path)) {}
    ~Immutable()
    {
        if (m_set)
            chattr(u"-i"_s, m_path);
    }
    bool set() { return m_set = chattr(u"+i"_s, m_path); }

private:
    QString m_path;
    bool m_set = false;
};

} // namespace

class SettingsFaultTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void runsAndEndsNormally_data();
    void runsAndEndsNormally();
    void writableFileInImmutableFolder();

private:
    int m_runs = 0;
};

void SettingsFaultTest::cleanupTestCase()
{
    qInfo("settings faults: %d runs on an unwritable settings file ended normally", m_runs);
}

void SettingsFaultTest::runsAndEndsNormally_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("holdsSettings");
    QTest::newRow("asetus.ini immutable") << u"fileImmutable"_s << true;
    QTest::newRow("asetus.ini is a folder") << u"settingsIsFolder"_s << false;
    QTest::newRow("program folder is a file") << u"folderIsFile"_s << false;
    QTest::newRow("asetus.ini is a named pipe") << u"pipe"_s << false;
    QTest::newRow("asetus.ini is a device node") << u"device"_s << false;
    QTest::newRow("asetus.ini links to a named pipe") << u"linkToPipe"_s << false;
    QTest::newRow("asetus.ini links to a device node") << u"linkToDevice"_s << false;
}

void SettingsFaultTest::runsAndEndsNormally()
{
    QFETCH(QString, fault);
    QFETCH(bool, holdsSettings);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.filePath(u"program"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString settings = SettingsPath(folder);
    if (holdsSettings)
        QVERIFY(corefiles::putBytes(settings, Held));

    Immutable immutable(settings);
    // The pipe and the device node live in the test's own folder; the device is one that reads
    // and writes nothing, so that even a program that wrote to it would harm nothing.
    const QString node = dir.filePath(u"node"_s);
    const QString nodePath = fault.startsWith(u"link"_s) ? node : settings;
    const bool pipe = fault.contains(u"ipe"_s);
    const bool makesNode = pipe || fault.contains(u"evice"_s);
    if (fault == u"fileImmutable"_s) {
        if (!immutable.set())
            QSKIP("chattr +i is not allowed here (it needs root and a file system with the "
                  "immutable flag), so this unwritable settings file was skipped");
    } else if (fault == u"settingsIsFolder"_s) {
        QVERIFY(QDir().mkpath(settings));
    } else if (makesNode) {
        if (!corefiles::makeNode(nodePath, pipe))
            QSKIP("making a device node needs root (CAP_MKNOD), so this row was skipped");
        if (fault.startsWith(u"link"_s))
            QVERIFY(QFile::link(node, settings));
    } else {
        folder = dir.filePath(u"plain-file"_s);
        QVERIFY(corefiles::putBytes(folder, "not a folder"));
    }
    // A pipe or a device is not read here: opening the pipe would wait for a writer.
    const bool regular = QFileInfo(SettingsPath(folder)).isFile();
    const QByteArray before = regular ? corefiles::fileBytes(SettingsPath(folder)) : QByteArray();

    // Twice, ending first by closing the window and then by Exit; each start must see what the
    // file held, although the run before it changed the language and tried to write it.
    for (const bool byExit : {false, true}) {
        WindowFixture run({.programFolder = folder});
        Ohjelma &window = *run.window;
        QSignalSpy ended(&window, &Ohjelma::ended);
        if (holdsSettings) {
            QCOMPARE(window.LanguageCode(), u"usa"_s);
            QCOMPARE(run.editor().palette().color(QPalette::Base), QColor(Qt::red));
            QCOMPARE(run.editor().palette().color(QPalette::Text), QColor(Qt::green));
        } else {
            QCOMPARE(window.LanguageCode(), QString());
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.mnuKieli_Click();
        QVERIFY(window.LanguageCode() != (holdsSettings ? u"usa"_s : QString()));

        if (byExit)
            window.mnuLopeta_Click();
        else
            QVERIFY(window.close());
        ++m_runs;
        QCOMPARE(ended.count(), 1);
        QVERIFY(run.test.dialogs.shown().isEmpty());
        if (regular)
            QCOMPARE(corefiles::fileBytes(SettingsPath(folder)), before);
    }
    if (fault == u"settingsIsFolder"_s)
        QVERIFY(QFileInfo(settings).isDir());
    if (fault == u"folderIsFile"_s)
        QCOMPARE(corefiles::fileBytes(folder), QByteArray("not a folder"));
    if (fault.startsWith(u"link"_s))
        QCOMPARE(QFileInfo(settings).symLinkTarget(), node);
    if (makesNode)
        QVERIFY(corefiles::isNode(nodePath, pipe));
}

// A writable asetus.ini in a program folder that takes no new file (chattr +i) is written in
// place; the save backup the write keeps meanwhile is gone afterwards.
void SettingsFaultTest::writableFileInImmutableFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(u"program"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString settings = SettingsPath(folder);
    QVERIFY(corefiles::putBytes(settings, Held));
    Immutable immutable(folder);
    if (!immutable.set())
        QSKIP("chattr +i is not allowed here, so the immutable program folder was skipped");
    {
        WindowFixture run({.programFolder = folder});
        QCOMPARE(run.window->LanguageCode(), u"usa"_s);
        run.window->mnuKieli_Click();
        QVERIFY(run.window->close());
        QVERIFY(run.test.dialogs.shown().isEmpty());
        QVERIFY(!QFileInfo::exists(SaveBackupPath(run.dataFolder(), settings)));
    }
    ++m_runs;
    QCOMPARE(corefiles::fileBytes(settings), QByteArray("fin\r\n255\r\n65280\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"asetus.ini"_s});
}

QTEST_MAIN(SettingsFaultTest)
#include "tst_settingsfault.moc"
