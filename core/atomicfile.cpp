/*
 * Reads a stream to its end through a caller's callback, shapes system errors into results, and
 * keeps the save backup for an in-place write. Content travels as a maker of sources, so each
 * write starts from the first byte. KeepSaveBackup writes the copy, then its note, and hands over
 * the folder only when both succeeded; SaveBackup::remove depends on that folder.
 */
#include "atomicfile.h"

#include "filenames.h"
#include "systemfiles.h"

#include <QFileInfo>

#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

FilePieces OnePiece(QByteArrayView data)
{
    return [data] {
        // Each source has its own flag, false at first: the first call gives the data, even when
        // empty, and later calls give nothing.
        return PieceSource([data, given = false]() mutable -> std::optional<QByteArrayView> {
            if (std::exchange(given, true))
                return std::nullopt;
            return data;
        });
    };
}

FileWriteResult WriteFileSafely(const QString &path, QByteArrayView data, const QString &saveBackup)
{
    return WriteFileSafely(path, OnePiece(data), saveBackup);
}

QString InPlaceNotePath(const QString &saveBackup)
{
    return saveBackup + u".file"_s;
}

FileReadError ReadErrorOf(int error)
{
    return {ReasonOfError(error), CauseOfError(error)};
}

FileWriteResult WriteFailure(QString reason, FileErrorCause cause, QString saveBackup)
{
    return {false, std::move(reason), cause, std::move(saveBackup), {}};
}

FileWriteResult WriteFailure(SystemError error, QString saveBackup)
{
    return WriteFailure(ReasonOfError(error), CauseOfError(error), std::move(saveBackup));
}

std::variant<QByteArray, FileReadError> ReadToEnd(qint64 size, const ReadSome &read)
{
    if (size > LargestReadableFile)
        return ReadErrorOf(TooLargeError);
    try {
        // The spare byte lets a file of the stated size end without growing the buffer: 100 bytes
        // fill 100 of 101, and the next read gets 0.
        QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            // A full buffer must grow first: asking for no bytes would look like the end of the
            // file.
            if (filled == bytes.size()) {
                if (filled > LargestReadableFile)
                    return ReadErrorOf(TooLargeError);
                bytes.resize(filled + (filled >> 1) + 4096);
            }
            qsizetype got = 0;
            if (const SystemError error = read(bytes.data() + filled, bytes.size() - filled, got))
                return ReadErrorOf(error);
            if (got == 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
        return bytes;
    } catch (const std::bad_alloc &) {
        return ReadErrorOf(NoMemoryError);
    }
}

SaveBackup KeepSaveBackup(const QString &target, const QString &saveBackup,
                          const FilePieces &content)
{
    SaveBackup kept;
    const QFileInfo copyFile(saveBackup);
    if (copyFile.isRelative()) {
        kept.failure =
            WriteFailure(u"No folder for a save backup"_s, FileErrorCause::NoBackupFolder);
        return kept;
    }
    // The copy's folder is the user's data folder, and the copy is theirs alone.
    const QString copyFolder = copyFile.absolutePath();
    PrivateFolder folder(copyFolder, {}, true);
    kept.backupName = copyFile.fileName();
    kept.failure = folder.write(kept.backupName, content);
    if (!kept.failure.ok) {
        kept.failure.failedFolder = copyFolder;
        return kept;
    }
    // The note names the file as the system does, so that a name of any bytes is found again.
    kept.noteName = QFileInfo(InPlaceNotePath(saveBackup)).fileName();
    const QByteArray note = EncodeFileName(target);
    kept.failure = folder.write(kept.noteName, OnePiece(note));
    if (!kept.failure.ok) {
        // Without its note nothing tells which file the copy belongs to, so it goes too.
        folder.remove(kept.backupName);
        kept.failure.failedFolder = copyFolder;
        return kept;
    }
    kept.folder.emplace(std::move(folder));
    return kept;
}

void SaveBackup::remove() const
{
    // The copy goes first: stopped in between, this leaves a note without a copy rather than a
    // copy no note names.
    folder->remove(backupName);
    folder->remove(noteName);
}
