#pragma once

#include <QColor>

// The contrast that keeps text readable on its background: 4.5 to 1.
inline constexpr double ReadableContrast = 4.5;

// The contrast of two colours, from 1 (the same) to 21 (black and white), from their relative
// luminance in sRGB.
double ContrastRatio(const QColor &first, const QColor &second);
