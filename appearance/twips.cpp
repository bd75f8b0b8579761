/*
 * Converts twips to whole pixels edge by edge, taking the size from the rounded edges.
 */
#include "appearance/twips.h"

#include <cmath>

QRect FromTwips(const QRect &twips, double scale)
{
    const auto from = [scale](int edge) { return int(std::floor(edge * scale / TwipsPerPixel)); };
    const auto to = [scale](int edge) { return int(std::ceil(edge * scale / TwipsPerPixel)); };
    const int left = from(twips.x());
    const int top = from(twips.y());
    // At scale 1, x 100 and width 100 give edges 6 and 14, so width 8.
    return {left, top, to(twips.x() + twips.width()) - left, to(twips.y() + twips.height()) - top};
}
