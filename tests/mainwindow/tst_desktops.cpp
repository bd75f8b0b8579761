// The main window on other desktops than the light one it was drawn on: the page as it is
// painted on a dark and on a light palette, the layout at a large font, keyboard and pointer use
// of the page selector, and every menu command by keyboard.

#include "support/windowfixture.h"

#include "appearance/pagecolors.h"
#include "formats/settingsfile.h"
#include "mainwindow/menuform.h"
#include "support/desktoplook.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The page as painted: its colour is read from the bottom right corner, which the typed text does
// not reach. The editor gives up the focus first, as the caret inverts what it covers.
Painted paintedPage(QPlainTextEdit &editor)
{
    editor.clearFocus();
    const QImage image = editor.viewport()->grab().toImage();
    return PaintedText(image, QPoint(image.width() - 2, image.height() - 2));
}

// Upright strokes of these letters are painted in the full text colour.
const QString letters = u"HHH MMM III"_s;

// The bounding box of the pixels that differ from the top left one.
QRect inked(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The label's text painted as the label paints it, without the label's edges to stop it: the ink
// of what the label must show whole, in the label's own coordinates.
QRect unclippedText(const QLabel &label)
{
    const QSize size = label.size();
    QImage image(size * 3, QImage::Format_ARGB32_Premultiplied);
    image.fill(label.palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    painter.drawText(QRect(QPoint(size.width(), size.height()), size),
                     int(label.alignment()) | Qt::TextDontClip, label.text());
    painter.end();
    return inked(image).translated(-size.width(), -size.height());
}

// Where a part of the scroll bar lies, in the scroll bar's own coordinates.
QPoint partOf(const QScrollBar &bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

} // namespace

class DesktopsTest : public QObject
{
    Q_OBJECT

private slots:
    void pageReadsOnEveryDesktop_data();
    void pageReadsOnEveryDesktop();
    void pageStaysReadableWhenTheDesktopTurnsDark();
    void largeFontShowsTheWholePageNumber_data();
    void largeFontShowsTheWholePageNumber();
    void largeFontKeepsTheThreeMenusInTheBar_data();
    void largeFontKeepsTheThreeMenusInTheBar();
    void largeFontGrowsTheFixedLayoutInProportion();
    void selectorShowsItsKeyboardFocus_data();
    void selectorShowsItsKeyboardFocus();
    void clickOnTheSelectorLeavesTheFocusWhereItWas_data();
    void clickOnTheSelectorLeavesTheFocusWhereItWas();
    void selectorTurnsPagesByKeyWhileItHasTheFocus_data();
    void selectorTurnsPagesByKeyWhileItHasTheFocus();
    void everyCommandIsReachableByKeyboard_data();
    void everyCommandIsReachableByKeyboard();
};

void DesktopsTest::pageReadsOnEveryDesktop_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<QByteArray>("stored");

    const std::pair<const char *, QPalette> desktops[] = {{"dark", DarkPalette()},
                                                          {"light", LightPalette()}};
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
             qPrintable(u"%1 on %2: %3 : 1"_s.arg(painted.text.name(), painted.background.name())
                            .arg(painted.contrast, 0, 'f', 2)));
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
    QApplication::setPalette(LightPalette());
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.openFirstPage(letters);
    QCOMPARE(paintedPage(f.editor()).text, QColor(0x2e, 0x34, 0x36));

    QApplication::setPalette(DarkPalette());
    QTRY_COMPARE(paintedPage(f.editor()).text, QColor(Qt::black));
    QCOMPARE(paintedPage(f.editor()).background, QColor(0xff, 0xff, 0xc0));
    QCOMPARE(f.settingsWrittenByAbout().foreground, DesignForeground);
}

void DesktopsTest::largeFontShowsTheWholePageNumber_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("design font") << 0;
    QTest::newRow("12 pt") << 12;
    QTest::newRow("20 pt") << 20;
}

void DesktopsTest::largeFontShowsTheWholePageNumber()
{
    QFETCH(int, points);
    DesktopLook look;
    if (points > 0)
        QApplication::setFont(PointFont(points));
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    f.palkki().setValue(20);
    auto *numero = f.window->findChild<QLabel *>(u"Numero"_s);
    QCOMPARE(numero->text(), u"20"_s);

    const QRect whole = unclippedText(*numero);
    QVERIFY(!whole.isEmpty());
    QVERIFY2(QRect(QPoint(), numero->size()).contains(whole),
             qPrintable(u"ink %1,%2 %3 x %4 in a label of %5 x %6"_s.arg(whole.x())
                            .arg(whole.y())
                            .arg(whole.width())
                            .arg(whole.height())
                            .arg(numero->width())
                            .arg(numero->height())));
    QCOMPARE(inked(numero->grab().toImage()), whole);
}

void DesktopsTest::largeFontKeepsTheThreeMenusInTheBar_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("Finnish") << QByteArray("fin\r\n");
    QTest::newRow("English") << QByteArray("usa\r\n");
}

void DesktopsTest::largeFontKeepsTheThreeMenusInTheBar()
{
    QFETCH(QByteArray, stored);
    DesktopLook look;
    QApplication::setFont(PointFont(20));
    WindowFixture f(stored);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QMenuBar *bar = f.window->menuBar();
    const QList<QAction *> menus = bar->actions();
    QCOMPARE(menus.size(), 3);
    for (QAction *menu : menus) {
        const QRect shown = bar->actionGeometry(menu);
        QVERIFY2(!shown.isEmpty() && bar->rect().contains(shown), qPrintable(menu->text()));
    }
    const auto *overflow = bar->findChild<QWidget *>(u"qt_menubar_ext_button"_s);
    QVERIFY(overflow);
    QVERIFY(!overflow->isVisible());
}

void DesktopsTest::largeFontGrowsTheFixedLayoutInProportion()
{
    DesktopLook look;
    QApplication::setFont(PointFont(20));
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
    const QSize client = f.window->centralWidget()->size();
    QVERIFY2(client.width() > 302 && client.height() > 208,
             qPrintable(u"%1 x %2"_s.arg(client.width()).arg(client.height())));
    // The design's 302 x 208 pixels, grown alike in both directions, the controls where they
    // were: the editor over the scroll bar's top edge and a little wider than the window, the
    // label to the right of the scroll bar.
    QVERIFY(qAbs(client.width() * 208.0 / (client.height() * 302.0) - 1) < 0.01);
    const QRect editor = f.editor().geometry();
    const QRect selector = f.palkki().geometry();
    const QRect label = f.window->findChild<QLabel *>(u"Numero"_s)->geometry();
    QVERIFY(editor.width() > client.width());
    QVERIFY(selector.top() <= editor.bottom());
    QVERIFY(label.left() > selector.right());
    QVERIFY(label.top() > editor.bottom());
}

void DesktopsTest::selectorShowsItsKeyboardFocus_data()
{
    QTest::addColumn<int>("points");
    QTest::newRow("design font") << 0;
    QTest::newRow("20 pt") << 20;
}

// The frame is looked for in the window as painted: the editor covers the scroll bar's top edge
// and the client area ends above its bottom edge, and the frame must show on all four sides all
// the same.
void DesktopsTest::selectorShowsItsKeyboardFocus()
{
    QFETCH(int, points);
    DesktopLook look;
    if (points > 0)
        QApplication::setFont(PointFont(points));
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QScrollBar &selector = f.palkki();
    QWidget &client = *f.window->centralWidget();
    // What is seen of the scroll bar: below the editor, inside the client area.
    const QRect bar = selector.geometry();
    const QRect seen =
        QRect(QPoint(bar.left(), f.editor().geometry().bottom() + 1), bar.bottomRight()) &
        client.rect();
    QVERIFY(seen.top() > bar.top());
    QVERIFY(seen.bottom() < bar.bottom());
    const QImage unfocused = client.grab().toImage();

    QTest::keyClick(&f.editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &selector);
    const QImage focused = client.grab().toImage();
    const QColor frame = selector.palette().color(QPalette::Highlight);
    const QPoint middle = seen.center();
    for (const QPoint edge : {QPoint(seen.left(), middle.y()), QPoint(seen.right(), middle.y()),
                              QPoint(middle.x(), seen.top()), QPoint(middle.x(), seen.bottom())}) {
        QVERIFY2(unfocused.pixelColor(edge) != frame,
                 qPrintable(u"(%1, %2) before the focus"_s.arg(edge.x()).arg(edge.y())));
        QVERIFY2(focused.pixelColor(edge) == frame,
                 qPrintable(u"(%1, %2) with the focus"_s.arg(edge.x()).arg(edge.y())));
    }

    QTest::keyClick(&selector, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &f.editor());
    QCOMPARE(client.grab().toImage(), unfocused);
}

void DesktopsTest::clickOnTheSelectorLeavesTheFocusWhereItWas_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("right arrow") << int(QStyle::SC_ScrollBarAddLine) << 1 << 2;
    QTest::newRow("left arrow") << int(QStyle::SC_ScrollBarSubLine) << 5 << 4;
    QTest::newRow("trough right of the thumb") << int(QStyle::SC_ScrollBarAddPage) << 5 << 6;
    QTest::newRow("trough left of the thumb") << int(QStyle::SC_ScrollBarSubPage) << 5 << 4;
}

void DesktopsTest::clickOnTheSelectorLeavesTheFocusWhereItWas()
{
    QFETCH(int, part);
    QFETCH(int, from);
    QFETCH(int, to);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QScrollBar &selector = f.palkki();
    selector.setValue(from);
    QCOMPARE(QApplication::focusWidget(), &f.editor());

    const QPoint at = selector.mapTo(f.window.get(), partOf(selector, QStyle::SubControl(part)));
    QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(selector.value(), to);
    QCOMPARE(QApplication::focusWidget(), &f.editor());

    QTest::keyClicks(QApplication::focusWidget(), u"typed"_s);
    QCOMPARE(f.page(to), u"typed"_s);
    QCOMPARE(f.page(from), QString());
}

void DesktopsTest::selectorTurnsPagesByKeyWhileItHasTheFocus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("page");
    QTest::newRow("right arrow") << int(Qt::Key_Right) << 6;
    QTest::newRow("left arrow") << int(Qt::Key_Left) << 4;
    QTest::newRow("up arrow") << int(Qt::Key_Up) << 6;
    QTest::newRow("down arrow") << int(Qt::Key_Down) << 4;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 6;
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 4;
    QTest::newRow("Home") << int(Qt::Key_Home) << 1;
    QTest::newRow("End") << int(Qt::Key_End) << 20;
}

void DesktopsTest::selectorTurnsPagesByKeyWhileItHasTheFocus()
{
    QFETCH(int, key);
    QFETCH(int, page);
    WindowFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    f.palkki().setValue(5);
    QTest::keyClick(&f.editor(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &f.palkki());

    QTest::keyClick(&f.palkki(), Qt::Key(key));
    QCOMPARE(f.palkki().value(), page);
    QCOMPARE(f.window->findChild<QLabel *>(u"Numero"_s)->text(), QString::number(page));
    QCOMPARE(QApplication::focusWidget(), &f.palkki());
}

void DesktopsTest::everyCommandIsReachableByKeyboard_data()
{
    QTest::addColumn<QByteArray>("language");
    QTest::newRow("no language") << QByteArray();
    QTest::newRow("fin") << QByteArray("fin");
    QTest::newRow("usa") << QByteArray("usa");
}

// Without a mouse every command of the bar is a few keys away: Alt and the menu's own letter open
// the menu at its first item, and Down leads through the others, as Enter would run them. The
// colour menu opens by key too (EditCommandsTest), and its items have access keys.
void DesktopsTest::everyCommandIsReachableByKeyboard()
{
    QFETCH(QByteArray, language);
    WindowFixture f(language + "\r\n12648447\r\n-2147483640\r\n");
    f.window->show();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QSet<Qt::Key> letters;
    for (QAction *entry : f.window->menuBar()->actions()) {
        const QKeySequence key = QKeySequence::mnemonic(entry->text());
        QVERIFY2(!key.isEmpty(), qPrintable(entry->text()));
        letters.insert(key[0].key());
        QMenu *menu = entry->menu();
        QTest::keyClick(f.window.get(), key[0].key(), Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), menu);
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            QVERIFY2(menu->activeAction() == item, qPrintable(item->text()));
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(f.window->menuBar(), Qt::Key_Escape);
        QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    }
    QCOMPARE(letters.size(), 3);
    for (const QAction *item : f.window->Menu().mnuValikko()->actions())
        QVERIFY2(!QKeySequence::mnemonic(item->text()).isEmpty(), qPrintable(item->text()));
    QCOMPARE(QApplication::focusWidget(), &f.editor());
}

QTEST_MAIN(DesktopsTest)
#include "tst_desktops.moc"
