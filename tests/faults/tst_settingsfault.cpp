// A settings file that cannot be written: the program folder or asetus.ini made immutable
// (chattr +i, which stops root too), asetus.ini replaced by a folder, or the program folder
// replaced by a file. The program must start, run and end normally, both by closing the window
// and by Exit, say nothing, and start the next time with what the file held.

#include "corefiles.h"
#include "programfiles.h"
#include "windowfixture.h"

#include <QDir>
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

class SettingsCannotBeWritten : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void runsAndEndsNormally_data();
    void runsAndEndsNormally();

private:
    int m_runs = 0;
};

void SettingsCannotBeWritten::cleanupTestCase()
{
    qInfo("settings faults: %d runs on an unwritable settings file ended normally", m_runs);
}

void SettingsCannotBeWritten::runsAndEndsNormally_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("holdsSettings");
    QTest::newRow("program folder immutable") << u"folderImmutable"_s << true;
    QTest::newRow("asetus.ini immutable") << u"fileImmutable"_s << true;
    QTest::newRow("asetus.ini is a folder") << u"settingsIsFolder"_s << false;
    QTest::newRow("program folder is a file") << u"folderIsFile"_s << false;
}

void SettingsCannotBeWritten::runsAndEndsNormally()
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

    Immutable immutable(fault == u"folderImmutable"_s ? folder : settings);
    if (fault == u"folderImmutable"_s || fault == u"fileImmutable"_s) {
        if (!immutable.set())
            QSKIP("chattr +i is not allowed here (it needs root and a file system with the "
                  "immutable flag), so this unwritable settings file was skipped");
    } else if (fault == u"settingsIsFolder"_s) {
        QVERIFY(QDir().mkpath(settings));
    } else {
        folder = dir.filePath(u"plain-file"_s);
        QVERIFY(corefiles::putBytes(folder, "not a folder"));
    }
    const QByteArray before = corefiles::fileBytes(SettingsPath(folder));

    // Twice, ending first by closing the window and then by Exit; each start must see what the
    // file held, although the run before it changed the language and tried to write it.
    for (const bool byExit : {false, true}) {
        WindowFixture run({.programFolder = folder});
        Ohjelma &window = *run.window;
        QSignalSpy ended(&window, &Ohjelma::ended);
        if (holdsSettings) {
            QCOMPARE(window.LanguageCode(), u"usa"_s);
            QCOMPARE(window.EditorBackground(), 255);
            QCOMPARE(window.EditorForeground(), 65280);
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
        QCOMPARE(corefiles::fileBytes(SettingsPath(folder)), before);
    }
    if (fault == u"settingsIsFolder"_s)
        QVERIFY(QFileInfo(settings).isDir());
    if (fault == u"folderIsFile"_s)
        QCOMPARE(corefiles::fileBytes(folder), QByteArray("not a folder"));
}

QTEST_MAIN(SettingsCannotBeWritten)
#include "tst_settingsfault.moc"
