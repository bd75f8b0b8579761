/*
 * Turns typed changes into checksummed journal entries and puts such entries back into a notebook.
 * AppendChange joins neighbouring changes, and EncodeJournalEntry packs a payload behind its
 * length and checksum. For a replay, readEntry unpacks one entry at a time, then fits checks the
 * whole of it before apply touches a page. Changed pages stay in gap buffers between entries, so
 * finish has to follow the last apply, or their changes never reach the notebook.
 */
#include "recovery/recoveryjournal.h"

#include "encoding/editorlines.h"
#include "notebook/notebook.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// The view leaves out the literal's closing zero, so its size is also the offset of the first
// entry.
constexpr QByteArrayView Start = "Vihkura journal 1\n";
// Each entry: its payload's length, the first bytes of the payload's SHA-256, the payload.
constexpr qsizetype ChecksumSize = 8;
constexpr qsizetype FrameSize = 4 + ChecksumSize;
// An entry is no larger than the largest file the program reads.
constexpr quint32 LargestEntry = quint32(512) << 20;

// These values are stored in the journal: renumbering them would make entries already on disk
// unreadable.
enum class Kind : quint8 { PageText = 1, Change = 2 };

QByteArray checksum(QByteArrayView payload)
{
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256).left(ChecksumSize);
}

QDataStream &writeText(QDataStream &stream, const QString &text)
{
    // The length counts UTF-16 units, while the raw write takes bytes, two for each unit.
    stream << quint32(text.size());
    stream.writeRawData(reinterpret_cast<const char *>(text.utf16()), int(text.size() * 2));
    return stream;
}

// A text's length is checked against the bytes its entry still holds before anything is made
// for it, so that a damaged length (whose checksum may still be right) asks for no more memory
// than the entry itself takes.
bool readText(QDataStream &stream, QString &text)
{
    quint32 size = 0;
    stream >> size;
    // Widened before doubling: in 32 bits a damaged size of 2^31 would double to 0 and pass.
    if (stream.status() != QDataStream::Ok || qint64(size) * 2 > stream.device()->bytesAvailable())
        return false;
    text.resize(size);
    return stream.readRawData(reinterpret_cast<char *>(text.data()), int(size * 2)) ==
           int(size * 2);
}

// A page's text in the editor's terms, changed at one place after another: the characters
// around a gap that stays where the last change was, so that typing in one place moves only
// what lies between one change and the next.
class GapText
{
public:
    explicit GapText(const QString &text)
        : m_chars(text.cbegin(), text.cend()), m_gapStart(text.size()), m_gapEnd(text.size())
    {}

    qsizetype size() const { return qsizetype(m_chars.size()) - (m_gapEnd - m_gapStart); }

    // The range must lie within the text, which fits has checked. With "abcdef", replace(2, 1,
    // "XY") moves the gap before "c", takes "c" into it and fills in "XY", giving "abXYdef".
    void replace(qsizetype position, qsizetype removed, const QString &added)
    {
        moveGapTo(position);
        // Removed characters are not erased: the gap just grows over them.
        m_gapEnd += removed;
        if (m_gapEnd - m_gapStart < added.size())
            widenGap(added.size());
        std::copy(added.cbegin(), added.cend(), m_chars.begin() + m_gapStart);
        m_gapStart += added.size();
    }

    QString text() const
    {
        QString text(size(), Qt::Uninitialized);
        auto *const after =
            std::copy(m_chars.cbegin(), m_chars.cbegin() + m_gapStart, text.begin());
        std::copy(m_chars.cbegin() + m_gapEnd, m_chars.cend(), after);
        return text;
    }

private:
    void moveGapTo(qsizetype position)
    {
        if (position < m_gapStart) {
            // The characters move up across the gap, so they are copied last one first; the other
            // branch moves them down, first one first.
            std::copy_backward(m_chars.begin() + position, m_chars.begin() + m_gapStart,
                               m_chars.begin() + m_gapEnd);
        } else {
            std::copy(m_chars.begin() + m_gapEnd,
                      m_chars.begin() + m_gapEnd + (position - m_gapStart),
                      m_chars.begin() + m_gapStart);
        }
        // Both ends shift by the same distance, so the gap keeps its width. This needs the old
        // m_gapStart and must come before it is set.
        m_gapEnd += position - m_gapStart;
        m_gapStart = position;
    }

    void widenGap(qsizetype needed)
    {
        const qsizetype tail = qsizetype(m_chars.size()) - m_gapEnd;
        // Doubling keeps a long run of insertions from copying the page each time, and the other
        // term makes the gap large enough for needed: one character added to an empty page gives
        // max(0, 0 + 1 + 1024) = 1025.
        const qsizetype grown = std::max(qsizetype(m_chars.size()) * 2, size() + needed + 1024);
        m_chars.resize(grown);
        // The new room appears at the very end, so the tail is moved there and the gap takes its
        // place.
        std::copy_backward(m_chars.begin() + m_gapEnd, m_chars.begin() + m_gapEnd + tail,
                           m_chars.end());
        m_gapEnd = grown - tail;
    }

    std::vector<QChar> m_chars;
    qsizetype m_gapStart;
    qsizetype m_gapEnd;
};

struct ReadEntry
{
    JournalEntry entry;
    qsizetype size = 0; // in the journal, the frame too
};

// None for an entry that is cut short, too large, damaged or of an unknown kind. The page numbers
// of texts and changes are not checked here but in fits.
std::optional<ReadEntry> readEntry(QByteArrayView journal)
{
    if (journal.size() < FrameSize)
        return std::nullopt;
    QDataStream frame(QByteArray::fromRawData(journal.data(), FrameSize));
    quint32 length = 0;
    frame >> length;
    // Comes before the slicing, which needs a range inside the journal.
    if (length > LargestEntry || journal.size() - FrameSize < qsizetype(length))
        return std::nullopt;
    const QByteArrayView payload = journal.sliced(FrameSize, length);
    if (checksum(payload) != journal.sliced(4, ChecksumSize))
        return std::nullopt;

    ReadEntry read;
    read.size = FrameSize + length;
    QDataStream stream(QByteArray::fromRawData(payload.data(), payload.size()));
    qint64 keptAt = 0;
    quint8 selected = 0;
    quint32 count = 0;
    stream >> keptAt >> selected >> count;
    read.entry.keptAt = QDateTime::fromMSecsSinceEpoch(keptAt, Qt::UTC);
    read.entry.selectedPage = selected;
    for (quint32 item = 0; item < count && stream.status() == QDataStream::Ok; ++item) {
        quint8 kind = 0;
        quint8 page = 0;
        stream >> kind >> page;
        if (Kind(kind) == Kind::PageText) {
            QString text;
            if (!readText(stream, text))
                return std::nullopt;
            read.entry.pageTexts.append({page, text});
        } else if (Kind(kind) == Kind::Change) {
            quint32 position = 0;
            quint32 removed = 0;
            stream >> position >> removed;
            PageChange change{page, position, removed, {}};
            if (!readText(stream, change.added))
                return std::nullopt;
            read.entry.changes.append(change);
        } else {
            return std::nullopt;
        }
    }
    // The payload must be used up exactly: bytes left over mean that the count and the items
    // disagree.
    if (stream.status() != QDataStream::Ok || !stream.atEnd() ||
        !Notebook::IsPageNumber(read.entry.selectedPage))
        return std::nullopt;
    return read;
}

// The pages' texts while the journal is replayed: a page is taken in the editor's terms when
// the first change reaches it, and given back as the notebook holds it at the end.
class ReplayedPages
{
public:
    explicit ReplayedPages(Notebook &notebook) : m_notebook(notebook) {}

    // Whether every page and change of the entry fits; nothing is changed here.
    bool fits(const JournalEntry &entry)
    {
        // The size each page would have at this point of the entry, indexed by page number, so
        // slot 0 stays empty.
        std::array<std::optional<qsizetype>, Notebook::PageCount + 1> sizes;
        for (const auto &[page, text] : entry.pageTexts) {
            if (!Notebook::IsPageNumber(page))
                return false;
            sizes[page] = InEditorLines(text).size();
        }
        for (const PageChange &change : entry.changes) {
            if (!Notebook::IsPageNumber(change.page))
                return false;
            qsizetype &size = *(sizes[change.page] ? sizes[change.page]
                                                   : (sizes[change.page] = sizeOf(change.page)));
            // Position is checked first, so the subtraction cannot go below zero. On a page of 10,
            // position 8 with 3 removed fails, as only 2 are left.
            if (change.position > size || change.removed > size - change.position)
                return false;
            // The next change counts from the page as this one leaves it.
            size += change.added.size() - change.removed;
        }
        return true;
    }

    void apply(const JournalEntry &entry)
    {
        for (const auto &[page, text] : entry.pageTexts) {
            // Drops the older edited text; otherwise later changes would go into it and finish
            // would write it over the new page.
            m_edited[page].reset();
            m_notebook.SetPageText(page, text);
        }
        for (const PageChange &change : entry.changes)
            edited(change.page).replace(change.position, change.removed, change.added);
    }

    // Only pages held in m_edited are written back, each once, however many entries changed them.
    void finish()
    {
        for (int page = 1; page <= Notebook::PageCount; ++page) {
            if (m_edited[page])
                m_notebook.SetPageText(page, WithCrLfLineBreaks(m_edited[page]->text()));
        }
    }

private:
    qsizetype sizeOf(int page)
    {
        return m_edited[page] ? m_edited[page]->size() : edited(page).size();
    }

    GapText &edited(int page)
    {
        if (!m_edited[page])
            m_edited[page].emplace(InEditorLines(m_notebook.PageText(page).value_or(QString())));
        return *m_edited[page];
    }

    Notebook &m_notebook;
    std::array<std::optional<GapText>, Notebook::PageCount + 1> m_edited;
};

} // namespace

void AppendChange(QList<PageChange> &changes, PageChange change)
{
    if (!changes.isEmpty()) {
        PageChange &last = changes.last();
        const qsizetype lastEnd = last.position + last.added.size();
        // Typing on: "ab" at 5 ends at 7, so "c" at 7 makes it "abc" at 5.
        if (change.page == last.page && change.removed == 0 && change.position == lastEnd) {
            last.added += change.added;
            return;
        }
        // Backspace over what was just typed.
        if (change.page == last.page && change.added.isEmpty() &&
            change.position + change.removed == lastEnd && change.removed <= last.added.size()) {
            // After "abc" at 5, removing 1 at 7 leaves "ab". A removal reaching further back than
            // the typed text stays a change of its own, as it takes characters that were on the
            // page before.
            last.added.chop(change.removed);
            return;
        }
    }
    changes.append(std::move(change));
}

QByteArray JournalStart()
{
    return Start.toByteArray();
}

// The order and width of the fields must match what readEntry takes out. The length leaves out the
// frame: an entry without items has a payload of 8 + 1 + 4 = 13 bytes and takes 25 in the journal.
QByteArray EncodeJournalEntry(const JournalEntry &entry)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        stream << qint64(entry.keptAt.toMSecsSinceEpoch()) << quint8(entry.selectedPage)
               << quint32(entry.pageTexts.size() + entry.changes.size());
        for (const auto &[page, text] : entry.pageTexts)
            writeText(stream << quint8(Kind::PageText) << quint8(page), text);
        for (const PageChange &change : entry.changes) {
            writeText(stream << quint8(Kind::Change) << quint8(change.page)
                             << quint32(change.position) << quint32(change.removed),
                      change.added);
        }
    }
    QByteArray framed;
    framed.reserve(FrameSize + payload.size());
    {
        QDataStream frame(&framed, QIODevice::WriteOnly);
        frame << quint32(payload.size());
    }
    framed += checksum(payload);
    framed += payload;
    return framed;
}

std::optional<ReplayedJournal> ReplayJournal(QByteArrayView journal, Notebook &notebook)
{
    if (!journal.startsWith(Start))
        return std::nullopt;
    ReplayedJournal replayed;
    ReplayedPages pages(notebook);
    for (qsizetype at = Start.size(); at < journal.size();) {
        const std::optional<ReadEntry> read = readEntry(journal.sliced(at));
        // Nothing after a bad entry can be used, since later changes count from the pages as it
        // would have left them.
        if (!read || !pages.fits(read->entry))
            break;
        pages.apply(read->entry);
        replayed.keptAt = read->entry.keptAt;
        replayed.selectedPage = read->entry.selectedPage;
        at += read->size;
    }
    // Runs after an early end too, so the entries before the bad one are kept.
    pages.finish();
    return replayed;
}

bool ApplyJournalEntry(const JournalEntry &entry, Notebook &notebook)
{
    ReplayedPages pages(notebook);
    // Returning without finish leaves the notebook untouched, even where fits has already loaded a
    // page to measure it.
    if (!pages.fits(entry))
        return false;
    pages.apply(entry);
    pages.finish();
    return true;
}
