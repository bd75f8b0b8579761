#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// Bytes this process has handed to write() so far, on every thread (wchar of /proc/self/io), for
// the tests and benchmarks that count what typing writes; std::nullopt where the system keeps no
// such count.
inline std::optional<qint64> processBytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file claims a size of 0, so it is read to its end rather than up to that size.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}
