#pragma once

#ifndef VIHKURA_STORAGE_OWN
#error "storage/systemfiles.h is the file layer's own: include storage/atomicfile.h"
#endif

#include "storage/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

// The file layer of storage/ (atomicfile.h, fileidentity.h) holds its rules once, in
// atomicfile.cpp and fileidentity.cpp: when a save writes in place and when through a new file,
// the steps of an in-place write, what is read and what is refused, the rules of a folder of the
// program's own. Below them stand the calls this header declares, written once for each system
// in the system's own calls: POSIX in posixfiles.cpp (open and openat, fstat, fsync, O_TMPFILE
// and linkat, fchown and fchmod, renameat), Windows in windowsfiles.cpp (CreateFileW,
// GetFileInformationByHandle, FlushFileBuffers, ReplaceFileW, MoveFileExW): an open file
// (SystemFile), a file's status and identity (StatusOfPath), the two roads of a save
// (SaveTarget::find and replace) and the private folder's own steps (PrivateFolder's private
// members). This header is storage/'s own; other folders reach the file layer through
// atomicfile.h and fileidentity.h.

// The system's own number for what went wrong: errno on POSIX, GetLastError() on Windows; 0 when
// nothing did.
using SystemError = int;

// The system's own words for an error.
QString ReasonOfError(SystemError error);

// No memory could be had; a file is larger than LargestReadableFile; a folder stands where a file
// was to be.
extern const SystemError NoMemoryError;
extern const SystemError TooLargeError;
extern const SystemError IsFolderError;

inline const QString NotRegular = QStringLiteral("Not a regular file");

FileWriteResult WriteFailure(QString reason, FileErrorCause cause, QString saveBackup = {});
FileWriteResult WriteFailure(SystemError error, QString saveBackup = {});

// How a write through a new file beside its target went. NotKeepable: the new file could not
// keep what the old one has (the folder takes no new file, or its owner, group or mode cannot be
// given to it); nothing was written and nothing is left.
enum class Replaced { Done, Failed, NotKeepable };

struct Replacement
{
    Replaced how = Replaced::Failed;
    SystemError error = 0;
    // Set only when the old file is gone and the new one could not take its name: where the new
    // content lies, whole.
    QString leftAt;
};

enum class FileKind { Missing, Regular, Folder, Other };

// What the system knows of a file: what it is, which file it is (its volume and index, which two
// names of one file share: st_dev and st_ino on POSIX), its size, how many names it has, and the
// times its content and its status last changed, as FileIdentity counts them.
struct FileStatus
{
    FileKind kind = FileKind::Missing;
    quint64 volume = 0;
    quint64 index = 0;
    qint64 size = 0;
    qint64 links = 0;
    qint64 modifiedTime = 0;
    qint64 changedTime = 0;
#ifndef Q_OS_WIN
    // What a new file that replaces it must have too: its owner, its group and its mode.
    quint32 owner = 0;
    quint32 group = 0;
    quint32 mode = 0; // the permission bits (07777)
#endif
};

// The status of the file a path names, following symbolic links; kind is Missing, with no error,
// when nothing is there.
SystemError StatusOfPath(const QString &path, FileStatus &status);

// An open file or folder, closed when it goes out of use unless close() did so and checked it.
// Each call returns 0 when it worked, otherwise the system's number for what went wrong.
class SystemFile
{
public:
    // The system's handle of nothing open (on Windows, INVALID_HANDLE_VALUE).
    static constexpr qintptr Closed = -1;

    // Takes the system's handle (a file descriptor, a HANDLE), which it then closes.
    explicit SystemFile(qintptr handle = Closed) : m_handle(handle) {}
    SystemFile(const SystemFile &) = delete;
    SystemFile &operator=(const SystemFile &) = delete;
    SystemFile(SystemFile &&other) noexcept : m_handle(std::exchange(other.m_handle, Closed)) {}
    SystemFile &operator=(SystemFile &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    ~SystemFile();

    bool isOpen() const { return m_handle != Closed; }
    qintptr handle() const { return m_handle; }
    // Gives the handle away; the one who takes it closes it.
    qintptr release() { return std::exchange(m_handle, Closed); }

    // Opens the existing file at path to write it, as it is: not cut. (POSIX: opening does not
    // wait for a pipe's reader. Windows: others may go on reading it, but not write it too.)
    SystemError openToWrite(const QString &path);
    SystemError status(FileStatus &status) const;
    // Reads up to size bytes; got is 0 at the end.
    SystemError read(char *data, qsizetype size, qsizetype &got);
    // Writes all of data. A write that stops short (a disk that fills up, a file size limit)
    // fails with the reason.
    SystemError write(QByteArrayView data);
    // Cuts a file opened to write, before anything is written to it, to nothing.
    SystemError cut();
    // Puts the file on disk: its content and its status.
    SystemError sync();
    // Puts only the content on disk, and the size that goes with it.
    SystemError syncContent();
    // Closes the file, checked: a file system may report a lost write only here.
    SystemError close();

private:
    qintptr m_handle;
};

// The file a save writes, as the system sees it: the rules of WriteFileSafely (atomicfile.cpp)
// look at what it is, and take one of its two roads.
class SaveTarget
{
public:
    // The file that path finally names (a symbolic link is followed to its target), looked at
    // once; a failure when it cannot be looked at, or the system would take the name for another.
    static std::variant<SaveTarget, FileWriteResult> find(const QString &path);

    FileKind kind() const { return m_found.kind; }
    // Whether the file has more than one name, which a replacement would part.
    bool hasManyNames() const { return m_found.links > 1; }
    // Through a new file beside it, which takes the place of the file looked at, if any.
    Replacement replace(const FilePieces &content, const QString &dataFolder) const;
    // In place, the file looked at, through its save backup in dataFolder.
    FileWriteResult writeInPlace(const FilePieces &content, const QString &dataFolder) const;

private:
    SaveTarget(QString path, const FileStatus &found) : m_path(std::move(path)), m_found(found) {}

    QString m_path;
    FileStatus m_found;
};

// The whole content of a file opened to read, to its end, also when it grows meanwhile, up to
// LargestReadableFile. Only a regular file is read: a folder or anything else is refused.
std::variant<QByteArray, FileReadError> ReadWhole(SystemFile &file);

// How a file in a folder of the program's own is refused when it is not the program's own (see
// PrivateFolder::isOwn).
FileReadError NotOwnFile();

// What an in-place write keeps before it cuts the file (see WriteFileSafely): the new content
// whole in its save backup, in the data folder's private folder of backups, and then beside it
// the note that names the file.
struct SaveBackup
{
    std::optional<PrivateFolder> folder; // open once both are kept
    FileWriteResult failure;             // otherwise, why not
    QString path;                        // the backup's, as the user is told it
    QString backupName;
    QString noteName;

    // Writes the backup's content into file.
    SystemError copyInto(SystemFile &file) const;
    // Once the file is whole: the backup goes, then the note.
    void remove() const;
};
SaveBackup KeepSaveBackup(const QString &target, const QString &dataFolder,
                          const FilePieces &content);
