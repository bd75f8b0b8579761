/*
 * Builds palettes and a font for other desktops, saves and restores the application's own, and
 * picks the text colour out of a painted image. A DesktopLook has to exist before a test sets a
 * palette or font, because its constructor saves what is set at that moment and its destructor
 * puts exactly that back.
 */
#include "support/desktoplook.h"

#include "appearance/contrast.h"

#include <QApplication>

QPalette darkPalette()
{
    // This constructor works out the other roles from the button colour, and the calls below
    // replace those that matter here.
    QPalette palette(QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

QPalette lightPalette()
{
    QPalette palette(QColor(0xf6, 0xf5, 0xf4));
    palette.setColor(QPalette::WindowText, QColor(0x2e, 0x34, 0x36));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x2e, 0x34, 0x36));
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    return palette;
}

QFont pointFont(int points)
{
    QFont font = QApplication::font();
    font.setPointSize(points);
    return font;
}

DesktopLook::DesktopLook() : m_palette(QApplication::palette()), m_font(QApplication::font()) {}

DesktopLook::~DesktopLook()
{
    QApplication::setPalette(m_palette);
    QApplication::setFont(m_font);
}

Painted paintedText(const QImage &image, QPoint background)
{
    Painted painted;
    painted.background = image.pixelColor(background);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double contrast = ContrastRatio(painted.background, pixel);
            // Contrast starts at 1, so an image with no pixel above that leaves text an invalid
            // QColor. Of equally distant pixels the first in row order stays.
            if (contrast > painted.contrast) {
                painted.contrast = contrast;
                painted.text = pixel;
            }
        }
    }
    return painted;
}
