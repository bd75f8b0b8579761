#include "notebook/notebooksearch.h"

#include "encoding/ansicodec.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace {

// A page's text or bytes, as the units the search walks.
template<typename Unit> struct Units
{
    const Unit *data;
    qsizetype size;
};

Units<char> unitsOf(QByteArrayView bytes)
{
    return {bytes.data(), bytes.size()};
}

Units<char16_t> unitsOf(QStringView text)
{
    return {text.utf16(), text.size()};
}

// How many units the line end at `at` takes: 2 for CR LF, 1 for a CR or an LF alone, 0 when
// there is none.
template<typename Unit> qsizetype lineEndAt(Units<Unit> units, qsizetype at)
{
    if (at >= units.size)
        return 0;
    if (units.data[at] == '\r')
        return at + 1 < units.size && units.data[at + 1] == '\n' ? 2 : 1;
    return units.data[at] == '\n' ? 1 : 0;
}

// The CR LF pairs that lie whole between from and to. Without a branch, so that the compiler
// turns the loop into vector instructions.
template<typename Unit> qsizetype crLfPairs(Units<Unit> units, qsizetype from, qsizetype to)
{
    qsizetype pairs = 0;
    for (qsizetype at = from; at + 1 < to; ++at)
        pairs += uchar(units.data[at] == '\r') & uchar(units.data[at + 1] == '\n');
    return pairs;
}

// The unit of the editor's position; before the start, the start, and past the end, the end.
template<typename Unit> qsizetype offsetOfPosition(Units<Unit> units, qsizetype position)
{
    qsizetype at = 0;
    for (qsizetype counted = 0; counted < position && at < units.size; ++counted)
        at += lineEndAt(units, at) == 2 ? 2 : 1;
    return at;
}

struct Span
{
    qsizetype start;
    qsizetype end;
};

// Finding the text sought on one page. Page is the page's units with the text made ready for
// them: the text's segments (the pieces between its line ends) and their lengths, whether a
// segment matches at a unit, and where the first segment next matches.
template<typename Page> qsizetype hitEndAt(const Page &page, qsizetype at)
{
    for (qsizetype segment = 0;; ++segment) {
        if (!page.segmentAt(segment, at))
            return -1;
        at += page.segmentLength(segment);
        if (segment + 1 == page.segmentCount())
            return at;
        const qsizetype lineEnd = lineEndAt(page.units(), at);
        if (lineEnd == 0)
            return -1;
        at += lineEnd;
    }
}

// Where a hit may start, at `from` or after it: where the first segment matches, or, for a text
// that starts with a line end, at a line end (never between the CR and LF of one).
template<typename Page> qsizetype candidateFrom(const Page &page, qsizetype from)
{
    if (page.segmentLength(0) > 0)
        return page.findFirstSegment(from);
    const auto units = page.units();
    for (qsizetype at = from; at < units.size; ++at) {
        if (lineEndAt(units, at) > 0 && !(at > 0 && lineEndAt(units, at - 1) == 2))
            return at;
    }
    return -1;
}

template<typename Page> std::optional<Span> firstHitFrom(const Page &page, qsizetype from)
{
    for (qsizetype at = candidateFrom(page, from); at >= 0; at = candidateFrom(page, at + 1)) {
        const qsizetype end = hitEndAt(page, at);
        if (end >= 0)
            return Span{at, end};
    }
    return std::nullopt;
}

template<typename Page> std::optional<Span> lastHitBefore(const Page &page, qsizetype before)
{
    std::optional<Span> last;
    for (auto hit = firstHitFrom(page, 0); hit && hit->start < before;
         hit = firstHitFrom(page, hit->start + 1))
        last = hit;
    return last;
}

// The hit on one page, at the editor's positions: the first that starts at the unit `offset` or
// after it, or the last that starts before it.
template<typename Page>
std::optional<NotebookHit> hitOnPage(const Page &page, qsizetype offset, FindDirection direction)
{
    const auto units = page.units();
    const auto span =
        direction == FindDirection::Next ? firstHitFrom(page, offset) : lastHitBefore(page, offset);
    if (!span)
        return std::nullopt;
    NotebookHit hit;
    hit.start = span->start - crLfPairs(units, 0, span->start);
    hit.length = span->end - span->start - crLfPairs(units, span->start, span->end);
    return hit;
}

// The text sought split at its line ends; a CR LF is one line end.
QList<QString> segmentsOf(QStringView text)
{
    QList<QString> segments(1);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c != u'\r' && c != u'\n' && c != QChar::ParagraphSeparator &&
            c != QChar::LineSeparator) {
            segments.back() += c;
            continue;
        }
        if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n')
            ++at;
        segments.emplaceBack();
    }
    return segments;
}

// A page given a text of its own, searched with QString's own search.
class TextPage
{
public:
    TextPage(QStringView text, const QList<QString> &segments, Qt::CaseSensitivity caseSensitivity)
        : m_text(text), m_segments(segments), m_caseSensitivity(caseSensitivity)
    {}

    Units<char16_t> units() const { return unitsOf(m_text); }
    qsizetype segmentCount() const { return m_segments.size(); }
    qsizetype segmentLength(qsizetype segment) const { return m_segments[segment].size(); }
    bool segmentAt(qsizetype segment, qsizetype at) const
    {
        return m_text.sliced(at).startsWith(m_segments[segment], m_caseSensitivity);
    }
    qsizetype findFirstSegment(qsizetype from) const
    {
        return m_text.indexOf(m_segments[0], from, m_caseSensitivity);
    }

private:
    QStringView m_text;
    const QList<QString> &m_segments;
    Qt::CaseSensitivity m_caseSensitivity;
};

// The character of each of the code page's 256 bytes (one byte a character, see ansicodec.h) and
// its case fold, and the maps a page's bytes go through before they are compared: the byte
// itself, or the first byte whose character folds as its own does.
struct CodePage
{
    QString characters;
    QString folded;
    std::array<uchar, 256> sameCase;
    std::array<uchar, 256> anyCase;
};

const CodePage &codePage()
{
    static const CodePage page = [] {
        CodePage made;
        QByteArray bytes(256, Qt::Uninitialized);
        for (int byte = 0; byte < 256; ++byte)
            bytes[byte] = char(byte);
        made.characters = DecodeAnsi(bytes);
        for (int byte = 0; byte < 256; ++byte) {
            made.folded += made.characters[byte].toCaseFolded();
            made.sameCase[byte] = uchar(byte);
            made.anyCase[byte] = uchar(made.folded.indexOf(made.folded[byte]));
        }
        return made;
    }();
    return page;
}

// The text sought in the code page's bytes, each byte as the page's bytes are mapped before
// they are compared (through sameCase or anyCase), with Horspool's shifts for its first segment.
struct ByteText
{
    QList<QByteArray> segments;
    const std::array<uchar, 256> *map = nullptr;
    // How far the first segment may move on when the page's byte under its last one is this.
    std::array<qsizetype, 256> shift{};
};

// Nothing when a character of the text has no byte in the code page.
std::optional<ByteText> byteTextOf(const QList<QString> &segments,
                                   Qt::CaseSensitivity caseSensitivity)
{
    const CodePage &page = codePage();
    const bool anyCase = caseSensitivity == Qt::CaseInsensitive;
    ByteText text;
    text.map = anyCase ? &page.anyCase : &page.sameCase;
    for (const QString &segment : segments) {
        QByteArray bytes;
        bytes.reserve(segment.size());
        for (const QChar c : segment) {
            const qsizetype byte =
                anyCase ? page.folded.indexOf(c.toCaseFolded()) : page.characters.indexOf(c);
            if (byte < 0)
                return std::nullopt;
            bytes += char(byte);
        }
        text.segments += bytes;
    }
    const QByteArray &first = text.segments[0];
    std::array<qsizetype, 256> shiftOfMapped;
    shiftOfMapped.fill(first.size());
    for (qsizetype at = 0; at + 1 < first.size(); ++at)
        shiftOfMapped[uchar(first[at])] = first.size() - 1 - at;
    for (int byte = 0; byte < 256; ++byte)
        text.shift[byte] = shiftOfMapped[(*text.map)[byte]];
    return text;
}

// A page that holds the bytes it was read as, searched in them.
class BytePage
{
public:
    BytePage(QByteArrayView bytes, const ByteText &text) : m_bytes(bytes), m_text(text) {}

    Units<char> units() const { return unitsOf(m_bytes); }
    qsizetype segmentCount() const { return m_text.segments.size(); }
    qsizetype segmentLength(qsizetype segment) const { return m_text.segments[segment].size(); }
    bool segmentAt(qsizetype segment, qsizetype at) const
    {
        const QByteArray &bytes = m_text.segments[segment];
        if (m_bytes.size() - at < bytes.size())
            return false;
        return matchesAt(bytes, at, bytes.size());
    }
    // Horspool's search: the first segment is laid against the page and moved on by the shift of
    // the page's byte under its last byte.
    qsizetype findFirstSegment(qsizetype from) const
    {
        const QByteArray &first = m_text.segments[0];
        const qsizetype last = first.size() - 1;
        const auto &map = *m_text.map;
        const auto *page = reinterpret_cast<const uchar *>(m_bytes.data());
        const uchar lastByte = uchar(first[last]);
        for (qsizetype at = from; at + last < m_bytes.size();) {
            const uchar under = page[at + last];
            if (map[under] == lastByte && matchesAt(first, at, last))
                return at;
            at += m_text.shift[under];
        }
        return -1;
    }

private:
    // Whether the first `length` bytes of the segment match the page at `at`.
    bool matchesAt(const QByteArray &segment, qsizetype at, qsizetype length) const
    {
        const auto &map = *m_text.map;
        const auto *page = reinterpret_cast<const uchar *>(m_bytes.data()) + at;
        for (qsizetype i = 0; i < length; ++i) {
            if (map[page[i]] != uchar(segment[i]))
                return false;
        }
        return true;
    }

    QByteArrayView m_bytes;
    const ByteText &m_text;
};

} // namespace

std::optional<NotebookHit> FindInNotebook(const Notebook &notebook, QStringView text,
                                          PagePlace from, FindDirection direction,
                                          Qt::CaseSensitivity caseSensitivity)
{
    if (text.isEmpty() || !Notebook::IsPageNumber(from.page))
        return std::nullopt;
    const QList<QString> segments = segmentsOf(text);
    const std::optional<ByteText> byteText = byteTextOf(segments, caseSensitivity);
    const bool next = direction == FindDirection::Next;

    // The page where the search starts, the others in turn, and last the start page once more,
    // whole, for the hits on the other side of `from`.
    for (int step = 0; step <= Notebook::PageCount; ++step) {
        const int turned =
            (from.page - 1 + (next ? step : Notebook::PageCount - step)) % Notebook::PageCount + 1;
        const bool wrapped =
            step == Notebook::PageCount || (next ? turned < from.page : turned > from.page);
        // On the start page from the position, on the others whole.
        const auto hitOn = [&](const auto &page) {
            const qsizetype offset = step == 0 ? offsetOfPosition(page.units(), from.position)
                                     : next    ? 0
                                               : page.units().size;
            return hitOnPage(page, offset, direction);
        };
        std::optional<NotebookHit> hit;
        if (notebook.PageIsAsRead(turned)) {
            if (!byteText)
                continue;
            QByteArray unused;
            hit = hitOn(BytePage(notebook.PageBytes(turned, unused)->bytes, *byteText));
        } else {
            const QString pageText = *notebook.PageText(turned);
            hit = hitOn(TextPage(pageText, segments, caseSensitivity));
        }
        if (hit) {
            hit->page = turned;
            hit->wrapped = wrapped;
            return hit;
        }
    }
    return std::nullopt;
}
