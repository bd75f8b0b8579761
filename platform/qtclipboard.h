#pragma once

#include "platform/clipboard.h"

// The system clipboard through QGuiApplication::clipboard(). Text is given with the page's CR LF
// between its lines and goes out with the desk's own line ends: CR LF on Windows, LF elsewhere.
// Text read back comes as the other program put it; the editor takes every kind of line end.
class QtClipboard : public Clipboard
{
public:
    bool clear() override;
    bool setText(const QString &text) override;
    std::optional<QString> text() override;
};
