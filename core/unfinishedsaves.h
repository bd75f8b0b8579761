#pragma once

#include "atomicfile.h"

#include <QList>
#include <QString>

// An in-place save that did not finish (a kill, a crash or a power cut while it wrote the file):
// the file may be cut short, and the save's copy in the data folder holds the notebook whole.
struct UnfinishedSave
{
    QString file; // the file the save was writing
    QString copy; // the whole notebook that it was writing there
};

// The unfinished saves whose copies are in dataFolder. A save whose file already holds its copy
// had only its copy left to remove; it is finished here, and not listed.
QList<UnfinishedSave> FindUnfinishedSaves(const QString &dataFolder);

// Writes the copy into the file, as safely as a save, and removes the copy once the file holds
// it; after a failure the copy stays.
FileWriteResult FinishSave(const UnfinishedSave &save);

// The save is not finished and not asked about again; its copy stays where it is.
void LeaveSave(const UnfinishedSave &save);
