#pragma once

#include <QString>
#include <QtGlobal>

// What tells one version of a file from another without reading it: the file itself (its device
// and inode), its size, the time its content last changed and the time its status last changed.
// Another program that saves over the file changes at least one of them; the status-change time
// catches a rewrite of the same size whose modification time was put back (touch -r), since no
// program can set that time.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    // The two times as the system counts them: nanoseconds since 1970 on POSIX, and on Windows
    // a file time, steps of 100 nanoseconds since 1601.
    qint64 modifiedTime = 0;
    qint64 statusChangedTime = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file a path names, following symbolic links; exists is false when there
// is no regular file there.
FileIdentity IdentityOfFile(const QString &path);
