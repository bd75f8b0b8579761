#pragma once

#include <QByteArrayView>
#include <QString>

struct FileWriteResult
{
    bool ok = false;
    QString error; // the system's reason when !ok
};

// Replaces the file at path with data so that the old file stays whole until the new one is
// complete and on disk; after any failure the old file is untouched.
FileWriteResult WriteFileAtomically(const QString &path, QByteArrayView data);
