#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString NotRegular = u"Not a regular file"_s;

FileWriteResult failure(QString reason, FileErrorCause cause, QString recoveryCopy = {})
{
    return {false, std::move(reason), cause, std::move(recoveryCopy)};
}

FileWriteResult failure(int error, QString recoveryCopy = {})
{
    return failure(systemReason(error), CauseOfError(error), std::move(recoveryCopy));
}

// A write beyond the file size limit (ulimit -f) would end the program with SIGXFSZ, and with it
// the work it holds; ignored, the write fails with EFBIG, which is reported like any other.
void ignoreFileSizeSignal()
{
    [[maybe_unused]] static const auto previous = std::signal(SIGXFSZ, SIG_IGN);
}

// A file handle that is closed when it goes out of use, unless close() did so and checked it.
class Handle
{
public:
    explicit Handle(int handle = -1) : m_handle(handle) {}
    Handle(Handle &&other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}
    Handle &operator=(Handle &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~Handle()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }

    int get() const { return m_handle; }
    // Returns 0, or the errno of a close that failed (a file system may report a lost write
    // only here).
    int close() { return ::close(std::exchange(m_handle, -1)) == 0 ? 0 : errno; }

private:
    int m_handle;
};

// The content handed over as one piece.
FilePieces wholeContent(QByteArrayView data)
{
    return [data, given = false]() mutable -> std::optional<QByteArrayView> {
        if (std::exchange(given, true))
            return std::nullopt;
        return data;
    };
}

// Each step returns 0 when it worked, otherwise the errno of the call that failed.
int writeAll(int handle, QByteArrayView data)
{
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

int writePieces(int handle, const FilePieces &nextPiece)
{
    while (const std::optional<QByteArrayView> piece = nextPiece()) {
        if (const int error = writeAll(handle, *piece))
            return error;
    }
    return 0;
}

int syncAndClose(Handle &file)
{
    if (::fsync(file.get()) != 0)
        return errno;
    return file.close();
}

// The rename that replaced a file is itself only durable once its folder is on disk. The new
// file is already in place by then, so a failure here is not reported as a failed write.
void syncFolder(const QByteArray &folder)
{
    const Handle handle(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0)
        ::fsync(handle.get());
}

// The file a path finally names: a symbolic link is followed to its target, which need not
// exist yet, so that the link itself stays as it is.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// The new file beside the target. It has no name while it is written, where the file system
// and /proc allow it (O_TMPFILE), so that a program killed while writing it leaves nothing
// behind; it is given a name only once it is whole and on disk. Elsewhere it is named from the
// start. The name is short and of its own, so that a target name of any length leaves room for
// it, and it does not end like a notebook, so that a leftover does not pose as one.
struct Temporary
{
    QByteArray name; // empty while the file has none
    Handle file;
    int error = 0;
};

QByteArray temporaryName(const QByteArray &folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = folder + "/.vihkura-";
    for (int letter = 0; letter < 8; ++letter)
        name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
    return name + ".tmp";
}

Temporary createTemporary(const QByteArray &folder, mode_t mode)
{
    Temporary temporary;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int handle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (handle >= 0) {
            temporary.file = Handle(handle);
            return temporary;
        }
        // A named file is tried next, which also tells why a folder takes no file at all.
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = temporaryName(folder);
        const int handle = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (handle >= 0) {
            temporary.name = std::move(name);
            temporary.file = Handle(handle);
            return temporary;
        }
        if (errno != EEXIST)
            break;
    }
    temporary.error = errno;
    return temporary;
}

// Gives a file without a name one beside the target; 0, or the errno of the link that failed.
int nameTemporary(Temporary &temporary, const QByteArray &folder)
{
    if (!temporary.name.isEmpty())
        return 0;
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(temporary.file.get());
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

enum class Replaced { Done, Failed, NotKeepable };

struct Replacement
{
    Replaced how = Replaced::Failed;
    int error = 0;
};

// Writes a temporary file beside target and renames it over target once it is on disk. old is
// the file that is there, if any. NotKeepable: the folder takes no new file, or the new file
// cannot have the old one's owner, group or mode; nothing was written and nothing is left.
Replacement replaceFile(const QString &target, const FilePieces &nextPiece, const struct stat *old,
                        mode_t newMode)
{
    const QByteArray name = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    Temporary temporary = createTemporary(folder, old ? 0600 : newMode);
    if (temporary.file.get() < 0) {
        const bool refused = temporary.error == EACCES || temporary.error == EPERM;
        return {old && refused ? Replaced::NotKeepable : Replaced::Failed, temporary.error};
    }
    auto discard = [&](Replaced how, int error) {
        temporary.file = Handle();
        if (!temporary.name.isEmpty())
            ::unlink(temporary.name.constData());
        return Replacement{how, error};
    };
    if (old && !takeOver(temporary.file.get(), *old))
        return discard(Replaced::NotKeepable, 0);
    if (const int error = writePieces(temporary.file.get(), nextPiece))
        return discard(Replaced::Failed, error);
    if (::fsync(temporary.file.get()) != 0)
        return discard(Replaced::Failed, errno);
    if (const int error = nameTemporary(temporary, folder))
        return discard(Replaced::Failed, error);
    if (const int error = temporary.file.close())
        return discard(Replaced::Failed, error);
    if (::rename(temporary.name.constData(), name.constData()) != 0)
        return discard(Replaced::Failed, errno);
    syncFolder(folder);
    return {Replaced::Done, 0};
}

int copyInto(int target, const QString &source)
{
    const Handle from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        return errno;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(from.get(), buffer.data(), std::size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int error = writeAll(target, QByteArrayView(buffer).first(got)))
            return error;
    }
}

// The road for a file that a replacement would lose something of; see atomicfile.h.
FileWriteResult writeInPlace(const QString &target, const struct stat &old,
                             const FilePieces &nextPiece, const QString &recoveryCopy)
{
    // Opened first, without cutting it, so that a file that may not be written is refused
    // before anything else happens. Opening does not wait for a pipe's reader, and the file
    // opened must be the one looked at before.
    Handle file(::open(QFile::encodeName(target).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return failure(errno);
    struct stat opened = {};
    if (::fstat(file.get(), &opened) != 0)
        return failure(errno);
    if (!S_ISREG(opened.st_mode))
        return failure(NotRegular, FileErrorCause::NotRegularFile);
    if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
        return failure(u"The file was replaced while it was being saved"_s,
                       FileErrorCause::ReplacedWhileSaving);

    if (QFileInfo(recoveryCopy).isRelative())
        return failure(u"No folder for a recovery copy"_s, FileErrorCause::NoRecoveryFolder);
    const QString copyFolder = QFileInfo(recoveryCopy).absolutePath();
    if (!QDir().mkpath(copyFolder)) {
        // mkpath tells no reason; making the last folder of the path once more does.
        const QByteArray folder = QFile::encodeName(copyFolder);
        const int error = ::mkdir(folder.constData(), 0700) == 0 ? EEXIST : errno;
        return failure(u"%1: %2"_s.arg(copyFolder, systemReason(error)), CauseOfError(error));
    }
    const Replacement copy = replaceFile(recoveryCopy, nextPiece, nullptr, 0600);
    if (copy.how != Replaced::Done)
        return failure(u"%1: %2"_s.arg(recoveryCopy, systemReason(copy.error)),
                       CauseOfError(copy.error));
    const QString notePath = InPlaceNotePath(recoveryCopy);
    const QByteArray note = QFile::encodeName(target);
    const Replacement written = replaceFile(notePath, wholeContent(note), nullptr, 0600);
    if (written.how != Replaced::Done) {
        QFile::remove(recoveryCopy);
        return failure(u"%1: %2"_s.arg(notePath, systemReason(written.error)),
                       CauseOfError(written.error));
    }

    int error = ::ftruncate(file.get(), 0) == 0 ? 0 : errno;
    if (error == 0)
        error = copyInto(file.get(), recoveryCopy);
    if (error == 0)
        error = syncAndClose(file);
    if (error != 0)
        return failure(error, recoveryCopy);
    QFile::remove(recoveryCopy);
    QFile::remove(notePath);
    return {true, {}, FileErrorCause::Other, {}};
}

} // namespace

FileErrorCause CauseOfError(int error)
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

FileWriteResult WriteFileSafely(const QString &path, QByteArrayView data,
                                const QString &recoveryCopy)
{
    return WriteFileSafely(path, wholeContent(data), recoveryCopy);
}

FileWriteResult WriteFileSafely(const QString &path, const FilePieces &nextPiece,
                                const QString &recoveryCopy)
{
    ignoreFileSizeSignal();
    const QString target = finalTarget(path);
    struct stat old = {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failure(errno);
    if (exists && S_ISDIR(old.st_mode))
        return failure(EISDIR);
    if (exists && !S_ISREG(old.st_mode))
        return failure(NotRegular, FileErrorCause::NotRegularFile);

    if (exists && old.st_nlink > 1)
        return writeInPlace(target, old, nextPiece, recoveryCopy);
    const Replacement replaced = replaceFile(target, nextPiece, exists ? &old : nullptr, 0666);
    switch (replaced.how) {
    case Replaced::Done:
        return {true, {}, FileErrorCause::Other, {}};
    case Replaced::NotKeepable:
        return writeInPlace(target, old, nextPiece, recoveryCopy);
    case Replaced::Failed:
        break;
    }
    return failure(replaced.error);
}

QString InPlaceNotePath(const QString &recoveryCopy)
{
    return recoveryCopy + u".file"_s;
}

FileReadError ReadErrorOf(int error)
{
    return {systemReason(error), CauseOfError(error)};
}

std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    // Only regular files are read: a named pipe would hold the program until something writes
    // to it, and a device such as /dev/zero never ends. Opening does not wait for a pipe's
    // writer, and what was opened is what is looked at.
    const Handle file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return ReadErrorOf(errno);
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        return ReadErrorOf(errno);
    if (S_ISDIR(status.st_mode))
        return ReadErrorOf(EISDIR);
    if (!S_ISREG(status.st_mode))
        return FileReadError{NotRegular, FileErrorCause::NotRegularFile};
    if (status.st_size > LargestReadableFile)
        return ReadErrorOf(EFBIG);

    // A file that grows while it is read is read to its end, up to the same limit.
    try {
        QByteArray bytes(qsizetype(status.st_size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (filled > LargestReadableFile)
                    return ReadErrorOf(EFBIG);
                bytes.resize(filled + (filled >> 1) + 4096);
            }
            const ssize_t got =
                ::read(file.get(), bytes.data() + filled, std::size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return ReadErrorOf(errno);
            if (got == 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
        return bytes;
    } catch (const std::bad_alloc &) {
        return ReadErrorOf(ENOMEM);
    }
}
