// The file layer on Windows, in Windows' own wide-character calls, so that a name of any
// characters is written and read whatever the code page.
#include "encoding/filenames.h"
#include "storage/atomicfile.h"
#include "storage/fileidentity.h"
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

enum class FileKind { Missing, Regular, Folder, Other };

// What is known of a file: what it is, which file it is (its volume and file index, which two
// names of one file share), its size, how many names it has, and the times its content and its
// status last changed.
struct FileStatus
{
    FileKind kind = FileKind::Missing;
    quint64 volume = 0;
    quint64 index = 0;
    qint64 size = 0;
    qint64 links = 0;
    qint64 modifiedTime = 0;
    qint64 changedTime = 0;
};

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

// An open file, closed when it goes out of use unless close() did so and checked it. Folders
// open only with backup semantics; a reader shares the file with whoever else has it open.
class File
{
public:
    File() = default;
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    ~File()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }

    SystemError open(const QString &path, DWORD access, DWORD sharing, DWORD flags = 0)
    {
        m_handle = ::CreateFileW(nativePath(path).c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
        return m_handle == INVALID_HANDLE_VALUE ? lastError() : NoError;
    }
    SystemError openToRead(const QString &path, DWORD flags = 0)
    {
        return open(path, GENERIC_READ, ShareAll, flags);
    }
    // An existing file, as it is: not cut. Others may go on reading it while it is written,
    // but not write it too.
    SystemError openToWrite(const QString &path)
    {
        return open(path, GENERIC_WRITE, FILE_SHARE_READ);
    }

    SystemError status(FileStatus &status) const { return statusOf(m_handle, status); }
    // Whether what is open is the file or folder at path itself, not one that a link there leads
    // to. A link opened as itself (FILE_FLAG_OPEN_REPARSE_POINT) is a reparse point; Wine opens
    // what a Linux link names all the same, and then the file open has another path than path.
    bool isAt(const QString &path) const
    {
        FILE_ATTRIBUTE_TAG_INFO tag = {};
        if (!::GetFileInformationByHandleEx(m_handle, FileAttributeTagInfo, &tag, sizeof tag) ||
            tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return false;
        const QFileInfo info(path);
        File folder;
        if (folder.open(info.absolutePath(), FILE_READ_ATTRIBUTES, ShareAll) != NoError)
            return false;
        std::wstring expected = folder.finalPath();
        const std::wstring opened = finalPath();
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
    SystemError markForRemoval()
    {
        FILE_DISPOSITION_INFO disposition = {TRUE};
        return ::SetFileInformationByHandle(m_handle, FileDispositionInfo, &disposition,
                                            sizeof disposition)
                   ? NoError
                   : lastError();
    }
    SystemError read(char *data, qsizetype size, qsizetype &got)
    {
        DWORD read = 0;
        if (!::ReadFile(m_handle, data, DWORD(std::min(size, LargestTransfer)), &read, nullptr))
            return lastError();
        got = read;
        return NoError;
    }
    SystemError write(QByteArrayView data) { return writeAll(m_handle, data); }
    SystemError cut()
    {
        const LARGE_INTEGER start = {};
        if (!::SetFilePointerEx(m_handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(m_handle))
            return lastError();
        return NoError;
    }
    SystemError sync() { return ::FlushFileBuffers(m_handle) ? NoError : lastError(); }
    SystemError close()
    {
        return ::CloseHandle(std::exchange(m_handle, INVALID_HANDLE_VALUE)) ? NoError : lastError();
    }

private:
    // The path of what is open, every link on the way followed; empty when the system has none.
    std::wstring finalPath() const
    {
        std::wstring path(MAX_PATH, L'\0');
        DWORD length = ::GetFinalPathNameByHandleW(m_handle, path.data(), DWORD(path.size()), 0);
        if (length >= path.size()) {
            path.resize(length);
            length = ::GetFinalPathNameByHandleW(m_handle, path.data(), DWORD(path.size()), 0);
        }
        path.resize(length < path.size() ? length : 0);
        return path;
    }

    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// The status of the file a path names, following symbolic links; kind is Missing, with no
// error, when nothing is there. Asking for the attributes alone passes by whatever sharing
// another program asked for.
SystemError statusOfPath(const QString &path, FileStatus &status)
{
    status = {};
    File file;
    if (const SystemError error = file.open(path, FILE_READ_ATTRIBUTES, ShareAll))
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NoError : error;
    return file.status(status);
}

bool exists(const QString &path)
{
    return ::GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether path is a link, or leads through one to where it is; false when nothing is there.
bool isLink(const QString &path)
{
    File file;
    return file.open(path, FILE_READ_ATTRIBUTES, ShareAll, FILE_FLAG_OPEN_REPARSE_POINT) ==
               NoError &&
           !file.isAt(path);
}

// Removes the file, or the empty folder, at path when it is one of that kind, never a link and
// never through one: Windows would remove the link, but Wine what it names, even through a
// handle of the link's own.
void removeUnlessLink(const QString &path, FileKind kind)
{
    File file;
    FileStatus status;
    if (file.open(path, DELETE | FILE_READ_ATTRIBUTES, ShareAll, FILE_FLAG_OPEN_REPARSE_POINT) ==
            NoError &&
        file.status(status) == NoError && status.kind == kind && file.isAt(path))
        file.markForRemoval();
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

SystemError copyInto(File &target, const QString &source)
{
    File from;
    if (const SystemError error = from.openToRead(source, FILE_FLAG_OPEN_REPARSE_POINT))
        return error;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        qsizetype got = 0;
        if (const SystemError error = from.read(buffer.data(), buffer.size(), got))
            return error;
        if (got == 0)
            return NoError;
        if (const SystemError error = target.write(QByteArrayView(buffer).first(got)))
            return error;
    }
}

// The road for a file that a replacement would lose something of; see atomicfile.h.
FileWriteResult writeInPlace(const QString &target, const FileStatus &old,
                             const FilePieces &content, const QString &dataFolder)
{
    // Opened first, without cutting it, so that a file that may not be written is refused
    // before anything else happens; the file opened must be the one looked at before.
    File file;
    if (const SystemError error = file.openToWrite(target))
        return WriteFailure(error);
    FileStatus opened;
    if (const SystemError error = file.status(opened))
        return WriteFailure(error);
    if (opened.kind != FileKind::Regular)
        return WriteFailure(NotRegular, FileErrorCause::NotRegularFile);
    if (opened.volume != old.volume || opened.index != old.index)
        return WriteFailure(u"The file was replaced while it was being saved"_s,
                            FileErrorCause::ReplacedWhileSaving);

    const SaveBackup kept = KeepSaveBackup(target, dataFolder, content);
    if (!kept.folder)
        return kept.failure;

    SystemError error = file.cut();
    if (error == NoError)
        error = copyInto(file, kept.path);
    if (error == NoError)
        error = file.sync();
    if (error == NoError)
        error = file.close();
    if (error != NoError)
        return WriteFailure(error, kept.path);
    kept.remove();
    return {true, {}, FileErrorCause::Other, {}, {}};
}

// Only regular files are read: a pipe or a device may never end. What was opened is what is
// looked at; with throughLinks unset, a link is not followed and refused.
std::variant<QByteArray, FileReadError> readWhole(const QString &path, bool throughLinks)
{
    File file;
    if (const SystemError error =
            file.openToRead(path, throughLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT))
        return ReadErrorOf(error);
    if (!throughLinks && !file.isAt(path))
        return FileReadError{NotRegular, FileErrorCause::NotRegularFile};
    FileStatus status;
    if (const SystemError error = file.status(status))
        return ReadErrorOf(error);
    if (status.kind == FileKind::Folder)
        return ReadErrorOf(DirectoryNotSupported);
    if (status.kind != FileKind::Regular)
        return FileReadError{NotRegular, FileErrorCause::NotRegularFile};
    return ReadToEnd(status.size, [&](char *data, qsizetype size, qsizetype &got) {
        return file.read(data, size, got);
    });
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

struct SaveTarget::Status
{
    FileStatus file;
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
    if (const std::optional<FileErrorCause> refused = refusedName(path))
        return WriteFailure(reasonOf(*refused), *refused);
    QString target = finalTarget(path);
    auto status = std::make_unique<Status>();
    if (const SystemError error = statusOfPath(target, status->file))
        return WriteFailure(error);
    const FileKind found = status->file.kind;
    const Kind kind = found == FileKind::Folder    ? Kind::Folder
                      : found == FileKind::Regular ? Kind::Regular
                      : found == FileKind::Other   ? Kind::Other
                                                   : Kind::Missing;
    const bool manyNames = status->file.links > 1;
    return SaveTarget(std::move(target), kind, manyNames, std::move(status));
}

Replacement SaveTarget::replace(const FilePieces &content, const QString &dataFolder) const
{
    return replaceByNewFile(m_path, content, m_kind == Kind::Regular, dataFolder);
}

FileWriteResult SaveTarget::writeInPlace(const FilePieces &content, const QString &dataFolder) const
{
    return ::writeInPlace(m_path, m_status->file, content, dataFolder);
}

std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    if (const std::optional<FileErrorCause> refused = refusedName(path))
        return FileReadError{reasonOf(*refused), *refused};
    return readWhole(path, true);
}

bool TakeOverLeftLock(QLockFile &lock, const QString &path)
{
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    const QFileInfo file(path);
    PrivateFolder(file.absolutePath(), {}, false).remove(file.fileName());
    return lock.tryLock(0);
}

FileIdentity IdentityOfFile(const QString &path)
{
    FileStatus status;
    if (statusOfPath(path, status) != NoError || status.kind != FileKind::Regular)
        return {};
    return {true,        status.volume,       status.index,
            status.size, status.modifiedTime, status.changedTime};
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
    if (const SystemError error = statusOfPath(folder, status)) {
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

FileWriteResult PrivateFolder::write(const QString &name, const FilePieces &content) const
{
    if (!isOpen())
        return WriteFailure(m_error);
    const Replacement written = replaceByNewFile(m_path + u'/' + name, content, false, {});
    if (written.how != Replaced::Done)
        return WriteFailure(written.error);
    return {true, {}, FileErrorCause::Other, {}, {}};
}

FileWriteResult PrivateFolder::append(const QString &name, QByteArrayView data) const
{
    if (!isOpen())
        return WriteFailure(m_error);
    const QString path = m_path + u'/' + name;
    File file;
    FileStatus status;
    SystemError error = file.open(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                  FILE_FLAG_OPEN_REPARSE_POINT);
    if (!error)
        error = file.status(status);
    if (!error && (status.kind != FileKind::Regular || !file.isAt(path)))
        return WriteFailure(NotRegular, FileErrorCause::NotRegularFile);
    if (!error)
        error = file.write(data);
    if (!error)
        error = file.sync();
    if (!error)
        error = file.close();
    if (error)
        return WriteFailure(error);
    return {true, {}, FileErrorCause::Other, {}, {}};
}

std::variant<QByteArray, FileReadError> PrivateFolder::read(const QString &name) const
{
    if (!isOpen())
        return ReadErrorOf(m_error);
    return readWhole(m_path + u'/' + name, false);
}

QStringList PrivateFolder::fileNames() const
{
    if (!isOpen())
        return {};
    return QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
}

void PrivateFolder::remove(const QString &name) const
{
    if (isOpen())
        removeUnlessLink(m_path + u'/' + name, FileKind::Regular);
}

void PrivateFolder::removeFolder(const QString &name) const
{
    if (isOpen())
        removeUnlessLink(m_path + u'/' + name, FileKind::Folder);
}
