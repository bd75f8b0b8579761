#pragma once

#include "notebookfile.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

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

// A named pipe, or a device node that reads and writes nothing (the numbers of the null device),
// made at path: what a save must never replace. False when it cannot be made here (a device node
// needs root).
inline bool makeNode(const QString &path, bool pipe)
{
    const QByteArray name = QFile::encodeName(path);
    return (pipe ? ::mkfifo(name.constData(), 0644)
                 : ::mknod(name.constData(), S_IFCHR | 0644, makedev(1, 3))) == 0;
}

// Whether path itself (a link is not followed) is still the node makeNode made.
inline bool isNode(const QString &path, bool pipe)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return pipe ? S_ISFIFO(status.st_mode)
                : S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

// The data rows "pipe" and "throughLink" of a test on the four targets: a pipe, a device node,
// and a link to each.
inline void addNodeRows()
{
    QTest::addColumn<bool>("pipe");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("named pipe") << true << false;
    QTest::newRow("device node") << false << false;
    QTest::newRow("link to a named pipe") << true << true;
    QTest::newRow("link to a device node") << false << true;
}

} // namespace corefiles
