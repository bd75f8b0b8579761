/*
 * Converts line breaks between a page's text and the editor's, each way in one pass into a string
 * sized beforehand.
 */
#include "encoding/editorlines.h"

#include <algorithm>

QString InEditorLines(QStringView page)
{
    QString text(page.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype at = 0; at < page.size(); ++at) {
        const QChar c = page[at];
        switch (c.unicode()) {
        case u'\r':
            // The LF is skipped here, so the pair writes one separator; a CR ending the page has
            // no next character to look at.
            if (at + 1 < page.size() && page[at + 1] == u'\n')
                ++at;
            [[fallthrough]];
        case u'\n':
        case QChar::ParagraphSeparator:
        case 0xfdd0: // the beginning and end of a frame, which a plain text has none of
        case 0xfdd1:
            *out++ = QChar::ParagraphSeparator;
            break;
        default:
            *out++ = c;
        }
    }
    // "a", CR, LF, "b" fills 3 of 4 places; the uninitialized rest is cut off.
    text.truncate(out - text.constData());
    return text;
}

QString WithCrLfLineBreaks(const QString &editorText)
{
    const auto isBreak = [](QChar c) {
        return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    };
    const qsizetype breaks = std::count_if(editorText.cbegin(), editorText.cend(), isBreak);
    if (breaks == 0)
        return editorText;
    // Exact, as each break grows from one character to two: 3 characters with one break need 4.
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
