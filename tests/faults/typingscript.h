#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>

// What the typing probe types, and so what a test expects back: words with letters beyond ASCII
// that the code page holds, lines ended by Return, typed quickly with now and then a pause longer
// than the recovery copy waits for.
namespace faults {

struct TypedKey
{
    QChar character; // '\n' stands for Return
    int pauseBeforeMs = 0;
};

inline QList<TypedKey> typingScript(quint32 seed, int count)
{
    static const QString words[] = {QStringLiteral("vihko"), QStringLiteral("sivu"),
                                    QStringLiteral("päivä"), QStringLiteral("työ"),
                                    QStringLiteral("5 €"),   QStringLiteral("list"),
                                    QStringLiteral("Öljy"),  QStringLiteral("kauppa")};
    QRandomGenerator random(seed);
    QList<TypedKey> keys;
    keys.reserve(count + 16);
    while (keys.size() < count) {
        const QString word = words[random.bounded(int(std::size(words)))];
        for (const QChar character : word)
            keys.append({character, 8});
        keys.append({random.bounded(6) == 0 ? QChar(u'\n') : QChar(u' '), 8});
        if (random.bounded(12) == 0)
            keys.last().pauseBeforeMs = 450;
    }
    keys.resize(count);
    return keys;
}

// The first count keys as the notebook holds them, with CR LF line ends.
inline QString typedText(const QList<TypedKey> &keys, qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        if (keys[i].character == u'\n')
            text += QStringLiteral("\r\n");
        else
            text += keys[i].character;
    }
    return text;
}

} // namespace faults
