#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

// A later start waits this long for the owner, which may itself be starting: it takes the lock
// a moment before it listens.
constexpr int AnswerMilliseconds = 5000;
constexpr int RetryMilliseconds = 100;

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

} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent)
    : QObject(parent), m_serverName(serverName(programFolder)),
      m_lock(QDir(programFolder).filePath(u"vihkura.lock"_s))
{
    // Only a lock whose process has gone is stale, however long its owner has been running.
    m_lock.setStaleLockTime(0);
    m_attempt = std::async(std::launch::async, [this] { return m_lock.tryLock(0); });
}

SingleInstance::~SingleInstance() = default;

// The socket lives in the user's runtime folder, which no one else can enter: in the shared
// temporary folder another user could take the name first and be handed the paths.
QString SingleInstance::serverName(const QString &programFolder)
{
    const QByteArray key = (userKey() + u'\n' + canonicalFolder(programFolder)).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    const QString name = u"vihkura-"_s + QString::fromLatin1(hash.left(32));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock says that no copy runs on this folder, so a socket of that name was left by a
    // copy that was killed.
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
    return true;
}

// A later start sends the absolute path of its file (empty for none); the answer, one byte,
// tells it that the path arrived.
void SingleInstance::receive()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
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
    const QString absolute = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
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
