#pragma once

#include "encoding/editorlines.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The editor lays a line out whole again after every key, which takes minutes for a line of a
// million characters; a page with a line longer than this is only shown, not edited.
inline constexpr qsizetype LongestEditableLine = 5000;

// Whether a line of the text is longer than LongestEditableLine; lines end at CR or LF. The bytes
// are a page as the file holds it, one byte a character.
bool HasLongLine(QStringView text);
bool HasLongLine(QByteArrayView bytes);

// The text with every line longer than LongestEditableLine broken after each LongestEditableLine
// characters, for display only; nothing when no line is that long.
std::optional<QString> BrokenForDisplay(const QString &text);

// The part of the page that the editor's selection from `from` to `to` covers while the editor
// shows BrokenForDisplay(page): the breaks made for display are left out and the page's own line
// ends are kept as they are. Positions count as the editor's document counts them: one for each
// character and one for each line end (CR LF, CR or LF).
QString PageTextOfShown(const QString &page, qsizetype from, qsizetype to);

// Between the page's positions and the editor's while it shows BrokenForDisplay(page), where each
// break made for display takes a position of its own. A page position at a break is shown after
// it; an editor position at a break is the page position after it. Positions past the end count
// as the end.
qsizetype ShownPosition(const QString &page, qsizetype position);
qsizetype PagePosition(const QString &page, qsizetype shown);
