// Colour values and the colours they stand for: ordinary colours byte by byte, system colours
// from the application palette, and the values that stand for no colour.

#include "appearance/colorvalue.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

// Checks the conversion in both directions. ToQColor yields an empty optional for values that
// stand for no colour, and system colours are looked up in a palette. FromQColor is checked on
// ordinary colours, including some built with alpha or another colour model.
class ColorValueTest : public QObject
{
    Q_OBJECT

private slots:
    void ordinaryColours_data();
    void ordinaryColours();
    void systemColours_data();
    void systemColours();
    void systemColoursOfAGivenPalette();
    void refusedValues_data();
    void refusedValues();
    void fromQColorDropsAlphaAndModel();
    void everyStandardSystemColourIsKnown();
};

void ColorValueTest::ordinaryColours_data()
{
    QTest::addColumn<ColorValue>("value");
    QTest::addColumn<QColor>("color");

    QTest::newRow("black") << ColorValue(0) << QColor(0, 0, 0);
    QTest::newRow("red in the low byte") << ColorValue(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("green in the middle byte") << ColorValue(0x00FF00) << QColor(0, 255, 0);
    QTest::newRow("blue in the high byte") << ColorValue(0xFF0000) << QColor(0, 0, 255);
    // 12648447 is 0xC0FFFF: red 255 and green 255 in the lower bytes, blue 192 in the high one.
    QTest::newRow("light yellow") << ColorValue(12648447) << QColor(255, 255, 192);
    // No two bytes are equal, so swapping red and blue would show, which black or white would not
    // reveal.
    QTest::newRow("every byte different") << ColorValue(0x123456) << QColor(0x56, 0x34, 0x12);
    QTest::newRow("white") << ColorValue(0xFFFFFF) << QColor(255, 255, 255);
}

void ColorValueTest::ordinaryColours()
{
    QFETCH(ColorValue, value);
    QFETCH(QColor, color);

    // Comparing optionals makes a missing colour an ordinary test failure instead of a dereference
    // of nothing.
    QCOMPARE(ToQColor(value), std::optional<QColor>(color));
    QCOMPARE(FromQColor(color), value);
}

// Each row pairs a system index with the palette group and role expected for it. Both enums are
// stored as int and cast back in the test.
void ColorValueTest::systemColours_data()
{
    QTest::addColumn<ColorValue>("value");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");

    // A system colour is its index with the top bit set: index 5 becomes 0x80000005.
    const auto system = [](int index) { return ColorValue(0x80000000u | unsigned(index)); };
    QTest::newRow("5 window") << system(5) << int(QPalette::Active) << int(QPalette::Base);
    QTest::newRow("8 window text") << system(8) << int(QPalette::Active) << int(QPalette::Text);
    QTest::newRow("15 button face") << system(15) << int(QPalette::Active) << int(QPalette::Button);
    QTest::newRow("18 button text")
        << system(18) << int(QPalette::Active) << int(QPalette::ButtonText);
    QTest::newRow("13 highlight") << system(13) << int(QPalette::Active)
                                  << int(QPalette::Highlight);
    QTest::newRow("14 highlight text")
        << system(14) << int(QPalette::Active) << int(QPalette::HighlightedText);
    // Grey text takes the Text role from the Disabled group; the other rows use Active.
    QTest::newRow("17 grey text") << system(17) << int(QPalette::Disabled) << int(QPalette::Text);
    QTest::newRow("4 menu") << system(4) << int(QPalette::Active) << int(QPalette::Window);
    QTest::newRow("7 menu text") << system(7) << int(QPalette::Active) << int(QPalette::WindowText);
    QTest::newRow("24 tooltip background")
        << system(24) << int(QPalette::Active) << int(QPalette::ToolTipBase);
}

void ColorValueTest::systemColours()
{
    QFETCH(ColorValue, value);
    QFETCH(int, group);
    QFETCH(int, role);

    // ColorValue is signed, so the top bit makes system colours negative. Code that compares or
    // shifts these values must allow for that.
    QVERIFY(value < 0);
    // Read from the palette at run time, so the test holds under whatever theme the desktop has.
    const QColor expected =
        QGuiApplication::palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QCOMPARE(ToQColor(value), std::optional<QColor>(expected));
}

// A palette passed in replaces the application's for system colours. It leaves ordinary colours
// alone, and it does not make an unknown index valid: 0x19 is 25, one past the last known index.
void ColorValueTest::systemColoursOfAGivenPalette()
{
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    QCOMPARE(ToQColor(ColorValue(0x80000005u), dark), QColor(0x24, 0x24, 0x24));
    QCOMPARE(ToQColor(ColorValue(0x80000008u), dark), QColor(0xee, 0xee, 0xee));
    QCOMPARE(ToQColor(ColorValue(12648447), dark), QColor(255, 255, 192));
    QCOMPARE(ToQColor(ColorValue(0x80000019u), dark), std::nullopt);
}

// Values whose high byte is neither 0 nor 0x80 are refused, and so are system values with an index
// above 24.
void ColorValueTest::refusedValues_data()
{
    QTest::addColumn<ColorValue>("value");

    QTest::newRow("palette index, high byte 1") << ColorValue(0x01000000);
    QTest::newRow("palette relative, high byte 2") << ColorValue(0x02FFFFFF);
    QTest::newRow("high byte 0x7F") << ColorValue(0x7F000000);
    // As 32 bits this is 0xFF000000; the minus one below is 0xFFFFFFFF. Both are negative like the
    // system colours, so the sign alone does not identify one.
    QTest::newRow("high byte 0xFF") << ColorValue(-16777216);
    QTest::newRow("minus one") << ColorValue(-1);
    QTest::newRow("system index 25") << ColorValue(0x80000019u);
    // The low byte is 5, the valid window index. The value is refused because the whole index,
    // 0x105 or 261, counts and not just its last byte.
    QTest::newRow("system index in the middle byte") << ColorValue(0x80000105u);
    QTest::newRow("system, every low bit set") << ColorValue(0x80FFFFFFu);
}

void ColorValueTest::refusedValues()
{
    QFETCH(ColorValue, value);

    QCOMPARE(ToQColor(value), std::nullopt);
}

void ColorValueTest::fromQColorDropsAlphaAndModel()
{
    // Full transparency has no effect: 30, 20, 10 become 1E, 14, 0A with blue highest.
    QCOMPARE(FromQColor(QColor(10, 20, 30, 0)), ColorValue(0x1E140A));
    // Hue 0 at full saturation and value is pure red, and CMYK without ink is white, so the colour
    // has to be turned into RGB before its bytes are taken.
    QCOMPARE(FromQColor(QColor::fromHsv(0, 255, 255)), ColorValue(0x0000FF));
    QCOMPARE(FromQColor(QColor::fromCmyk(0, 0, 0, 0)), ColorValue(0xFFFFFF));
}

void ColorValueTest::everyStandardSystemColourIsKnown()
{
    // Covers the 25 indexes from 0 to 24 without a gap; the message names the index that failed.
    for (unsigned index = 0; index <= 24; ++index)
        QVERIFY2(ToQColor(ColorValue(0x80000000u | index)).has_value(),
                 qPrintable(QString::number(index)));
}

// The application palette used above needs the application object this macro creates.
QTEST_MAIN(ColorValueTest)
#include "tst_colorvalue.moc"
