#include "storage/atomicfile.h"

#include "storage/savebackup.h"
#include "storage/systemfiles.h"

#include <QDir>
#include <QFileInfo>

#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

FilePieces OnePiece(QByteArrayView data)
{
    return [data] {
        return PieceSource([data, given = false]() mutable -> std::optional<QByteArrayView> {
            if (std::exchange(given, true))
                return std::nullopt;
            return data;
        });
    };
}

FileWriteResult WriteFileSafely(const QString &path, QByteArrayView data, const QString &dataFolder)
{
    return WriteFileSafely(path, OnePiece(data), dataFolder);
}

FileReadError ReadErrorOf(int error)
{
    return {ReasonOfError(error), CauseOfError(error)};
}

FileReadError NoMemoryReadError()
{
    return ReadErrorOf(NoMemoryError);
}

// The rules of a save, for every system: only a regular file is written; a file with more than one
// name is written in place, and so is one that a new file would not keep whole; any other through
// a new file that replaces it.
FileWriteResult WriteFileSafely(const QString &path, const FilePieces &content,
                                const QString &dataFolder)
{
    std::variant<SaveTarget, FileWriteResult> found = SaveTarget::find(path);
    if (const FileWriteResult *failure = std::get_if<FileWriteResult>(&found))
        return *failure;
    const SaveTarget &target = std::get<SaveTarget>(found);
    switch (target.kind()) {
    case SaveTarget::Kind::Folder:
        return WriteFailure(IsFolderError);
    case SaveTarget::Kind::Other:
        return WriteFailure(NotRegular, FileErrorCause::NotRegularFile);
    case SaveTarget::Kind::Regular:
        if (target.hasManyNames())
            return target.writeInPlace(content, dataFolder);
        break;
    case SaveTarget::Kind::Missing:
        break;
    }
    const Replacement replaced = target.replace(content, dataFolder);
    switch (replaced.how) {
    case Replaced::Done:
        return {true, {}, FileErrorCause::Other, {}, {}};
    case Replaced::NotKeepable:
        return target.writeInPlace(content, dataFolder);
    case Replaced::Failed:
        break;
    }
    return WriteFailure(replaced.error, replaced.leftAt);
}

FileWriteResult PrivateFolder::openFailure() const
{
    return WriteFailure(m_error);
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
        return NoMemoryReadError();
    }
}

SaveBackup KeepSaveBackup(const QString &target, const QString &dataFolder,
                          const FilePieces &content)
{
    SaveBackup kept;
    if (dataFolder.isEmpty() || QDir::isRelativePath(dataFolder)) {
        kept.failure =
            WriteFailure(u"No folder for a save backup"_s, FileErrorCause::NoBackupFolder);
        return kept;
    }
    // The backups' folder is the program's own, and the backup is the user's alone.
    kept.path = SaveBackupPath(dataFolder, target);
    const QString backupFolder = QFileInfo(kept.path).path();
    PrivateFolder folder(dataFolder, {SaveBackupFolder}, true);
    kept.backupName = SaveBackupName(target);
    kept.failure = folder.write(kept.backupName, content);
    if (!kept.failure.ok) {
        kept.failure.failedFolder = backupFolder;
        return kept;
    }
    kept.noteName = InPlaceNoteName(target);
    kept.failure = folder.write(kept.noteName, OnePiece(InPlaceNote(target)));
    if (!kept.failure.ok) {
        folder.remove(kept.backupName);
        kept.failure.failedFolder = backupFolder;
        return kept;
    }
    kept.folder.emplace(std::move(folder));
    return kept;
}

void SaveBackup::remove() const
{
    folder->remove(backupName);
    folder->remove(noteName);
}
