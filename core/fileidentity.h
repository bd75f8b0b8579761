#pragma once

#include <QString>
#include <QtGlobal>

// What tells one version of a file from another without reading it: the file itself (its device
// and inode), its size and the time its content last changed. Another program that saves over
// the file changes at least one of them.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file a path names, following symbolic links; exists is false when there
// is no regular file there.
FileIdentity IdentityOfFile(const QString &path);
