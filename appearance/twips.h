#pragma once

#include <QRect>

// Windows drawn in twips, 1/1440 inch: 15 of them make one logical pixel at the font the window
// was drawn for, and Qt's device-pixel ratio scales that for high-density screens.
inline constexpr int TwipsPerPixel = 15;

// A rectangle of twips in logical pixels, grown by scale for a larger font. Each edge is rounded
// outwards on its own, so that a grown rectangle is never smaller than its share and neighbours
// keep their overlaps.
QRect FromTwips(const QRect &twips, double scale = 1);
