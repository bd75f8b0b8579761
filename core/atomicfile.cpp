#include "atomicfile.h"

#include "filenames.h"
#include "systemfiles.h"

#include <QFileInfo>

#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

FilePieces OnePiece(QByteArrayView data)
{
    return [data, given = false]() mutable -> std::optional<QByteArrayView> {
        if (std::exchange(given, true))
            return std::nullopt;
        return data;
    };
}

FileWriteResult WriteFileSafely(const QString &path, QByteArrayView data,
                                const QString &recoveryCopy)
{
    return WriteFileSafely(path, OnePiece(data), recoveryCopy);
}

QString InPlaceNotePath(const QString &recoveryCopy)
{
    return recoveryCopy + u".file"_s;
}

FileReadError ReadErrorOf(int error)
{
    return {ReasonOfError(error), CauseOfError(error)};
}

FileWriteResult WriteFailure(QString reason, FileErrorCause cause, QString recoveryCopy)
{
    return {false, std::move(reason), cause, std::move(recoveryCopy), {}};
}

FileWriteResult WriteFailure(SystemError error, QString recoveryCopy)
{
    return WriteFailure(ReasonOfError(error), CauseOfError(error), std::move(recoveryCopy));
}

std::variant<QByteArray, FileReadError> ReadToEnd(qint64 size, const ReadSome &read)
{
    if (size > LargestReadableFile)
        return ReadErrorOf(TooLargeError);
    try {
        QByteArray bytes(qsizetype(size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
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

InPlaceCopy KeepInPlaceCopy(const QString &target, const QString &recoveryCopy,
                            const FilePieces &nextPiece)
{
    InPlaceCopy kept;
    const QFileInfo copyFile(recoveryCopy);
    if (copyFile.isRelative()) {
        kept.failure =
            WriteFailure(u"No folder for a recovery copy"_s, FileErrorCause::NoRecoveryFolder);
        return kept;
    }
    // The copy's folder is the user's data folder, and the copy is theirs alone.
    const QString copyFolder = copyFile.absolutePath();
    PrivateFolder folder(copyFolder, {}, true);
    kept.copyName = copyFile.fileName();
    kept.failure = folder.write(kept.copyName, nextPiece);
    if (!kept.failure.ok) {
        kept.failure.failedFolder = copyFolder;
        return kept;
    }
    // The note names the file as the system does, so that a name of any bytes is found again.
    kept.noteName = QFileInfo(InPlaceNotePath(recoveryCopy)).fileName();
    const QByteArray note = EncodeFileName(target);
    kept.failure = folder.write(kept.noteName, OnePiece(note));
    if (!kept.failure.ok) {
        folder.remove(kept.copyName);
        kept.failure.failedFolder = copyFolder;
        return kept;
    }
    kept.folder.emplace(std::move(folder));
    return kept;
}

void InPlaceCopy::remove() const
{
    folder->remove(copyName);
    folder->remove(noteName);
}
