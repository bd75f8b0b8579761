#include "storage/unfinishedsaves.h"

#include "storage/savebackup.h"

#include <variant>

namespace {

std::optional<QByteArray> contentOf(std::variant<QByteArray, FileReadError> content)
{
    if (auto *bytes = std::get_if<QByteArray>(&content))
        return std::move(*bytes);
    return std::nullopt;
}

// The backups and their notes are the program's own files in the data folder, read and removed
// as such (see PrivateFolder).
PrivateFolder folderOf(const QString &dataFolder)
{
    return PrivateFolder(dataFolder, {SaveBackupFolder}, false);
}

void removeCopy(const UnfinishedSave &save)
{
    const PrivateFolder folder = folderOf(save.dataFolder);
    folder.remove(SaveBackupName(save.file));
    folder.remove(InPlaceNoteName(save.file));
}

} // namespace

QList<UnfinishedSave> FindUnfinishedSaves(const QString &dataFolder)
{
    QList<UnfinishedSave> saves;
    if (dataFolder.isEmpty())
        return saves;
    const PrivateFolder folder = folderOf(dataFolder);
    for (const QString &name : folder.fileNames()) {
        if (!IsInPlaceNoteName(name))
            continue;
        const std::optional<QByteArray> bytes = contentOf(folder.read(name));
        if (!bytes)
            continue;
        const InPlaceNoteReading note = ReadInPlaceNote(name, *bytes);
        if (note.kind == InPlaceNoteReading::Kind::Foreign)
            continue;
        // A note of the program's own that names no file is never written through.
        if (note.kind == InPlaceNoteReading::Kind::Damaged) {
            folder.remove(name);
            continue;
        }
        const UnfinishedSave save{note.file, SaveBackupPath(dataFolder, note.file), dataFolder};
        const auto copy = folder.read(SaveBackupName(note.file));
        if (const auto *error = std::get_if<FileReadError>(&copy)) {
            // A note without its backup is what a save that removed its backup left.
            if (error->cause == FileErrorCause::NotFound)
                folder.remove(name);
            continue;
        }
        if (contentOf(ReadWholeFile(save.file)) == std::get<QByteArray>(copy)) {
            removeCopy(save);
            continue;
        }
        saves.append(save);
    }
    return saves;
}

FileWriteResult FinishSave(const UnfinishedSave &save)
{
    const auto copy = folderOf(save.dataFolder).read(SaveBackupName(save.file));
    if (const auto *error = std::get_if<FileReadError>(&copy))
        return {false, error->reason, error->cause, save.copy, {}};
    const FileWriteResult written =
        WriteFileSafely(save.file, std::get<QByteArray>(copy), save.dataFolder);
    if (written.ok)
        removeCopy(save);
    return written;
}

void LeaveSave(const UnfinishedSave &save)
{
    folderOf(save.dataFolder).remove(InPlaceNoteName(save.file));
}
