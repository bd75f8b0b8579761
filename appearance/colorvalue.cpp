#include "appearance/colorvalue.h"

#include <QGuiApplication>

#include <array>
#include <cstdint>

namespace {

struct SystemColor
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The standard system colours 0 to 24 in their index order, each on the palette entry that
// paints the same part of a window in Qt.
constexpr std::array<SystemColor, 25> systemColors{{
    {QPalette::Active, QPalette::Button},            // 0 scroll bar
    {QPalette::Active, QPalette::Dark},              // 1 desktop
    {QPalette::Active, QPalette::Highlight},         // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},       // 3 inactive caption
    {QPalette::Active, QPalette::Window},            // 4 menu
    {QPalette::Active, QPalette::Base},              // 5 window
    {QPalette::Active, QPalette::Shadow},            // 6 window frame
    {QPalette::Active, QPalette::WindowText},        // 7 menu text
    {QPalette::Active, QPalette::Text},              // 8 window text
    {QPalette::Active, QPalette::HighlightedText},   // 9 caption text
    {QPalette::Active, QPalette::Window},            // 10 active border
    {QPalette::Inactive, QPalette::Window},          // 11 inactive border
    {QPalette::Active, QPalette::Mid},               // 12 application workspace
    {QPalette::Active, QPalette::Highlight},         // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},   // 14 highlight text
    {QPalette::Active, QPalette::Button},            // 15 button face
    {QPalette::Active, QPalette::Dark},              // 16 button shadow
    {QPalette::Disabled, QPalette::Text},            // 17 grey text
    {QPalette::Active, QPalette::ButtonText},        // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},             // 20 button highlight
    {QPalette::Active, QPalette::Shadow},            // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},       // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},       // 24 tooltip background
}};

constexpr std::uint32_t kindMask = 0xFF000000u;
constexpr std::uint32_t rgbKind = 0x00000000u;
constexpr std::uint32_t systemKind = 0x80000000u;

} // namespace

std::optional<QColor> ToQColor(ColorValue value, const QPalette &palette)
{
    const auto bits = static_cast<std::uint32_t>(value);
    if ((bits & kindMask) == rgbKind)
        return QColor(int(bits & 0xFFu), int((bits >> 8) & 0xFFu), int((bits >> 16) & 0xFFu));
    if ((bits & kindMask) != systemKind)
        return std::nullopt;
    const std::uint32_t index = bits & ~kindMask;
    if (index >= systemColors.size())
        return std::nullopt;
    const SystemColor &entry = systemColors[index];
    return palette.color(entry.group, entry.role);
}

std::optional<QColor> ToQColor(ColorValue value)
{
    return ToQColor(value, QGuiApplication::palette());
}

ColorValue FromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const auto bits = std::uint32_t(rgb.red()) | std::uint32_t(rgb.green()) << 8 |
                      std::uint32_t(rgb.blue()) << 16;
    return static_cast<ColorValue>(bits);
}
