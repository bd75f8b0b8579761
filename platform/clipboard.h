#pragma once

#include <QString>

#include <optional>

// The system clipboard in plain text.
class Clipboard
{
public:
    virtual ~Clipboard() = default;
    virtual bool clear() = 0;
    virtual bool setText(const QString &text) = 0;
    // The clipboard's text (empty when it holds none), or std::nullopt when it cannot be read.
    virtual std::optional<QString> text() = 0;
};
