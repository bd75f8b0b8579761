#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

// Whole-file reads and writes for the notebook and settings files. A file is read in one go so
// that a read error is known before anything is taken from it. A file is written so that a
// complete copy of either the old or the new content is on disk at every moment:
// - normally through a temporary file in the same folder, which takes the old file's owner,
//   group and mode (on Windows: ReplaceFileW keeps its attributes and security) and replaces it
//   only once it is complete and on disk;
// - where that would lose something the file has (the folder takes no new file, the file has
//   more than one name, or its owner or group cannot be given to a new file), in place: the new
//   content first goes whole to a save backup, which is synced; then the file is cut, written
//   and synced; then the copy is removed.
// A file open in another program that refuses to let it be replaced (Windows) is not written:
// the failure names the file as in use, and the file stays as it was.
// Only regular files are written: a pipe, a device or a folder at the path (or at the end of a
// symbolic link) is refused and left alone. A symbolic link stays, and its target is written.

// The causes of a failed read or write that a user meets most, which the program can name in
// its own words; for any other cause only the system's own text tells what went wrong.
enum class FileErrorCause {
    Other,
    NoSpace,
    NoPermission,
    ReadOnlyFileSystem,
    NotFound,
    IsFolder,
    NotRegularFile,
    QuotaExceeded,
    InputOutput,
    TooLarge,
    OutOfMemory,
    NameTooLong,
    NotAFolder,
    TooManyLinks,
    InUse,
    // Not the system's: the file gave way to another while it was being written in place, and an
    // in-place write was asked for with no folder to keep its save backup in.
    ReplacedWhileSaving,
    NoBackupFolder,
    // Windows' names: a device's (CON, NUL, COM1, con.vhk), which names no file; one with a
    // character or a form that Windows does not take; one that ends in a dot or a space, which
    // Windows drops, so that another file would be written.
    DeviceName,
    InvalidName,
    NameEndsInDotOrSpace,
};

// The cause of a system error number (errno on POSIX, GetLastError() on Windows); Other for 0
// and every number not named above.
FileErrorCause CauseOfError(int error);

struct FileWriteResult
{
    bool ok = false;
    QString error; // the system's reason when !ok
    FileErrorCause cause = FileErrorCause::Other;
    // When an in-place write failed after the file was cut: the save backup, which holds the
    // new content whole. Empty otherwise.
    QString saveBackup;
    // When the write failed in another folder than the file's own (the one of an in-place
    // write's save backup): that folder. Empty otherwise.
    QString failedFolder;
};

// The new content, handed over in pieces: a source is called until it gives nothing, and the view
// it gives need only live until it is called again.
using PieceSource = std::function<std::optional<QByteArrayView>()>;
// The content as a maker of sources: each source it makes gives the content from its start, so a
// write that starts over on another road writes it whole.
//
// What lives how long: the writer asks for a source, reads it (to its end, unless the write fails)
// and drops it before it asks for the next one, and keeps neither once it returns. So a source may
// own the buffer it gives views into (a page encoded afresh into the same QByteArray each call),
// and a maker may refer to what it is made of (a notebook, a count to fill in) as long as that
// outlives the one write it is handed to; neither may be kept for a later write.
using FilePieces = std::function<PieceSource()>;
// The content in one piece; data must outlive the writing.
FilePieces OnePiece(QByteArrayView data);

// Writes the file at path as described above; an in-place write keeps its save backup and its
// note in dataFolder (see savebackup.h), and without a data folder a file that only an in-place
// write would keep whole is not written. After a failure that names no save backup, the file is
// as it was. The note is written once the backup is whole and removed only after it: a note is
// left by a write that did not finish, and its backup is whole.
FileWriteResult WriteFileSafely(const QString &path, const FilePieces &content,
                                const QString &dataFolder);
FileWriteResult WriteFileSafely(const QString &path, QByteArrayView data,
                                const QString &dataFolder);

struct FileReadError
{
    QString reason;
    FileErrorCause cause = FileErrorCause::Other;
};

// A read that failed with a system error number (as for CauseOfError): the system's text and
// its cause.
FileReadError ReadErrorOf(int error);

// A read for which no memory could be had.
FileReadError NoMemoryReadError();

// Files larger than this are refused before anything is read: the pages they hold would not fit
// in the memory a desktop program may take.
inline constexpr qint64 LargestReadableFile = qint64(512) << 20;

// The whole content of the file, or the system's reason why it could not be read. A file that is
// too large, or for which no memory can be had, is refused with a reason of its own.
std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path);

class QLockFile;
class SystemFile;
struct Replacement;
enum class FileKind;

// Takes over the lock file at path that lock (a QLockFile of it) could not take, when no running
// process holds it: true when lock holds it now. Windows lets no one remove a lock file that a
// running QLockFile holds, so one that can be removed was left behind, whatever process it names
// (Wine gives a new process the number of one that was killed, which QLockFile then takes for a
// live owner); it is removed as a file of the program's own, never through a link. Elsewhere
// QLockFile's own check of the process stands, and this takes nothing over.
bool TakeOverLeftLock(QLockFile &lock, const QString &path);

// A folder of the program's own inside the user's data folder (the recovery copies of unsaved
// changes, an in-place write's save backup), whose files are the user's alone: each is mode
// 0600 and each folder made for them 0700, whatever the umask, and nothing in it is written,
// read or removed through a symbolic link. The data folder itself is reached as its path says,
// as the user may keep it anywhere; below it, a link, anything but a folder, or a folder of
// another user is refused and left alone, and so is a file of another user's when it is read.
// A file is written as WriteFileSafely writes a new one: whole and synced, or not at all.
class PrivateFolder
{
public:
    // Opens the folder reached from dataFolder through the names in inside, making what is
    // missing (dataFolder too) when create is set.
    PrivateFolder(const QString &dataFolder, const QStringList &inside, bool create);
    PrivateFolder(PrivateFolder &&other) noexcept;
    PrivateFolder &operator=(PrivateFolder &&) = delete;
    ~PrivateFolder();

    bool isOpen() const { return m_handle >= 0; }
    FileWriteResult write(const QString &name, const FilePieces &content) const;
    // Adds data to the end of the existing file name and syncs it. Cut short, the file may keep
    // a part of data.
    FileWriteResult append(const QString &name, QByteArrayView data) const;
    std::variant<QByteArray, FileReadError> read(const QString &name) const;
    // The names of everything in the folder but folders.
    QStringList fileNames() const;
    // Removes the file name; a link's target stays. (On Windows a link stays too: Wine removes
    // what a link names even through the link's own handle.)
    void remove(const QString &name) const;
    // Removes the folder name when it is empty.
    void removeFolder(const QString &name) const;
    // The same as a failed write, in the system's words.
    FileWriteResult openFailure() const;

private:
    friend struct SaveBackup;

    // Each system's own steps on the open folder (posixfiles.cpp, windowsfiles.cpp); the rules
    // above them are written once (atomicfile.cpp).
    enum class Use { Read, ReadBack, Append };
    // Opens its file name, never through a link: to read it, to read back a file its own write
    // has just made whole (a save backup), or to add to it; 0, or the system's number for what
    // went wrong.
    int openFile(const QString &name, Use use, SystemFile &file) const;
    // Whether a file opened in it is the program's own: not another user's (POSIX; a file that
    // cannot be looked at is left to the steps after it, which fail on it), not one reached
    // through a link (Windows).
    bool isOwn(const SystemFile &file, const QString &name) const;
    // Writes its file name whole through a new file, the user's alone.
    Replacement writeNew(const QString &name, const FilePieces &content) const;
    QStringList listFiles() const;
    // Removes its file or empty folder name, of that kind, never through a link.
    void removeEntry(const QString &name, FileKind kind) const;

    int m_handle = -1;
    int m_error = 0; // why the folder is not open
#ifdef Q_OS_WIN
    QString m_path; // Windows names the folder's files by their paths
#endif
};
