#include "encoding/filenames.h"
#include "storage/atomicfile.h"
#include "storage/systemfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A write beyond the file size limit (ulimit -f) would end the program with SIGXFSZ, and with it
// the work it holds; ignored, the write fails with EFBIG, which is reported like any other. Every
// opening of a file to write it comes here first.
void ignoreFileSizeSignal()
{
    [[maybe_unused]] static const auto previous = std::signal(SIGXFSZ, SIG_IGN);
}

int fd(const SystemFile &file)
{
    return int(file.handle());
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

int writePieces(int handle, const FilePieces &content)
{
    const PieceSource nextPiece = content();
    while (const std::optional<QByteArrayView> piece = nextPiece()) {
        if (const int error = writeAll(handle, *piece))
            return error;
    }
    return 0;
}

// The rename that replaced a file is itself only durable once its folder is on disk. The new
// file is already in place by then, so a failure here is not reported as a failed write.
void syncFolder(int folder)
{
    const SystemFile handle(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.isOpen())
        ::fsync(fd(handle));
}

// The file a path finally names: a symbolic link is followed to its target, which need not
// exist yet, so that the link itself stays as it is.
QString finalTarget(const QString &path)
{
    QString target = path;
    for (int depth = 0; depth < 40; ++depth) {
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t length =
            ::readlink(EncodeFileName(target).constData(), link.data(), std::size_t(link.size()));
        if (length < 0 || length == link.size())
            break;
        link.truncate(length);
        target = QDir::cleanPath(
            QDir(QFileInfo(target).absolutePath()).absoluteFilePath(DecodeFileName(link)));
    }
    return target;
}

// The new file beside the target. It has no name while it is written, where the file system
// and /proc allow it (O_TMPFILE), so that a program killed while writing it leaves nothing
// behind; it is given a name only once it is whole and on disk. Elsewhere it is named from the
// start. The name is short and of its own, so that a target name of any length leaves room for
// it, and it does not end like a notebook, so that a leftover does not pose as one.
struct Temporary
{
    QByteArray name; // empty while the file has none
    SystemFile file;
    int error = 0;
};

QByteArray temporaryName()
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".vihkura-";
    for (int letter = 0; letter < 8; ++letter)
        name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
    return name + ".tmp";
}

Temporary createTemporary(int folder, mode_t mode)
{
    ignoreFileSizeSignal();
    Temporary temporary;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int handle = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (handle >= 0) {
            temporary.file = SystemFile(handle);
            return temporary;
        }
        // A named file is tried next, which also tells why a folder takes no file at all.
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = temporaryName();
        const int handle = ::openat(folder, name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (handle >= 0) {
            temporary.name = std::move(name);
            temporary.file = SystemFile(handle);
            return temporary;
        }
        if (errno != EEXIST)
            break;
    }
    temporary.error = errno;
    return temporary;
}

// Gives a file without a name one beside the target; 0, or the errno of the link that failed.
int nameTemporary(Temporary &temporary, int folder)
{
    if (!temporary.name.isEmpty())
        return 0;
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(fd(temporary.file));
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = temporaryName();
        if (::linkat(AT_FDCWD, open.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW) ==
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
bool takeOver(int handle, const FileStatus &old)
{
    struct stat made = {};
    if (::fstat(handle, &made) != 0)
        return false;
    // Changing the owner clears the set-user-ID and set-group-ID bits, so the mode comes after.
    if ((made.st_uid != old.owner || made.st_gid != old.group) &&
        ::fchown(handle, old.owner, old.group) != 0)
        return false;
    if (::fchmod(handle, old.mode) != 0 || ::fstat(handle, &made) != 0)
        return false;
    // The system may drop the set-group-ID bit without a word for a group the writer is not in.
    return made.st_uid == old.owner && made.st_gid == old.group &&
           (made.st_mode & 07777) == old.mode;
}

// How a new file's mode is set: by the umask, as any program's new file, or the user's alone
// (0600), whatever the umask.
enum class NewMode { FromUmask, Private };

// Writes a temporary file in folder beside name and renames it over name once it is on disk; a
// symbolic link at name is replaced, never followed. old is the file that is there, if any.
Replacement replaceFile(int folder, const QByteArray &name, const FilePieces &content,
                        const FileStatus *old, NewMode mode)
{
    Temporary temporary = createTemporary(folder, old || mode == NewMode::Private ? 0600 : 0666);
    if (!temporary.file.isOpen()) {
        const bool refused = temporary.error == EACCES || temporary.error == EPERM;
        return {old && refused ? Replaced::NotKeepable : Replaced::Failed, temporary.error, {}};
    }
    auto discard = [&](Replaced how, int error) {
        temporary.file = SystemFile();
        if (!temporary.name.isEmpty())
            ::unlinkat(folder, temporary.name.constData(), 0);
        return Replacement{how, error, {}};
    };
    if (old && !takeOver(fd(temporary.file), *old))
        return discard(Replaced::NotKeepable, 0);
    if (!old && mode == NewMode::Private && ::fchmod(fd(temporary.file), 0600) != 0)
        return discard(Replaced::Failed, errno);
    if (const int error = writePieces(fd(temporary.file), content))
        return discard(Replaced::Failed, error);
    if (::fsync(fd(temporary.file)) != 0)
        return discard(Replaced::Failed, errno);
    if (const int error = nameTemporary(temporary, folder))
        return discard(Replaced::Failed, error);
    if (const int error = temporary.file.close())
        return discard(Replaced::Failed, error);
    if (::renameat(folder, temporary.name.constData(), folder, name.constData()) != 0)
        return discard(Replaced::Failed, errno);
    syncFolder(folder);
    return {Replaced::Done, 0, {}};
}

// The folder of a file the user named, reached as the path says (links too), for the calls
// relative to it.
SystemFile openFolderOf(const QString &path)
{
    return SystemFile(::open(EncodeFileName(QFileInfo(path).absolutePath()).constData(),
                             O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Makes the folders of path that are missing, each the user's alone.
void makePrivateFolders(const QByteArray &path)
{
    QList<QByteArray> missing;
    struct stat status = {};
    for (QByteArray folder = path; !folder.isEmpty() && ::stat(folder.constData(), &status) != 0;) {
        missing.prepend(folder);
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash > 0 ? folder.left(slash) : QByteArray();
    }
    // The outermost first. The umask may take the user's own bits too.
    for (const QByteArray &folder : missing) {
        if (::mkdir(folder.constData(), 0700) == 0)
            ::chmod(folder.constData(), 0700);
    }
}

// Opens the folder name inside folder, made when missing and create is set, when it is a folder
// of this user's and not a link; it is made the user's alone. Returns the handle, or -1 with
// errno set.
int openPrivateFolder(int folder, const QByteArray &name, bool create)
{
    if (create && ::mkdirat(folder, name.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    SystemFile opened(
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen())
        return -1;
    struct stat status = {};
    if (::fstat(fd(opened), &status) != 0)
        return -1;
    if (status.st_uid != ::geteuid()) {
        errno = EPERM;
        return -1;
    }
    if ((status.st_mode & 07777) != 0700 && ::fchmod(fd(opened), 0700) != 0)
        return -1;
    return int(opened.release());
}

FileStatus statusOf(const struct stat &file)
{
    const auto nanoseconds = [](const timespec &time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    const mode_t mode = file.st_mode;
    return {S_ISDIR(mode)   ? FileKind::Folder
            : S_ISREG(mode) ? FileKind::Regular
                            : FileKind::Other,
            quint64(file.st_dev),
            quint64(file.st_ino),
            qint64(file.st_size),
            qint64(file.st_nlink),
            nanoseconds(file.st_mtim),
            nanoseconds(file.st_ctim),
            quint32(file.st_uid),
            quint32(file.st_gid),
            quint32(mode & 07777)};
}

} // namespace

const SystemError NoMemoryError = ENOMEM;
const SystemError TooLargeError = EFBIG;
const SystemError IsFolderError = EISDIR;

QString ReasonOfError(SystemError error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
    case EFBIG:
        return FileErrorCause::TooLarge;
    case ENOMEM:
        return FileErrorCause::OutOfMemory;
    case ENAMETOOLONG:
        return FileErrorCause::NameTooLong;
    case ENOTDIR:
        return FileErrorCause::NotAFolder;
    case ELOOP:
        return FileErrorCause::TooManyLinks;
    default:
        return FileErrorCause::Other;
    }
}

SystemError StatusOfPath(const QString &path, FileStatus &status)
{
    struct stat file = {};
    if (::stat(EncodeFileName(path).constData(), &file) != 0) {
        const int error = errno;
        status = {};
        return error == ENOENT ? 0 : error;
    }
    status = statusOf(file);
    return 0;
}

SystemFile::~SystemFile()
{
    if (isOpen())
        ::close(fd(*this));
}

SystemError SystemFile::openToWrite(const QString &path)
{
    ignoreFileSizeSignal();
    const int handle = ::open(EncodeFileName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (handle < 0)
        return errno;
    *this = SystemFile(handle);
    return 0;
}

SystemError SystemFile::status(FileStatus &status) const
{
    struct stat file = {};
    if (::fstat(fd(*this), &file) != 0)
        return errno;
    status = statusOf(file);
    return 0;
}

SystemError SystemFile::read(char *data, qsizetype size, qsizetype &got)
{
    for (;;) {
        const ssize_t read = ::read(fd(*this), data, std::size_t(size));
        if (read >= 0) {
            got = read;
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

SystemError SystemFile::write(QByteArrayView data)
{
    return writeAll(fd(*this), data);
}

SystemError SystemFile::cut()
{
    return ::ftruncate(fd(*this), 0) == 0 ? 0 : errno;
}

SystemError SystemFile::sync()
{
    return ::fsync(fd(*this)) == 0 ? 0 : errno;
}

SystemError SystemFile::syncContent()
{
    return ::fdatasync(fd(*this)) == 0 ? 0 : errno;
}

SystemError SystemFile::close()
{
    return ::close(int(release())) == 0 ? 0 : errno;
}

std::variant<SaveTarget, FileWriteResult> SaveTarget::find(const QString &path)
{
    QString target = finalTarget(path);
    FileStatus found;
    if (const SystemError error = StatusOfPath(target, found))
        return WriteFailure(error);
    return SaveTarget(std::move(target), found);
}

Replacement SaveTarget::replace(const FilePieces &content, const QString &) const
{
    const SystemFile folder = openFolderOf(m_path);
    if (!folder.isOpen())
        return {Replaced::Failed, errno, {}};
    return replaceFile(fd(folder), EncodeFileName(QFileInfo(m_path).fileName()), content,
                       m_found.kind == FileKind::Regular ? &m_found : nullptr, NewMode::FromUmask);
}

// Only regular files are read: a named pipe would hold the program until something writes to
// it, and a device such as /dev/zero never ends. Opening does not wait for a pipe's writer, and
// what was opened is what is looked at.
std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    SystemFile file(::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen())
        return ReadErrorOf(errno);
    return ReadWhole(file);
}

PrivateFolder::PrivateFolder(const QString &dataFolder, const QStringList &inside, bool create)
{
    const QByteArray data = EncodeFileName(QDir::cleanPath(QDir(dataFolder).absolutePath()));
    if (create)
        makePrivateFolders(data);
    SystemFile folder(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QString &name : inside) {
        if (!folder.isOpen())
            break;
        folder = SystemFile(openPrivateFolder(fd(folder), EncodeFileName(name), create));
    }
    m_error = folder.isOpen() ? 0 : errno;
    m_handle = int(folder.release());
}

PrivateFolder::PrivateFolder(PrivateFolder &&other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_error(other.m_error)
{}

PrivateFolder::~PrivateFolder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

// A file to read is opened without waiting for a pipe's writer.
int PrivateFolder::openFile(const QString &name, Use use, SystemFile &file) const
{
    const QByteArray path = EncodeFileName(name);
    int handle = -1;
    switch (use) {
    case Use::Read:
        handle =
            ::openat(m_handle, path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        break;
    case Use::ReadBack:
        handle = ::openat(m_handle, path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        break;
    case Use::Append:
        ignoreFileSizeSignal();
        handle = ::openat(m_handle, path.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        break;
    }
    if (handle < 0)
        return errno;
    file = SystemFile(handle);
    return 0;
}

bool PrivateFolder::isOwn(const SystemFile &file, const QString &) const
{
    FileStatus status;
    return file.status(status) != 0 || status.owner == ::geteuid();
}

FileReadError NotOwnFile()
{
    return ReadErrorOf(EPERM);
}

Replacement PrivateFolder::writeNew(const QString &name, const FilePieces &content) const
{
    return replaceFile(m_handle, EncodeFileName(name), content, nullptr, NewMode::Private);
}

QStringList PrivateFolder::listFiles() const
{
    QStringList names;
    const int listed = ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent *entry = ::readdir(folder)) {
        struct stat status = {};
        if (::fstatat(m_handle, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(status.st_mode))
            names.append(DecodeFileName(entry->d_name));
    }
    ::closedir(folder);
    return names;
}

// A link's target stays.
void PrivateFolder::removeEntry(const QString &name, FileKind kind) const
{
    ::unlinkat(m_handle, EncodeFileName(name).constData(),
               kind == FileKind::Folder ? AT_REMOVEDIR : 0);
}

bool TakeOverLeftLock(QLockFile &, const QString &)
{
    return false;
}
