#include "atomicfile.h"

#include "systemfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <new>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString NotRegular = u"Not a regular file"_s;

FileWriteResult failure(QString reason, FileErrorCause cause, QString recoveryCopy = {})
{
    return {false, std::move(reason), cause, std::move(recoveryCopy)};
}

FileWriteResult failure(SystemError error, QString recoveryCopy = {})
{
    return failure(ReasonOfError(error), CauseOfError(error), std::move(recoveryCopy));
}

// The file a path finally names: a symbolic link is followed to its target, which need not
// exist yet, so that the link itself stays as it is.
QString finalTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymbolicLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

SystemError copyInto(SystemFile &target, const QString &source)
{
    SystemFile from;
    if (const SystemError error = from.openToRead(source))
        return error;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        qsizetype got = 0;
        if (const SystemError error = from.read(buffer.data(), buffer.size(), got))
            return error;
        if (got == 0)
            return NoError;
        if (const SystemError error = target.write(QByteArrayView(buffer).first(got)))
            return error;
    }
}

// The road for a file that a replacement would lose something of; see atomicfile.h.
FileWriteResult writeInPlace(const QString &target, const FileStatus &old,
                             const FilePieces &nextPiece, const QString &recoveryCopy)
{
    // Opened first, without cutting it, so that a file that may not be written is refused
    // before anything else happens; the file opened must be the one looked at before.
    SystemFile file;
    if (const SystemError error = file.openToWrite(target))
        return failure(error);
    FileStatus opened;
    if (const SystemError error = file.status(opened))
        return failure(error);
    if (opened.kind != FileKind::Regular)
        return failure(NotRegular, FileErrorCause::NotRegularFile);
    if (opened.device != old.device || opened.file != old.file)
        return failure(u"The file was replaced while it was being saved"_s,
                       FileErrorCause::ReplacedWhileSaving);

    if (QFileInfo(recoveryCopy).isRelative())
        return failure(u"No folder for a recovery copy"_s, FileErrorCause::NoRecoveryFolder);
    const QString copyFolder = QFileInfo(recoveryCopy).absolutePath();
    if (!QDir().mkpath(copyFolder)) {
        const SystemError error = WhyNoFolder(copyFolder);
        return failure(u"%1: %2"_s.arg(copyFolder, ReasonOfError(error)), CauseOfError(error));
    }
    const Replacement copy = ReplaceByNewFile(recoveryCopy, nextPiece, false, true);
    if (copy.how != Replaced::Done)
        return failure(u"%1: %2"_s.arg(recoveryCopy, ReasonOfError(copy.error)),
                       CauseOfError(copy.error));

    SystemError error = file.cut();
    if (error == NoError)
        error = copyInto(file, recoveryCopy);
    if (error == NoError)
        error = file.sync();
    if (error == NoError)
        error = file.close();
    if (error != NoError)
        return failure(error, recoveryCopy);
    QFile::remove(recoveryCopy);
    return {true, {}, FileErrorCause::Other, {}};
}

} // namespace

FileWriteResult WriteFileSafely(const QString &path, QByteArrayView data,
                                const QString &recoveryCopy)
{
    bool given = false;
    return WriteFileSafely(
        path,
        [&]() -> std::optional<QByteArrayView> {
            if (std::exchange(given, true))
                return std::nullopt;
            return data;
        },
        recoveryCopy);
}

FileWriteResult WriteFileSafely(const QString &path, const FilePieces &nextPiece,
                                const QString &recoveryCopy)
{
    const QString target = finalTarget(path);
    FileStatus old;
    if (const SystemError error = StatusOfPath(target, old))
        return failure(error);
    if (old.kind == FileKind::Folder)
        return failure(IsFolderError);
    if (old.kind == FileKind::Other)
        return failure(NotRegular, FileErrorCause::NotRegularFile);

    const bool exists = old.kind == FileKind::Regular;
    if (exists && old.links > 1)
        return writeInPlace(target, old, nextPiece, recoveryCopy);
    const Replacement replaced = ReplaceByNewFile(target, nextPiece, exists, false);
    switch (replaced.how) {
    case Replaced::Done:
        return {true, {}, FileErrorCause::Other, {}};
    case Replaced::NotKeepable:
        return writeInPlace(target, old, nextPiece, recoveryCopy);
    case Replaced::Failed:
        break;
    }
    return failure(replaced.error, replaced.leftAt);
}

FileReadError ReadErrorOf(SystemError error)
{
    return {ReasonOfError(error), CauseOfError(error)};
}

std::variant<QByteArray, FileReadError> ReadWholeFile(const QString &path)
{
    // Only regular files are read: a named pipe would hold the program until something writes
    // to it, and a device such as /dev/zero never ends. What was opened is what is looked at.
    SystemFile file;
    if (const SystemError error = file.openToRead(path))
        return ReadErrorOf(error);
    FileStatus status;
    if (const SystemError error = file.status(status))
        return ReadErrorOf(error);
    if (status.kind == FileKind::Folder)
        return ReadErrorOf(IsFolderError);
    if (status.kind != FileKind::Regular)
        return FileReadError{NotRegular, FileErrorCause::NotRegularFile};
    if (status.size > LargestReadableFile)
        return ReadErrorOf(TooLargeError);

    // A file that grows while it is read is read to its end, up to the same limit.
    try {
        QByteArray bytes(qsizetype(status.size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        for (;;) {
            if (filled == bytes.size()) {
                if (filled > LargestReadableFile)
                    return ReadErrorOf(TooLargeError);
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
        return ReadErrorOf(NoMemoryError);
    }
}
