#pragma once

#ifndef VIHKURA_STORAGE_OWN
#error "storage/systemfiles.h is the file layer's own: include storage/atomicfile.h"
#endif

#include "storage/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// The file layer of storage/ (atomicfile.h, fileidentity.h) is written once for each system, in
// the system's own calls: POSIX in posixfiles.cpp (open and openat, fstat, fsync, O_TMPFILE and
// linkat, fchown and fchmod, renameat), Windows in windowsfiles.cpp (CreateFileW,
// GetFileInformationByHandle, FlushFileBuffers, ReplaceFileW, MoveFileExW). What is the same
// everywhere is in atomicfile.cpp: the steps below, and what the rest of storage/ asks of the
// system. This header is storage/'s own; other folders reach the file layer through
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

// The file a save writes, as the system sees it: the rules of WriteFileSafely (atomicfile.cpp)
// look at what it is, and take one of its two roads.
class SaveTarget
{
public:
    enum class Kind { Missing, Regular, Folder, Other };

    // The file that path finally names (a symbolic link is followed to its target), looked at
    // once; a failure when it cannot be looked at, or the system would take the name for another.
    static std::variant<SaveTarget, FileWriteResult> find(const QString &path);
    SaveTarget(SaveTarget &&other) noexcept;
    SaveTarget &operator=(SaveTarget &&other) noexcept;
    ~SaveTarget();

    Kind kind() const { return m_kind; }
    // Whether the file has more than one name, which a replacement would part.
    bool hasManyNames() const { return m_manyNames; }
    // Through a new file beside it, which takes the place of the file looked at, if any.
    Replacement replace(const FilePieces &content, const QString &dataFolder) const;
    // In place, the file looked at, through its save backup in dataFolder.
    FileWriteResult writeInPlace(const FilePieces &content, const QString &dataFolder) const;

    // What the system knows of the file looked at; each system's own.
    struct Status;

private:
    SaveTarget(QString path, Kind kind, bool manyNames, std::unique_ptr<Status> status);

    QString m_path;
    Kind m_kind = Kind::Missing;
    bool m_manyNames = false;
    std::unique_ptr<Status> m_status;
};

// Reads a regular file of size bytes whole, through read (which gives 0 bytes at the end), to its
// end, also when it grows meanwhile, up to LargestReadableFile.
using ReadSome = std::function<SystemError(char *data, qsizetype size, qsizetype &got)>;
std::variant<QByteArray, FileReadError> ReadToEnd(qint64 size, const ReadSome &read);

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

    // Once the file is whole: the backup goes, then the note.
    void remove() const;
};
SaveBackup KeepSaveBackup(const QString &target, const QString &dataFolder,
                          const FilePieces &content);
