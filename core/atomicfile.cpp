#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

FileWriteResult failure(QString reason, int error)
{
    return {false, std::move(reason), CauseOfError(error)};
}

// Returns 0 when the data reached the disk, otherwise the errno of the failing call.
int syncToDisk(int handle)
{
#ifdef Q_OS_WIN
    return ::_commit(handle) == 0 ? 0 : errno;
#else
    return ::fsync(handle) == 0 ? 0 : errno;
#endif
}

// The rename that replaced the file is itself only durable once the folder is on disk. The new
// file is already in place by then, so a failure here is not reported as a failed write.
void syncFolder([[maybe_unused]] const QString &path)
{
#ifndef Q_OS_WIN
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
#endif
}

// QSaveFile refuses an existing file it may not write to with a message of its own that names
// no cause; asking the system again gives the cause (read-only file system, no permission).
FileWriteResult openFailure(const QSaveFile &file, const QString &path, int openError)
{
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0) {
        const int error = errno;
        return failure(systemReason(error), error);
    }
#endif
    return failure(file.errorString(), openError);
}

// A write that stops short (a disk that fills up, a file size limit) reports no error of its
// own; the next write of the rest fails with the system's reason.
std::optional<FileWriteResult> writeAll(QSaveFile &file, QByteArrayView data)
{
    while (!data.isEmpty()) {
        errno = 0;
        const qint64 written = file.write(data.data(), data.size());
        if (written <= 0) {
            const int error = errno;
            if (file.error() != QFileDevice::NoError)
                return failure(file.errorString(), error);
            return failure(systemReason(error), error);
        }
        data = data.sliced(written);
    }
    return std::nullopt;
}

FileWriteResult cancelled(QSaveFile &file, FileWriteResult result)
{
    file.cancelWriting();
    return result;
}

} // namespace

FileWriteResult WriteFileAtomically(const QString &path, QByteArrayView data)
{
    bool given = false;
    return WriteFileAtomically(path, [&]() -> std::optional<QByteArrayView> {
        if (std::exchange(given, true))
            return std::nullopt;
        return data;
    });
}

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

// errno is cleared before each call whose failure is reported, so that a number left over from
// an earlier call that succeeded is never taken for the cause.
FileWriteResult WriteFileAtomically(const QString &path, const FilePieces &nextPiece)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return openFailure(file, path, errno);

    // QSaveFile::commit() renames a short file over the old one when the disk fills up while it
    // writes out its last buffer, and it ignores a failing sync. So every byte is flushed and
    // synced here, and each step checked, before commit() is allowed to rename.
    while (const std::optional<QByteArrayView> piece = nextPiece()) {
        if (std::optional<FileWriteResult> failed = writeAll(file, *piece))
            return cancelled(file, std::move(*failed));
    }
    errno = 0;
    if (!file.flush())
        return cancelled(file, failure(file.errorString(), errno));
    if (const int error = syncToDisk(file.handle()); error != 0)
        return cancelled(file, failure(systemReason(error), error));
    errno = 0;
    if (!file.commit())
        return failure(file.errorString(), errno);
    syncFolder(path);
    return {true, {}};
}

std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    // Only regular files are opened: a named pipe would hold the program in open() until
    // something writes to it, and a device such as /dev/zero never ends. A folder opens without
    // an error number of its own, so it is named here too.
    const QFileInfo info(path);
    if (info.isDir())
        return FileReadError{systemReason(EISDIR), FileErrorCause::IsFolder};
    if (info.exists() && !info.isFile())
        return FileReadError{QStringLiteral("Not a regular file"), FileErrorCause::NotRegularFile};
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return FileReadError{file.errorString(), CauseOfError(errno)};
    errno = 0;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileReadError{file.errorString(), CauseOfError(errno)};
    return bytes;
}
