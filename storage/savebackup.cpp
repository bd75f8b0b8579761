/*
 * Turns a target's absolute path into the names of its save backup and its note, and checks a
 * found note by deriving its name again from the path inside it. The hash in a name cannot be
 * turned back into a path, so the note has to carry the path itself. No file is opened here;
 * callers pass in the bytes they read.
 */
#include "storage/savebackup.h"

#include "encoding/filenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView NoteLine = "Vihkura 99 in-place save note\n";
constexpr qsizetype KeyLength = 16;
constexpr qsizetype LongestSuffix = 16;

// The same path gives the same key however it was written, as long as it names the same place
// from the same working folder.
QString keyOf(const QString &target)
{
    const QByteArray path = EncodeFileName(QFileInfo(target).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(path, QCryptographicHash::Sha256);
    // KeyLength counts hex digits, two to a byte: 8 bytes of the hash give 16.
    return QString::fromLatin1(hash.left(KeyLength / 2).toHex());
}

bool isPlainSuffix(QStringView suffix)
{
    if (suffix.isEmpty() || suffix.size() > LongestSuffix)
        return false;
    // isLetterOrNumber() also accepts letters beyond ASCII, hence the bound.
    return std::all_of(suffix.begin(), suffix.end(),
                       [](QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); });
}

} // namespace

QString SaveBackupPath(const QString &dataFolder, const QString &target)
{
    if (dataFolder.isEmpty())
        return {};
    return QDir(dataFolder).filePath(SaveBackupFolder + u'/' + SaveBackupName(target));
}

QString SaveBackupName(const QString &target)
{
    QString name = u"copy-"_s + keyOf(target);
    // "a.tar.gz" adds ".gz"; with a refused suffix the key alone tells backups apart.
    if (const QString suffix = QFileInfo(target).suffix(); isPlainSuffix(suffix))
        name += u'.' + suffix;
    return name;
}

QString InPlaceNoteName(const QString &target)
{
    return u"note-"_s + keyOf(target);
}

QByteArray InPlaceNote(const QString &target)
{
    return NoteLine.toByteArray() + EncodeFileName(QFileInfo(target).absoluteFilePath());
}

bool IsInPlaceNoteName(QStringView name)
{
    constexpr QStringView Start = u"note-";
    if (name.size() != Start.size() + KeyLength || !name.startsWith(Start))
        return false;
    const QStringView key = name.sliced(Start.size());
    return std::all_of(key.begin(), key.end(), [](QChar c) {
        // toHex() writes lowercase, so capitals are refused.
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
    });
}

InPlaceNoteReading ReadInPlaceNote(QStringView name, QByteArrayView bytes)
{
    if (!IsInPlaceNoteName(name) || !bytes.startsWith(NoteLine))
        return {};
    // Everything after the line is path, even a newline. A path cut short hashes to another name
    // and reads as Damaged.
    const QByteArrayView path = bytes.sliced(NoteLine.size());
    const QString file = DecodeFileName(path);
    // Only an absolute path names the same file whatever folder the program was started in.
    if (path.contains('\0') || !QDir::isAbsolutePath(file) || InPlaceNoteName(file) != name)
        return {InPlaceNoteReading::Kind::Damaged, {}};
    return {InPlaceNoteReading::Kind::Whole, file};
}
