#pragma once

#include <QString>

// A save that replaces its file writes the new content to a temporary file beside it first (see
// WriteFileSafely). Where that file has a name while it is written (on Windows always), a save
// killed meanwhile would leave it there for good; so for as long as such a save runs, a note in
// the user's data folder names the file it writes and its temporary file, and the next start
// removes what a killed save left (TidyKilledSaves).
//
// The notes live in a folder of their own in the data folder, each named "save-" and 16 hex
// digits of the hash of the temporary file's path. A note starts with a line of the program's
// own; the file's absolute path and then the temporary file's follow, each ended by a zero byte,
// which no path holds. A temporary file is removed only when such a note names it, it has the
// form of the program's own (".vihkura-", 8 letters or digits, ".tmp", beside the file) and the
// file is whole under its name; never through a link.

inline const QString SavesUnderWayFolder = QStringLiteral("saves-under-way");

// The note of one save, for as long as it lives.
class SaveUnderWay
{
public:
    // Nothing is noted without a data folder.
    SaveUnderWay(QString dataFolder, const QString &target);
    SaveUnderWay(const SaveUnderWay &) = delete;
    SaveUnderWay &operator=(const SaveUnderWay &) = delete;
    // The save is over, whatever came of it: the note goes.
    ~SaveUnderWay();

    // Notes that the save writes temporary, before the save makes it. A note that cannot be
    // written does not stop the save.
    void writes(const QString &temporary);

private:
    QString m_dataFolder;
    QString m_target;
    QString m_noteName;
};

// Removes what the saves that were killed left in dataFolder's notes, and the notes.
void TidyKilledSaves(const QString &dataFolder);
