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
QString openFailure(const QSaveFile &file, const QString &path)
{
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0)
        return systemReason(errno);
#endif
    return file.errorString();
}

// A write that stops short (a disk that fills up, a file size limit) reports no error of its
// own; the next write of the rest fails with the system's reason.
std::optional<QString> writeAll(QSaveFile &file, QByteArrayView data)
{
    while (!data.isEmpty()) {
        const qint64 written = file.write(data.data(), data.size());
        if (written <= 0) {
            const int error = errno;
            if (file.error() != QFileDevice::NoError)
                return file.errorString();
            return systemReason(error);
        }
        data = data.sliced(written);
    }
    return std::nullopt;
}

FileWriteResult cancelled(QSaveFile &file, QString reason)
{
    file.cancelWriting();
    return {false, std::move(reason)};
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

FileWriteResult WriteFileAtomically(const QString &path, const FilePieces &nextPiece)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {false, openFailure(file, path)};

    // QSaveFile::commit() renames a short file over the old one when the disk fills up while it
    // writes out its last buffer, and it ignores a failing sync. So every byte is flushed and
    // synced here, and each step checked, before commit() is allowed to rename.
    while (const std::optional<QByteArrayView> piece = nextPiece()) {
        if (std::optional<QString> failure = writeAll(file, *piece))
            return cancelled(file, std::move(*failure));
    }
    if (!file.flush())
        return cancelled(file, file.errorString());
    if (const int error = syncToDisk(file.handle()); error != 0)
        return cancelled(file, systemReason(error));
    if (!file.commit())
        return {false, file.errorString()};
    syncFolder(path);
    return {true, {}};
}

std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    // Only regular files (and folders, which fail with the system's own reason) are opened: a
    // named pipe would hold the program in open() until something writes to it, and a device
    // such as /dev/zero never ends.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir())
        return FileReadError{QStringLiteral("Not a regular file")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileReadError{file.errorString()};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return FileReadError{file.errorString()};
    return bytes;
}
