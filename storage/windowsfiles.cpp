// The file layer on Windows, in Windows' own wide-character calls, so that a name of any
// characters is written and read whatever the code page.
#include "encoding/filenames.h"
#include "storage/atomicfile.h"
#include "storage/savesunderway.h"
#include "storage/systemfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include <windows.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr SystemError NoError = 0;
// Two errors of Windows that MinGW's headers do not name.
constexpr SystemError DirectoryNotSupported = 336; // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr SystemError DiskQuotaExceeded = 1295;    // ERROR_DISK_QUOTA_EXCEEDED

} // namespace

const SystemError NoMemoryError = ERROR_NOT_ENOUGH_MEMORY;
const SystemError TooLargeError = ERROR_FILE_TOO_LARGE;
const SystemError IsFolderError = DirectoryNotSupported;

namespace {

constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view DevicePrefix = L"\\\\.\\";

// The path made whole (the working folder before a relative one, "." and ".." gone), in
// Windows' own form: a device's name (CON, NUL, COM1, con.vhk) becomes \\.\ and the name; a
// trailing dot or space of a name goes, as everywhere in Windows. Empty when it is no path.
std::wstring fullPath(const QString &path)
{
    const std::wstring given = QDir::toNativeSeparators(path).toStdWString();
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = ::GetFullPathNameW(given.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    full.resize(length < full.size() ? length : 0);
    return full;
}

// The path as the wide calls take it: whole, and behind \\?\, which lifts the limit of 260
// characters. A device's name, and a path that has a prefix of its own already, stay as given.
std::wstring nativePath(const QString &path)
{
    std::wstring plain = QDir::toNativeSeparators(path).toStdWString();
    if (plain.starts_with(LongPrefix) || plain.starts_with(DevicePrefix))
        return plain;
    const std::wstring full = fullPath(path);
    if (full.empty() || full.starts_with(DevicePrefix))
        return plain;
    if (full.starts_with(L"\\\\"))
        return std::wstring(LongPrefix) + L"UNC" + full.substr(1);
    return std::wstring(LongPrefix) + full;
}

SystemError lastError()
{
    return SystemError(::GetLastError());
}

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr qsizetype LargestTransfer = qsizetype(1) << 30;

// A file time as Windows gives it, in steps of 100 nanoseconds since 1601: taken as it is, since
// today's times in nanoseconds would not fit in 64 bits.
qint64 fileTime(const FILETIME &time)
{
    return qint64(quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

SystemError statusOf(HANDLE handle, FileStatus &status)
{
    // A device or a pipe is not asked for more: it has no file information to give.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        status = {};
        status.kind = FileKind::Other;
        return NoError;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!::GetFileInformationByHandle(handle, &information))
        return lastError();
    const FileKind kind = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                              ? FileKind::Folder
                              : FileKind::Regular;
    const qint64 modified = fileTime(information.ftLastWriteTime);
    // The change time moves with every change of the file's content or attributes, and no
    // program sets it in passing as a copy sets the last write time.
    FILE_BASIC_INFO basic = {};
    const qint64 changed =
        ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
            ? qint64(basic.ChangeTime.QuadPart)
            : modified;
    status = {kind,
              information.dwVolumeSerialNumber,
              quint64(information.nFileIndexHigh) << 32 | information.nFileIndexLow,
              qint64(quint64(information.nFileSizeHigh) << 32 | information.nFileSizeLow),
              qint64(information.nNumberOfLinks),
              modified,
              changed};
    return NoError;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

SystemError writeAll(HANDLE handle, QByteArrayView data)
{
    while (!data.isEmpty()) {
        DWORD written = 0;
        if (!::WriteFile(handle, data.data(), DWORD(std::min(data.size(), LargestTransfer)),
                         &written, nullptr))
            return lastError();
        data = data.sliced(written);
    }
    return NoError;
}

HANDLE handleOf(const SystemFile &file)
{
    return reinterpret_cast<HANDLE>(file.handle());
}

// Opens what path names; folders open only with backup semantics.
SystemError openPath(SystemFile &file, const QString &path, DWORD access, DWORD sharing,
                     DWORD flags = 0)
{
    const HANDLE handle = ::CreateFileW(nativePath(path).c_str(), access, sharing, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    file = SystemFile(reinterpret_cast<qintptr>(handle));
    return NoError;
}

// A reader shares the file with whoever else has it open.
SystemError openToRead(SystemFile &file, const QString &path, DWORD flags = 0)
{
    return openPath(file, path, GENERIC_READ, ShareAll, flags);
}

// The path of what is open, every link on the way followed; empty when the system has none.
std::wstring finalPath(const SystemFile &file)
{
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(handleOf(file), path.data(), DWORD(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length);
        length = ::GetFinalPathNameByHandleW(handleOf(file), path.data(), DWORD(path.size()), 0);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

// Whether what is open is the file or folder at path itself, not one that a link there leads
// to. A link opened as itself (FILE_FLAG_OPEN_REPARSE_POINT) is a reparse point; Wine opens
// what a Linux link names all the same, and then the file open has another path than path.
bool isAt(const SystemFile &file, const QString &path)
{
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!::GetFileInformationByHandleEx(handleOf(file), FileAttributeTagInfo, &tag, sizeof tag) ||
        tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return false;
    const QFileInfo info(path);
    SystemFile folder;
    if (openPath(folder, info.absolutePath(), FILE_READ_ATTRIBUTES, ShareAll) != NoError)
        return false;
    std::wstring expected = finalPath(folder);
    const std::wstring opened = finalPath(file);
    // Without a final path to compare, the reparse point tells.
    if (expected.empty() || opened.empty())
        return true;
    if (!expected.ends_with(L'\\'))
        expected += L'\\';
    expected += info.fileName().toStdWString();
    return ::CompareStringOrdinal(expected.c_str(), int(expected.size()), opened.c_str(),
                                  int(opened.size()), TRUE) == CSTR_EQUAL;
}

// Makes the file go once the last handle to it closes; a folder only when it is empty.
SystemError markForRemoval(const SystemFile &file)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return ::SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &disposition,
                                        sizeof disposition)
               ? NoError
               : lastError();
}

// The status of the file a path names, following symbolic links; kind is Missing, with no
// error, when nothing is there. Asking for the attributes alone passes by whatever sharing
// another program asked for.

bool exists(const QString &path)
{
    return ::GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether path is a link, or leads through one to where it is; false when nothing is there.
bool isLink(const QString &path)
{
    SystemFile file;
    return openPath(file, path, FILE_READ_ATTRIBUTES, ShareAll, FILE_FLAG_OPEN_REPARSE_POINT) ==
               NoError &&
           !isAt(file, path);
}

// Removes the file, or the empty folder, at path when it is one of that kind, never a link and
// never through one: Windows would remove the link, but Wine what it names, even through a
// handle of the link's own.
void removeUnlessLink(const QString &path, FileKind kind)
{
    SystemFile file;
    FileStatus status;
    if (openPath(file, path, DELETE | FILE_READ_ATTRIBUTES, ShareAll,
                 FILE_FLAG_OPEN_REPARSE_POINT) == NoError &&
        file.status(status) == NoError && status.kind == kind && isAt(file, path))
        markForRemoval(file);
}

// The new file beside the target: short, of its own, and not like a notebook, so that a
// leftover does not pose as one.
QString temporaryName(const QString &folder)
{
    static constexpr char16_t Letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = folder + u"/.vihkura-"_s;
    for (int letter = 0; letter < 8; ++letter)
        name += QChar(Letters[QRandomGenerator::system()->bounded(int(std::size(Letters)) - 1)]);
    return name + u".tmp"_s;
}

// The attributes a user gives a file and a save keeps.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Gives the file at path the kept attributes of old (as GetFileAttributesW read them), and keeps
// the others it has now, such as the archive bit of a file just written.
void keepAttributes(const std::wstring &path, DWORD old)
{
    const DWORD now = ::GetFileAttributesW(path.c_str());
    if (old == INVALID_FILE_ATTRIBUTES || now == INVALID_FILE_ATTRIBUTES ||
        (now & KeptAttributes) == (old & KeptAttributes))
        return;
    constexpr DWORD Settable = KeptAttributes | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY;
    const DWORD wanted = ((now & ~KeptAttributes) | (old & KeptAttributes)) & Settable;
    ::SetFileAttributesW(path.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
}

// Writes a new file beside target from the pieces, puts it on disk and then in target's place,
// so that target names either the old file or the whole new one at every moment. With keepOld
// the old file's attributes and security go over to the new one (ReplaceFileW); NotKeepable when
// the folder takes no new file, and then nothing was written and nothing is left. A new file has
// the security its folder gives it: in the user's data folder, the user's alone. With a data
// folder, a note there names the new file while it is written (see savesunderway.h).
Replacement replaceByNewFile(const QString &target, const FilePieces &content, bool keepOld,
                             const QString &dataFolder)
{
    const QString folder = QFileInfo(target).absolutePath();
    QString name;
    HANDLE file = INVALID_HANDLE_VALUE;
    SystemError error = NoError;
    SaveUnderWay underWay(dataFolder, target);
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        name = temporaryName(folder);
        underWay.writes(name);
        file = ::CreateFileW(nativePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        error = file == INVALID_HANDLE_VALUE ? lastError() : NoError;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        const bool refused = error == ERROR_ACCESS_DENIED;
        return {keepOld && refused ? Replaced::NotKeepable : Replaced::Failed, error, {}};
    }
    auto discard = [&](SystemError failed) {
        if (file != INVALID_HANDLE_VALUE)
            ::CloseHandle(file);
        ::DeleteFileW(nativePath(name).c_str());
        return Replacement{Replaced::Failed, failed, {}};
    };
    const PieceSource nextPiece = content();
    while (const std::optional<QByteArrayView> piece = nextPiece()) {
        if (const SystemError failed = writeAll(file, *piece))
            return discard(failed);
    }
    if (!::FlushFileBuffers(file))
        return discard(lastError());
    if (!::CloseHandle(std::exchange(file, INVALID_HANDLE_VALUE)))
        return discard(lastError());

    const std::wstring replaced = nativePath(target);
    const std::wstring replacement = nativePath(name);
    constexpr DWORD Move = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (!keepOld) {
        // A file of the program's own that is being read just then (the indexer, a virus
        // scanner, another copy of the program looking for a recovery copy) cannot be replaced
        // for that moment; the move is tried again for a little while.
        for (int attempt = 0;; ++attempt) {
            if (::MoveFileExW(replacement.c_str(), replaced.c_str(), Move))
                return {Replaced::Done, NoError, {}};
            error = lastError();
            if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50)
                return discard(error);
            ::Sleep(20);
        }
    }
    // The old file steps aside under a name of ours, which is then removed; without one the
    // replace would pick a name of its own, which a failure may leave behind. The attributes the
    // user gave the file are read first and given to the new one after, as not every replace
    // (Wine's) keeps them.
    const DWORD oldAttributes = ::GetFileAttributesW(replaced.c_str());
    const std::wstring backup = nativePath(name.chopped(4) + u".old"_s);
    if (::ReplaceFileW(replaced.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr,
                       nullptr)) {
        ::DeleteFileW(backup.c_str());
        keepAttributes(replaced, oldAttributes);
        return {Replaced::Done, NoError, {}};
    }
    // Where the old file still has its name, nothing happened to it. Where it stepped aside and
    // the new one could not take its name, the new one is given it once more; failing that, the
    // old one gets its name back, and the new one stays where it is, whole, for the caller to
    // tell of.
    error = lastError();
    if (exists(target))
        return discard(error);
    if (::MoveFileExW(replacement.c_str(), replaced.c_str(), Move)) {
        ::DeleteFileW(backup.c_str());
        keepAttributes(replaced, oldAttributes);
        return {Replaced::Done, NoError, {}};
    }
    ::MoveFileExW(backup.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH);
    return {Replaced::Failed, error, name};
}

// The file a path finally names: a symbolic link is followed to its target, which need not
// exist yet, so that the link itself stays as it is.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymbolicLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// Why Windows would not take path as it is written, if it would not: it names a device, or its
// last name ends in a dot or a space, which Windows would drop and so name another file.
std::optional<FileErrorCause> refusedName(const QString &path)
{
    if (fullPath(path).starts_with(DevicePrefix))
        return FileErrorCause::DeviceName;
    const QString name = QFileInfo(path).fileName();
    if (name != u"."_s && name != u".."_s && (name.endsWith(u'.') || name.endsWith(u' ')))
        return FileErrorCause::NameEndsInDotOrSpace;
    return std::nullopt;
}

QString reasonOf(FileErrorCause refused)
{
    return refused == FileErrorCause::DeviceName ? u"The name is a device's"_s
                                                 : u"The name ends in a dot or a space"_s;
}

} // namespace

FileErrorCause CauseOfError(SystemError error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return FileErrorCause::NoSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return FileErrorCause::NoPermission;
    case ERROR_WRITE_PROTECT:
        return FileErrorCause::ReadOnlyFileSystem;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return FileErrorCause::NotFound;
    case DirectoryNotSupported:
        return FileErrorCause::IsFolder;
    case DiskQuotaExceeded:
        return FileErrorCause::QuotaExceeded;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
        return FileErrorCause::InputOutput;
    case ERROR_FILE_TOO_LARGE:
        return FileErrorCause::TooLarge;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return FileErrorCause::OutOfMemory;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return FileErrorCause::NameTooLong;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return FileErrorCause::InvalidName;
    case ERROR_DIRECTORY:
        return FileErrorCause::NotAFolder;
    case ERROR_CANT_RESOLVE_FILENAME:
        return FileErrorCause::TooManyLinks;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return FileErrorCause::InUse;
    default:
        return FileErrorCause::Other;
    }
}

QString ReasonOfError(SystemError error)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason =
        length ? QString::fromWCharArray(text, length).trimmed() : u"Error %1"_s.arg(error);
    ::LocalFree(text);
    return reason;
}

// The status of the file a path names: asking for the attributes alone passes by whatever sharing
// another program asked for.
SystemError StatusOfPath(const QString &path, FileStatus &status)
{
    status = {};
    SystemFile file;
    if (const SystemError error = openPath(file, path, FILE_READ_ATTRIBUTES, ShareAll))
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NoError : error;
    return file.status(status);
}

SystemFile::~SystemFile()
{
    if (isOpen())
        ::CloseHandle(handleOf(*this));
}

SystemError SystemFile::openToWrite(const QString &path)
{
    return openPath(*this, path, GENERIC_WRITE, FILE_SHARE_READ);
}

SystemError SystemFile::status(FileStatus &status) const
{
    return statusOf(handleOf(*this), status);
}

SystemError SystemFile::read(char *data, qsizetype size, qsizetype &got)
{
    DWORD read = 0;
    if (!::ReadFile(handleOf(*this), data, DWORD(std::min(size, LargestTransfer)), &read, nullptr))
        return lastError();
    got = read;
    return NoError;
}

SystemError SystemFile::write(QByteArrayView data)
{
    return writeAll(handleOf(*this), data);
}

SystemError SystemFile::cut()
{
    const LARGE_INTEGER start = {};
    if (!::SetFilePointerEx(handleOf(*this), start, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(*this)))
        return lastError();
    return NoError;
}

SystemError SystemFile::sync()
{
    return ::FlushFileBuffers(handleOf(*this)) ? NoError : lastError();
}

// Windows has no lesser sync.
SystemError SystemFile::syncContent()
{
    return sync();
}

SystemError SystemFile::close()
{
    return ::CloseHandle(reinterpret_cast<HANDLE>(release())) ? NoError : lastError();
}

std::variant<SaveTarget, FileWriteResult> SaveTarget::find(const QString &path)
{
    if (const std::optional<FileErrorCause> refused = refusedName(path))
        return WriteFailure(reasonOf(*refused), *refused);
    QString target = finalTarget(path);
    FileStatus found;
    if (const SystemError error = StatusOfPath(target, found))
        return WriteFailure(error);
    return SaveTarget(std::move(target), found);
}

Replacement SaveTarget::replace(const FilePieces &content, const QString &dataFolder) const
{
    return replaceByNewFile(m_path, content, m_found.kind == FileKind::Regular, dataFolder);
}

// Only regular files are read: a pipe or a device may never end. What was opened is what is
// looked at.
std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    if (const std::optional<FileErrorCause> refused = refusedName(path))
        return FileReadError{reasonOf(*refused), *refused};
    SystemFile file;
    if (const SystemError error = openToRead(file, path))
        return ReadErrorOf(error);
    return ReadWhole(file);
}

bool TakeOverLeftLock(QLockFile &lock, const QString &path)
{
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    const QFileInfo file(path);
    PrivateFolder(file.absolutePath(), {}, false).remove(file.fileName());
    return lock.tryLock(0);
}

// The folders below the data folder are made here when missing, with the security the data
// folder hands down, which keeps them the user's; a link (a reparse point) is neither followed
// nor removed, and neither is a file that is one.
PrivateFolder::PrivateFolder(const QString &dataFolder, const QStringList &inside, bool create)
{
    QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    if (create && !QDir().mkpath(folder)) {
        m_error = ERROR_PATH_NOT_FOUND;
        return;
    }
    for (const QString &name : inside) {
        folder += u'/' + name;
        if (create && !::CreateDirectoryW(nativePath(folder).c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            m_error = lastError();
            return;
        }
        if (isLink(folder)) {
            m_error = ERROR_ACCESS_DENIED;
            return;
        }
    }
    FileStatus status;
    if (const SystemError error = StatusOfPath(folder, status)) {
        m_error = error;
        return;
    }
    if (status.kind != FileKind::Folder) {
        m_error = status.kind == FileKind::Missing ? ERROR_PATH_NOT_FOUND : ERROR_DIRECTORY;
        return;
    }
    m_path = folder;
    m_handle = 0;
}

PrivateFolder::PrivateFolder(PrivateFolder &&other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_error(other.m_error),
      m_path(std::move(other.m_path))
{}

PrivateFolder::~PrivateFolder() = default;

// A link (a reparse point) is not followed, and a file reached through one is not the
// program's own.
int PrivateFolder::openFile(const QString &name, Use use, SystemFile &file) const
{
    const QString path = m_path + u'/' + name;
    if (use == Use::Append)
        return openPath(file, path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                        FILE_FLAG_OPEN_REPARSE_POINT);
    return openToRead(file, path, FILE_FLAG_OPEN_REPARSE_POINT);
}

bool PrivateFolder::isOwn(const SystemFile &file, const QString &name) const
{
    return isAt(file, m_path + u'/' + name);
}

FileReadError NotOwnFile()
{
    return {NotRegular, FileErrorCause::NotRegularFile};
}

Replacement PrivateFolder::writeNew(const QString &name, const FilePieces &content) const
{
    return replaceByNewFile(m_path + u'/' + name, content, false, {});
}

QStringList PrivateFolder::listFiles() const
{
    return QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
}

void PrivateFolder::removeEntry(const QString &name, FileKind kind) const
{
    removeUnlessLink(m_path + u'/' + name, kind);
}
