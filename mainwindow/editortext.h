#pragma once

#include <QString>

// The editor's document separates lines with paragraph and line separators (U+2029, U+2028);
// pages, files and the clipboard hold CR LF. One linear pass, with no copy when there is no
// line break.
QString WithCrLfLineBreaks(const QString &editorText);
