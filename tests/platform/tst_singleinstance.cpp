// One running copy per program folder, between this test and real second processes
// (instancehelper): a later start hands its file over and ends, a lock left by a killed copy is
// taken over, a copy on another folder runs on its own.

#include "singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int WaitMilliseconds = 10000;

QString helperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"instancehelper"_s);
}

// Runs instancehelper to its end and gives its status and what it said. The event loop runs
// meanwhile, so that this process can answer it when it owns the folder.
std::pair<int, QByteArray> runHelper(const QStringList &arguments,
                                     const QString &workingFolder = QString())
{
    QProcess helper;
    helper.setWorkingDirectory(workingFolder);
    QSignalSpy finished(&helper, &QProcess::finished);
    helper.start(helperPath(), arguments);
    if (!finished.wait(WaitMilliseconds) || helper.exitStatus() != QProcess::NormalExit)
        return {-1, "instancehelper did not end: " + helper.readAllStandardError()};
    return {helper.exitCode(), helper.readAllStandardOutput().trimmed()};
}

// Starts instancehelper holding folder and waits until it says that it owns it.
std::unique_ptr<QProcess> startHolder(const QString &folder)
{
    auto holder = std::make_unique<QProcess>();
    holder->start(helperPath(), {folder, u"hold"_s});
    while (holder->state() != QProcess::NotRunning && !holder->canReadLine())
        holder->waitForReadyRead(WaitMilliseconds);
    if (holder->readLine().trimmed() != "owner")
        return nullptr;
    return holder;
}

QByteArray nextLine(QProcess &process)
{
    if (!process.canReadLine())
        process.waitForReadyRead(WaitMilliseconds);
    return process.readLine().trimmed();
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void laterStartHandsOver_data();
    void laterStartHandsOver();
    void laterStartWithoutFile();
    void handsOverToAnotherProcess();
    void killedOwnerIsTakenOver();
    void otherFolderRunsOnItsOwn();
    void ownerReleasesOnEnd();
    void namesDifferByFolder();
    void socketIsTheUsersAlone();
};

void SingleInstanceTest::laterStartHandsOver_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("received"); // relative to the helper's working folder

    QTest::newRow("absolute") << u"%1/notes.vhk"_s << u"notes.vhk"_s;
    QTest::newRow("relative") << u"notes.vhk"_s << u"notes.vhk"_s;
    QTest::newRow("in a subfolder") << u"sub/../other notes.vhk"_s << u"other notes.vhk"_s;
    QTest::newRow("non-ASCII") << u"Nimetön ä.vhk"_s << u"Nimetön ä.vhk"_s;
}

// The test owns the folder; a real second process finds it owned and hands its file over, with a
// relative name made absolute against the second process's own working folder.
void SingleInstanceTest::laterStartHandsOver()
{
    QFETCH(QString, given);
    QFETCH(QString, received);
    QTemporaryDir folder;
    QTemporaryDir working;
    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    QVERIFY(instance.ownsFolder());
    QSignalSpy handed(&instance, &SingleInstance::handedOver);

    const QString file = given.contains(u"%1"_s) ? given.arg(working.path()) : given;
    QDir(working.path()).mkdir(u"sub"_s);
    const auto [status, said] = runHelper({folder.path(), u"start"_s, file}, working.path());
    QCOMPARE(status, 0);
    QCOMPARE(said, "handed over");
    // The owner is told once the socket is done with, a moment after the helper ended.
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, WaitMilliseconds);
    QCOMPARE(handed.at(0).at(0).toString(), QDir(working.path()).filePath(received));
}

void SingleInstanceTest::laterStartWithoutFile()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    QSignalSpy handed(&instance, &SingleInstance::handedOver);

    const auto [status, said] = runHelper({folder.path(), u"start"_s});
    QCOMPARE(status, 0);
    QCOMPARE(said, "handed over");
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, WaitMilliseconds);
    QCOMPARE(handed.at(0).at(0).toString(), QString());
}

// The other way round: another process owns the folder and this one is the later start.
void SingleInstanceTest::handsOverToAnotherProcess()
{
    QTemporaryDir folder;
    const std::unique_ptr<QProcess> holder = startHolder(folder.path());
    QVERIFY2(holder, "instancehelper did not take the folder");

    SingleInstance instance(folder.path());
    QVERIFY(!instance.acquire());
    QVERIFY(!instance.ownsFolder());
    QVERIFY(instance.handOver(u"/tmp/a.vhk"_s));
    QCOMPARE(nextLine(*holder), "path /tmp/a.vhk");
    // Nothing else reached it: the path came once.
    QVERIFY(instance.handOver(u"/tmp/b.vhk"_s));
    QCOMPARE(nextLine(*holder), "path /tmp/b.vhk");
    holder->kill();
    holder->waitForFinished();
}

// A copy killed outright leaves its lock file and its socket behind; the next start takes both
// over, and a start after that reaches it.
void SingleInstanceTest::killedOwnerIsTakenOver()
{
    QTemporaryDir folder;
    const std::unique_ptr<QProcess> holder = startHolder(folder.path());
    QVERIFY2(holder, "instancehelper did not take the folder");
    holder->kill();
    QVERIFY(holder->waitForFinished(WaitMilliseconds));
    QVERIFY(QFile::exists(folder.filePath(u"vihkura.lock"_s)));

    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    QSignalSpy handed(&instance, &SingleInstance::handedOver);
    const auto [status, said] = runHelper({folder.path(), u"start"_s, u"/tmp/c.vhk"_s});
    QCOMPARE(status, 0);
    QCOMPARE(said, "handed over");
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, WaitMilliseconds);
    QCOMPARE(handed.at(0).at(0).toString(), u"/tmp/c.vhk"_s);
}

void SingleInstanceTest::otherFolderRunsOnItsOwn()
{
    QTemporaryDir folder;
    QTemporaryDir other;
    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    QSignalSpy handed(&instance, &SingleInstance::handedOver);

    const auto [status, said] = runHelper({other.path(), u"start"_s, u"/tmp/d.vhk"_s});
    QCOMPARE(status, 0);
    QCOMPARE(said, "owner");
    QVERIFY(!handed.wait(500));
}

// A copy that ends lets the next start own the folder at once.
void SingleInstanceTest::ownerReleasesOnEnd()
{
    QTemporaryDir folder;
    {
        SingleInstance first(folder.path());
        QVERIFY(first.acquire());
        SingleInstance second(folder.path());
        QVERIFY(!second.acquire());
    }
    QVERIFY(!QFile::exists(folder.filePath(u"vihkura.lock"_s)));
    const auto [status, said] = runHelper({folder.path(), u"start"_s});
    QCOMPARE(status, 0);
    QCOMPARE(said, "owner");
}

// The same folder, however it is written, gives one name; another folder another.
void SingleInstanceTest::namesDifferByFolder()
{
    QTemporaryDir folder;
    QTemporaryDir other;
    QVERIFY(QDir(folder.path()).mkdir(u"sub"_s));
    QCOMPARE(SingleInstance::serverName(folder.path()),
             SingleInstance::serverName(folder.path() + u"/sub/.."_s));
    QVERIFY(SingleInstance::serverName(folder.path()) != SingleInstance::serverName(other.path()));
}

// Only the user can reach the socket through which paths are handed over.
void SingleInstanceTest::socketIsTheUsersAlone()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    const QFileInfo socket(SingleInstance::serverName(folder.path()));
    QVERIFY2(socket.exists(), qPrintable(socket.filePath()));
    const QFileInfo runtime(socket.absolutePath());
    QCOMPARE(runtime.ownerId(), QFileInfo(folder.path()).ownerId());
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(runtime.permissions() & others, QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
