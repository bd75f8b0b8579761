#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPoint>

// Other desktops than the light one the windows were drawn on, for the tests that look at what
// the program paints there.

// A dark desktop as a dark theme paints it: near-white text on near-black windows.
QPalette darkPalette();
// A light desktop whose text is a dark grey rather than black.
QPalette lightPalette();
// The application's font at another size.
QFont pointFont(int points);

// The application palette and font a test sets, put back when the test ends.
class DesktopLook
{
public:
    DesktopLook();
    ~DesktopLook();
    DesktopLook(const DesktopLook &) = delete;
    DesktopLook &operator=(const DesktopLook &) = delete;

private:
    QPalette m_palette;
    QFont m_font;
};

// Text as painted: the background's colour is read at a point the text does not reach, the
// text's is the painted pixel that differs most from it.
struct Painted
{
    QColor background;
    QColor text;
    double contrast = 1;
};
Painted paintedText(const QImage &image, QPoint background);
