#pragma once

#include "clipboard.h"

// The system clipboard through QGuiApplication::clipboard().
class QtClipboard : public Clipboard
{
public:
    bool clear() override;
    bool setText(const QString &text) override;
    std::optional<QString> text() override;
};
