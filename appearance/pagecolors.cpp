/*
 * Resolves a page's two colour values on the desktop palette first and, if their contrast is too
 * low, tries a light and a dark palette for a better pair.
 */
#include "appearance/pagecolors.h"

#include "appearance/colorvalue.h"

namespace {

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

QPalette ClassicPalette()
{
    // Qt derives the other roles from this one button colour, with black text because it is light.
    return QPalette(QColor(192, 192, 192));
}

std::optional<PageColors> ResolvePageColors(ColorValue background, ColorValue text,
                                            const QPalette &desktop)
{
    std::optional<PageColors> best = onPalette(background, text, desktop);
    if (!best || contrast(*best) >= ReadableContrast)
        return best;
    for (const QPalette &other : {ClassicPalette(), QPalette(QColor(64, 64, 64))}) {
        const std::optional<PageColors> colors = onPalette(background, text, other);
        // Whether a value names a colour does not depend on the palette, so colors is set whenever
        // best was. A tie keeps the earlier pair, so two ordinary colours come back unchanged.
        if (contrast(*colors) > contrast(*best))
            best = colors;
    }
    return best;
}
