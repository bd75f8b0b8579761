#pragma once

#include <QString>
#include <QStringView>

// The editor's document separates lines with paragraph and line separators (U+2029, U+2028);
// pages, files and the clipboard hold CR LF.

// The page's text as the editor holds it once shown: every line end (CR LF, CR, LF, a paragraph
// separator or a frame's mark) becomes one paragraph separator, as the editor turns them on
// insertion; line separators stay. One position of the editor is then one character.
QString InEditorLines(QStringView page);

// The editor's text as a page holds it. One linear pass, with no copy when there is no line
// break.
QString WithCrLfLineBreaks(const QString &editorText);
