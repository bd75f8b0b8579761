#include "singleinstance.h"

#include "dialogs.h"
#include "product.h"
#include "texts.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>

#include <cstdio>

#ifdef Q_OS_WIN
#include "atomicfile.h"

#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// A later start waits this long for the owner, which may itself be starting: it takes the lock
// a moment before it listens.
constexpr int AnswerMilliseconds = 5000;
constexpr int RetryMilliseconds = 100;
// An owner that has not shown its window after this long is not starting but hung.
constexpr qint64 LongestStartMilliseconds = 120'000;

QString canonicalFolder(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString userKey()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return QDir::homePath();
#endif
}

enum class LockHolder { Nobody, ThisUser, Unknown };

#ifdef Q_OS_UNIX
// Whether folder is a folder, not a link, of this user's, which no one else may enter.
bool isUsersAlone(const QString &folder)
{
    struct stat status = {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// The program's own folder for the socket in the temporary folder.
QString ownSocketFolder()
{
    return QDir::tempPath() + u"/vihkura-"_s + QString::number(::geteuid());
}

// The folder for the socket: the runtime folder Qt names when it is the user's alone and the
// socket's path fits, otherwise the program's own in the temporary folder, made the user's
// alone; empty when that one is not (another user made it first).
QString socketFolder(qsizetype nameLength)
{
    const auto fits = [nameLength](const QString &folder) {
        return QFile::encodeName(folder).size() + 1 + nameLength <
               qsizetype(sizeof(sockaddr_un{}.sun_path));
    };
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isUsersAlone(runtime) && fits(runtime))
        return runtime;
    const QString own = ownSocketFolder();
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isUsersAlone(own) && fits(own) ? own : QString();
}

// Who holds the lock file: a copy that runs holds a lock on it (flock), which goes with the
// process, whatever the file says; the process it names tells whose it is. Nobody: the lock is
// not held, and it is removed.
LockHolder removeUnheldLock(const QString &path, const QLockFile &lock)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT ? LockHolder::Nobody : LockHolder::Unknown;
    // A link, whatever it names, was not made by a lock; a folder is the user's and stays.
    if (S_ISLNK(status.st_mode))
        return ::unlink(name.constData()) == 0 ? LockHolder::Nobody : LockHolder::Unknown;
    if (!S_ISREG(status.st_mode))
        return LockHolder::Unknown;
    const int file = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return LockHolder::Unknown;
    LockHolder holder = LockHolder::Unknown;
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        holder = ::unlink(name.constData()) == 0 ? LockHolder::Nobody : LockHolder::Unknown;
    } else if (errno == EWOULDBLOCK) {
        qint64 pid = 0;
        QString host;
        QString application;
        struct stat process = {};
        if (lock.getLockInfo(&pid, &host, &application) &&
            ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &process) == 0 &&
            process.st_uid == ::getuid())
            holder = LockHolder::ThisUser;
    }
    ::close(file);
    return holder;
}

// A start is quick here, and the time a later start gives the owner to answer is enough.
bool ownerIsStarting(const QLockFile &)
{
    return false;
}
#endif

#ifdef Q_OS_WIN
// QLockFile keeps its lock file open, and lets no one remove it, for as long as the copy that
// made it runs: a lock file that can be removed is held by no copy, whatever process it names.
// (Wine numbers its processes afresh once its server has ended, so that a stale lock may name
// this very process, which QLockFile then takes for a live owner.) A link or a folder in its
// place is left alone.
LockHolder removeUnheldLock(const QString &path, const QLockFile &)
{
    const HANDLE file = ::CreateFileW(
        reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), DELETE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
            return LockHolder::Nobody;
        case ERROR_SHARING_VIOLATION:
            return LockHolder::ThisUser;
        default:
            return LockHolder::Unknown;
        }
    }
    ::CloseHandle(file);
    const QFileInfo lock(path);
    PrivateFolder(lock.absolutePath(), {}, false).remove(lock.fileName());
    return QFileInfo::exists(path) ? LockHolder::Unknown : LockHolder::Nobody;
}

// Whether the copy that holds the lock is still starting: its process runs and has shown no
// window yet. It listens before it shows its main window.
bool ownerIsStarting(const QLockFile &lock)
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application))
        return false;
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!process)
        return false;
    const bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    struct Search
    {
        DWORD process;
        bool shown;
    } search{DWORD(pid), false};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto *search = reinterpret_cast<Search *>(data);
            DWORD process = 0;
            ::GetWindowThreadProcessId(window, &process);
            search->shown = process == search->process && ::IsWindowVisible(window);
            return !search->shown;
        },
        reinterpret_cast<LPARAM>(&search));
    return runs && !search.shown;
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent), m_serverName(serverName(programFolder)),
      m_lockFile(QDir(programFolder).filePath(u"vihkura.lock"_s)), m_lock(m_lockFile)
{
    // Only a lock whose process has gone is stale, however long its owner has been running.
#ifdef Q_OS_UNIX
    if (m_serverName.isEmpty() && !isUsersAlone(ownSocketFolder()))
        m_blockedFolder = ownSocketFolder();
#endif
    m_lock.setStaleLockTime(0);
    m_attempt = std::async(std::launch::async, [this] { return m_lock.tryLock(0); });
}

SingleInstance::~SingleInstance() = default;

// In the shared temporary folder another user could take the socket's name first and be handed
// the paths, so it lives only in a folder that is the user's alone.
QString SingleInstance::serverName(const QString &programFolder)
{
    const QByteArray key = (userKey() + u'\n' + canonicalFolder(programFolder)).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    const QString name = u"vihkura-"_s + QString::fromLatin1(hash.left(32));
#ifdef Q_OS_UNIX
    const QString folder = socketFolder(name.size());
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
#else
    return name;
#endif
}

bool SingleInstance::acquire()
{
    if (m_owner)
        return true;
    const bool locked = m_attempt.valid() ? m_attempt.get() : m_lock.tryLock(0);
    if (!locked) {
        if (m_lock.error() == QLockFile::LockFailedError)
            return false;
        m_owner = true;
        return true;
    }
    m_owner = true;
    listen();
    return true;
}

void SingleInstance::listen()
{
    if (m_serverName.isEmpty())
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock says that no copy runs on this folder, so a socket of that name was left by a
    // copy that was killed.
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
}

// A lock that no process holds is taken over at once; for one that is held, the copy that
// holds it is given its time to answer, and all the time it takes to start: two starts at the
// same moment make one window.
SingleInstance::Start SingleInstance::start(const QString &path)
{
    if (acquire())
        return Start::Owner;
    QElapsedTimer waiting;
    waiting.start();
    LockHolder holder = LockHolder::Unknown;
    // An owner seen starting is asked once more after it is up.
    for (bool starting = ownerIsStarting(m_lock), wasStarting = true; starting || wasStarting;) {
        holder = removeUnheldLock(m_lockFile, m_lock);
        if (holder == LockHolder::Nobody && m_lock.tryLock(0)) {
            m_owner = true;
            listen();
            return Start::Owner;
        }
        if (handOver(path))
            return Start::HandedOver;
        wasStarting = starting;
        starting = holder == LockHolder::ThisUser && ownerIsStarting(m_lock) &&
                   waiting.elapsed() < LongestStartMilliseconds;
    }
    if (holder == LockHolder::ThisUser)
        return m_blockedFolder.isEmpty() ? Start::NotAnswering : Start::Blocked;
    // No copy answers here, so the later starts hand over to this one.
    m_owner = true;
    listen();
    return Start::Unguarded;
}

// A later start sends the absolute path of its file (empty for none); the answer, one byte,
// tells it that the path arrived.
void SingleInstance::receive()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A string in a data stream starts with its length in bytes; one longer than any
            // path is refused before it is read.
            QDataStream in(socket);
            quint32 length = 0;
            if (socket->peek(reinterpret_cast<char *>(&length), sizeof length) == sizeof length &&
                qFromBigEndian(length) != 0xffffffff &&
                qFromBigEndian(length) > quint32(LongestPath) * sizeof(char16_t)) {
                socket->abort();
                return;
            }
            in.startTransaction();
            QString path;
            in >> path;
            if (!in.commitTransaction())
                return;
            socket->write("\n");
            socket->disconnectFromServer();
            // The file is opened once the socket is done with: opening it may ask questions.
            QMetaObject::invokeMethod(
                this, [this, path] { emit handedOver(path); }, Qt::QueuedConnection);
        });
    }
}

bool SingleInstance::handOver(const QString &path)
{
    if (m_serverName.isEmpty())
        return false;
    QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (absolute.size() > LongestPath)
        absolute.clear();
    for (int waited = 0; waited < AnswerMilliseconds; waited += RetryMilliseconds) {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(RetryMilliseconds)) {
            QDataStream out(&socket);
            out << absolute;
            return socket.waitForBytesWritten(AnswerMilliseconds) &&
                   socket.waitForReadyRead(AnswerMilliseconds) && socket.readAll() == "\n";
        }
        QThread::msleep(RetryMilliseconds);
    }
    return false;
}

void TellStart(Dialogs &dialogs, Language language, const SingleInstance &instance,
               SingleInstance::Start start)
{
    const bool blocked = start == SingleInstance::Start::Blocked;
    const Text text = blocked                                        ? Text::HandOverBlocked
                      : start == SingleInstance::Start::NotAnswering ? Text::CopyNotAnswering
                                                                     : Text::LockNotUsable;
    const QString named = blocked ? instance.blockedFolder() : instance.lockFile();
    const QString message = TextIn(language, text).arg(QDir::toNativeSeparators(named));
    std::fputs((u"vihkura: "_s + message + u'\n').toLocal8Bit().constData(), stderr);
    dialogs.message(nullptr, ProductName, message,
                    start == SingleInstance::Start::Unguarded ? Dialogs::Icon::Warning
                                                              : Dialogs::Icon::Critical);
}
