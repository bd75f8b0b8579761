// One running copy per program folder, between this test and real second processes
// (instancehelper): a later start hands its file over and ends, a lock left by a killed copy is
// taken over, a copy on another folder runs on its own.

#include "startup/singleinstance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The users the tests run helpers as, besides this one: an ordinary user, and a second one for
// where another user is the point. Neither needs an entry in the password file.
constexpr uid_t OrdinaryUser = 65534;
constexpr uid_t SecondUser = 4242;

// A copy of instancehelper that the other users can run, in a folder of its own (mode 0755) in
// the temporary folder, removed when the test ends: the build folder may lie where only its owner
// may enter (a home folder, a clone in a folder made by mktemp -d). Empty when none could be made.
QString helperForOthers()
{
    static QTemporaryDir folder;
    static const QString copy = [] {
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        const QString path = folder.filePath(u"instancehelper"_s);
        const bool made = folder.isValid() && QFile::setPermissions(folder.path(), open) &&
                          QFile::copy(helperPath(), path) && QFile::setPermissions(path, open);
        return made ? path : QString();
    }();
    return copy;
}

// Whether helpers can be run as other users here: as root, with setpriv, and from a copy that the
// ordinary user can reach (a temporary folder the user may not enter keeps it out of reach).
bool canRunAsOthers()
{
    const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    const QString test = QStandardPaths::findExecutable(u"test"_s);
    if (::geteuid() != 0 || setpriv.isEmpty() || test.isEmpty() || helperForOthers().isEmpty())
        return false;
    QProcess check;
    check.start(setpriv, {u"--reuid="_s + QString::number(OrdinaryUser),
                          u"--regid="_s + QString::number(OrdinaryUser), u"--clear-groups"_s, test,
                          u"-x"_s, helperForOthers()});
    return check.waitForFinished(WaitMilliseconds) && check.exitStatus() == QProcess::NormalExit &&
           check.exitCode() == 0;
}

// Starts instancehelper with arguments, as user (this one for 0 when this user is root, or as
// the one given), with environment; the process has started when this returns.
std::unique_ptr<QProcess> startAs(uid_t user, const QStringList &arguments,
                                  const QProcessEnvironment &environment)
{
    auto helper = std::make_unique<QProcess>();
    helper->setProcessEnvironment(environment);
    if (user == ::geteuid()) {
        helper->start(helperPath(), arguments);
    } else {
        const QString id = QString::number(user);
        helper->start(QStandardPaths::findExecutable(u"setpriv"_s),
                      QStringList{u"--reuid="_s + id, u"--regid="_s + id, u"--clear-groups"_s,
                                  helperForOthers()} +
                          arguments);
    }
    helper->waitForStarted(WaitMilliseconds);
    return helper;
}

// What a helper said last before it ended, and its status (-1 when it did not end).
std::pair<int, QByteArray> finish(QProcess &helper)
{
    if (!helper.waitForFinished(WaitMilliseconds * 2) ||
        helper.exitStatus() != QProcess::NormalExit)
        return {-1, "instancehelper did not end: " + helper.readAllStandardError()};
    const QList<QByteArray> lines = helper.readAllStandardOutput().trimmed().split('\n');
    return {helper.exitCode(), lines.last()};
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool giveTo(const QString &path, uid_t user)
{
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

QString userName(uid_t user)
{
    const passwd *entry = ::getpwuid(user);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Makes shared, inside base, a temporary folder of every user's (mode 01777), and gives the
// environment of a start whose temporary folder it is, without a runtime folder; none when the
// folders could not be made so.
std::optional<QProcessEnvironment> sharedTemporaryFolder(const QTemporaryDir &base,
                                                         const QString &shared)
{
    if (!QDir().mkpath(shared) || ::chmod(QFile::encodeName(base.path()).constData(), 0755) != 0 ||
        ::chmod(QFile::encodeName(shared).constData(), 01777) != 0)
        return std::nullopt;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TMPDIR"_s, shared);
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    return environment;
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
    void aLockThatCannotBeUsedLetsTheProgramStart_data();
    void aLockThatCannotBeUsedLetsTheProgramStart();
    void aCopyThatDoesNotAnswerIsToldApart();
    void theSocketIsNeverInASharedFolder_data();
    void theSocketIsNeverInASharedFolder();
    void aHandOverBlockedByAnotherUserNamesTheFolder();
    void aHandOverLongerThanAPathIsRefused();
    void aPathLongerThanAnyIsNotSent();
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

void SingleInstanceTest::aLockThatCannotBeUsedLetsTheProgramStart_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QByteArray>("outcome");
    QTest::addColumn<bool>("asUser");
    for (const bool asUser : {false, true}) {
        const char *who = asUser ? "user" : "this user";
        QTest::addRow("empty, %s", who) << u"empty"_s << QByteArray("owner") << asUser;
        QTest::addRow("garbage, %s", who) << u"garbage"_s << QByteArray("owner") << asUser;
        QTest::addRow("a dangling link, %s", who) << u"dangling"_s << QByteArray("owner") << asUser;
        QTest::addRow("a looping link, %s", who) << u"looping"_s << QByteArray("owner") << asUser;
        QTest::addRow("a stale lock of another user's, %s", who)
            << u"stale, another user's"_s << QByteArray("owner") << asUser;
        QTest::addRow("an empty folder, %s", who)
            << u"folder"_s << QByteArray("unguarded") << asUser;
        QTest::addRow("a folder with a file, %s", who)
            << u"full folder"_s << QByteArray("unguarded") << asUser;
        QTest::addRow("a running copy of another user's, %s", who)
            << u"running, another user's"_s << QByteArray("unguarded") << asUser;
    }
    // Root reads any file.
    QTest::newRow("unreadable, this user")
        << u"unreadable"_s << QByteArray(::geteuid() == 0 ? "owner" : "unguarded") << false;
    QTest::newRow("unreadable, user") << u"unreadable"_s << QByteArray("unguarded") << true;
}

// Whatever is in the lock file's place, a start never ends for it: a lock that no running
// process holds is taken over at once, and one that cannot be used lets the program run.
void SingleInstanceTest::aLockThatCannotBeUsedLetsTheProgramStart()
{
    QFETCH(QString, lock);
    QFETCH(QByteArray, outcome);
    QFETCH(bool, asUser);
    const bool anotherUser = lock.contains(u"another user"_s);
    if ((asUser || anotherUser) && !canRunAsOthers())
        QSKIP("running as other users needs root, setpriv and a temporary folder they may enter");
    const uid_t starter = asUser ? OrdinaryUser : ::geteuid();
    const uid_t other = asUser ? SecondUser : OrdinaryUser;
    // The helpers' temporary folder is the test's own: Qt's stand-in for the runtime folder of
    // each user, who has none, is made in it and goes with it.
    const QTemporaryDir base;
    const std::optional<QProcessEnvironment> environment =
        sharedTemporaryFolder(base, base.filePath(u"tmp"_s));
    QVERIFY(environment);
    QTemporaryDir folder;
    // Both users may make files in the program folder when another user's copy is the point.
    QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), anotherUser ? 0777 : 0755), 0);
    QVERIFY(giveTo(folder.path(), starter));
    const QString path = folder.filePath(u"vihkura.lock"_s);
    const QByteArray name = QFile::encodeName(path);
    std::unique_ptr<QProcess> running;
    if (lock == u"empty")
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    else if (lock == u"garbage")
        QVERIFY(putBytes(path, "\x01\x02not a lock\n"));
    else if (lock == u"dangling")
        QCOMPARE(::symlink("nothing-here", name.constData()), 0);
    else if (lock == u"looping")
        QCOMPARE(::symlink("vihkura.lock", name.constData()), 0);
    else if (lock == u"folder" || lock == u"full folder")
        QVERIFY(QDir(folder.path()).mkdir(u"vihkura.lock"_s));
    if (lock == u"full folder") {
        QFile file(path + u"/kept.txt"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (lock == u"unreadable") {
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QCOMPARE(::chmod(name.constData(), 0), 0);
    }
    // The lock of a copy that was killed: a process number no process has now.
    if (lock == u"stale, another user's")
        QVERIFY(putBytes(path, "999999999\nvihkura\n\n"));
    if (lock == u"running, another user's") {
        running = startAs(other, {folder.path(), u"hold"_s}, *environment);
        QCOMPARE(nextLine(*running), "owner");
    }
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        giveTo(path, anotherUser ? other : starter);

    const std::unique_ptr<QProcess> start =
        startAs(starter, {folder.path(), u"start"_s}, *environment);
    const auto [status, said] = finish(*start);
    QCOMPARE(said, outcome);
    QCOMPARE(status, 0);
    if (outcome == "owner")
        QVERIFY(!QFileInfo(path).isSymLink());
    if (lock == u"full folder")
        QVERIFY(QFileInfo::exists(path + u"/kept.txt"_s));
    if (running) {
        running->kill();
        running->waitForFinished();
    }
}

// A copy of this user's that holds the lock but answers nothing (hung, or stopped): the later
// start waits for it, gives up and says so, rather than start a second copy on the folder.
void SingleInstanceTest::aCopyThatDoesNotAnswerIsToldApart()
{
    QTemporaryDir folder;
    const std::unique_ptr<QProcess> mute =
        startAs(::geteuid(), {folder.path(), u"mute"_s}, QProcessEnvironment::systemEnvironment());
    QCOMPARE(nextLine(*mute), "locked");
    const auto [status, said] = runHelper({folder.path(), u"start"_s, u"/tmp/e.vhk"_s});
    QCOMPARE(said, "not answering");
    QCOMPARE(status, 1);
    mute->kill();
    mute->waitForFinished();
}

void SingleInstanceTest::theSocketIsNeverInASharedFolder_data()
{
    QTest::addColumn<QString>("runtime"); // "unset", or "another user's"
    QTest::addColumn<bool>("asUser");
    for (const bool asUser : {false, true}) {
        const char *who = asUser ? "user" : "this user";
        QTest::addRow("no runtime folder, its fallback made by another user, %s", who)
            << u"unset"_s << asUser;
        QTest::addRow("a runtime folder of another user's, %s", who)
            << u"another user's"_s << asUser;
    }
}

// Where Qt gives no runtime folder of the user's own, the socket's name once fell back to the
// shared temporary folder, where another user could listen first and be handed the paths. Now
// another user listens on that name in vain: the later start reaches the copy that owns the
// folder, and the other user hears nothing.
void SingleInstanceTest::theSocketIsNeverInASharedFolder()
{
    QFETCH(QString, runtime);
    QFETCH(bool, asUser);
    if (!canRunAsOthers())
        QSKIP("another user listening needs root, setpriv and a temporary folder users may enter");
    const uid_t user = asUser ? OrdinaryUser : ::geteuid();
    const uid_t other = asUser ? SecondUser : OrdinaryUser;
    QTemporaryDir base;
    QTemporaryDir folder;
    QVERIFY(giveTo(folder.path(), user));
    const QString shared = base.filePath(u"tmp"_s);
    std::optional<QProcessEnvironment> withShared = sharedTemporaryFolder(base, shared);
    QVERIFY(withShared);
    QProcessEnvironment environment = *withShared;
    // The runtime folder Qt falls back to, made first by the other user.
    const QString fallback = shared + u"/runtime-"_s + userName(user);
    QVERIFY(QDir().mkpath(fallback));
    QVERIFY(giveTo(fallback, other));
    if (runtime == u"another user's") {
        const QString theirs = base.filePath(u"theirs"_s);
        QVERIFY(QDir().mkpath(theirs));
        QCOMPARE(::chmod(QFile::encodeName(theirs).constData(), 0700), 0);
        QVERIFY(giveTo(theirs, other));
        environment.insert(u"XDG_RUNTIME_DIR"_s, theirs);
    }

    // The name the socket had in the shared folder: the user's name for it, without a folder.
    const std::unique_ptr<QProcess> named = startAs(user, {folder.path(), u"name"_s}, environment);
    const auto [namedStatus, name] = finish(*named);
    QCOMPARE(namedStatus, 0);
    // The socket is in a folder of its own, which is not the shared one.
    const QFileInfo socket(QString::fromUtf8(name));
    QVERIFY2(socket.isAbsolute() && socket.path() != shared, name.constData());
    const QString oldName = shared + u'/' + QFileInfo(QString::fromUtf8(name)).fileName();
    const std::unique_ptr<QProcess> listener = startAs(other, {oldName, u"listen"_s}, environment);
    QCOMPARE(nextLine(*listener), "listening");

    const std::unique_ptr<QProcess> holder = startAs(user, {folder.path(), u"hold"_s}, environment);
    QCOMPARE(nextLine(*holder), "owner");
    const std::unique_ptr<QProcess> later =
        startAs(user, {folder.path(), u"start"_s, u"/tmp/f.vhk"_s}, environment);
    const auto [status, said] = finish(*later);
    QCOMPARE(said, "handed over");
    QCOMPARE(status, 0);
    QCOMPARE(nextLine(*holder), "path /tmp/f.vhk");

    // The hand-over is done; whatever reached the listener would have arrived before it.
    listener->kill();
    listener->waitForFinished();
    QCOMPARE(listener->readAllStandardOutput().trimmed(), QByteArray());
    holder->kill();
    holder->waitForFinished();
}

// Another user made both folders the socket may live in first: the runtime folder Qt falls back
// to and the program's own in the temporary folder. The copy that owns the program folder runs
// without a socket; a later start cannot hand its file over, and says why, naming the program's
// folder in the temporary folder, in both languages, without a word of ending the copy that
// runs, which goes on.
void SingleInstanceTest::aHandOverBlockedByAnotherUserNamesTheFolder()
{
    if (!canRunAsOthers())
        QSKIP("folders of another user need root and setpriv");
    const uid_t user = OrdinaryUser;
    const uid_t other = SecondUser;
    QTemporaryDir base;
    QTemporaryDir folder;
    QVERIFY(giveTo(folder.path(), user));
    const QString shared = base.filePath(u"tmp"_s);
    const std::optional<QProcessEnvironment> environment = sharedTemporaryFolder(base, shared);
    QVERIFY(environment);
    const QString blocked = shared + u"/vihkura-"_s + QString::number(user);
    for (const QString &made : {shared + u"/runtime-"_s + userName(user), blocked}) {
        QVERIFY(QDir().mkpath(made));
        QVERIFY(giveTo(made, other));
    }

    const std::unique_ptr<QProcess> holder =
        startAs(user, {folder.path(), u"hold"_s}, *environment);
    QCOMPARE(nextLine(*holder), "owner");
    const std::unique_ptr<QProcess> later =
        startAs(user, {folder.path(), u"start"_s, u"/tmp/g.vhk"_s}, *environment);
    QVERIFY2(later->waitForFinished(WaitMilliseconds * 2), "the later start did not end");
    QCOMPARE(later->exitCode(), 1);
    const QList<QByteArray> said = later->readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(said.size(), 3);
    QCOMPARE(said[2], "blocked " + QFile::encodeName(blocked));
    for (const QByteArray &message : {said[0], said[1]}) {
        QVERIFY2(message.contains(QFile::encodeName(blocked)), message.constData());
        for (const char *word : {"lopeta", "sulje", "end its", "close it"})
            QVERIFY2(!message.toLower().contains(word), message.constData());
    }
    QVERIFY(said[0].startsWith("Samassa kansiossa"));
    QVERIFY(said[1].startsWith("A copy of the program"));
    QCOMPARE(holder->state(), QProcess::Running);
    holder->kill();
    holder->waitForFinished();
}

// A path is at most LongestPath characters; a hand-over that says it is longer is cut off before
// it is read, and the owner goes on answering.
void SingleInstanceTest::aHandOverLongerThanAPathIsRefused()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    QSignalSpy handed(&instance, &SingleInstance::handedOver);

    QLocalSocket socket;
    QSignalSpy disconnected(&socket, &QLocalSocket::disconnected);
    socket.connectToServer(SingleInstance::serverName(folder.path()));
    QVERIFY(socket.waitForConnected(WaitMilliseconds));
    QDataStream out(&socket);
    out << QString(4 << 20, u'a');
    QVERIFY(disconnected.wait(WaitMilliseconds));
    QCOMPARE(handed.size(), 0);

    const auto [status, said] = runHelper({folder.path(), u"start"_s, u"/tmp/g.vhk"_s});
    QCOMPARE(said, "handed over");
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, WaitMilliseconds);
    QCOMPARE(handed.at(0).at(0).toString(), u"/tmp/g.vhk"_s);
}

// A later start given a name longer than any path brings the owner to the front and hands over
// no file.
void SingleInstanceTest::aPathLongerThanAnyIsNotSent()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    QVERIFY(instance.acquire());
    QSignalSpy handed(&instance, &SingleInstance::handedOver);
    const auto [status, said] = runHelper(
        {folder.path(), u"start"_s, u"/tmp/"_s + QString(SingleInstance::LongestPath, u'a')});
    QCOMPARE(said, "handed over");
    QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 1, WaitMilliseconds);
    QCOMPARE(handed.at(0).at(0).toString(), QString());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
