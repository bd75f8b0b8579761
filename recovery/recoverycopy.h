#pragma once

#include "notebook/notebook.h"
#include "recovery/recoveryjournal.h"
#include "storage/atomicfile.h"
#include "storage/fileidentity.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// What the program keeps of a notebook with unsaved changes, so that a crash, a kill or the end
// of the session loses no typing, as it comes back: the notebook, the page selected and the time
// of the last change kept, the notebook's file as last seen.
struct RecoveryCopy
{
    Notebook notebook{QString()}; // the pages and the current path
    int selectedPage = 1;
    QDateTime keptAt;
    // The notebook's file as it was when the program last read or wrote it, so that a restored
    // notebook still notices another program's change to it.
    FileIdentity fileAsLastSeen;
};

// What one write brings to the recovery copy: the changes typed since the write before, or a
// whole notebook to begin afresh from with the changes typed on it since; and the page selected
// and the time at the end of them.
struct RecoveryUpdate
{
    struct Base
    {
        Notebook notebook{QString()};
        FileIdentity fileAsLastSeen;
    };
    std::optional<Base> base;
    QList<PageChange> changes;
    int selectedPage = 1;
    QDateTime keptAt;

    // Takes in the update that came after this one, while both wait to be written.
    void follow(RecoveryUpdate later);
};

// A recovery copy of one program folder, kept in a folder of its own inside the folder
// "unsaved" of the user's data folder, named by a number made from the program folder's path, so
// that the copies of two program folders never meet.
//
// Each running copy of the program keeps its own store, held by a lock (QLockFile, beside the
// store's folder as NAME.lock) for as long as it runs: two copies on one program folder (its own
// lock could not be used, or a later start could not reach the first copy) never write into the
// same store, and no page ever mixes what two copies held. The first store of a program folder
// is named by the number alone, the next ones NUMBER-2, NUMBER-3 and so on; a copy takes the
// first that no running copy holds and that holds no copy (claimFree), and the next start
// offers each one that no running copy holds (left).
//
// A copy is a notebook to begin from, its journal of the changes typed since, and the record
// that names them. A notebook is written now and then (as a notebook file, ending in ".copy", so
// that no file dialog or file type takes one for a notebook of the user's), and between two
// notebooks only the changes are added to the journal and synced: each write costs what was
// typed, not what the notebook holds. A journal's entry cut short by a kill is known by its
// checksum and left out. The notebook takes turns between two file names, each with its journal,
// and the record, written after both, names the turn that is complete: a notebook's write cut
// short at any point leaves the record naming the copy before it, or no record at all, and what
// it left besides goes with the next write. Every file but a journal is replaced atomically and
// synced. The store's files are the user's alone and never reached through a link (see
// PrivateFolder): a store's folder that is a link is left alone, and no copy is kept.
//
// The store adds to no journal but one it began itself: a store that has not yet written a
// notebook, or whose last write failed, needs one (needsBase).
class RecoveryStore
{
public:
    // What a journal adds after its first entry may grow to the size of its notebook and that
    // entry, and to this however small they are, before the next write should begin afresh. The
    // first entry itself does not count: it holds what the notebook could not, which a new base
    // would write again.
    static constexpr qsizetype JournalRoom = 1 << 20;

    // The store numbered number (from 1) of programFolder; it holds no lock yet.
    RecoveryStore(const QString &dataFolder, QString programFolder, int number = 1);
    RecoveryStore(RecoveryStore &&other) noexcept;
    RecoveryStore &operator=(RecoveryStore &&other) noexcept;
    // Lets go of the lock, if held, and removes the folder "unsaved" when nothing is left in it.
    ~RecoveryStore();

    // This running copy's own store: the first of programFolder that no running copy holds and
    // that holds no copy, held from now on; none when no lock can be made in the data folder,
    // and failure (unless null) says why.
    static std::optional<RecoveryStore> claimFree(const QString &dataFolder,
                                                  const QString &programFolder,
                                                  FileWriteResult *failure = nullptr);
    // The stores of programFolder that no running copy holds and that hold a record, in the
    // order of their numbers, each held from now on. A store that no running copy holds and that
    // holds no record (its removal was cut short, or its copy was killed before its first write)
    // is tidied away, its lock too.
    static std::vector<RecoveryStore> left(const QString &dataFolder, const QString &programFolder);

    // A base is written as a notebook, a journal with its first entry and then the record; an
    // update without one is added to the journal. True when it is on disk; otherwise failure
    // (unless null) says why.
    bool write(const RecoveryUpdate &update, FileWriteResult *failure = nullptr);
    // Whether the next write must bring a base.
    bool needsBase() const;
    // What kept a store's copy from being read.
    enum class Damage { None, Record, Notebook, Journal, NoMemory };

    // The copy named by the record, when the record belongs to this program folder and the copy
    // is a whole notebook file; its CurrentPath is the notebook's own file. A store that holds
    // no such copy is removed, and damage (unless null) says what was wrong with it; one that
    // could not be read for want of memory stays.
    std::optional<RecoveryCopy> read(Damage *damage = nullptr);
    // Removes the record first, so that no half-removed copy is ever offered, and then the
    // store's folder.
    void remove();

    QString folder() const { return m_folder; }

private:
    class Lock;

    // Takes the store's lock for as long as this store lives: false when a running copy holds
    // it, or no lock can be made, which failure (unless null) then names.
    bool hold(FileWriteResult *failure = nullptr);
    bool holdsRecord() const;
    FileWriteResult writeBase(const RecoveryUpdate &update);
    FileWriteResult append(const RecoveryUpdate &update);
    void removeFiles();
    static QString copyName(int turn);
    static QString journalName(int turn);
    // The turn (1 or 2) of the copy a record names, or 0.
    static int turnNamedBy(const std::optional<QJsonObject> &record);
    // The store's folder as it stands, making nothing.
    PrivateFolder openFolder() const;
    // The store's folder, made first with what is missing above it.
    PrivateFolder makeFolder();
    std::optional<RecoveryCopy> readFrom(const PrivateFolder &folder, Damage &damage) const;
    // Removes every file but the record and the copy and journal of turn named (every file for 0).
    static void removeLeftovers(const PrivateFolder &folder, int named);

    QString m_programFolder;
    QString m_dataFolder;
    QString m_name;
    QString m_folder;
    // The turn whose journal this store adds to (0: none), how large it is and was after its
    // first entry, and how large its notebook is.
    int m_turn = 0;
    qsizetype m_journalSize = 0;
    qsizetype m_journalStart = 0;
    qsizetype m_baseSize = 0;
    std::unique_ptr<Lock> m_lock;
};
