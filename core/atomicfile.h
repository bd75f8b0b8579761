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

struct FileWriteResult
{
    bool ok = false;
    QString error; // the system's reason when !ok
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
};

// The whole content of the file, or the system's reason why it could not be read.
std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path);
