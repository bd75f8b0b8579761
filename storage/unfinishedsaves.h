#pragma once

#include "storage/atomicfile.h"

#include <QList>
#include <QString>

// An in-place save that did not finish (a kill, a crash or a power cut while it wrote the file):
// the file may be cut short, and the save's backup in the data folder holds the content whole.
struct UnfinishedSave
{
    QString file;       // the file the save was writing
    QString copy;       // the whole content that it was writing there
    QString dataFolder; // where the backup and its note are kept
};

// The unfinished saves whose notes and backups are in dataFolder (see savebackup.h). A save whose
// file already holds its backup had only the backup left to remove; it is finished here, and not
// listed. A note of the program's own that names no file, or whose backup is gone, is removed;
// nothing else is touched.
QList<UnfinishedSave> FindUnfinishedSaves(const QString &dataFolder);

// Writes the copy into the file, as safely as a save, and removes the copy once the file holds
// it; after a failure the copy stays.
FileWriteResult FinishSave(const UnfinishedSave &save);

// The save is not finished and not asked about again; its copy stays where it is.
void LeaveSave(const UnfinishedSave &save);
