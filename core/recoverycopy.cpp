/*
 * Keeps one notebook on disk under two alternating file names, with a JSON record saying which of
 * them counts. A write asks the record which turn is in use, fills the other, replaces the record
 * and only then deletes the old copy; a read follows the record back and gives up at the first
 * check that fails. Between calls the state is on disk alone, and nothing here locks, so the
 * caller must keep overlapping calls apart.
 */
#include "recoverycopy.h"

#include "atomicfile.h"
#include "notebookfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto CopyKey = "copy"_L1;
constexpr auto NotebookKey = "notebook"_L1;
constexpr auto PageKey = "page"_L1;
constexpr auto TimeKey = "time"_L1;
constexpr auto ProgramFolderKey = "programFolder"_L1;

std::optional<QJsonObject> readRecord(const QString &path)
{
    const auto content = ReadWholeFile(path);
    if (!std::holds_alternative<QByteArray>(content))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(std::get<QByteArray>(content));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// The name is the first 16 hex digits of the hash of the path as given, so another spelling of the
// same folder gets another name. m_name is computed from m_programFolder, which must therefore
// stay declared before it.
RecoveryStore::RecoveryStore(const QString &dataFolder, QString programFolder)
    : m_folder(QDir(dataFolder).filePath(u"unsaved"_s)), m_programFolder(std::move(programFolder)),
      m_name(QString::fromLatin1(
          QCryptographicHash::hash(m_programFolder.toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(16)))
{}

QString RecoveryStore::recordPath() const
{
    return QDir(m_folder).filePath(m_name + u".json"_s);
}

QString RecoveryStore::copyName(int turn) const
{
    return u"%1-%2.copy"_s.arg(m_name).arg(turn);
}

QString RecoveryStore::copyPath(int turn) const
{
    return QDir(m_folder).filePath(copyName(turn));
}

int RecoveryStore::turnNamedBy(const std::optional<QJsonObject> &record) const
{
    if (!record)
        return 0;
    // A missing or foreign value matches neither name and gives 0.
    const QString copy = record->value(CopyKey).toString();
    for (const int turn : {1, 2}) {
        if (copy == copyName(turn))
            return turn;
    }
    return 0;
}

bool RecoveryStore::write(const RecoveryCopy &copy) const
{
    if (!QDir().mkpath(m_folder))
        return false;
    const int previous = turnNamedBy(readRecord(recordPath()));
    // No usable record (0) gives turn 1, then 1 gives 2 and 2 gives 1, so the copy the record
    // names is not overwritten.
    const int turn = previous == 1 ? 2 : 1;
    if (!WriteNotebookFile(copyPath(turn), copy.notebook).ok)
        return false;

    const QJsonObject record{
        {CopyKey, copyName(turn)},
        {NotebookKey, copy.notebook.CurrentPath()},
        {PageKey, copy.selectedPage},
        {TimeKey, copy.keptAt.toUTC().toString(Qt::ISODateWithMs)},
        {ProgramFolderKey, m_programFolder},
    };
    if (!WriteFileSafely(recordPath(), QJsonDocument(record).toJson(), {}).ok)
        return false;
    if (previous != 0)
        QFile::remove(copyPath(previous));
    return true;
}

std::optional<RecoveryCopy> RecoveryStore::read() const
{
    const std::optional<QJsonObject> record = readRecord(recordPath());
    const int turn = turnNamedBy(record);
    // The file name holds only part of the hash, so the full folder path is compared too.
    if (!record || turn == 0 || record->value(ProgramFolderKey).toString() != m_programFolder)
        return std::nullopt;

    RecoveryCopy copy;
    copy.selectedPage = record->value(PageKey).toInt();
    copy.keptAt = QDateTime::fromString(record->value(TimeKey).toString(), Qt::ISODateWithMs);
    if (!Notebook::IsPageNumber(copy.selectedPage) || !copy.keptAt.isValid())
        return std::nullopt;
    if (ReadNotebookFile(copyPath(turn), copy.notebook).status !=
        NotebookReadResult::Status::Complete)
        return std::nullopt;
    copy.notebook.SetCurrentPath(record->value(NotebookKey).toString());
    return copy;
}

void RecoveryStore::remove() const
{
    QFile::remove(recordPath());
    for (const int turn : {1, 2})
        QFile::remove(copyPath(turn));
    // rmdir takes only an empty folder, so the files of other program folders keep it in place.
    QDir().rmdir(m_folder);
}
