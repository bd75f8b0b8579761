#include "savesunderway.h"

#include "atomicfile.h"
#include "fileidentity.h"
#include "filenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView NoteLine = "Vihkura 99 save under way\n";

QString noteNameOf(const QString &temporary)
{
    const QByteArray hash =
        QCryptographicHash::hash(EncodeFileName(temporary), QCryptographicHash::Sha256);
    return u"save-"_s + QString::fromLatin1(hash.left(8).toHex());
}

PrivateFolder notesFolder(const QString &dataFolder, bool create)
{
    return PrivateFolder(dataFolder, {SavesUnderWayFolder}, create);
}

// Whether temporary has the form of a save's temporary file beside target.
bool isTemporaryOf(const QString &temporary, const QString &target)
{
    static const QRegularExpression Name(u"^\\.vihkura-[a-z0-9]{8}\\.tmp$"_s);
    const QFileInfo file(temporary);
    return Name.match(file.fileName()).hasMatch() &&
           file.absolutePath() == QFileInfo(target).absolutePath();
}

// Removes the file at path, never through a link; true when nothing is left there.
bool removeTemporary(const QString &path)
{
    const QFileInfo file(path);
    PrivateFolder(file.absolutePath(), {}, false).remove(file.fileName());
    return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
}

} // namespace

SaveUnderWay::SaveUnderWay(QString dataFolder, const QString &target)
    : m_dataFolder(std::move(dataFolder)), m_target(QFileInfo(target).absoluteFilePath())
{}

SaveUnderWay::~SaveUnderWay()
{
    if (!m_noteName.isEmpty())
        notesFolder(m_dataFolder, false).remove(m_noteName);
}

void SaveUnderWay::writes(const QString &temporary)
{
    if (m_dataFolder.isEmpty() || QDir::isRelativePath(m_dataFolder))
        return;
    const PrivateFolder folder = notesFolder(m_dataFolder, true);
    if (!m_noteName.isEmpty())
        folder.remove(m_noteName);
    const QString absolute = QFileInfo(temporary).absoluteFilePath();
    const QByteArray note =
        NoteLine.toByteArray() + EncodeFileName(m_target) + '\0' + EncodeFileName(absolute) + '\0';
    m_noteName = noteNameOf(absolute);
    if (!folder.write(m_noteName, OnePiece(note)).ok)
        m_noteName.clear();
}

// A note whose temporary file is still there and cannot go (another copy's save writes it just
// now) stays for the next start; so does one whose file is not whole under its name, as its
// temporary file may then hold the only whole content.
void TidyKilledSaves(const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return;
    const PrivateFolder folder = notesFolder(dataFolder, false);
    for (const QString &name : folder.fileNames()) {
        const auto content = folder.read(name);
        const QByteArray *note = std::get_if<QByteArray>(&content);
        if (!note || !note->startsWith(NoteLine) || !note->endsWith('\0'))
            continue;
        const QList<QByteArray> paths = note->sliced(NoteLine.size()).chopped(1).split('\0');
        if (paths.size() != 2)
            continue;
        const QString target = DecodeFileName(paths[0]);
        const QString temporary = DecodeFileName(paths[1]);
        if (!QDir::isAbsolutePath(target) || noteNameOf(temporary) != name ||
            !isTemporaryOf(temporary, target)) {
            continue;
        }
        if (!IdentityOfFile(target).exists)
            continue;
        // Windows' replace steps the old file aside under the temporary file's name and .old.
        const bool gone =
            removeTemporary(temporary) && removeTemporary(temporary.chopped(4) + u".old"_s);
        if (gone)
            folder.remove(name);
    }
}
