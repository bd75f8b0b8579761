#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class Notebook;

// One change typed on a page, counted as the editor counts: in the page's text with each line
// end one character (InEditorLines), from position on, removed characters gave way to added.
struct PageChange
{
    int page = 1;
    qsizetype position = 0;
    qsizetype removed = 0;
    QString added;
};

// Adds a change after those before it, joined with the last one where it goes on from it, as
// typing and Backspace do.
void AppendChange(QList<PageChange> &changes, PageChange change);

// What one write adds to the journal of a recovery copy: pages given whole, then the changes
// typed since the write before, and the page selected and the time at the end of them.
struct JournalEntry
{
    QDateTime keptAt;
    int selectedPage = 1;
    // Texts as the notebook holds them, for the pages that the copy's notebook file does not
    // keep as they are.
    QList<std::pair<int, QString>> pageTexts;
    QList<PageChange> changes;
};

// The journal is a file of its own: JournalStart(), then one encoded entry after another. Each
// entry carries its length and a checksum, so one cut short by a kill is known, and it is left
// out with everything after it.
QByteArray JournalStart();
QByteArray EncodeJournalEntry(const JournalEntry &entry);

struct ReplayedJournal
{
    // Of the last entry replayed; an invalid time and page 0 when no whole entry was found.
    QDateTime keptAt;
    int selectedPage = 0;
};

// Applies the journal's whole entries to the notebook, one after another, each in full or not at
// all: an entry cut short, or one whose change does not fit the page, ends the replay. None when
// the journal does not begin as one.
std::optional<ReplayedJournal> ReplayJournal(QByteArrayView journal, Notebook &notebook);

// Applies one entry to the notebook as the replay does, in full when it fits its pages; false, and
// the notebook as it was, when it does not.
bool ApplyJournalEntry(const JournalEntry &entry, Notebook &notebook);
