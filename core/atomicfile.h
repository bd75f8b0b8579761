#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// Whole-file reads and writes for the notebook and settings files. A file is read in one go so
// that a read error is known before anything is taken from it, and written through a temporary
// file in the same folder that replaces the old one only once it is complete and on disk.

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
};

// The cause of a system error number (errno); Other for 0 and every number not named above.
FileErrorCause CauseOfError(int error);

struct FileWriteResult
{
    bool ok = false;
    QString error; // the system's reason when !ok
    FileErrorCause cause = FileErrorCause::Other;
};

// Replaces the file at path with data so that the old file stays whole until the new one is
// complete and on disk; after any failure the old file is untouched.
FileWriteResult WriteFileAtomically(const QString &path, QByteArrayView data);

// The same for a file handed over in pieces: nextPiece is called until it gives nothing, and the
// view it gives need only live until it is called again.
using FilePieces = std::function<std::optional<QByteArrayView>()>;
FileWriteResult WriteFileAtomically(const QString &path, const FilePieces &nextPiece);

struct FileReadError
{
    QString reason;
    FileErrorCause cause = FileErrorCause::Other;
};

// The whole content of the file, or the system's reason why it could not be read.
std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path);
