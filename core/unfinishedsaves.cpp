#include "unfinishedsaves.h"

#include <QDir>
#include <QFile>

#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

std::optional<QByteArray> contentOf(const QString &path)
{
    auto content = ReadWholeFile(path);
    if (auto *bytes = std::get_if<QByteArray>(&content))
        return std::move(*bytes);
    return std::nullopt;
}

void removeCopy(const UnfinishedSave &save)
{
    QFile::remove(save.copy);
    QFile::remove(InPlaceNotePath(save.copy));
}

} // namespace

QList<UnfinishedSave> FindUnfinishedSaves(const QString &dataFolder)
{
    QList<UnfinishedSave> saves;
    if (dataFolder.isEmpty())
        return saves;
    const QDir folder(dataFolder);
    const QString noteEnd = InPlaceNotePath(QString());
    for (const QString &name : folder.entryList({u"*"_s + noteEnd}, QDir::Files | QDir::Hidden)) {
        const QString note = folder.filePath(name);
        const std::optional<QByteArray> file = contentOf(note);
        UnfinishedSave save{file ? QFile::decodeName(*file) : QString(),
                            note.chopped(noteEnd.size())};
        const std::optional<QByteArray> copy = contentOf(save.copy);
        // A note without its copy is what a save that removed its copy left.
        if (!file || file->isEmpty() || !copy) {
            QFile::remove(note);
            continue;
        }
        if (contentOf(save.file) == copy) {
            removeCopy(save);
            continue;
        }
        saves.append(save);
    }
    return saves;
}

FileWriteResult FinishSave(const UnfinishedSave &save)
{
    const auto copy = ReadWholeFile(save.copy);
    if (const auto *error = std::get_if<FileReadError>(&copy))
        return {false, error->reason, error->cause, save.copy};
    const FileWriteResult written =
        WriteFileSafely(save.file, std::get<QByteArray>(copy), save.copy);
    if (written.ok)
        removeCopy(save);
    return written;
}

void LeaveSave(const UnfinishedSave &save)
{
    QFile::remove(InPlaceNotePath(save.copy));
}
