// The contrast of two colours and the colours the editor paints its page with on a desktop.

#include "appearance/pagecolors.h"

#include <QTest>

namespace {

constexpr ColorValue lightYellow = 12648447;
// Blue is the high byte, so 0x800000 is blue 128 with no red or green.
constexpr ColorValue navy = 0x800000;
// These two follow the palette: index 5 gives its Base colour and index 8 its Text colour.
constexpr ColorValue systemWindow = ColorValue(0x80000005u);
constexpr ColorValue systemWindowText = ColorValue(0x80000008u);

// Stands in for a desktop theme. Base and Text are set for the colour groups together; the other
// roles keep the default palette's colours.
QPalette desktop(const QColor &base, const QColor &text)
{
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    return palette;
}

const QColor nearWhite(0xee, 0xee, 0xee);
const QColor nearBlack(0x24, 0x24, 0x24);
const QColor darkGrey(0x2e, 0x34, 0x36);

} // namespace

// Tests the contrast measure first and then the choice built on legibility: which page and letter
// colours result when a stored pair meets a light or a dark desktop.
class PageColorsTest : public QObject
{
    Q_OBJECT

private slots:
    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance, here 1.05 /
        // 0.05 = 21. The swapped row below shows that the order of the arguments does not matter.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("the same colour")
            << QColor(0x12, 0x34, 0x56) << QColor(0x12, 0x34, 0x56) << 1.0;
        // The lightest grey that still reads on white, and the next lighter one.
        QTest::newRow("#767676 on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
        // 4.48 falls just short of the usual limit of 4.5 for body text, while the 4.54 above just
        // passes it.
        QTest::newRow("#777777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        // Red has a luminance of 0.2126, so the ratio is 1.05 / 0.2626, about 4.0.
        QTest::newRow("pure red on white") << QColor(Qt::red) << QColor(Qt::white) << 4.0;
        QTest::newRow("black on the light yellow page")
            << QColor(Qt::black) << QColor(255, 255, 192) << 20.32;
    }

    void contrastRatio()
    {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        // The expected ratios are rounded to two decimals, so half of the last digit is allowed as
        // difference.
        QVERIFY2(qAbs(ContrastRatio(first, second) - ratio) < 0.005,
                 qPrintable(QString::number(ContrastRatio(first, second))));
    }

    // An ordinary colour is kept as stored; a system colour gives way when the pair would be hard
    // to read.
    void resolvedColours_data()
    {
        QTest::addColumn<ColorValue>("background");
        QTest::addColumn<ColorValue>("text");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<QColor>("page");
        QTest::addColumn<QColor>("letters");

        const QPalette dark = desktop(nearBlack, nearWhite);
        const QPalette light = desktop(Qt::white, darkGrey);
        const QColor yellow(255, 255, 192);
        // The desktop's near-white letters would vanish on light yellow. The page colour is fixed,
        // so the text changes to black.
        QTest::newRow("design colours, dark desktop: classic black text")
            << lightYellow << systemWindowText << dark << yellow << QColor(Qt::black);
        QTest::newRow("design colours, light desktop: the desktop's text")
            << lightYellow << systemWindowText << light << yellow << darkGrey;
        QTest::newRow("system colours, dark desktop: the desktop's")
            << systemWindow << systemWindowText << dark << nearBlack << nearWhite;
        QTest::newRow("system colours, light desktop: the desktop's")
            << systemWindow << systemWindowText << light << QColor(Qt::white) << darkGrey;
        // Here the text is the fixed colour, so the page gives way: black on the near-black
        // desktop page becomes black on white.
        QTest::newRow("system page, black text, dark desktop: classic white page")
            << systemWindow << ColorValue(0) << dark << QColor(Qt::white) << QColor(Qt::black);
        QTest::newRow("navy page, system text, dark desktop: the desktop's text")
            << navy << systemWindowText << dark << QColor(0, 0, 128) << nearWhite;
        // Dark grey is unreadable on navy, and black would be no better at about 1.3 to 1, so the
        // letters become white at about 16 to 1.
        QTest::newRow("navy page, system text, light desktop: white text")
            << navy << systemWindowText << light << QColor(0, 0, 128) << QColor(Qt::white);
        // Neither colour comes from the system, so nothing is replaced even though the two are
        // almost identical.
        QTest::newRow("two ordinary colours stay, however they read")
            << ColorValue(0) << ColorValue(0x010101) << dark << QColor(Qt::black)
            << QColor(1, 1, 1);
        // Grey on the same grey has a ratio of 1. On this page black reaches about 5.3 and white
        // about 3.9, so black is chosen.
        QTest::newRow("grey page, grey desktop text: black reads best")
            << ColorValue(0x808080) << systemWindowText
            << desktop(Qt::white, QColor(0x80, 0x80, 0x80)) << QColor(0x80, 0x80, 0x80)
            << QColor(Qt::black);
    }

    void resolvedColours()
    {
        QFETCH(ColorValue, background);
        QFETCH(ColorValue, text);
        QFETCH(QPalette, palette);
        QFETCH(QColor, page);
        QFETCH(QColor, letters);

        const std::optional<PageColors> colors = ResolvePageColors(background, text, palette);
        // Leaves the test when there is no result, before the optional is dereferenced below.
        QVERIFY(colors);
        QCOMPARE(colors->background, page);
        QCOMPARE(colors->text, letters);
    }

    // One refused colour is enough to give no result at all, whether it is the background or the
    // text; the valid partner is not returned alone.
    void refusedValueResolvesToNothing()
    {
        const QPalette dark = desktop(nearBlack, nearWhite);
        QVERIFY(!ResolvePageColors(ColorValue(0x01000000), systemWindowText, dark));
        QVERIFY(!ResolvePageColors(lightYellow, ColorValue(-1), dark));
    }

    // Black text on a white base are the same colours the "classic" rows above expect as
    // replacements.
    void classicPaletteIsTheLightDesktop()
    {
        const QPalette classic = ClassicPalette();
        QCOMPARE(classic.color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(classic.color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(classic.color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(classic.color(QPalette::Button), QColor(192, 192, 192));
    }
};

QTEST_MAIN(PageColorsTest)
#include "tst_pagecolors.moc"
