#pragma once

#include "formats/settingsfile.h"

#include <QColor>
#include <QPalette>

#include <optional>

// The editor keeps its colours as the Windows-layout colour values of asetus.ini (ColorValue), so
// that a system colour read from the file is written back as it was read. These two functions
// turn such a value into a colour to paint with and a colour the user picked back into a value.

// The colour a value stands for: an ordinary colour (high byte 0x00, red in the low byte, then
// green and blue) or a system colour (high byte 0x80, the index of the system colour in the low
// bits), taken from the palette. std::nullopt for any other high byte and for an unknown system
// colour index.
std::optional<QColor> ToQColor(ColorValue value, const QPalette &palette);
// The same on the application palette.
std::optional<QColor> ToQColor(ColorValue value);

// The ordinary colour value of a colour; its alpha is dropped.
ColorValue FromQColor(const QColor &color);
