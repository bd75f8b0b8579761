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

// A key as the notebook holds it, with CR LF for Return.
inline QString asTyped(const TypedKey &key)
{
    return key.character == u'\n' ? QStringLiteral("\r\n") : QString(key.character);
}

// The first count keys as the notebook holds them.
inline QString typedText(const QList<TypedKey> &keys, qsizetype count)
{
    QString text;
    for (qsizetype i = 0; i < count; ++i)
        text += asTyped(keys[i]);
    return text;
}

} // namespace faults
