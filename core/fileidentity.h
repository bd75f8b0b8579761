#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

// What tells one version of a file from another: the file itself (its device and inode), its
// size, the time its content last changed and the time its status last changed, and a hash of
// the bytes last read from it or written to it here. Another program that saves over the file
// changes at least one of the first four; the status-change time catches a rewrite of the same
// size whose modification time was put back (touch -r), since no program can set that time.
// That time also changes with the file's mode, owner or links alone (chmod, chown, ln): when it
// is all that differs, the bytes tell whether the content did.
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
    // The ContentHash of the bytes; none when they are not known.
    std::optional<quint64> contentHash = std::nullopt;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// The identity of the file a path names, following symbolic links, without its content's hash;
// exists is false when there is no regular file there.
FileIdentity IdentityOfFile(const QString &path);

// Whether the file at path, whose identity is now, is still the version seen: its identity is
// the same, or differs only in the status-change time while its bytes hash as seen.
bool IsVersionSeen(const FileIdentity &now, const FileIdentity &seen, const QString &path);

// A hash of a file's bytes, added in pieces of any size: the same bytes give the same value
// however they are cut, in every run of the program on one machine. It only tells two versions
// of one file apart, so it is a quick hash, not a cryptographic one, and costs next to nothing
// beside the reading or writing of the bytes.
class ContentHash
{
public:
    void add(QByteArrayView bytes);
    quint64 value() const;

private:
    // The bytes are hashed in blocks of this size, each into the hash of those before it.
    static constexpr qsizetype BlockSize = 64 * 1024;
    void fold(QByteArrayView block);

    QByteArray m_block; // the start of the block being filled
    quint64 m_hash = 0;
    qint64 m_size = 0;
};

quint64 ContentHashOf(QByteArrayView bytes);
