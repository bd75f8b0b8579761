// The main window as it starts: layout, menus, the page selector, typing into pages, the bridge
// between the editor and the pages, and the shortcuts while the editor has the focus.

#include "support/windowfixture.h"

#include "about/aboutbox.h"
#include "about/frmabout.h"
#include "formats/programfiles.h"
#include "mainwindow/menuform.h"
#include "notebook/editortext.h"
#include "notebook/notebook.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives whole main windows, a fresh fixture in each test, through keys, menu commands and the
// page selector, and reads the result on two sides: what the widgets show and what the notebook
// holds. Typed text is followed from the editor to its page and back again after a page turn.
// Tests that need focus, shortcuts or screen geometry show the window and wait for it first; the
// rest work on a window that was not shown. The last ones follow the About command, from the
// settings file it writes to the language of its window.
QLabel &numero(const WindowFixture &f)
{
    return *f.window->findChild<QLabel *>(u"Numero"_s);
}

} // namespace

class OhjelmaTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithAnEmptyUntitledNotebook()
    {
        WindowFixture f;
        const Notebook &notebook = f.window->currentNotebook();
        QCOMPARE(f.window->windowTitle(), u"Norvelo Vihkura 99"_s);
        QVERIFY(!notebook.Modified());
        QCOMPARE(notebook.CurrentPath(), UntitledPath(f.folder.path()));
        // An untitled notebook has a path from the start, and the editor's tooltip gives it in
        // full.
        QCOMPARE(shownToolTip(f.editor()), UntitledPath(f.folder.path()));
        for (const QString &page : notebook.Pages())
            QVERIFY(page.isEmpty());
        QCOMPARE(f.editor().toPlainText(), QString());
        QCOMPARE(f.palkki().value(), 1);
        QCOMPARE(numero(f).text(), u"1"_s);
        QVERIFY(f.test.dialogs.shown().isEmpty());
    }

    void opensWithTheFocusInTheEditor()
    {
        WindowFixture f;
        f.window->show();
        // A widget gets the application's focus only when its window is active, so every key sent
        // before that could miss its target.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QCOMPARE(QApplication::focusWidget(), &f.editor());
        // Tab has to move the focus and not type a tab character; the last line of the test checks
        // that the page stayed empty.
        QTest::keyClick(&f.editor(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &f.palkki());
        QTest::keyClick(&f.palkki(), Qt::Key_Right);
        QCOMPARE(numero(f).text(), u"2"_s);
        // Right and then Left go from 2 to 3 and back to 2, so both directions are tried away from
        // the ends.
        QTest::keyClick(&f.palkki(), Qt::Key_Right);
        QTest::keyClick(&f.palkki(), Qt::Key_Left);
        QCOMPARE(numero(f).text(), u"2"_s);
        QTest::keyClick(&f.palkki(), Qt::Key_End);
        QCOMPARE(numero(f).text(), u"20"_s);
        // At the last page another step must neither wrap round to 1 nor go past 20.
        QTest::keyClick(&f.palkki(), Qt::Key_Right);
        QCOMPARE(f.palkki().value(), 20);
        // Goes back to page 1, where the Tab was pressed, so that the final look at the text is at
        // that page.
        QTest::keyClick(&f.palkki(), Qt::Key_Home);
        QTest::keyClick(&f.palkki(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &f.editor());
        QCOMPARE(f.editor().toPlainText(), QString());
    }

    void hasAFixedSizeWithTheStoredLayout_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("geometry");
        // Twips at 15 a pixel, overlaps kept.
        QTest::newRow("Palkki") << u"Palkki"_s << QRect(0, 192, 273, 17);
        // The overlaps show in the numbers: this editor covers rows 0 to 192 while the selector
        // starts at row 192, and its width of 305 goes past the 302 of the central widget.
        QTest::newRow("Teksti") << u"Teksti"_s << QRect(0, 0, 305, 193);
        QTest::newRow("Numero") << u"Numero"_s << QRect(274, 194, 29, 13);
    }

    void hasAFixedSizeWithTheStoredLayout()
    {
        QFETCH(QString, control);
        QFETCH(QRect, geometry);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto *widget = f.window->findChild<QWidget *>(control);
        // A wrong object name would give null, so the test stops here instead of crashing on the
        // next line.
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(f.window->centralWidget()->size(), QSize(302, 208));
        // Equal minimum and maximum sizes are what make the window fixed, whatever the platform's
        // frame offers.
        QCOMPARE(f.window->minimumSize(), f.window->maximumSize());
        QVERIFY(!(f.window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(f.window->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    void screenReadersHearTheMenusLanguage_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("settings");
        QTest::addColumn<QStringList>("before"); // editor, page selector, File menu
        QTest::addColumn<QStringList>("after");  // the same after Ctrl+T
        // The editor's name carries the page number 7 because the test turns to page 7 before it
        // listens. The menu's name comes without the "&" of its caption.
        const QStringList finnish{u"Sivun 7 teksti"_s, u"Sivu"_s, u"Tiedosto"_s};
        const QStringList english{u"Text of page 7"_s, u"Page"_s, u"File"_s};
        // Without a language the window speaks Finnish, so the first toggle leads to English just
        // as it does from "fin".
        QTest::newRow("no language") << std::optional<QByteArray>() << finnish << english;
        QTest::newRow("fin") << std::optional<QByteArray>("fin\r\n") << finnish << english;
        QTest::newRow("usa") << std::optional<QByteArray>("usa\r\n") << english << finnish;
    }

    // What a screen reader hears is words for people in the menus' language: the window's
    // caption, the page number on the label, the editor named with its page and described by the
    // notebook file's name (the tooltip keeps the whole path), the page selector as a spin button
    // with the page out of the pages, the menus by their captions.
    void screenReadersHearTheMenusLanguage()
    {
        QFETCH(std::optional<QByteArray>, settings);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        WindowFixture f(settings);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.showPage(7);
        // Qt returns null for an object without an accessible interface; the text given instead
        // makes the comparison fail readably.
        const auto name = [](QObject *part) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(part);
            return accessible ? accessible->text(QAccessible::Name) : u"(not accessible)"_s;
        };
        // Asks for the interfaces anew at each call, so the same lambda serves before and after
        // the toggle. The first child of the menu bar is the File menu.
        const auto heard = [&] {
            QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(f.window->menuBar());
            QAccessibleInterface *file = bar && bar->childCount() > 0 ? bar->child(0) : nullptr;
            return QStringList{name(&f.editor()), name(&f.palkki()),
                               file ? file->text(QAccessible::Name) : u"(no menu)"_s};
        };
        QCOMPARE(name(f.window.get()), u"Norvelo Vihkura 99"_s);
        QCOMPARE(name(&numero(f)), u"7"_s);
        QAccessibleInterface *selector = QAccessible::queryAccessibleInterface(&f.palkki());
        // Both interfaces are optional and may be null, so they are checked before the lines below
        // go through them.
        QVERIFY(selector && selector->valueInterface() && selector->textInterface());
        QCOMPARE(selector->role(), QAccessible::SpinBox);
        QCOMPARE(selector->valueInterface()->currentValue().toInt(), 7);
        QCOMPARE(selector->valueInterface()->minimumValue().toInt(), 1);
        QCOMPARE(selector->valueInterface()->maximumValue().toInt(), 20);
        QCOMPARE(selector->text(QAccessible::Value), u"7 / 20"_s);
        QAccessibleTextInterface *shown = selector->textInterface();
        QCOMPARE(shown->text(0, shown->characterCount()), u"7 / 20"_s);
        QCOMPARE(heard(), before);

        f.window->mnuKieli_Click();
        // No page is turned between the toggle and this check: the names must change with the
        // language at once.
        QCOMPARE(heard(), after);
        QCOMPARE(name(f.window.get()), u"Norvelo Vihkura 99"_s);
        f.showPage(8);
        QCOMPARE(name(&numero(f)), u"8"_s);
        // Turns "Text of page 7" into "Text of page 8", or the same in Finnish. replace() changes
        // the entry inside the list itself, which is harmless only because the list is not
        // compared again.
        QCOMPARE(name(&f.editor()), after.first().replace(u'7', u'8'));
        QCOMPARE(selector->text(QAccessible::Value), u"8 / 20"_s);
        QAccessibleInterface *editor = QAccessible::queryAccessibleInterface(&f.editor());
        QCOMPARE(editor->text(QAccessible::Description), u"Nimetön.vhk"_s);
        QCOMPARE(shownToolTip(f.editor()), UntitledPath(f.folder.path()));
    }

    void editorAndSelectorAreSetUp()
    {
        WindowFixture f;
        QCOMPARE(f.editor().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(f.editor().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Lines wrap at the editor's width, which matters since both scroll bars are switched off.
        QCOMPARE(f.editor().lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(f.palkki().orientation(), Qt::Horizontal);
        QCOMPARE(f.palkki().minimum(), 1);
        QCOMPARE(f.palkki().maximum(), 20);
        QCOMPARE(f.palkki().singleStep(), 1);
        // Qt's own page step is 10; with 1, Page Down or a click beside the thumb turns a single
        // page.
        QCOMPARE(f.palkki().pageStep(), 1);
        QVERIFY(numero(f).alignment() & Qt::AlignHCenter);
    }

    void hasTheMenusOfTheDesign_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("shortcuts");
        // The three lists run in parallel, one entry for each action in menu order. A separator
        // has a name but an empty caption and shortcut, and leaving its entry out would shift all
        // that follow.
        QTest::newRow("Tiedosto") << u"mnuTiedosto"_s
                                  << QStringList{u"mnuUusi"_s,
                                                 u"mnuAvaa"_s,
                                                 u"mnuTallenna"_s,
                                                 u"mnuTallennaNimella"_s,
                                                 u"mnuTiedostoViiva1"_s,
                                                 u"mnuTulosta"_s,
                                                 u"mnuTulostimenAsetukset"_s,
                                                 u"mnuTiedostoViiva2"_s,
                                                 u"mnuLopeta"_s}
                                  << QStringList{u"&Uusi"_s,
                                                 u"&Avaa..."_s,
                                                 u"&Tallenna"_s,
                                                 u"Tallenna &nimellä..."_s,
                                                 QString(),
                                                 u"T&ulosta..."_s,
                                                 u"Tulo&stimen asetukset..."_s,
                                                 QString(),
                                                 u"&Lopeta"_s}
                                  << QStringList{u"Ctrl+N"_s, u"Ctrl+O"_s, u"Ctrl+S"_s,
                                                 QString(),   QString(),   u"Ctrl+P"_s,
                                                 QString(),   QString(),   QString()};
        QTest::newRow("Muokkaa") << u"mnuMuokkaa"_s
                                 << QStringList{u"mnuLeikkaa"_s, u"mnuKopioi"_s,
                                                u"mnuLiita"_s,   u"mnuMuokkaaViiva"_s,
                                                u"mnuKieli"_s,   u"mnuMuokkaaViiva2"_s,
                                                u"mnuEtsi"_s}
                                 << QStringList{u"&Leikkaa"_s, u"&Kopioi"_s,         u"L&iitä"_s,
                                                QString(),     u"Finnish/English"_s, QString(),
                                                u"&Etsi..."_s}
                                 << QStringList{u"Ctrl+X"_s, u"Ctrl+C"_s, u"Ctrl+V"_s, QString(),
                                                u"Ctrl+T"_s, QString(),   u"Ctrl+F"_s};
        QTest::newRow("Ohje") << u"mnuOhje"_s << QStringList{u"mnuTietoja"_s}
                              << QStringList{u"Tietoja..."_s} << QStringList{QString()};
    }

    void hasTheMenusOfTheDesign()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, shortcuts);
        WindowFixture f;
        auto *shown = f.window->findChild<QMenu *>(menu);
        QVERIFY(shown);
        const QList<QAction *> actions = shown->actions();
        // Must come before the loop, which uses one index for the actions and the lists alike.
        QCOMPARE(actions.size(), items.size());
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), items[i]);
            // Separators are known by "Viiva" in their object name, as in mnuTiedostoViiva1, so a
            // new separator has to follow that naming.
            QCOMPARE(actions[i]->isSeparator(), items[i].contains(u"Viiva"_s));
            if (!actions[i]->isSeparator())
                QCOMPARE(actions[i]->text(), captions[i]);
            // toString() gives the portable form by default, so "Ctrl+N" is right on each platform
            // and in each locale.
            QCOMPARE(actions[i]->shortcut().toString(), shortcuts[i]);
            QVERIFY(actions[i]->isEnabled());
            QVERIFY(!actions[i]->isChecked());
        }
    }

    void menuBarHoldsTheThreeMenusInOrder()
    {
        WindowFixture f;
        QStringList captions;
        // The menu bar holds one action for each menu, and its text is the menu's title.
        for (const QAction *menu : f.window->menuBar()->actions())
            captions.append(menu->text());
        QCOMPARE(captions, (QStringList{u"&Tiedosto"_s, u"&Muokkaa"_s, u"&Ohje"_s}));
    }

    void pageSwitchShowsThePageAndItsNumber_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("2") << 2;
        QTest::newRow("7") << 7;
        QTest::newRow("20") << 20;
    }

    void pageSwitchShowsThePageAndItsNumber()
    {
        QFETCH(int, page);
        WindowFixture f;
        f.showPage(page);
        QTest::keyClicks(&f.editor(), u"text of this page"_s);
        // Page 1 is empty, so text left in the editor from the other page would show up here.
        f.showPage(1);
        QCOMPARE(f.editor().toPlainText(), QString());
        QCOMPARE(numero(f).text(), u"1"_s);
        f.showPage(page);
        QCOMPARE(numero(f).text(), QString::number(page));
        QCOMPARE(f.editor().toPlainText(), u"text of this page"_s);
    }

    // Dragging the thumb turns no page until it is let go.
    void dragTurnsThePageWhenReleased()
    {
        WindowFixture f;
        // Acts as a mouse button held on the thumb: setSliderPosition() then moves the thumb as a
        // drag does.
        f.palkki().setSliderDown(true);
        f.palkki().setSliderPosition(5);
        QCOMPARE(numero(f).text(), u"1"_s);
        QVERIFY(!f.window->currentNotebook().Modified());
        // On release Qt takes over the position the thumb has reached, so page 5 appears without a
        // further call.
        f.palkki().setSliderDown(false);
        QCOMPARE(numero(f).text(), u"5"_s);
        QCOMPARE(f.palkki().value(), 5);
    }

    void firstShownInTheMiddleOfTheScreen()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Measured from the centre of the frame to the centre of the available area, which leaves
        // out taskbars and panels.
        const QPoint offset =
            f.window->frameGeometry().center() - f.window->screen()->availableGeometry().center();
        // A frame the platform draws may shift it by its own width.
        QVERIFY2(qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4,
                 qPrintable(u"%1, %2"_s.arg(offset.x()).arg(offset.y())));
    }

    // Reading other pages changes nothing, so Exit does not ask about a notebook nobody changed;
    // typing after the turn does mark it.
    void pageTurnLeavesTheNotebookUnmodified()
    {
        WindowFixture f;
        f.showPage(2);
        f.showPage(3);
        QVERIFY(!f.window->currentNotebook().Modified());
        // The turn away from page 2 must not store anything there, not even a line end.
        QCOMPARE(f.page(2), QString());
        QTest::keyClicks(&f.editor(), u"x"_s);
        QVERIFY(f.window->currentNotebook().Modified());
        // The letter belongs to page 3, the page shown last, although three pages have been in the
        // editor by then.
        QCOMPARE(f.page(3), u"x"_s);
    }

    // Only a page read with a line too long to edit is shown read-only; one given such a line in
    // this run was edited as it is and stays so, unbroken, after a page turn.
    void typedLongLineStaysEditable()
    {
        WindowFixture f;
        // Ten characters over the limit, so the line would be too long to edit if it had been read
        // from a file.
        const QString line(LongestEditableLine + 10, u'x');
        f.showPage(2, line);
        // Turning away and back makes the editor take the page from the notebook again, which is
        // the moment when it could become read-only or have its line split.
        f.showPage(3);
        f.showPage(2);
        QVERIFY(!f.editor().isReadOnly());
        QCOMPARE(f.editor().toPlainText(), line);
        QCOMPARE(f.page(2), line);
    }

    void typedTextStaysOnItsPage()
    {
        WindowFixture f;
        f.showPage(3);
        QTest::keyClicks(&f.editor(), u"abc"_s);
        f.showPage(4);
        QCOMPARE(f.editor().toPlainText(), QString());
        f.showPage(3);
        QCOMPARE(f.editor().toPlainText(), u"abc"_s);
        QCOMPARE(f.page(3), u"abc"_s);
        QCOMPARE(f.page(4), QString());
        // Samples the neighbours and both ends, where a page number that is off by one would put
        // the text.
        for (int page : {1, 2, 5, 20})
            QCOMPARE(f.page(page), QString());
    }

    void typingMarksTheNotebookModified()
    {
        WindowFixture f;
        QTest::keyClick(&f.editor(), Qt::Key_X);
        QVERIFY(f.window->currentNotebook().Modified());
    }

    void typedLinesAreStoredWithCrLf()
    {
        WindowFixture f;
        QTest::keyClicks(&f.editor(), u"x"_s);
        QTest::keyClick(&f.editor(), Qt::Key_Return);
        QTest::keyClicks(&f.editor(), u"y"_s);
        // Shift+Return puts a line separator into the editor and not a new paragraph. Both must
        // reach the page as CR LF, or this break would be stored as a stray character.
        QTest::keyClick(&f.editor(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&f.editor(), u"z"_s);
        QCOMPARE(f.page(1), u"x\r\ny\r\nz"_s);
    }

    // Whatever the program puts into the editor, the page reads back as the same text.
    void pageReadsAsTheEditorShowsIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("one line") << u"abc"_s;
        QTest::newRow("two lines") << u"x\r\ny"_s;
        QTest::newRow("line end at the end") << u"abc\r\n"_s;
        QTest::newRow("empty lines") << u"\r\n\r\n\r\n"_s;
        // Qt's toPlainText() turns a no-break space into an ordinary one, so a page filled from it
        // would lose this character.
        QTest::newRow("no-break space") << u"a\u00a0b"_s;
        QTest::newRow("tab and blanks") << u"\ta  b \r\n  "_s;
        QTest::newRow("letters beyond ASCII") << u"äö€ ÅÉ"_s;
    }

    void pageReadsAsTheEditorShowsIt()
    {
        QFETCH(QString, text);
        WindowFixture f;
        // Gives the paste something to replace. In the "empty" row this matters most: pasting an
        // empty text over the selection has to leave the page empty, not with "old" on it.
        QTest::keyClicks(&f.editor(), u"old"_s);
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->setText(text);
        f.editor().selectAll();
        f.window->mnuLiita_Click();
        QCOMPARE(f.page(1), text);
        // Loads the page into the editor again from the notebook, so the text has made the whole
        // round before it is compared once more.
        f.showPage(2);
        f.showPage(1);
        QCOMPARE(f.page(1), text);
        // The editor holds each line end as one character and the page as two: "x\r\ny" has 4
        // characters and one line end, so the raw text must have 3. A CR left in the editor would
        // make it longer.
        QCOMPARE(f.editor().document()->toRawText().size(), text.size() - text.count(u"\r\n"_s));
    }

    void pageOfALineWithANoBreakSpaceTypedKeepsIt()
    {
        // The same character as in the table above, but typed, so it enters through the key
        // handling and not through the paste command.
        WindowFixture f;
        QTest::keyClicks(&f.editor(), u"a\u00a0b"_s);
        QCOMPARE(f.page(1), u"a\u00a0b"_s);
    }

    // The editor claims Ctrl+C, Ctrl+X and Ctrl+V for itself; the menu commands must still run,
    // once for each key.
    void shortcutsReachTheMenuFromTheEditor_data()
    {
        QTest::addColumn<QString>("item");
        // The key is kept as an int in the table and turned back into Qt::Key where it is pressed.
        QTest::addColumn<int>("key");
        QTest::newRow("copy") << u"mnuKopioi"_s << int(Qt::Key_C);
        QTest::newRow("cut") << u"mnuLeikkaa"_s << int(Qt::Key_X);
        QTest::newRow("paste") << u"mnuLiita"_s << int(Qt::Key_V);
        QTest::newRow("language") << u"mnuKieli"_s << int(Qt::Key_T);
        QTest::newRow("find") << u"mnuEtsi"_s << int(Qt::Key_F);
    }

    void shortcutsReachTheMenuFromTheEditor()
    {
        QFETCH(QString, item);
        QFETCH(int, key);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClicks(&f.editor(), u"abc"_s);
        // Copy and cut need a selection to work on.
        f.editor().selectAll();
        QSignalSpy triggered(f.window->findChild<QAction *>(item), &QAction::triggered);
        QTest::keyClick(&f.editor(), Qt::Key(key), Qt::ControlModifier);
        // Exactly one: 0 would mean that the editor kept the key for itself, 2 that the command
        // ran twice for one key.
        QCOMPARE(triggered.count(), 1);
    }

    void copyFromTheEditorGoesThroughTheMenuCommand()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClicks(&f.editor(), u"one"_s);
        QTest::keyClick(&f.editor(), Qt::Key_Return);
        QTest::keyClicks(&f.editor(), u"two"_s);
        f.editor().selectAll();
        QTest::keyClick(&f.editor(), Qt::Key_C, Qt::ControlModifier);
        // The menu command puts the lines on the clipboard with the desk's line ends.
        QCOMPARE(QGuiApplication::clipboard()->text(), OnTheDesk(u"one\ntwo"_s));
    }

    void editorKeepsItsOwnUndoAndSelectAll()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClicks(&f.editor(), u"abc"_s);
        // Ctrl+A and Ctrl+Z belong to no menu item, so the editor must still handle them itself.
        QTest::keyClick(&f.editor(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.editor().textCursor().selectedText(), u"abc"_s);
        QTest::keyClick(&f.editor(), Qt::Key_Z, Qt::ControlModifier);
        // One undo takes back all three letters, since Qt joins letters typed in a row into one
        // step.
        QCOMPARE(f.editor().toPlainText(), QString());
        QCOMPARE(f.page(1), QString());
    }

    void aboutWritesTheSettingsFirst()
    {
        WindowFixture f(QByteArray("usa\r\n0\r\n255\r\n"));
        // The window has read its settings by now, so a file found later can only have been
        // written by the command.
        QFile::remove(f.settingsPath());
        f.window->findChild<QAction *>(u"mnuTietoja"_s)->trigger();
        QVERIFY(f.settingsFile().startsWith("usa\r\n"));
        QCOMPARE(f.window->about().languageCode(), u"usa"_s);
        QVERIFY(f.window->about().window());
    }

    // The About command writes the settings also while its window is open; the open window keeps
    // the language it was loaded with until it is closed and loaded again.
    void aboutKeepsItsLanguageWhileOpen()
    {
        WindowFixture f(QByteArray("usa\r\n0\r\n255\r\n"));
        QAction *about = f.window->findChild<QAction *>(u"mnuTietoja"_s);
        about->trigger();
        // Turns null when the window is deleted, which is how the test later sees it go without
        // touching a dead object.
        QPointer<frmAbout> open = f.window->about().window();
        QVERIFY(open);
        QCOMPARE(open->windowTitle(), u"About Vihkura 99"_s);

        f.window->mnuKieli_Click();
        // Removed again, so the file checked below must come from the second command, run while
        // the window is still open.
        QFile::remove(f.settingsPath());
        about->trigger();
        QVERIFY(f.settingsFile().startsWith("fin\r\n"));
        // The same window as before: the command must not open a second one beside it.
        QCOMPARE(f.window->about().window(), open.data());
        QCOMPARE(open->windowTitle(), u"About Vihkura 99"_s);

        open->cmdOK_Click();
        // The window need not be gone when the click returns, so the check lets events run and
        // tries again until it is.
        QTRY_VERIFY(!open);
        about->trigger();
        QVERIFY(f.window->about().window());
        // Only the newly loaded window takes the language chosen before, here Finnish after the
        // toggle from "usa".
        QCOMPARE(f.window->about().window()->windowTitle(), u"Tietoja ohjelmasta Vihkura 99"_s);
    }
};

QTEST_MAIN(OhjelmaTest)
#include "tst_ohjelma.moc"
