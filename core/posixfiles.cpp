#include "systemfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const SystemError NoMemoryError = ENOMEM;
const SystemError TooLargeError = EFBIG;
const SystemError IsFolderError = EISDIR;
const SystemError ExistsError = EEXIST;

namespace {

// A write beyond the file size limit (ulimit -f) would end the program with SIGXFSZ, and with it
// the work it holds; ignored, the write fails with EFBIG, which is reported like any other.
void ignoreFileSizeSignal()
{
    [[maybe_unused]] static const auto previous = std::signal(SIGXFSZ, SIG_IGN);
}

// 0, or the errno of the write that failed.
int writeAll(int handle, QByteArrayView data)
{
    ignoreFileSizeSignal();
    while (!data.isEmpty()) {
        const ssize_t written = ::write(handle, data.data(), std::size_t(data.size()));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that stops short (a disk that fills up, a file size limit) reports nothing;
        // the write of the rest fails with the reason.
        if (written < 0)
            return errno;
        data = data.sliced(written);
    }
    return 0;
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStatus statusFrom(const struct stat &status)
{
    const FileKind kind = S_ISREG(status.st_mode)   ? FileKind::Regular
                          : S_ISDIR(status.st_mode) ? FileKind::Folder
                                                    : FileKind::Other;
    return {kind,
            quint64(status.st_dev),
            quint64(status.st_ino),
            qint64(status.st_size),
            qint64(status.st_nlink),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

SystemError openFile(qintptr &handle, const QString &path, int flags)
{
    const int opened = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (opened < 0)
        return errno;
    handle = opened;
    return NoError;
}

// The rename that replaced a file is itself only durable once its folder is on disk. The new
// file is already in place by then, so a failure here is not reported as a failed write.
void syncFolder(const QByteArray &folder)
{
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        ::fsync(handle);
        ::close(handle);
    }
}

// The new file beside the target. It has no name while it is written, where the file system
// and /proc allow it (O_TMPFILE), so that a program killed while writing it leaves nothing
// behind; it is given a name only once it is whole and on disk. Elsewhere it is named from the
// start. The name is short and of its own, so that a target name of any length leaves room for
// it, and it does not end like a notebook, so that a leftover does not pose as one.
struct Temporary
{
    QByteArray name; // empty while the file has none
    int handle = -1;
    int error = 0;

    Temporary() = default;
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    ~Temporary()
    {
        if (handle >= 0)
            ::close(handle);
    }
};

QByteArray temporaryName(const QByteArray &folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.vihkura-";
    for (int letter = 0; letter < 8; ++letter)
        name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
    return name + ".tmp";
}

void createTemporary(Temporary &temporary, const QByteArray &folder, mode_t mode)
{
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        temporary.handle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (temporary.handle >= 0)
            return;
        // A named file is tried next, which also tells why a folder takes no file at all.
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = temporaryName(folder);
        temporary.handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (temporary.handle >= 0) {
            temporary.name = std::move(name);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    temporary.error = errno;
}

// Gives a file without a name one beside the target; 0, or the errno of the link that failed.
int nameTemporary(Temporary &temporary, const QByteArray &folder)
{
    if (!temporary.name.isEmpty())
        return 0;
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(temporary.handle);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = temporaryName(folder);
        if (::linkat(AT_FDCWD, open.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0) {
            temporary.name = std::move(name);
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

// The temporary file takes what the old file has; false when it cannot have all of it.
bool takeOver(int handle, const struct stat &old)
{
    struct stat made = {};
    if (::fstat(handle, &made) != 0)
        return false;
    // Changing the owner clears the set-user-ID and set-group-ID bits, so the mode comes after.
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(handle, old.st_uid, old.st_gid) != 0)
        return false;
    if (::fchmod(handle, old.st_mode & 07777) != 0 || ::fstat(handle, &made) != 0)
        return false;
    // The system may drop the set-group-ID bit without a word for a group the writer is not in.
    return made.st_uid == old.st_uid && made.st_gid == old.st_gid &&
           (made.st_mode & 07777) == (old.st_mode & 07777);
}

} // namespace

FileErrorCause CauseOfError(SystemError error)
{
    switch (error) {
    case ENOSPC:
        return FileErrorCause::NoSpace;
    case EACCES:
    case EPERM:
        return FileErrorCause::NoPermission;
    case EROFS:
        return FileErrorCause::ReadOnlyFileSystem;
    case ENOENT:
        return FileErrorCause::NotFound;
    case EISDIR:
        return FileErrorCause::IsFolder;
#ifdef EDQUOT
    case EDQUOT:
        return FileErrorCause::QuotaExceeded;
#endif
    case EIO:
        return FileErrorCause::InputOutput;
    default:
        return FileErrorCause::Other;
    }
}

QString ReasonOfError(SystemError error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

SystemError StatusOfPath(const QString &path, FileStatus &status)
{
    struct stat found = {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0) {
        status = {};
        return errno == ENOENT ? NoError : errno;
    }
    status = statusFrom(found);
    return NoError;
}

SystemFile::~SystemFile()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

SystemError SystemFile::openToRead(const QString &path)
{
    return openFile(m_handle, path, O_RDONLY | O_NONBLOCK);
}

SystemError SystemFile::openToWrite(const QString &path)
{
    return openFile(m_handle, path, O_WRONLY | O_NONBLOCK);
}

SystemError SystemFile::status(FileStatus &status) const
{
    struct stat found = {};
    if (::fstat(int(m_handle), &found) != 0)
        return errno;
    status = statusFrom(found);
    return NoError;
}

SystemError SystemFile::read(char *data, qsizetype size, qsizetype &got)
{
    for (;;) {
        const ssize_t read = ::read(int(m_handle), data, std::size_t(size));
        if (read >= 0) {
            got = read;
            return NoError;
        }
        if (errno != EINTR)
            return errno;
    }
}

SystemError SystemFile::write(QByteArrayView data)
{
    return writeAll(int(m_handle), data);
}

SystemError SystemFile::cut()
{
    return ::ftruncate(int(m_handle), 0) == 0 ? NoError : errno;
}

SystemError SystemFile::sync()
{
    return ::fsync(int(m_handle)) == 0 ? NoError : errno;
}

SystemError SystemFile::close()
{
    return ::close(int(std::exchange(m_handle, -1))) == 0 ? NoError : errno;
}

Replacement ReplaceByNewFile(const QString &target, const FilePieces &nextPiece, bool keepOld,
                             bool privateFile)
{
    const QByteArray name = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    struct stat old = {};
    if (keepOld && ::stat(name.constData(), &old) != 0)
        return {Replaced::Failed, errno, {}};
    Temporary temporary;
    createTemporary(temporary, folder, keepOld || privateFile ? 0600 : 0666);
    if (temporary.handle < 0) {
        const bool refused = temporary.error == EACCES || temporary.error == EPERM;
        return {keepOld && refused ? Replaced::NotKeepable : Replaced::Failed, temporary.error, {}};
    }
    auto discard = [&](Replaced how, int error) {
        if (temporary.handle >= 0)
            ::close(std::exchange(temporary.handle, -1));
        if (!temporary.name.isEmpty())
            ::unlink(temporary.name.constData());
        return Replacement{how, error, {}};
    };
    if (keepOld && !takeOver(temporary.handle, old))
        return discard(Replaced::NotKeepable, 0);
    while (const std::optional<QByteArrayView> piece = nextPiece()) {
        if (const int error = writeAll(temporary.handle, *piece))
            return discard(Replaced::Failed, error);
    }
    if (::fsync(temporary.handle) != 0)
        return discard(Replaced::Failed, errno);
    if (const int error = nameTemporary(temporary, folder))
        return discard(Replaced::Failed, error);
    if (::close(std::exchange(temporary.handle, -1)) != 0)
        return discard(Replaced::Failed, errno);
    if (::rename(temporary.name.constData(), name.constData()) != 0)
        return discard(Replaced::Failed, errno);
    syncFolder(folder);
    return {Replaced::Done, NoError, {}};
}

SystemError WhyNoFolder(const QString &path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 ? EEXIST : errno;
}
