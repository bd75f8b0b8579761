#pragma once

#include "notebook/notebook.h"

#include <QStringView>
#include <Qt>

#include <optional>

// Finding a text in the pages of a notebook: from a place on one page on to the next hit, or
// back to the one before, going on from page 20 to page 1 (and back from page 1 to page 20).
//
// Places on a page count as the editor's document counts them: one for each character (a
// UTF-16 unit, as QString counts) and one for each line end, be it CR LF, a CR or an LF alone.
// A line end in the text sought (CR LF, CR, LF, or the editor's paragraph or line separator)
// finds any line end of a page.
//
// Without matching case two characters are the same when their case folds are (QChar's simple
// folding, as QString compares without case), which pairs every letter of the code page with
// its other case: a and A, ä and Ä, š and Š, œ and Œ, ÿ and Ÿ. A page that holds the bytes it was
// read as is searched in those bytes without being decoded, and a text with a character that
// has no byte in the code page (nor, without matching case, a byte whose character folds as its
// own does) finds nothing there; a page given a text of its own is searched in that text. An
// empty text finds nothing.

// A place in the notebook: a page and a position in its text as the editor counts them.
struct PagePlace
{
    int page = 1;
    qsizetype position = 0;
};

struct NotebookHit
{
    int page = 0;
    qsizetype start = 0;  // the hit's first position
    qsizetype length = 0; // in positions, so a line end inside the hit counts one
    // The search went on past page 20 to page 1 (or back past page 1 to page 20), or round to
    // the page it started on, to find it.
    bool wrapped = false;

    friend bool operator==(const NotebookHit &, const NotebookHit &) = default;
};

enum class FindDirection {
    Next,     // the first hit that starts at `from` or after it
    Previous, // the last hit that starts before `from`
};

// The hit from `from` in the given direction, going round the notebook once; nothing when the
// text is empty, has no hit, or `from` names no page. A position before the page's start counts
// as its start and one past its end as its end. The notebook is searched as it is: a caller
// whose editor holds a page's newer text stores it first.
std::optional<NotebookHit> FindInNotebook(const Notebook &notebook, QStringView text,
                                          PagePlace from, FindDirection direction,
                                          Qt::CaseSensitivity caseSensitivity);
