#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// What an in-place write (see WriteFileSafely) keeps until the file it writes is whole again: the
// new content whole in a save backup, and beside it a note that names the file. Both live in a
// folder of their own in the user's data folder, and both names are made from the file's absolute
// path: the backup is "copy-", 16 hex digits of the path's hash and the file's suffix when it is
// a short one of letters and digits (so that the backup opens as what it is); the note is "note-"
// and the same digits, whatever the file is called. The note starts with a line of the program's
// own, and the path follows it to the note's end.
//
// A file is taken for a note only when all of that holds: its name, the line, an absolute path,
// and a name that the path gives. A file that merely looks like one is never read as a note,
// and nothing is removed that the program cannot tell it made.

inline const QString SaveBackupFolder = QStringLiteral("in-place-saves");

// Where the in-place write of target keeps its backup; empty when there is no data folder.
QString SaveBackupPath(const QString &dataFolder, const QString &target);
// The names of the backup and of the note for target, inside SaveBackupFolder.
QString SaveBackupName(const QString &target);
QString InPlaceNoteName(const QString &target);
// The note's content for target.
QByteArray InPlaceNote(const QString &target);

// Whether name has the form of a note's name; what such a file holds is for ReadInPlaceNote.
bool IsInPlaceNoteName(QStringView name);

struct InPlaceNoteReading
{
    enum class Kind {
        Foreign, // not the program's own: not a note's name, or not its first line
        Damaged, // the program's own, but it names no file that gives its name
        Whole,   // names file
    };
    Kind kind = Kind::Foreign;
    QString file;
};

// What the file called name in SaveBackupFolder, holding bytes, is to the program.
InPlaceNoteReading ReadInPlaceNote(QStringView name, QByteArrayView bytes);
