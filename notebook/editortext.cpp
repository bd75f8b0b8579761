#include "notebook/editortext.h"

#include <algorithm>

namespace {

// The line ends are found by the library's vectorised search for one character, CR and LF each
// kept until the line end after it is passed, so every character is looked at about twice.
template<typename Text, typename Char> bool hasLongLine(Text text, Char cr, Char lf)
{
    const auto next = [text](Char c, qsizetype from) {
        const qsizetype at = text.indexOf(c, from);
        return at < 0 ? text.size() : at;
    };
    qsizetype lineStart = 0;
    qsizetype nextCr = next(cr, 0);
    qsizetype nextLf = next(lf, 0);
    for (;;) {
        const qsizetype end = std::min(nextCr, nextLf);
        if (end - lineStart > LongestEditableLine)
            return true;
        if (end == text.size())
            return false;
        lineStart = end + 1;
        if (nextCr == end)
            nextCr = next(cr, lineStart);
        if (nextLf == end)
            nextLf = next(lf, lineStart);
    }
}

} // namespace

bool HasLongLine(QStringView text)
{
    return hasLongLine(text, QChar(u'\r'), QChar(u'\n'));
}

bool HasLongLine(QByteArrayView bytes)
{
    return hasLongLine(bytes, '\r', '\n');
}

std::optional<QString> BrokenForDisplay(const QString &text)
{
    if (!HasLongLine(text))
        return std::nullopt;
    const auto isLineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    QString shown;
    shown.reserve(text.size() + text.size() / LongestEditableLine + 1);
    qsizetype column = 0;
    for (const QChar c : text) {
        // A break never falls between the two halves of a character beyond the 16-bit range.
        if (column >= LongestEditableLine && !isLineEnd(c) && !c.isLowSurrogate()) {
            shown += u'\n';
            column = 0;
        }
        shown += c;
        column = isLineEnd(c) ? 0 : column + 1;
    }
    return shown;
}

namespace {

// Walks the page as BrokenForDisplay shows it: visit(at, length, position, shown) for each
// position of the page, `length` characters from `at` (two for CR LF), placed at `position` on
// the page and at `shown` in the editor, until it answers false.
template<typename Visit> void walkShown(const QString &page, Visit visit)
{
    qsizetype position = 0;
    qsizetype shown = 0;
    qsizetype column = 0;
    for (qsizetype at = 0; at < page.size(); ++at) {
        const QChar c = page[at];
        const bool lineEnd = c == u'\r' || c == u'\n';
        // The break BrokenForDisplay puts before this character takes a position of its own.
        if (column >= LongestEditableLine && !lineEnd && !c.isLowSurrogate()) {
            ++shown;
            column = 0;
        }
        const qsizetype length =
            c == u'\r' && at + 1 < page.size() && page[at + 1] == u'\n' ? 2 : 1;
        if (!visit(at, length, position, shown))
            return;
        at += length - 1;
        ++position;
        ++shown;
        column = lineEnd ? 0 : column + 1;
    }
}

} // namespace

QString PageTextOfShown(const QString &page, qsizetype from, qsizetype to)
{
    QString part;
    walkShown(page, [&](qsizetype at, qsizetype length, qsizetype, qsizetype shown) {
        if (shown >= to)
            return false;
        if (shown >= from)
            part += QStringView(page).sliced(at, length);
        return true;
    });
    return part;
}

namespace {

// From one count of positions to the other: the other position of the first place whose own
// reaches `target`, or of the end when none does.
qsizetype otherPosition(const QString &page, qsizetype target, bool fromPage)
{
    qsizetype result = -1;
    qsizetype end = 0;
    walkShown(page, [&](qsizetype, qsizetype, qsizetype position, qsizetype shown) {
        // A shown position on a break reaches the page position after it.
        if ((fromPage ? position : shown) >= target) {
            result = fromPage ? shown : position;
            return false;
        }
        end = (fromPage ? shown : position) + 1;
        return true;
    });
    return result < 0 ? end : result;
}

} // namespace

qsizetype ShownPosition(const QString &page, qsizetype position)
{
    return otherPosition(page, position, true);
}

qsizetype PagePosition(const QString &page, qsizetype shown)
{
    return otherPosition(page, shown, false);
}
