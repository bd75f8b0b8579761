#pragma once

#include <QRandomGenerator>
#include <QString>

// Notebook texts shared by the fault tests; raw file bytes come from corefiles.h.
namespace faults {

// A page of roughly `size` characters: numbered lines of words drawn from the generator, with a
// few letters beyond ASCII that the code page holds, lines ended CR LF as the editor makes them.
inline QString pageText(QRandomGenerator &random, int page, qsizetype size)
{
    static const QString words[] = {QStringLiteral("vihko"), QStringLiteral("sivu"),
                                    QStringLiteral("päivä"), QStringLiteral("työ"),
                                    QStringLiteral("note"),  QStringLiteral("list"),
                                    QStringLiteral("öljy"),  QStringLiteral("kauppa")};
    QString text;
    text.reserve(size + 80);
    for (int line = 1; text.size() < size; ++line) {
        text += QString::number(page) + u'.' + QString::number(line);
        for (int word = 0; word < 8; ++word)
            text += u' ' + words[random.bounded(int(std::size(words)))];
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace faults
