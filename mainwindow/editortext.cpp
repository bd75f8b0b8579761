/*
 * Counts the separators first, then fills a string of exactly the final size.
 */
#include "editortext.h"

#include <algorithm>

QString WithCrLfLineBreaks(const QString &editorText)
{
    const auto isBreak = [](QChar c) {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    };
    const qsizetype breaks = std::count_if(editorText.cbegin(), editorText.cend(), isBreak);
    if (breaks == 0)
        return editorText;
    // Each break takes two places instead of one: three characters with one break need 3 + 1 = 4.
    QString text(editorText.size() + breaks, Qt::Uninitialized);
    QChar *out = text.data();
    for (const QChar c : editorText) {
        if (isBreak(c)) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    return text;
}
