#pragma once

#include "notebookfile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTest>

// Small helpers shared by the file tests: raw bytes in and out of real files, and notebook files
// built record by record.
namespace corefiles {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool putBytes(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

inline QByteArray record(QByteArrayView page)
{
    return page.toByteArray() + "\r\n" + PageMarker + "\r\n";
}

// A file of records for the pages given, followed by empty ones up to count records.
inline QByteArray records(const QList<QByteArray> &pages, int count = 20)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += record(i < pages.size() ? QByteArrayView(pages[i]) : QByteArrayView());
    return bytes;
}

} // namespace corefiles
