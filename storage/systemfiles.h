#pragma once

#ifndef VIHKURA_STORAGE_OWN
#error "storage/systemfiles.h is the file layer's own: include storage/atomicfile.h"
#endif

#include "storage/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <functional>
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

// No memory could be had; a file is larger than LargestReadableFile.
extern const SystemError NoMemoryError;
extern const SystemError TooLargeError;

inline const QString NotRegular = QStringLiteral("Not a regular file");

FileWriteResult WriteFailure(QString reason, FileErrorCause cause, QString saveBackup = {});
FileWriteResult WriteFailure(SystemError error, QString saveBackup = {});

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
