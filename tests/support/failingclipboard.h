#pragma once

#include "platform/clipboard.h"

// A clipboard that another program holds open: every call fails.
class FailingClipboard : public Clipboard
{
public:
    bool clear() override { return false; }
    bool setText(const QString &) override { return false; }
    std::optional<QString> text() override { return std::nullopt; }
};
