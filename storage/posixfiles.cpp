#include "encoding/filenames.h"
#include "storage/atomicfile.h"
#include "storage/fileidentity.h"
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
    // Gives the handle away; the one who takes it closes it.
    int release() { return std::exchange(m_handle, -1); }
    // Returns 0, or the errno of a close that failed (a file system may report a lost write
    // only here).
    int close() { return ::close(std::exchange(m_handle, -1)) == 0 ? 0 : errno; }

private:
    int m_handle;
};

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

int syncAndClose(Handle &file)
{
    if (::fsync(file.get()) != 0)
        return errno;
    return file.close();
}

// The rename that replaced a file is itself only durable once its folder is on disk. The new
// file is already in place by then, so a failure here is not reported as a failed write.
void syncFolder(int folder)
{
    const Handle handle(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0)
        ::fsync(handle.get());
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
    Handle file;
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
    Temporary temporary;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int handle = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (handle >= 0) {
            temporary.file = Handle(handle);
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
int nameTemporary(Temporary &temporary, int folder)
{
    if (!temporary.name.isEmpty())
        return 0;
    const QByteArray open = "/proc/self/fd/" + QByteArray::number(temporary.file.get());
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

// How a new file's mode is set: by the umask, as any program's new file, or the user's alone
// (0600), whatever the umask.
enum class NewMode { FromUmask, Private };

// Writes a temporary file in folder beside name and renames it over name once it is on disk; a
// symbolic link at name is replaced, never followed. old is the file that is there, if any.
Replacement replaceFile(int folder, const QByteArray &name, const FilePieces &content,
                        const struct stat *old, NewMode mode)
{
    Temporary temporary = createTemporary(folder, old || mode == NewMode::Private ? 0600 : 0666);
    if (temporary.file.get() < 0) {
        const bool refused = temporary.error == EACCES || temporary.error == EPERM;
        return {old && refused ? Replaced::NotKeepable : Replaced::Failed, temporary.error, {}};
    }
    auto discard = [&](Replaced how, int error) {
        temporary.file = Handle();
        if (!temporary.name.isEmpty())
            ::unlinkat(folder, temporary.name.constData(), 0);
        return Replacement{how, error, {}};
    };
    if (old && !takeOver(temporary.file.get(), *old))
        return discard(Replaced::NotKeepable, 0);
    if (!old && mode == NewMode::Private && ::fchmod(temporary.file.get(), 0600) != 0)
        return discard(Replaced::Failed, errno);
    if (const int error = writePieces(temporary.file.get(), content))
        return discard(Replaced::Failed, error);
    if (::fsync(temporary.file.get()) != 0)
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
Handle openFolderOf(const QString &path)
{
    return Handle(::open(EncodeFileName(QFileInfo(path).absolutePath()).constData(),
                         O_PATH | O_DIRECTORY | O_CLOEXEC));
}

int copyInto(int target, const Handle &from)
{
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
                             const FilePieces &content, const QString &dataFolder)
{
    // Opened first, without cutting it, so that a file that may not be written is refused
    // before anything else happens. Opening does not wait for a pipe's reader, and the file
    // opened must be the one looked at before.
    Handle file(::open(EncodeFileName(target).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0)
        return WriteFailure(errno);
    struct stat opened = {};
    if (::fstat(file.get(), &opened) != 0)
        return WriteFailure(errno);
    if (!S_ISREG(opened.st_mode))
        return WriteFailure(NotRegular, FileErrorCause::NotRegularFile);
    if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
        return WriteFailure(u"The file was replaced while it was being saved"_s,
                            FileErrorCause::ReplacedWhileSaving);

    const SaveBackup kept = KeepSaveBackup(target, dataFolder, content);
    if (!kept.folder)
        return kept.failure;
    const QByteArray backupName = EncodeFileName(kept.backupName);

    int error = ::ftruncate(file.get(), 0) == 0 ? 0 : errno;
    if (error == 0)
        error = copyInto(file.get(), Handle(::openat(kept.folder->handle(), backupName.constData(),
                                                     O_RDONLY | O_NOFOLLOW | O_CLOEXEC)));
    if (error == 0)
        error = syncAndClose(file);
    if (error != 0)
        return WriteFailure(error, kept.path);
    kept.remove();
    return {true, {}, FileErrorCause::Other, {}, {}};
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
    Handle opened(
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0)
        return -1;
    struct stat status = {};
    if (::fstat(opened.get(), &status) != 0)
        return -1;
    if (status.st_uid != ::geteuid()) {
        errno = EPERM;
        return -1;
    }
    if ((status.st_mode & 07777) != 0700 && ::fchmod(opened.get(), 0700) != 0)
        return -1;
    return opened.release();
}

// Only regular files are read: a named pipe would hold the program until something writes to
// it, and a device such as /dev/zero never ends. Opening does not wait for a pipe's writer, and
// what was opened is what is looked at.
std::variant<QByteArray, FileReadError> readWhole(const Handle &file)
{
    if (file.get() < 0)
        return ReadErrorOf(errno);
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        return ReadErrorOf(errno);
    if (S_ISDIR(status.st_mode))
        return ReadErrorOf(EISDIR);
    if (!S_ISREG(status.st_mode))
        return FileReadError{NotRegular, FileErrorCause::NotRegularFile};
    return ReadToEnd(status.st_size, [&](char *data, qsizetype size, qsizetype &got) {
        for (;;) {
            const ssize_t read = ::read(file.get(), data, std::size_t(size));
            if (read >= 0) {
                got = read;
                return 0;
            }
            if (errno != EINTR)
                return errno;
        }
    });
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

struct SaveTarget::Status
{
    struct stat file = {};
};

// Defined where the status is known, for each system.
SaveTarget::SaveTarget(QString path, Kind kind, bool manyNames, std::unique_ptr<Status> status)
    : m_path(std::move(path)), m_kind(kind), m_manyNames(manyNames), m_status(std::move(status))
{}
SaveTarget::SaveTarget(SaveTarget &&other) noexcept = default;
SaveTarget &SaveTarget::operator=(SaveTarget &&other) noexcept = default;
SaveTarget::~SaveTarget() = default;

std::variant<SaveTarget, FileWriteResult> SaveTarget::find(const QString &path)
{
    ignoreFileSizeSignal();
    QString target = finalTarget(path);
    auto status = std::make_unique<Status>();
    if (::stat(EncodeFileName(target).constData(), &status->file) != 0) {
        if (errno != ENOENT)
            return WriteFailure(errno);
        return SaveTarget(std::move(target), Kind::Missing, false, std::move(status));
    }
    const mode_t mode = status->file.st_mode;
    const Kind kind = S_ISDIR(mode) ? Kind::Folder : S_ISREG(mode) ? Kind::Regular : Kind::Other;
    const bool manyNames = status->file.st_nlink > 1;
    return SaveTarget(std::move(target), kind, manyNames, std::move(status));
}

Replacement SaveTarget::replace(const FilePieces &content, const QString &) const
{
    const Handle folder = openFolderOf(m_path);
    if (folder.get() < 0)
        return {Replaced::Failed, errno, {}};
    return replaceFile(folder.get(), EncodeFileName(QFileInfo(m_path).fileName()), content,
                       m_kind == Kind::Regular ? &m_status->file : nullptr, NewMode::FromUmask);
}

FileWriteResult SaveTarget::writeInPlace(const FilePieces &content, const QString &dataFolder) const
{
    return ::writeInPlace(m_path, m_status->file, content, dataFolder);
}

std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    return readWhole(
        Handle(::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)));
}

PrivateFolder::PrivateFolder(const QString &dataFolder, const QStringList &inside, bool create)
{
    const QByteArray data = EncodeFileName(QDir::cleanPath(QDir(dataFolder).absolutePath()));
    if (create)
        makePrivateFolders(data);
    Handle folder(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const QString &name : inside) {
        if (folder.get() < 0)
            break;
        folder = Handle(openPrivateFolder(folder.get(), EncodeFileName(name), create));
    }
    m_error = folder.get() < 0 ? errno : 0;
    m_handle = folder.release();
}

PrivateFolder::PrivateFolder(PrivateFolder &&other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_error(other.m_error)
{}

PrivateFolder::~PrivateFolder()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

FileWriteResult PrivateFolder::write(const QString &name, const FilePieces &content) const
{
    if (!isOpen())
        return WriteFailure(m_error);
    const Replacement written =
        replaceFile(m_handle, EncodeFileName(name), content, nullptr, NewMode::Private);
    if (written.how != Replaced::Done)
        return WriteFailure(written.error);
    return {true, {}, FileErrorCause::Other, {}, {}};
}

// Only the data reaches the disk: the file's size goes with it, and nothing else is asked for.
FileWriteResult PrivateFolder::append(const QString &name, QByteArrayView data) const
{
    if (!isOpen())
        return WriteFailure(m_error);
    ignoreFileSizeSignal();
    Handle file(::openat(m_handle, EncodeFileName(name).constData(),
                         O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
    struct stat status = {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0)
        return WriteFailure(errno);
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return WriteFailure(EPERM);
    if (const int error = writeAll(file.get(), data))
        return WriteFailure(error);
    if (::fdatasync(file.get()) != 0)
        return WriteFailure(errno);
    if (const int error = file.close())
        return WriteFailure(error);
    return {true, {}, FileErrorCause::Other, {}, {}};
}

// A file that another user put here (as root meets in another user's home) is not read.
std::variant<QByteArray, FileReadError> PrivateFolder::read(const QString &name) const
{
    if (!isOpen())
        return ReadErrorOf(m_error);
    const Handle file(::openat(m_handle, EncodeFileName(name).constData(),
                               O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat status = {};
    if (file.get() >= 0 && ::fstat(file.get(), &status) == 0 && status.st_uid != ::geteuid())
        return ReadErrorOf(EPERM);
    return readWhole(file);
}

QStringList PrivateFolder::fileNames() const
{
    QStringList names;
    const int listed = isOpen() ? ::openat(m_handle, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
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

void PrivateFolder::remove(const QString &name) const
{
    if (isOpen())
        ::unlinkat(m_handle, EncodeFileName(name).constData(), 0);
}

void PrivateFolder::removeFolder(const QString &name) const
{
    if (isOpen())
        ::unlinkat(m_handle, EncodeFileName(name).constData(), AT_REMOVEDIR);
}

bool TakeOverLeftLock(QLockFile &, const QString &)
{
    return false;
}

FileIdentity IdentityOfFile(const QString &path)
{
    struct stat status = {};
    if (::stat(EncodeFileName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const auto nanoseconds = [](const timespec &time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return {true,
            quint64(status.st_dev),
            quint64(status.st_ino),
            qint64(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}
