#pragma once

#include "appearance/contrast.h"
#include "formats/settingsfile.h"

#include <QColor>
#include <QPalette>

#include <optional>

// The light desktop that the system colour values were chosen on: black text on white, silver
// window and buttons, a navy highlight.
QPalette ClassicPalette();

struct PageColors
{
    QColor background;
    QColor text;
};

// The colours the editor paints its page with, for its background and text colour values. System
// colours take the desktop's colours as long as the text keeps a readable contrast on the page.
// Below that they take the colours that read best of the desktop's, the classic light desktop's
// and a dark one's: the light yellow page with the system text colour gets black text on a dark
// desktop, a navy page with the system text colour white text on a light one. Two ordinary
// colours are painted as they are. std::nullopt when either value names no colour.
std::optional<PageColors> ResolvePageColors(ColorValue background, ColorValue text,
                                            const QPalette &desktop);
