#include "recovery/recoverycopy.h"

#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "storage/atomicfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <new>
#include <set>
#include <utility>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto CopyKey = "copy"_L1;
constexpr auto NotebookKey = "notebook"_L1;
constexpr auto PageKey = "page"_L1;
constexpr auto TimeKey = "time"_L1;
constexpr auto ProgramFolderKey = "programFolder"_L1;
constexpr auto FileKey = "file"_L1;

// The numbers as decimal texts: a JSON number holds no 64-bit integer exactly.
QJsonObject identityRecord(const FileIdentity &file)
{
    const auto number = [](auto value) { return QString::number(value); };
    QJsonObject record{{"device"_L1, number(file.device)},
                       {"inode"_L1, number(file.inode)},
                       {"size"_L1, number(file.size)},
                       {"modified"_L1, number(file.modifiedTime)},
                       {"statusChanged"_L1, number(file.statusChangedTime)}};
    if (file.contentHash)
        record.insert("contentHash"_L1, number(*file.contentHash));
    return record;
}

// A record without the file's identity, or with one that is not whole, gives none: Save then
// finds nothing to compare with, as for a file never read.
FileIdentity identityOf(const QJsonValue &value)
{
    const QJsonObject file = value.toObject();
    bool whole = true;
    const auto number = [&](QLatin1StringView key) {
        bool ok = false;
        const qint64 read = file.value(key).toString().toLongLong(&ok);
        whole = whole && ok;
        return read;
    };
    const auto unsignedNumber = [&](QLatin1StringView key) {
        bool ok = false;
        const quint64 read = file.value(key).toString().toULongLong(&ok);
        whole = whole && ok;
        return read;
    };
    FileIdentity identity{true,
                          unsignedNumber("device"_L1),
                          unsignedNumber("inode"_L1),
                          number("size"_L1),
                          number("modified"_L1),
                          number("statusChanged"_L1)};
    // An older record holds no hash: the bytes are then not known.
    bool hashed = false;
    const quint64 hash = file.value("contentHash"_L1).toString().toULongLong(&hashed);
    if (hashed)
        identity.contentHash = hash;
    return whole ? identity : FileIdentity{};
}

constexpr auto UnsavedFolder = "unsaved"_L1;
constexpr auto RecordName = "record.json"_L1;

std::optional<QJsonObject> readRecord(const PrivateFolder &folder)
{
    const auto content = folder.read(RecordName);
    if (!std::holds_alternative<QByteArray>(content))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(std::get<QByteArray>(content));
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

namespace {

// The name that every store of programFolder begins with.
QString storesName(const QString &programFolder)
{
    const QByteArray name =
        QCryptographicHash::hash(programFolder.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(name.left(16));
}

constexpr auto LockSuffix = ".lock"_L1;

} // namespace

// The lock of a store, which a running copy holds as long as it keeps the store. A lock left by
// a copy that was killed names a process that no longer runs, and is taken over.
class RecoveryStore::Lock
{
public:
    Lock(const QString &path, QString dataFolder)
        : m_file(path), m_path(path), m_dataFolder(std::move(dataFolder))
    {
        m_file.setStaleLockTime(0);
    }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

    // The folder "unsaved" goes with the last lock in it once nothing else is left there.
    ~Lock()
    {
        if (!m_file.isLocked())
            return;
        m_file.unlock();
        PrivateFolder(m_dataFolder, {}, false).removeFolder(UnsavedFolder);
    }

    // Like every file of the store's, the lock is the user's alone. A lock that cannot be made
    // for another reason than its being held is named in failure: Qt gives no system error, and a
    // disk without room is by far the likeliest.
    bool take(FileWriteResult *failure)
    {
        if (m_file.tryLock(0) || TakeOverLeftLock(m_file, m_path)) {
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
            return true;
        }
        if (failure && m_file.error() != QLockFile::LockFailedError) {
            const bool full = QStorageInfo(QFileInfo(m_path).path()).bytesAvailable() < 4096;
            const FileErrorCause cause = m_file.error() == QLockFile::PermissionError
                                             ? FileErrorCause::NoPermission
                                         : full ? FileErrorCause::NoSpace
                                                : FileErrorCause::Other;
            *failure = {false, u"The lock file %1 could not be made"_s.arg(m_path), cause, {}, {}};
        }
        return false;
    }

private:
    QLockFile m_file;
    QString m_path;
    QString m_dataFolder;
};

RecoveryStore::RecoveryStore(const QString &dataFolder, QString programFolder, int number)
    : m_programFolder(std::move(programFolder)), m_dataFolder(dataFolder)
{
    m_name = storesName(m_programFolder);
    if (number > 1)
        m_name += u'-' + QString::number(number);
    m_folder = QDir(dataFolder).filePath(UnsavedFolder + u'/' + m_name);
}

RecoveryStore::RecoveryStore(RecoveryStore &&other) noexcept = default;
RecoveryStore &RecoveryStore::operator=(RecoveryStore &&other) noexcept = default;
RecoveryStore::~RecoveryStore() = default;

// The lock's folder is opened as a private folder first, so that the lock is never made through
// a link.
bool RecoveryStore::hold(FileWriteResult *failure)
{
    if (m_lock)
        return true;
    if (const PrivateFolder unsaved(m_dataFolder, {UnsavedFolder}, true); !unsaved.isOpen()) {
        if (failure)
            *failure = unsaved.openFailure();
        return false;
    }
    auto lock = std::make_unique<Lock>(
        QDir(m_dataFolder).filePath(UnsavedFolder + u'/' + m_name + LockSuffix), m_dataFolder);
    if (!lock->take(failure))
        return false;
    m_lock = std::move(lock);
    return true;
}

bool RecoveryStore::holdsRecord() const
{
    return openFolder().fileNames().contains(RecordName);
}

namespace {

// The numbers of the stores of programFolder found in the folder "unsaved" (by a store's folder
// or its lock), and always the first.
std::set<int> storeNumbers(const QString &dataFolder, const QString &programFolder)
{
    std::set<int> numbers{1};
    const QRegularExpression pattern(u"^%1(?:-([1-9][0-9]{0,5}))?(?:\\.lock)?$"_s.arg(
        QRegularExpression::escape(storesName(programFolder))));
    const QDir unsaved(QDir(dataFolder).filePath(UnsavedFolder));
    for (const QString &name :
         unsaved.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            numbers.insert(match.hasCaptured(1) ? match.captured(1).toInt() : 1);
    }
    return numbers;
}

} // namespace

std::optional<RecoveryStore> RecoveryStore::claimFree(const QString &dataFolder,
                                                      const QString &programFolder,
                                                      FileWriteResult *failure)
{
    // The numbers after the last one found are free, unless other copies take them meanwhile.
    const int beyond = *storeNumbers(dataFolder, programFolder).rbegin() + 2;
    for (int number = 1; number <= beyond; ++number) {
        RecoveryStore store(dataFolder, programFolder, number);
        FileWriteResult held;
        if (store.hold(&held) && !store.holdsRecord())
            return store;
        // Only a lock held by another copy, or a store that holds a copy, sends the claim on to
        // the next number.
        if (!held.error.isEmpty()) {
            if (failure)
                *failure = held;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::vector<RecoveryStore> RecoveryStore::left(const QString &dataFolder,
                                               const QString &programFolder)
{
    std::vector<RecoveryStore> stores;
    if (!PrivateFolder(dataFolder, {UnsavedFolder}, false).isOpen())
        return stores;
    // A store without a record goes, and with it the lock that a copy killed before its first
    // copy left.
    for (const int number : storeNumbers(dataFolder, programFolder)) {
        RecoveryStore store(dataFolder, programFolder, number);
        if (!store.hold())
            continue;
        if (store.holdsRecord())
            stores.push_back(std::move(store));
        else
            store.remove();
    }
    return stores;
}

PrivateFolder RecoveryStore::openFolder() const
{
    return PrivateFolder(m_dataFolder, {UnsavedFolder, m_name}, false);
}

PrivateFolder RecoveryStore::makeFolder()
{
    return PrivateFolder(m_dataFolder, {UnsavedFolder, m_name}, true);
}

QString RecoveryStore::copyName(int turn)
{
    return u"%1.copy"_s.arg(turn);
}

QString RecoveryStore::journalName(int turn)
{
    return u"%1.journal"_s.arg(turn);
}

int RecoveryStore::turnNamedBy(const std::optional<QJsonObject> &record)
{
    if (!record)
        return 0;
    const QString copy = record->value(CopyKey).toString();
    for (const int turn : {1, 2}) {
        if (copy == copyName(turn))
            return turn;
    }
    return 0;
}

void RecoveryUpdate::follow(RecoveryUpdate later)
{
    if (later.base) {
        *this = std::move(later);
        return;
    }
    for (PageChange &change : later.changes)
        AppendChange(changes, std::move(change));
    selectedPage = later.selectedPage;
    keptAt = later.keptAt;
}

bool RecoveryStore::needsBase() const
{
    const qsizetype added = m_journalSize - m_journalStart;
    return m_turn == 0 || added > std::max(m_baseSize + m_journalStart, JournalRoom);
}

bool RecoveryStore::write(const RecoveryUpdate &update, FileWriteResult *failure)
{
    const FileWriteResult written = update.base ? writeBase(update) : append(update);
    if (!written.ok && failure)
        *failure = written;
    return written.ok;
}

// An entry that did not reach the disk whole may have left a part of itself, after which nothing
// could be read: nothing is added after it, and the next write begins afresh in the other turn.
FileWriteResult RecoveryStore::append(const RecoveryUpdate &update)
{
    if (m_turn == 0)
        return {false, u"The copy needs a notebook to begin from"_s, FileErrorCause::Other, {}, {}};
    const QByteArray entry =
        EncodeJournalEntry({update.keptAt, update.selectedPage, {}, update.changes});
    const PrivateFolder folder = openFolder();
    const FileWriteResult appended = folder.append(journalName(m_turn), entry);
    if (!appended.ok) {
        m_turn = 0;
        return appended;
    }
    m_journalSize += entry.size();
    return appended;
}

namespace {

// The pages that the notebook file would not give back as the notebook holds them: a text with
// characters that the code page lacks (each became "?"), and from a text with a line that reads
// as the end of a page on, every page, as each would be read as the page before it.
QList<std::pair<int, QString>> textsTheFileLoses(const Notebook &notebook, bool someReplaced)
{
    QList<std::pair<int, QString>> texts;
    bool shifted = false;
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        if (!shifted && notebook.PageIsAsRead(page))
            continue;
        const QString text = notebook.PageText(page).value_or(QString());
        shifted = shifted || text.contains(QLatin1StringView(PageMarker));
        if (shifted || (someReplaced && EncodeAnsi(text).replaced > 0))
            texts.append({page, text});
    }
    return texts;
}

// The pieces as they are, counting their bytes.
FilePieces counted(const FilePieces &pieces, qsizetype &size)
{
    return [pieces, &size] {
        size = 0;
        return PieceSource([source = pieces(), &size]() mutable {
            const std::optional<QByteArrayView> piece = source();
            if (piece)
                size += piece->size();
            return piece;
        });
    };
}

} // namespace

FileWriteResult RecoveryStore::writeBase(const RecoveryUpdate &update)
{
    m_turn = 0;
    const PrivateFolder folder = makeFolder();
    if (!folder.isOpen())
        return folder.openFailure();
    const int previous = turnNamedBy(readRecord(folder));
    removeLeftovers(folder, previous);
    const int turn = previous == 1 ? 2 : 1;
    const Notebook &notebook = update.base->notebook;
    qsizetype replaced = 0;
    qsizetype baseSize = 0;
    if (const FileWriteResult written = folder.write(
            copyName(turn), counted(NotebookFilePieces(notebook, &replaced), baseSize));
        !written.ok)
        return written;
    const QByteArray journal =
        JournalStart() +
        EncodeJournalEntry({update.keptAt, update.selectedPage,
                            textsTheFileLoses(notebook, replaced > 0), update.changes});
    if (const FileWriteResult written = folder.write(journalName(turn), OnePiece(journal));
        !written.ok)
        return written;

    QJsonObject record{
        {CopyKey, copyName(turn)},
        {NotebookKey, notebook.CurrentPath()},
        {PageKey, update.selectedPage},
        {TimeKey, update.keptAt.toUTC().toString(Qt::ISODateWithMs)},
        {ProgramFolderKey, m_programFolder},
    };
    if (update.base->fileAsLastSeen.exists)
        record.insert(FileKey, identityRecord(update.base->fileAsLastSeen));
    const QByteArray recordBytes = QJsonDocument(record).toJson();
    if (const FileWriteResult written = folder.write(RecordName, OnePiece(recordBytes));
        !written.ok)
        return written;
    if (previous != 0) {
        folder.remove(copyName(previous));
        folder.remove(journalName(previous));
    }
    m_turn = turn;
    m_journalSize = journal.size();
    m_journalStart = journal.size();
    m_baseSize = baseSize;
    return {true, {}, FileErrorCause::Other, {}, {}};
}

// A record or copy that is not valid is never offered, and it goes at once: nothing would ever
// make it valid again. Every length in it was checked against the bytes it came in before
// anything was made for it, so only a notebook larger than the memory at hand runs out of it.
std::optional<RecoveryCopy> RecoveryStore::read(Damage *damage)
{
    if (damage)
        *damage = Damage::None;
    const PrivateFolder folder = openFolder();
    if (!folder.isOpen() || folder.fileNames().isEmpty())
        return std::nullopt;
    Damage found = Damage::None;
    std::optional<RecoveryCopy> copy;
    try {
        copy = readFrom(folder, found);
    } catch (const std::bad_alloc &) {
        found = Damage::NoMemory;
    }
    if (!copy && found != Damage::NoMemory)
        removeFiles();
    if (damage)
        *damage = found;
    return copy;
}

std::optional<RecoveryCopy> RecoveryStore::readFrom(const PrivateFolder &folder,
                                                    Damage &damage) const
{
    const std::optional<QJsonObject> record = readRecord(folder);
    const int turn = turnNamedBy(record);
    damage = Damage::Record;
    if (!record || turn == 0 || record->value(ProgramFolderKey).toString() != m_programFolder)
        return std::nullopt;

    RecoveryCopy copy;
    copy.selectedPage = record->value(PageKey).toInt();
    copy.keptAt = QDateTime::fromString(record->value(TimeKey).toString(), Qt::ISODateWithMs);
    if (!Notebook::IsPageNumber(copy.selectedPage) || !copy.keptAt.isValid())
        return std::nullopt;
    damage = Damage::Notebook;
    const auto bytes = folder.read(copyName(turn));
    if (!std::holds_alternative<QByteArray>(bytes) ||
        ReadNotebookBytes(std::get<QByteArray>(bytes), copy.notebook).status !=
            NotebookReadResult::Status::Complete) {
        if (!std::holds_alternative<QByteArray>(bytes) &&
            std::get<FileReadError>(bytes).cause == FileErrorCause::OutOfMemory)
            damage = Damage::NoMemory;
        return std::nullopt;
    }
    // A copy kept before there were journals has none.
    damage = Damage::Journal;
    const auto journal = folder.read(journalName(turn));
    if (std::holds_alternative<QByteArray>(journal)) {
        const std::optional<ReplayedJournal> replayed =
            ReplayJournal(std::get<QByteArray>(journal), copy.notebook);
        if (!replayed)
            return std::nullopt;
        if (replayed->selectedPage != 0) {
            copy.selectedPage = replayed->selectedPage;
            copy.keptAt = replayed->keptAt;
        }
    } else if (const FileErrorCause cause = std::get<FileReadError>(journal).cause;
               cause != FileErrorCause::NotFound) {
        if (cause == FileErrorCause::OutOfMemory)
            damage = Damage::NoMemory;
        return std::nullopt;
    }
    damage = Damage::None;
    copy.notebook.SetCurrentPath(record->value(NotebookKey).toString());
    copy.fileAsLastSeen = identityOf(record->value(FileKey));
    return copy;
}

// A write that was killed leaves its temporary file, and one killed after its record a copy of
// the turn before; the folder is this store's alone, so whatever the record does not name goes.
void RecoveryStore::removeLeftovers(const PrivateFolder &folder, int named)
{
    for (const QString &name : folder.fileNames()) {
        if (name != RecordName &&
            (named == 0 || (name != copyName(named) && name != journalName(named))))
            folder.remove(name);
    }
}

void RecoveryStore::remove()
{
    m_turn = 0;
    removeFiles();
}

void RecoveryStore::removeFiles()
{
    {
        const PrivateFolder folder = openFolder();
        folder.remove(RecordName);
        removeLeftovers(folder, 0);
    }
    const PrivateFolder unsaved(m_dataFolder, {UnsavedFolder}, false);
    unsaved.removeFolder(m_name);
    PrivateFolder(m_dataFolder, {}, false).removeFolder(UnsavedFolder);
}
