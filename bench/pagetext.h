#pragma once

#include <QString>

// Page texts for the benchmarks: a line of everyday notebook text repeated to an exact size.

inline QString repeatedTo(const QString &line, qsizetype size)
{
    QString text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
    text.truncate(size);
    return text;
}

// Page `page` of `size` characters, each line naming its page.
inline QString pageText(int page, qsizetype size)
{
    return repeatedTo(
        QStringLiteral("Sivu %1: hyvää päivää, tässä rivi muistivihkoa ja hinta 5 €.\r\n")
            .arg(page),
        size);
}
