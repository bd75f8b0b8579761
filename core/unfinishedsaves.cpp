/*
 * Finds in-place saves that were cut off, and finishes or drops them. A save is known by a pair in
 * the data folder: the whole copy, and a note beside it that holds the name of the file being
 * written. FindUnfinishedSaves lists the pairs that still matter, and each one then goes to
 * FinishSave or LeaveSave.
 */
#include "unfinishedsaves.h"

#include "filenames.h"

#include <QDir>
#include <QFileInfo>

#include <variant>

namespace {

std::optional<QByteArray> contentOf(std::variant<QByteArray, FileReadError> content)
{
    if (auto *bytes = std::get_if<QByteArray>(&content))
        return std::move(*bytes);
    return std::nullopt;
}

// The copies and their notes are the program's own files in the data folder, read and removed
// as such (see PrivateFolder).
PrivateFolder folderOf(const UnfinishedSave &save)
{
    return PrivateFolder(QFileInfo(save.copy).path(), {}, false);
}

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

void removeCopy(const UnfinishedSave &save)
{
    const PrivateFolder folder = folderOf(save);
    // The copy goes first: a stop between the two leaves a lone note, which the next search clears
    // away, and not a copy that no note leads to.
    folder.remove(nameOf(save.copy));
    folder.remove(nameOf(InPlaceNotePath(save.copy)));
}

} // namespace

QList<UnfinishedSave> FindUnfinishedSaves(const QString &dataFolder)
{
    QList<UnfinishedSave> saves;
    if (dataFolder.isEmpty())
        return saves;
    const PrivateFolder folder(dataFolder, {}, false);
    // The note path of an empty name is the bare ending, which chopped() takes off to get the
    // copy's name.
    const QString noteEnd = InPlaceNotePath(QString());
    for (const QString &note : folder.fileNames()) {
        if (!note.endsWith(noteEnd))
            continue;
        const std::optional<QByteArray> file = contentOf(folder.read(note));
        const QString copyName = note.chopped(noteEnd.size());
        UnfinishedSave save{file ? DecodeFileName(*file) : QString(),
                            QDir(dataFolder).filePath(copyName)};
        const std::optional<QByteArray> copy = contentOf(folder.read(copyName));
        // A note without its copy is what a save that removed its copy left.
        if (!file || file->isEmpty() || !copy) {
            folder.remove(note);
            continue;
        }
        // An unreadable file gives nullopt, which never equals the copy held here, so the save is
        // listed.
        if (contentOf(ReadWholeFile(save.file)) == copy) {
            removeCopy(save);
            continue;
        }
        saves.append(save);
    }
    return saves;
}

FileWriteResult FinishSave(const UnfinishedSave &save)
{
    const auto copy = folderOf(save).read(nameOf(save.copy));
    if (const auto *error = std::get_if<FileReadError>(&copy))
        return {false, error->reason, error->cause, save.copy, {}};
    const FileWriteResult written =
        WriteFileSafely(save.file, std::get<QByteArray>(copy), save.copy);
    if (written.ok)
        removeCopy(save);
    return written;
}

void LeaveSave(const UnfinishedSave &save)
{
    // Without its note the copy is no longer found by the search.
    folderOf(save).remove(nameOf(InPlaceNotePath(save.copy)));
}
