#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <future>

class QLocalServer;

// One running copy for each program folder, so that two copies never write the same settings
// and untitled notebook. The copy that owns a folder holds the lock file vihkura.lock in it and
// listens on a local socket whose name is made of the user and the folder; a later start on the
// same folder finds the lock held, hands its file over through the socket and ends. A lock left
// behind by a copy that was killed is taken over; a copy on another folder runs on its own.
//
// Taking the lock waits for the disk, as the lock file is synced, so it is tried in a thread of
// its own from the moment this object is made: the caller builds its window meanwhile and asks
// acquire() for the outcome before it shows the window.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Makes this process the owner of the folder: true when no other running copy owns it (a
    // stale lock is taken over), and from then on later starts reach this one through
    // handedOver. False when another copy that is still running owns the folder. True also when
    // the folder cannot hold a lock file at all: nothing can be written there to share.
    bool acquire();
    // Whether acquire() made this process the owner of the folder.
    bool ownsFolder() const { return m_owner; }

    // For a copy whose acquire() failed: gives path (empty for none) to the copy that owns the
    // folder, which comes to the front and opens it. True once that copy has received it.
    bool handOver(const QString &path);

    // The socket's name for a folder: the same for every copy of one user on that folder, in the
    // user's runtime folder.
    static QString serverName(const QString &programFolder);

signals:
    // A later start on this folder asked this copy to come to the front and, unless path is
    // empty, to open path (an absolute path).
    void handedOver(const QString &path);

private:
    void receive();

    QString m_serverName;
    QLockFile m_lock;
    // The first try for the lock, under way or done; taken by the first acquire().
    std::future<bool> m_attempt;
    QLocalServer *m_server = nullptr;
    bool m_owner = false;
};
