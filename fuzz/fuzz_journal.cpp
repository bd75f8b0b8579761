// libFuzzer target for the journal of a recovery copy. The first byte chooses what the rest is:
// - the bytes of a journal after its start line, replayed over a small notebook: whatever they
//   hold, the replay ends, and a damaged length or count asks for no more memory than its entry
//   takes (the run's -malloc_limit_mb finds one that does);
// - a script of changes, made both through an encoded journal and on a plain model of each page
//   (the page's text in the editor's terms, changed with QString::replace): the journal replayed
//   gives what the model holds, and cut short after any byte, what the model held after the last
//   entry that stayed whole.

#include "editorlines.h"
#include "notebook.h"
#include "recoveryjournal.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The script's bytes, taken one number at a time; zeros once they run out.
class Script
{
public:
    Script(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    unsigned next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A number from 0 to bound, both included.
    qsizetype upTo(qsizetype bound)
    {
        return bound <= 0 ? 0 : qsizetype(next() * 256 + next()) % (bound + 1);
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Pieces the typing is made of: line ends of every kind, letters beyond ASCII and beyond the
// Basic Multilingual Plane.
const std::array Pieces{u"a"_s,      u"ä"_s,      u"€"_s,     u"😀"_s,  u"\r\n"_s,
                        u"\u2029"_s, u"\u2028"_s, u"rivi "_s, u"\r"_s, u"\n"_s};

QString addedText(Script &script)
{
    QString added;
    for (unsigned count = script.next() % 4; count > 0; --count)
        added += Pieces[script.next() % Pieces.size()];
    return added;
}

// A page given whole holds its text as the notebook does, lines joined with CR LF; the model
// holds it as the editor would show it.
const std::array WholePieces{u"a"_s, u"ä"_s, u"😀"_s, u"\r\n"_s, u"sivu "_s};

QString wholeText(Script &script)
{
    QString text;
    for (unsigned count = script.next() % 6; count > 0; --count)
        text += WholePieces[script.next() % WholePieces.size()];
    return text;
}

const QDateTime Start(QDate(2027, 1, 3), QTime(9, 0), Qt::UTC);

Notebook startingNotebook()
{
    Notebook notebook(u"/home/a/muistio.vhk"_s);
    notebook.SetPageText(1, u"eka\r\ntoka"_s);
    notebook.SetPageText(2, u"päivä"_s);
    return notebook;
}

using Pages = std::array<QString, Notebook::PageCount + 1>;

// The notebook as its pages read once the model's texts are back in CR LF.
void checkPages(const Notebook &notebook, const Pages &model)
{
    for (int page = 1; page <= Notebook::PageCount; ++page)
        check(notebook.PageText(page).value_or(QString()) == WithCrLfLineBreaks(model[page]));
}

void replayBytes(const std::uint8_t *data, std::size_t size)
{
    QByteArray journal = JournalStart();
    journal.append(reinterpret_cast<const char *>(data), qsizetype(size));
    Notebook notebook = startingNotebook();
    const std::optional<ReplayedJournal> replayed = ReplayJournal(journal, notebook);
    check(replayed.has_value());
    check(replayed->selectedPage == 0 || Notebook::IsPageNumber(replayed->selectedPage));
}

void replayScript(Script &script)
{
    const Notebook start = startingNotebook();
    Pages model;
    for (int page = 1; page <= Notebook::PageCount; ++page)
        model[page] = InEditorLines(start.PageText(page).value_or(QString()));

    QByteArray journal = JournalStart();
    // The model after each whole entry, with where that entry ends in the journal.
    QList<std::pair<qsizetype, Pages>> after{{journal.size(), model}};
    for (int entry = 0; entry < 16 && !script.atEnd(); ++entry) {
        JournalEntry made{Start.addSecs(entry), 1 + int(script.next() % 20), {}, {}};
        if (script.next() % 8 == 0) {
            const int page = 1 + int(script.next() % 3);
            const QString text = wholeText(script);
            made.pageTexts.append({page, text});
            model[page] = InEditorLines(text);
        }
        for (unsigned changes = script.next() % 5; changes > 0; --changes) {
            const int page = 1 + int(script.next() % 3);
            QString &text = model[page];
            const qsizetype position = script.upTo(text.size());
            const qsizetype removed = script.upTo(std::min<qsizetype>(text.size() - position, 8));
            QString added = addedText(script);
            // The editor holds each line end as one paragraph separator.
            added = InEditorLines(added);
            text.replace(position, removed, added);
            made.changes.append({page, position, removed, added});
        }
        journal += EncodeJournalEntry(made);
        after.append({journal.size(), model});
    }

    Notebook whole = start;
    const std::optional<ReplayedJournal> replayed = ReplayJournal(journal, whole);
    check(replayed.has_value());
    checkPages(whole, model);

    // Cut after any byte, the journal gives back every entry that stayed whole, and no part of
    // the one cut short.
    const qsizetype cut = script.upTo(journal.size());
    Notebook shortened = start;
    check(ReplayJournal(journal.left(cut), shortened).has_value() || cut < JournalStart().size());
    if (cut >= JournalStart().size()) {
        qsizetype last = 0;
        while (last + 1 < after.size() && after[last + 1].first <= cut)
            ++last;
        checkPages(shortened, after[last].second);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        replayBytes(data + 1, size - 1);
    } else {
        Script script(data + 1, size - 1);
        replayScript(script);
    }
    return 0;
}
