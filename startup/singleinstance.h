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
// A lock that no running process holds (left by a copy that was killed, empty, not a lock at
// all, a link, another user's) is taken over. When the copy that holds it does not answer on the
// socket: a copy of this user's is a copy that does not answer, and a lock that cannot be taken
// over (a folder, a file that cannot be read, another user's running copy's) lets the program
// run all the same, without the guarantee of a single copy, rather than not at all.
//
// The socket lives only in a folder that is the user's alone: the user's runtime folder when it
// is a folder of the user's that no one else may enter, otherwise a folder of the program's own
// in the temporary folder, made so and checked before every use. Without either there is no
// hand-over, and never a socket in a folder that others can write: a later start then tells the
// user which folder is in the way, and ends, as the copy that runs goes on.
//
// Taking the lock waits for the disk, as the lock file is synced, so it is tried in a thread of
// its own from the moment this object is made: the caller builds its window meanwhile and asks
// acquire() for the outcome before it shows the window.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // How a start went, see start().
    enum class Start {
        Owner,        // this process owns the folder
        HandedOver,   // the copy that owns the folder has the file
        NotAnswering, // a copy of this user's holds the lock but does not answer
        Blocked,      // a copy of this user's holds the lock, and no folder can hold the socket
        Unguarded,    // the lock cannot be used; this process runs without it
    };

    // The longest path that a later start hands over: the longest the system opens.
    static constexpr int LongestPath = 4096;

    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Makes this process the owner of the folder: true when no other running copy owns it (a
    // stale lock is taken over), and from then on later starts reach this one through
    // handedOver. False when another copy that is still running owns the folder. True also when
    // the folder cannot hold a lock file at all: nothing can be written there to share.
    bool acquire();

    // For a copy whose acquire() failed: gives path (empty for none) to the copy that owns the
    // folder, which comes to the front and opens it. True once that copy has received it. A path
    // longer than LongestPath is not sent: the owner only comes to the front.
    bool handOver(const QString &path);

    // acquire(), and for a folder whose lock no running process holds, the lock taken over; for
    // one that another copy owns, handOver(path).
    Start start(const QString &path);

    QString lockFile() const { return m_lockFile; }
    // The folder the socket would be in, when it is not the user's alone; empty otherwise.
    QString blockedFolder() const { return m_blockedFolder; }

    // The socket's name for a folder: the same for every copy of one user on that folder, in a
    // folder that is the user's alone; empty when there is none.
    static QString serverName(const QString &programFolder);

signals:
    // A later start on this folder asked this copy to come to the front and, unless path is
    // empty, to open path (an absolute path).
    void handedOver(const QString &path);

private:
    void receive();
    void listen();

    QString m_serverName;
    QString m_lockFile;
    QString m_blockedFolder;
    QLockFile m_lock;
    // The first try for the lock, under way or done; taken by the first acquire().
    std::future<bool> m_attempt;
    QLocalServer *m_server = nullptr;
    bool m_owner = false;
};

class Dialogs;
enum class Language;

// Tells the user, on screen and on standard error, what a start that is neither Owner nor
// HandedOver means and what to do.
void TellStart(Dialogs &dialogs, Language language, const SingleInstance &instance,
               SingleInstance::Start start);
