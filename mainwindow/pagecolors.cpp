/*
 * Turns a page's background and text values into the two colours to paint with. Both are looked up
 * on the desktop palette first; a pair with too little contrast is tried on two grey palettes as
 * well, and the pair with the highest contrast wins.
 */
#include "pagecolors.h"

#include "colorvalue.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

std::optional<PageColors> onPalette(ColorValue background, ColorValue text, const QPalette &palette)
{
    const std::optional<QColor> page = ToQColor(background, palette);
    const std::optional<QColor> letters = ToQColor(text, palette);
    if (!page || !letters)
        return std::nullopt;
    return PageColors{*page, *letters};
}

double contrast(const PageColors &colors)
{
    return ContrastRatio(colors.background, colors.text);
}

} // namespace

double ContrastRatio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    // The order of the arguments does not matter: black and white give 1.05 / 0.05 = 21, equal
    // colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QPalette ClassicPalette()
{
    return QPalette(QColor(192, 192, 192));
}

std::optional<PageColors> ResolvePageColors(ColorValue background, ColorValue text,
                                            const QPalette &desktop)
{
    std::optional<PageColors> best = onPalette(background, text, desktop);
    // An empty result leaves here too, so best holds a pair in the loop.
    if (!best || contrast(*best) >= ReadableContrast)
        return best;
    for (const QPalette &other : {ClassicPalette(), QPalette(QColor(64, 64, 64))}) {
        const std::optional<PageColors> colors = onPalette(background, text, other);
        // On a tie the earlier pair stays, the desktop's first; the winner may still fall short of
        // ReadableContrast.
        if (contrast(*colors) > contrast(*best))
            best = colors;
    }
    return best;
}
