#include "systemfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <string>
#include <utility>

#include <windows.h>

using namespace Qt::Literals::StringLiterals;

// Two errors of Windows that MinGW's headers do not name.
constexpr SystemError DirectoryNotSupported = 336; // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr SystemError DiskQuotaExceeded = 1295;    // ERROR_DISK_QUOTA_EXCEEDED

const SystemError NoMemoryError = ERROR_NOT_ENOUGH_MEMORY;
const SystemError TooLargeError = ERROR_FILE_TOO_LARGE;
const SystemError IsFolderError = DirectoryNotSupported;
const SystemError ExistsError = ERROR_ALREADY_EXISTS;

namespace {

// Windows' wide-character calls take any name, whatever the code page.
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

SystemError lastError()
{
    return SystemError(::GetLastError());
}

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr qsizetype LargestTransfer = qsizetype(1) << 30;

// A file time counts 100-nanosecond steps.
qint64 nanoseconds(quint64 fileTime)
{
    return qint64(fileTime) * 100;
}

qint64 nanoseconds(const FILETIME &time)
{
    return nanoseconds(quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime);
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
    const qint64 modified = nanoseconds(information.ftLastWriteTime);
    // The change time moves with every change of the file's content or attributes, and no
    // program sets it in passing as a copy sets the last write time.
    FILE_BASIC_INFO basic = {};
    const qint64 changed =
        ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)
            ? nanoseconds(quint64(basic.ChangeTime.QuadPart))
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

// Folders open only with backup semantics; a file is shared for reading, writing and deleting
// with whoever else has it open, as a reader should.
SystemError openFile(qintptr &handle, const QString &path, DWORD access, DWORD sharing)
{
    const HANDLE opened = ::CreateFileW(nativePath(path).c_str(), access, sharing, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return lastError();
    handle = reinterpret_cast<qintptr>(opened);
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

// The new file beside the target, named as on POSIX: short, of its own, not like a notebook.
QString temporaryName(const QString &folder)
{
    static constexpr char16_t Letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = folder + u"/.vihkura-"_s;
    for (int letter = 0; letter < 8; ++letter)
        name += QChar(Letters[QRandomGenerator::system()->bounded(int(std::size(Letters)) - 1)]);
    return name + u".tmp"_s;
}

bool exists(const QString &path)
{
    return ::GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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

SystemError StatusOfPath(const QString &path, FileStatus &status)
{
    status = {};
    qintptr handle = -1;
    // Asking for the attributes alone passes by whatever sharing another program asked for.
    if (const SystemError error = openFile(handle, path, FILE_READ_ATTRIBUTES, ShareAll)) {
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NoError : error;
    }
    const SystemError error = statusOf(handleOf(handle), status);
    ::CloseHandle(handleOf(handle));
    return error;
}

SystemFile::~SystemFile()
{
    if (m_handle != -1)
        ::CloseHandle(handleOf(m_handle));
}

SystemError SystemFile::openToRead(const QString &path)
{
    return openFile(m_handle, path, GENERIC_READ, ShareAll);
}

// Others may go on reading the file while it is written, but not write it too.
SystemError SystemFile::openToWrite(const QString &path)
{
    return openFile(m_handle, path, GENERIC_WRITE, FILE_SHARE_READ);
}

SystemError SystemFile::status(FileStatus &status) const
{
    return statusOf(handleOf(m_handle), status);
}

SystemError SystemFile::read(char *data, qsizetype size, qsizetype &got)
{
    DWORD read = 0;
    if (!::ReadFile(handleOf(m_handle), data, DWORD(std::min(size, LargestTransfer)), &read,
                    nullptr))
        return lastError();
    got = read;
    return NoError;
}

SystemError SystemFile::write(QByteArrayView data)
{
    return writeAll(handleOf(m_handle), data);
}

SystemError SystemFile::cut()
{
    const LARGE_INTEGER start = {};
    if (!::SetFilePointerEx(handleOf(m_handle), start, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(handleOf(m_handle)))
        return lastError();
    return NoError;
}

SystemError SystemFile::sync()
{
    return ::FlushFileBuffers(handleOf(m_handle)) ? NoError : lastError();
}

SystemError SystemFile::close()
{
    return ::CloseHandle(handleOf(std::exchange(m_handle, -1))) ? NoError : lastError();
}

// The new file is made with the folder's inherited security: on Windows a copy the program keeps
// for the user is private through the folder it is kept in, so privateFile asks nothing more.
Replacement ReplaceByNewFile(const QString &target, const FilePieces &nextPiece, bool keepOld,
                             bool /*privateFile*/)
{
    const QString folder = QFileInfo(target).absolutePath();
    QString name;
    HANDLE file = INVALID_HANDLE_VALUE;
    SystemError error = NoError;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        name = temporaryName(folder);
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
    if (!keepOld)
        return ::MoveFileExW(replacement.c_str(), replaced.c_str(), Move)
                   ? Replacement{Replaced::Done, NoError, {}}
                   : discard(lastError());
    // The old file steps aside under a name of ours, which is then removed; without one the
    // replace would pick a name of its own, which a failure may leave behind.
    const QString backupName = name.chopped(4) + u".old"_s;
    const std::wstring backup = nativePath(backupName);
    if (::ReplaceFileW(replaced.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr,
                       nullptr)) {
        ::DeleteFileW(backup.c_str());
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
        return {Replaced::Done, NoError, {}};
    }
    ::MoveFileExW(backup.c_str(), replaced.c_str(), MOVEFILE_WRITE_THROUGH);
    return {Replaced::Failed, error, name};
}

SystemError WhyNoFolder(const QString &path)
{
    return ::CreateDirectoryW(nativePath(path).c_str(), nullptr) ? ExistsError : lastError();
}
