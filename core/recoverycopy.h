#pragma once

#include "atomicfile.h"
#include "fileidentity.h"
#include "notebook.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What the program keeps of a notebook with unsaved changes, so that a crash, a kill or the end
// of the session loses no typing: the whole notebook as a notebook file of its own, and a record
// beside it naming the notebook's file, the selected page, the time the copy was made and the
// program folder it belongs to.
struct RecoveryCopy
{
    Notebook notebook{QString()}; // the pages and the current path
    int selectedPage = 1;
    QDateTime keptAt;
    // The notebook's file as it was when the program last read or wrote it, so that a restored
    // notebook still notices another program's change to it.
    FileIdentity fileAsLastSeen;
};

// The recovery copy of one program folder, kept in a folder of its own inside the folder
// "unsaved" of the user's data folder, named by a number made from the program folder's path, so
// that the copies of two program folders never meet. The copy takes turns between two file names
// and the record, written after the copy, names the one that is complete: a write cut short at
// any point leaves the record naming the copy before it, or no record at all, and what it left
// besides goes with the next write. Every file is replaced atomically and synced. The copies are
// notebook files inside, but end in ".copy", so that no file dialog or file type takes one for a
// notebook of the user's. The store's files are the user's alone and never reached through a
// link (see PrivateFolder): a store's folder that is a link is left alone, and no copy is kept.
class RecoveryStore
{
public:
    RecoveryStore(const QString &dataFolder, QString programFolder);

    // Writes the copy and then the record; true when both are on disk.
    bool write(const RecoveryCopy &copy) const;
    // The copy named by the record, when the record belongs to this program folder and the copy
    // is a whole notebook file; its CurrentPath is the notebook's own file. A store that holds
    // no such copy is removed.
    std::optional<RecoveryCopy> read() const;
    // Removes the record first, so that no half-removed copy is ever offered, and then the
    // store's folder.
    void remove() const;

    QString folder() const { return m_folder; }
    QString recordPath() const;

private:
    static QString copyName(int turn);
    // The turn (1 or 2) of the copy a record names, or 0.
    static int turnNamedBy(const std::optional<QJsonObject> &record);
    PrivateFolder openFolder(bool create) const;
    std::optional<RecoveryCopy> readFrom(const PrivateFolder &folder) const;
    // Removes every file but the record and the copy of turn named (every file for 0).
    static void removeLeftovers(const PrivateFolder &folder, int named);

    QString m_programFolder;
    QString m_dataFolder;
    QString m_name;
    QString m_folder;
};
