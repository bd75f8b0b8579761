// The main window on other desktops than the light one it was drawn on: the page as it is
// painted on a dark and on a light palette, the layout at a large font, and keyboard and pointer
// use of the page selector.

#include "windowfixture.h"

#include "pagecolors.h"
#include "settingsfile.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A dark desktop as a dark theme paints it: near-white text on near-black windows.
QPalette darkPalette()
{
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

// A light desktop whose text is a dark grey rather than black.
QPalette lightPalette()
{
    QPalette palette(QColor(0xf6, 0xf5, 0xf4));
    palette.setColor(QPalette::WindowText, QColor(0x2e, 0x34, 0x36));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, QColor(0x2e, 0x34, 0x36));
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    return palette;
}

// The page as painted: its colour is read from the bottom right corner, which the typed text does
// not reach, and the text's from the painted pixel that differs most from it. The editor gives up
// the focus first, as the caret inverts what it covers.
struct Painted
{
    QColor page;
    QColor text;
    double contrast = 1;
};

Painted paintedPage(QPlainTextEdit &editor)
{
    editor.clearFocus();
    const QImage image = editor.viewport()->grab().toImage();
    Painted painted;
    painted.page = image.pixelColor(image.width() - 2, image.height() - 2);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double contrast = ContrastRatio(painted.page, pixel);
            if (contrast > painted.contrast) {
                painted.contrast = contrast;
                painted.text = pixel;
            }
        }
    }
    return painted;
}

// Upright strokes of these letters are painted in the full text colour.
const QString letters = u"HHH MMM III"_s;

// The application palette and font a test sets, put back when the test ends.
class DesktopLook
{
public:
    DesktopLook() : m_palette(QApplication::palette()), m_font(QApplication::font()) {}
    ~DesktopLook()
    {
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }

private:
    QPalette m_palette;
    QFont m_font;
};

} // namespace

class DesktopsTest : public QObject
{
    Q_OBJECT

private slots:
    void pageReadsOnEveryDesktop_data();
    void pageReadsOnEveryDesktop();
    void pageStaysReadableWhenTheDesktopTurnsDark();
};

void DesktopsTest::pageReadsOnEveryDesktop_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<QByteArray>("stored");

    const std::pair<const char *, QPalette> desktops[] = {{"dark", darkPalette()},
                                                          {"light", lightPalette()}};
    const std::pair<const char *, QByteArray> colours[] = {
        {"design colours", "fin\r\n12648447\r\n-2147483640\r\n"},
        {"no settings file", QByteArray()},
        {"white page, system text", "fin\r\n16777215\r\n-2147483640\r\n"},
        {"navy page, system text", "fin\r\n8388608\r\n-2147483640\r\n"},
        {"system page, black text", "fin\r\n-2147483643\r\n0\r\n"},
        {"system page, system text", "fin\r\n-2147483643\r\n-2147483640\r\n"},
    };
    for (const auto &[desktop, palette] : desktops) {
        for (const auto &[name, stored] : colours)
            QTest::addRow("%s desktop, %s", desktop, name) << palette << stored;
    }
}

void DesktopsTest::pageReadsOnEveryDesktop()
{
    QFETCH(QPalette, desktop);
    QFETCH(QByteArray, stored);
    DesktopLook look;
    QApplication::setPalette(desktop);
    WindowFixture f(stored.isEmpty() ? std::nullopt : std::optional<QByteArray>(stored));
    Settings expected;
    ParseSettings(stored, expected);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.openFirstPage(letters);

    const Painted painted = paintedPage(f.editor());
    QVERIFY2(painted.contrast >= ReadableContrast,
             qPrintable(u"%1 on %2: %3 : 1"_s.arg(painted.text.name(), painted.page.name())
                            .arg(painted.contrast, 0, 'f', 2)));
    QCOMPARE(f.window->EditorBackground(), expected.background);
    QCOMPARE(f.window->EditorForeground(), expected.foreground);
    f.window->mnuLopeta_Click();
    Settings written;
    QVERIFY(ReadSettings(f.settingsPath(), written));
    QCOMPARE(written.background, expected.background);
    QCOMPARE(written.foreground, expected.foreground);
}

// A desktop that turns dark while the program runs keeps the page readable.
void DesktopsTest::pageStaysReadableWhenTheDesktopTurnsDark()
{
    DesktopLook look;
    QApplication::setPalette(lightPalette());
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.openFirstPage(letters);
    QCOMPARE(paintedPage(f.editor()).text, QColor(0x2e, 0x34, 0x36));

    QApplication::setPalette(darkPalette());
    QTRY_COMPARE(paintedPage(f.editor()).text, QColor(Qt::black));
    QCOMPARE(paintedPage(f.editor()).page, QColor(0xff, 0xff, 0xc0));
    QCOMPARE(f.window->EditorForeground(), DesignForeground);
}

QTEST_MAIN(DesktopsTest)
#include "tst_desktops.moc"
