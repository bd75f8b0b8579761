/*
 * Holds the rules for saving and reading whole files that are the same on every system, above the
 * steps that SystemFile, SaveTarget and PrivateFolder supply. A save goes from WriteFileSafely to
 * SaveTarget::replace or to writeInPlace, which has KeepSaveBackup store the content before it
 * cuts the target and copies the backup in. Content travels as FilePieces, so that a second road
 * can ask for a fresh source. Errors travel as system numbers, 0 meaning success, until
 * WriteFailure or ReadErrorOf turns them into a reason and a cause.
 */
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
        // The flag belongs to the source, not to the maker, so each new source gives the data
        // again. Empty data still comes as one empty piece before the end.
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
    // Either the target to write or a failure that is ready to return.
    std::variant<SaveTarget, FileWriteResult> found = SaveTarget::find(path);
    if (const FileWriteResult *failure = std::get_if<FileWriteResult>(&found))
        return *failure;
    const SaveTarget &target = std::get<SaveTarget>(found);
    switch (target.kind()) {
    case FileKind::Folder:
        return WriteFailure(IsFolderError);
    case FileKind::Other:
        return WriteFailure(NotRegular, FileErrorCause::NotRegularFile);
    case FileKind::Regular:
        // A replacement would give only this name the new content and leave the other names on the
        // old file.
        if (target.hasManyNames())
            return target.writeInPlace(content, dataFolder);
        break;
    case FileKind::Missing:
        break;
    }
    const Replacement replaced = target.replace(content, dataFolder);
    switch (replaced.how) {
    case Replaced::Done:
        return {true, {}, FileErrorCause::Other, {}, {}};
    case Replaced::NotKeepable:
        // replace may have used up a source already; writeInPlace gets the maker and starts from
        // the beginning.
        return target.writeInPlace(content, dataFolder);
    case Replaced::Failed:
        break;
    }
    // What replace reports in leftAt reaches the caller as the result's saveBackup.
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

// The road for a file that a replacement would lose something of; see atomicfile.h.
FileWriteResult SaveTarget::writeInPlace(const FilePieces &content, const QString &dataFolder) const
{
    // Opened first, without cutting it, so that a file that may not be written is refused
    // before anything else happens; the file opened must be the one looked at before.
    SystemFile file;
    if (const SystemError error = file.openToWrite(m_path))
        return WriteFailure(error);
    // Asked of the open file, not of the path, which may have come to name another file since find
    // looked at it. Volume and index together tell whether it is the same one.
    FileStatus opened;
    if (const SystemError error = file.status(opened))
        return WriteFailure(error);
    if (opened.kind != FileKind::Regular)
        return WriteFailure(NotRegular, FileErrorCause::NotRegularFile);
    if (opened.volume != m_found.volume || opened.index != m_found.index)
        return WriteFailure(u"The file was replaced while it was being saved"_s,
                            FileErrorCause::ReplacedWhileSaving);

    // Up to here the target's content is untouched, so a failure needs to name no backup.
    const SaveBackup kept = KeepSaveBackup(m_path, dataFolder, content);
    if (!kept.folder)
        return kept.failure;

    // Each step runs only while error is 0, so the first failure is the one reported. From the cut
    // on the target may be empty or half written, which is why that failure carries kept.path. The
    // bytes come from the backup, so content is not produced a second time.
    SystemError error = file.cut();
    if (error == 0)
        error = kept.copyInto(file);
    if (error == 0)
        error = file.sync();
    if (error == 0)
        error = file.close();
    if (error != 0)
        return WriteFailure(error, kept.path);
    // Only after the sync and the close have succeeded; until then the backup may be the only
    // whole copy.
    kept.remove();
    return {true, {}, FileErrorCause::Other, {}, {}};
}

std::variant<QByteArray, FileReadError> ReadWhole(SystemFile &file)
{
    FileStatus status;
    if (const SystemError error = file.status(status))
        return ReadErrorOf(error);
    if (status.kind == FileKind::Folder)
        return ReadErrorOf(IsFolderError);
    if (status.kind != FileKind::Regular)
        return FileReadError{NotRegular, FileErrorCause::NotRegularFile};
    if (status.size > LargestReadableFile)
        return ReadErrorOf(TooLargeError);
    try {
        // The spare byte lets a file of the reported size reach its end without growing the
        // buffer: for 100 bytes the buffer is 101, and once 100 are filled the next read gets 0
        // into the last one.
        QByteArray bytes(qsizetype(status.size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                // Checked again because the file may hold more than its status said, for example
                // when it grows during the read.
                if (filled > LargestReadableFile)
                    return ReadErrorOf(TooLargeError);
                // Grows by half and 4096 more, so even a file reported as empty gets on: 1 becomes
                // 4097, then 10241. There is thus always room to read into, and a read of 0 bytes
                // can only mean the end.
                bytes.resize(filled + (filled >> 1) + 4096);
            }
            qsizetype got = 0;
            if (const SystemError error =
                    file.read(bytes.data() + filled, bytes.size() - filled, got))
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

// Stores content and its note in the backup folder. On success the result's folder is set, which
// is what writeInPlace tests; on any failure it stays empty and failure says why.
SaveBackup KeepSaveBackup(const QString &target, const QString &dataFolder,
                          const FilePieces &content)
{
    SaveBackup kept;
    // A relative path would make the backup's place depend on the current folder.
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
        // Without its note the backup is not kept; the target has not been cut yet, so nothing is
        // lost.
        folder.remove(kept.backupName);
        kept.failure.failedFolder = backupFolder;
        return kept;
    }
    // The open folder moves into the result, as copyInto and remove work through it later.
    kept.folder.emplace(std::move(folder));
    return kept;
}

// Copies the backup to file in blocks of up to 64 KiB and returns 0 at its end, or the first error
// of either side. Syncing and closing file are left to the caller.
SystemError SaveBackup::copyInto(SystemFile &file) const
{
    SystemFile from;
    if (const SystemError error = folder->openFile(backupName, PrivateFolder::Use::ReadBack, from))
        return error;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        qsizetype got = 0;
        if (const SystemError error = from.read(buffer.data(), buffer.size(), got))
            return error;
        if (got == 0)
            return 0;
        if (const SystemError error = file.write(QByteArrayView(buffer).first(got)))
            return error;
    }
}

void SaveBackup::remove() const
{
    // The backup goes first, so a stop between the two leaves a note without a backup, not a
    // backup without its note.
    folder->remove(backupName);
    folder->remove(noteName);
}

// The rules of the folders of the program's own, for every system, over each system's steps.
FileWriteResult PrivateFolder::write(const QString &name, const FilePieces &content) const
{
    if (!isOpen())
        return WriteFailure(m_error);
    const Replacement written = writeNew(name, content);
    if (written.how != Replaced::Done)
        return WriteFailure(written.error);
    return {true, {}, FileErrorCause::Other, {}, {}};
}

FileWriteResult PrivateFolder::append(const QString &name, QByteArrayView data) const
{
    if (!isOpen())
        return WriteFailure(m_error);
    SystemFile file;
    FileStatus status;
    SystemError error = openFile(name, Use::Append, file);
    if (error == 0)
        error = file.status(status);
    // Checked on the opened file before anything is added. The error is still 0 here, so the
    // refusal brings its own reason.
    if (error == 0 && (status.kind != FileKind::Regular || !isOwn(file, name))) {
        const FileReadError refused = NotOwnFile();
        return WriteFailure(refused.reason, refused.cause);
    }
    // Only the data reaches the disk: the file's size goes with it, and nothing else is asked for.
    if (error == 0)
        error = file.write(data);
    if (error == 0)
        error = file.syncContent();
    if (error == 0)
        error = file.close();
    if (error != 0)
        return WriteFailure(error);
    return {true, {}, FileErrorCause::Other, {}, {}};
}

// A file that another user put here (as root meets in another user's home) is not read.
std::variant<QByteArray, FileReadError> PrivateFolder::read(const QString &name) const
{
    if (!isOpen())
        return ReadErrorOf(m_error);
    SystemFile file;
    if (const SystemError error = openFile(name, Use::Read, file))
        return ReadErrorOf(error);
    if (!isOwn(file, name))
        return NotOwnFile();
    return ReadWhole(file);
}

// A folder that is not open gives an empty list, just as an empty one does.
QStringList PrivateFolder::fileNames() const
{
    return isOpen() ? listFiles() : QStringList();
}

void PrivateFolder::remove(const QString &name) const
{
    // No outcome is reported, and with no open folder nothing happens.
    if (isOpen())
        removeEntry(name, FileKind::Regular);
}

void PrivateFolder::removeFolder(const QString &name) const
{
    if (isOpen())
        removeEntry(name, FileKind::Folder);
}
