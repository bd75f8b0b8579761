// The Edit menu's clipboard commands, the editor's right click and Menu key and the context
// menu's colour commands, on the real main window with the offscreen platform's clipboard and
// scripted colour dialogs.

#include "support/windowfixture.h"

#include "appearance/colorvalue.h"
#include "formats/settingsfile.h"
#include "mainwindow/menuform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>

using namespace Qt::Literals::StringLiterals;

namespace {

// Selects characters [start, end) of the editor; start == end puts the caret there.
void select(QPlainTextEdit &editor, int start, int end)
{
    // textCursor() returns a copy, so moving it changes nothing on screen until setTextCursor()
    // hands it back. Positions count a line break as one character, even where the page text has
    // CR LF: in "ab\r\ncd", the range 1 to 4 covers b, the break and c.
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(start);
    // KeepAnchor leaves the anchor at start and moves the caret to end, which is why equal values
    // give a bare caret and no selection.
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

// Clicks into the editor through the window system, as a user's click arrives: the toolkit then
// also raises its own context menu request after a right button press.
void clickEditor(Ohjelma &window, QPlainTextEdit &editor, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers = {})
{
    // The point is in the viewport's coordinates, but a click sent to a QWindow takes window
    // coordinates. The window must have been shown first, because windowHandle() is null until the
    // native window exists.
    const QPoint at = editor.viewport()->mapTo(&window, QPoint(40, 30));
    QTest::mouseClick(window.windowHandle(), button, modifiers, at);
}

// Looks the action up by object name. An unknown name gives null, which callers dereference or spy
// on unchecked, so the names in the tests must match the window's exactly.
QAction *action(const Ohjelma &window, const QString &name)
{
    return window.findChild<QAction *>(name);
}

// The pop-up that is open, once the window system has made it the active window; nothing before
// that. A pop-up closed before its activation has arrived leaves the closed pop-up activated
// afterwards, and no window with the keyboard.
QWidget *activatedPopup()
{
    QWidget *popup = QApplication::activePopupWidget();
    // A pop-up counts as ready when it has a native window and that window holds the keyboard
    // focus. Until then callers get null and ask again at their next timer tick.
    if (!popup || !popup->windowHandle() || QGuiApplication::focusWindow() != popup->windowHandle())
        return nullptr;
    return popup;
}

// Every pop-up that opens while a click is delivered: its object name and item captions. Each is
// closed as soon as it is seen, so that a modal menu returns.
class PopupWatcher : public QObject
{
public:
    // A snapshot of one pop-up, copied out as plain values because the menu is closed straight
    // after it is taken.
    struct Popup
    {
        QString name;
        QStringList items;
        // In global coordinates, since a pop-up is a top-level widget; tests compare it with
        // mapToGlobal() results or the cursor position.
        QPoint position;
        // The item current as the menu opened, empty when none was.
        QString current;
    };

    PopupWatcher()
    {
        // A modal menu runs its own event loop inside the click or key call that opened it, so the
        // test's next statement cannot run until the menu closes. The timer fires in that inner
        // loop and does the looking. Create the watcher before sending the event, or nothing will
        // close the menu.
        connect(&m_timer, &QTimer::timeout, this, &PopupWatcher::look);
        m_timer.start(1);
    }

    // One entry for each pop-up, in the order they opened. A size of 1 therefore proves that no
    // second menu followed the first.
    QList<Popup> seen;

private:
    void look()
    {
        QWidget *popup = activatedPopup();
        if (!popup)
            return;
        // Everything is read before close(), because a closed menu no longer has a current item to
        // report.
        Popup shown{popup->objectName(), {}, popup->pos(), {}};
        for (const QAction *item : popup->actions())
            shown.items.append(item->text());
        // A pop-up that is not a QMenu fails the cast and leaves the current item empty.
        if (const auto *menu = qobject_cast<QMenu *>(popup); menu && menu->activeAction())
            shown.current = menu->activeAction()->text();
        seen.append(shown);
        // Closing ends the menu's event loop and keeps the next tick from recording the same
        // pop-up twice.
        popup->close();
    }

    QTimer m_timer;
};

// The same colour as 12648447 in the settings texts below. That number is 0xC0FFFF with red in the
// lowest byte: red 255, green 255, blue 192.
const QString lightYellow = u"#ffffc0"_s;

} // namespace

// Each test builds its own WindowFixture, so window, notebook and settings do not carry over
// between rows. The clipboard belongs to the application and does carry over, which is why init()
// resets it. A slot ending in _data fills the table for the test of the same name, and column
// names there must match the QFETCH names.
class EditCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void copyGivesTheSelection_data();
    void copyGivesTheSelection();
    void cutMovesTheSelectionIntoThePage_data();
    void cutMovesTheSelectionIntoThePage();
    void pasteReplacesTheSelection_data();
    void pasteReplacesTheSelection();
    void pasteGoesToTheSelectedPage();
    void unusableClipboardLeavesEditorAndPage_data();
    void unusableClipboardLeavesEditorAndPage();
    void shortcutsInTheFocusedEditorRunEachCommandOnce();

    void rightClickOpensOnlyTheContextMenu_data();
    void rightClickOpensOnlyTheContextMenu();
    void otherButtonsOpenNothing_data();
    void otherButtonsOpenNothing();
    void contextMenuKeyOpensTheMenuAtTheCaret_data();
    void contextMenuKeyOpensTheMenuAtTheCaret();
    void contextMenuKeyKeepsTheMenuOnThePartInView();
    void otherKeysOpenNothing_data();
    void otherKeysOpenNothing();
    void contextMenuByKeyboardRunsItsColourCommand_data();
    void contextMenuByKeyboardRunsItsColourCommand();
    void contextMenuItemRunsItsColourCommand();

    void colourCommandSetsItsColourAtOnce_data();
    void colourCommandSetsItsColourAtOnce();
    void cancelledColourDialogKeepsBothColours_data();
    void cancelledColourDialogKeepsBothColours();
    void eachColourDialogStartsFromTheColourItSets_data();
    void eachColourDialogStartsFromTheColourItSets();
    void colourDialogStartsFromThePageAfterTheOtherColourWasChosen();
    void colourCommandKeepsTheFlagsOfTheLastDialog_data();
    void colourCommandKeepsTheFlagsOfTheLastDialog();
    void chosenColourReachesTheSettingsFileAtItsNextWrite();
    void storedColoursAreShownAndWrittenBack_data();
    void storedColoursAreShownAndWrittenBack();
};

void EditCommandsTest::init()
{
    // Runs before every data row. The known text makes both outcomes visible: a copy with nothing
    // selected must replace it with nothing, and a command on a failing clipboard must leave it in
    // place.
    QGuiApplication::clipboard()->setText(u"before"_s);
}

void EditCommandsTest::copyGivesTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("copied");

    QTest::newRow("part of a line") << u"abcdef"_s << 1 << 4 << u"bcd"_s;
    // Positions 1 to 7 are b, break, c, d, break, e. The page holds CR LF, while the expected
    // clipboard text goes through OnTheDesk().
    QTest::newRow("across lines, with the desk's line ends")
        << u"ab\r\ncd\r\nef"_s << 1 << 7 << OnTheDesk(u"b\ncd\ne"_s);
    QTest::newRow("nothing selected empties the clipboard") << u"abc"_s << 2 << 2 << QString();
    // QTextDocument::toPlainText() turns U+00A0 into an ordinary space, so a copy made through it
    // would fail this row.
    QTest::newRow("no-break space kept") << u"a\u00A0b"_s << 0 << 3 << u"a\u00A0b"_s;
    QTest::newRow("empty editor") << QString() << 0 << 0 << QString();
}

void EditCommandsTest::copyGivesTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, copied);
    WindowFixture fixture;
    fixture.openFirstPage(text);
    select(fixture.editor(), start, end);

    fixture.window->mnuKopioi_Click();

    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    // Copying must leave the page's CR LF text as it was and must not mark the notebook as
    // modified.
    QCOMPARE(fixture.page(1), text);
    QVERIFY(!fixture.window->currentNotebook().Modified());
}

void EditCommandsTest::cutMovesTheSelectionIntoThePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("modified");

    QTest::newRow("middle of a line") << u"abcdef"_s << 1 << 4 << u"bcd"_s << u"aef"_s << true;
    // Removing b, the break and c joins the two lines into "ad"; no stray CR or LF may stay behind
    // in the page.
    QTest::newRow("a line break") << u"ab\r\ncd"_s << 1 << 4 << OnTheDesk(u"b\nc"_s) << u"ad"_s
                                  << true;
    QTest::newRow("everything") << u"ab\r\ncd"_s << 0 << 5 << OnTheDesk(u"ab\ncd"_s) << QString()
                                << true;
    // With nothing selected the clipboard still ends up empty, as with copy, but the page and the
    // modified mark do not change.
    QTest::newRow("nothing selected") << u"abc"_s << 1 << 1 << QString() << u"abc"_s << false;
}

void EditCommandsTest::cutMovesTheSelectionIntoThePage()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, copied);
    QFETCH(QString, left);
    QFETCH(bool, modified);
    WindowFixture fixture;
    fixture.openFirstPage(text);
    select(fixture.editor(), start, end);

    fixture.window->mnuLeikkaa_Click();

    QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    QCOMPARE(fixture.page(1), left);
    // After the cut the caret stands where the selection began, so typing or pasting goes on at
    // the gap.
    QCOMPARE(fixture.editor().textCursor().position(), start);
    QCOMPARE(fixture.window->currentNotebook().Modified(), modified);
}

void EditCommandsTest::pasteReplacesTheSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("modified");

    QTest::newRow("at the caret") << u"abc"_s << 1 << 1 << u"XY"_s << u"aXYbc"_s << true;
    QTest::newRow("over the selection") << u"abcdef"_s << 1 << 5 << u"XY"_s << u"aXYf"_s << true;
    // The break at the end of the pasted text is kept too, so b moves to a line of its own.
    QTest::newRow("CR LF lines kept")
        << u"ab"_s << 1 << 1 << u"1\r\n2\r\n"_s << u"a1\r\n2\r\nb"_s << true;
    // Bare LF on the clipboard becomes CR LF in the page: "1\n2" after "ab" gives "ab1\r\n2".
    QTest::newRow("LF lines kept") << u"ab"_s << 2 << 2 << u"1\n2"_s << u"ab1\r\n2"_s << true;
    // Pasting an empty clipboard over a selection acts as a deletion: positions 2 to 4 are "cd",
    // leaving "abef" and a modified notebook.
    QTest::newRow("no text deletes the selection")
        << u"abcdef"_s << 2 << 4 << QString() << u"abef"_s << true;
    // Nothing to insert and nothing to delete, so the notebook must not be marked as modified.
    QTest::newRow("no text and no selection")
        << u"abc"_s << 1 << 1 << QString() << u"abc"_s << false;
}

void EditCommandsTest::pasteReplacesTheSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, clipboard);
    QFETCH(QString, result);
    QFETCH(bool, modified);
    WindowFixture fixture;
    fixture.openFirstPage(text);
    select(fixture.editor(), start, end);
    // An empty value in the row stands for a clipboard without text. It has to be cleared here, or
    // the text set by init() would be pasted instead.
    if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);

    fixture.window->mnuLiita_Click();

    QCOMPARE(fixture.page(1), result);
    QCOMPARE(fixture.window->currentNotebook().Modified(), modified);
    // Pasting must not rewrite the clipboard, not even to change its line ends to the page's form.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void EditCommandsTest::pasteGoesToTheSelectedPage()
{
    WindowFixture fixture;
    // The paste has to follow the page on show. Pages 1 and 2 are checked afterwards to prove that
    // the text did not land on them as well.
    fixture.showPage(3);
    QGuiApplication::clipboard()->setText(u"three"_s);

    fixture.window->mnuLiita_Click();

    QCOMPARE(fixture.page(3), u"three"_s);
    QCOMPARE(fixture.page(1), QString());
    QCOMPARE(fixture.page(2), QString());
}

void EditCommandsTest::unusableClipboardLeavesEditorAndPage_data()
{
    QTest::addColumn<QString>("command");
    // The rows hold object names, which the test resolves with action() and triggers, so the path
    // from menu item to command is covered too.
    QTest::newRow("copy") << u"mnuKopioi"_s;
    QTest::newRow("cut") << u"mnuLeikkaa"_s;
    QTest::newRow("paste") << u"mnuLiita"_s;
}

void EditCommandsTest::unusableClipboardLeavesEditorAndPage()
{
    QFETCH(QString, command);
    // This clipboard kind makes the commands' access to the clipboard fail. The failure must not
    // cost the user any text: a cut that could not store the selection must not delete it either.
    WindowFixture fixture({.clipboard = TestPlatform::ClipboardKind::Failing});
    fixture.openFirstPage(u"abcdef"_s);
    select(fixture.editor(), 1, 4);

    action(*fixture.window, command)->trigger();

    QCOMPARE(fixture.editor().toPlainText(), u"abcdef"_s);
    QCOMPARE(fixture.page(1), u"abcdef"_s);
    QVERIFY(!fixture.window->currentNotebook().Modified());
    // The selection has to survive as well, so that the user can try the same command again
    // without selecting anew.
    QCOMPARE(fixture.editor().textCursor().selectedText(), u"bcd"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
}

void EditCommandsTest::shortcutsInTheFocusedEditorRunEachCommandOnce()
{
    WindowFixture fixture;
    fixture.window->show();
    // Shortcuts are matched against the active window, so the key presses below would not reach
    // the menu's actions before activation.
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    QPlainTextEdit &editor = fixture.editor();
    editor.setFocus();
    QTest::keyClicks(&editor, u"abc"_s);
    select(editor, 0, 2);
    // QPlainTextEdit has clipboard keys of its own. The clipboard text alone could not tell who
    // handled the key; the spies show that the menu's action ran, and ran once.
    QSignalSpy copies(action(*fixture.window, u"mnuKopioi"_s), &QAction::triggered);
    QSignalSpy cuts(action(*fixture.window, u"mnuLeikkaa"_s), &QAction::triggered);
    QSignalSpy pastes(action(*fixture.window, u"mnuLiita"_s), &QAction::triggered);

    QTest::keyClick(&editor, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(copies.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"ab"_s);

    // The copy left "ab" selected, so the cut takes the same two characters and leaves "c" with
    // the caret in front of it.
    QTest::keyClick(&editor, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(cuts.count(), 1);
    QCOMPARE(fixture.page(1), u"c"_s);

    // The caret is still at position 0, so pasting "ab" before "c" restores "abc". A paste handled
    // by both the editor and the action would give "ababc".
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pastes.count(), 1);
    QCOMPARE(fixture.page(1), u"abc"_s);
    // The earlier spies are read again at the end to show that no later shortcut triggered copy or
    // cut a second time.
    QCOMPARE(copies.count(), 1);
    QCOMPARE(cuts.count(), 1);
}

void EditCommandsTest::rightClickOpensOnlyTheContextMenu_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("no key") << Qt::KeyboardModifiers();
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Shift Ctrl Alt") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void EditCommandsTest::rightClickOpensOnlyTheContextMenu()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    // Puts the pointer on the same viewport point that clickEditor() presses, because the menu is
    // expected at the pointer.
    QCursor::setPos(fixture.editor().viewport()->mapToGlobal(QPoint(40, 30)));
    // Read back from the system instead of reusing the requested point, so the comparison uses the
    // position the pointer really has.
    const QPoint pointer = QCursor::pos();

    PopupWatcher watcher;
    clickEditor(*fixture.window, fixture.editor(), Qt::RightButton, modifiers);
    // Delivers whatever the click left in the queue while the watcher is still alive. A second
    // menu raised by the toolkit's own context menu request would then be recorded.
    QCoreApplication::processEvents();

    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen[0].name, u"mnuValikko"_s);
    // The ampersands mark the access keys T and E, which the keyboard test further down presses.
    QCOMPARE(watcher.seen[0].items, QStringList({u"&Taustan väri..."_s, u"T&ekstin väri..."_s}));
    QCOMPARE(watcher.seen[0].position, pointer);
    // Opened by the mouse, no item is current until the pointer is on one.
    QCOMPARE(watcher.seen[0].current, QString());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // Closing the menu without a choice must not start a colour command.
    QVERIFY(fixture.test.dialogs.shown().isEmpty());
}

void EditCommandsTest::otherButtonsOpenNothing_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void EditCommandsTest::otherButtonsOpenNothing()
{
    QFETCH(Qt::MouseButton, button);
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));

    PopupWatcher watcher;
    clickEditor(*fixture.window, fixture.editor(), button);
    // Gives a menu opened late, through a queued event, the chance to appear before the count is
    // checked.
    QCoreApplication::processEvents();

    QCOMPARE(watcher.seen.size(), 0);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

void EditCommandsTest::contextMenuKeyOpensTheMenuAtTheCaret_data()
{
    // Keys travel through the table as plain int and are cast back to Qt::Key where they are
    // pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void EditCommandsTest::contextMenuKeyOpensTheMenuAtTheCaret()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    QPlainTextEdit &editor = fixture.editor();
    QTest::keyClicks(&editor, u"first line"_s);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, u"second"_s);
    // Taken after the typing, when the caret is at the end of the second line. The menu's top left
    // corner is expected at the caret's bottom left, so it does not cover the line being edited.
    const QPoint caret = editor.viewport()->mapToGlobal(editor.cursorRect().bottomLeft());
    // These two checks make sure the caret is away from the viewport's corner. Otherwise a menu
    // that ignored the caret and opened at the corner could pass.
    QVERIFY(caret.x() > editor.viewport()->mapToGlobal(QPoint(0, 0)).x());
    QVERIFY(caret.y() > editor.viewport()->mapToGlobal(QPoint(0, 0)).y());

    PopupWatcher watcher;
    QTest::keyClick(&editor, Qt::Key(key), modifiers);
    QCoreApplication::processEvents();

    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen[0].name, u"mnuValikko"_s);
    QCOMPARE(watcher.seen[0].items, QStringList({u"&Taustan väri..."_s, u"T&ekstin väri..."_s}));
    QCOMPARE(watcher.seen[0].position, caret);
    // Opened by key, the first item is current, for a screen reader to say and Return to pick.
    QCOMPARE(watcher.seen[0].current, u"&Taustan väri..."_s);
    // The key that opens the menu must add no text, and closing the menu must give the focus back
    // to the editor.
    QCOMPARE(editor.toPlainText(), u"first line\nsecond"_s);
    QCOMPARE(QApplication::focusWidget(), &editor);
    QVERIFY(fixture.test.dialogs.shown().isEmpty());
}

// The caret scrolled out of view above the page: the menu opens on the page's top edge, under the
// caret's column, not above the window.
void EditCommandsTest::contextMenuKeyKeepsTheMenuOnThePartInView()
{
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    QPlainTextEdit &editor = fixture.editor();
    QStringList lines;
    // Enough lines to overflow the editor, so that the first one can be scrolled out of view.
    for (int line = 1; line <= 60; ++line)
        lines.append(u"line %1"_s.arg(line));
    fixture.showPage(1, lines.join(u'\n'));
    select(editor, 2, 2);
    // Moving the scroll bar leaves the caret on the first line; moving the caret instead would
    // scroll it back into view.
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    const QRect caret = editor.cursorRect();
    // cursorRect() is relative to the viewport, so a caret above the visible part has a negative
    // bottom. Without this check a window tall enough for the whole text would make the test prove
    // nothing.
    QVERIFY2(caret.bottom() < 0, "the caret is still in view");

    PopupWatcher watcher;
    QTest::keyClick(&editor, Qt::Key_Menu);
    QCoreApplication::processEvents();

    QCOMPARE(watcher.seen.size(), 1);
    // The column is the caret's own; just the height is clamped, from a negative value to 0.
    QCOMPARE(watcher.seen[0].position, editor.viewport()->mapToGlobal(QPoint(caret.left(), 0)));
}

void EditCommandsTest::otherKeysOpenNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The rows are near misses of the two accepted combinations: F10 without Shift, F10 with Ctrl
    // instead, and the Menu key with Ctrl added.
    QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Ctrl+Menu key")
        << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void EditCommandsTest::otherKeysOpenNothing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));

    PopupWatcher watcher;
    QTest::keyClick(&fixture.editor(), Qt::Key(key), modifiers);
    QCoreApplication::processEvents();

    QCOMPARE(watcher.seen.size(), 0);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

// Without a mouse: the Menu key opens the menu, the item's access key runs it, and the typing that
// follows goes on in the page.
void EditCommandsTest::contextMenuByKeyboardRunsItsColourCommand_data()
{
    QTest::addColumn<int>("accessKey");
    QTest::addColumn<bool>("background");
    // The letters come from the captions "&Taustan väri..." and "T&ekstin väri...".
    QTest::newRow("T: background") << int(Qt::Key_T) << true;
    QTest::newRow("E: text") << int(Qt::Key_E) << false;
}

void EditCommandsTest::contextMenuByKeyboardRunsItsColourCommand()
{
    QFETCH(int, accessKey);
    QFETCH(bool, background);
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowActive(fixture.window.get()));
    // The answer must be queued before the menu opens, because the dialog runs inside the key
    // press sent below.
    fixture.test.dialogs.queueColor(QColor(10, 20, 30));
    QTimer chooser;
    // Presses the access key from within the menu's event loop, where the test itself cannot act.
    // Ticks before the menu is activated find no pop-up and do nothing.
    connect(&chooser, &QTimer::timeout, this, [&] {
        if (auto *menu = qobject_cast<QMenu *>(activatedPopup()))
            QTest::keyClick(menu, Qt::Key(accessKey));
    });
    chooser.start(1);

    QTest::keyClick(&fixture.editor(), Qt::Key_Menu);
    // keyClick() has returned, so the menu is closed; the used-up queue shows that the command
    // reached its dialog.
    QVERIFY(fixture.test.dialogs.allUsed());
    chooser.stop();

    QCOMPARE(fixture.editor().palette().color(background ? QPalette::Base : QPalette::Text),
             QColor(10, 20, 30));
    QCOMPARE(QApplication::focusWidget(), &fixture.editor());
    // Types into whichever widget has the focus, not into the editor by name, so that lost focus
    // cannot go unnoticed.
    QTest::keyClicks(QApplication::focusWidget(), u"typed"_s);
    QCOMPARE(fixture.page(1), u"typed"_s);

    // The chosen colour must be stored under the item that was picked, while the other one keeps
    // its design value. Two swapped items would fail here.
    const ColorValue chosen = FromQColor(QColor(10, 20, 30));
    const Settings written = fixture.settingsWrittenByAbout();
    QCOMPARE(written.background, background ? chosen : DesignBackground);
    QCOMPARE(written.foreground, background ? DesignForeground : chosen);
}

void EditCommandsTest::contextMenuItemRunsItsColourCommand()
{
    WindowFixture fixture;
    fixture.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(fixture.window.get()));
    fixture.test.dialogs.queueColor(QColor(10, 20, 30));
    QTimer chooser;
    connect(&chooser, &QTimer::timeout, this, [] {
        if (auto *menu = qobject_cast<QMenu *>(activatedPopup())) {
            // Picks the second item, the text colour, so a menu that ran its first item whatever
            // was current would fail.
            menu->setActiveAction(menu->actions().at(1));
            QTest::keyClick(menu, Qt::Key_Return);
        }
    });
    chooser.start(1);

    // Returns once the chooser has picked an item and the queued colour has answered the dialog.
    clickEditor(*fixture.window, fixture.editor(), Qt::RightButton);
    QVERIFY(fixture.test.dialogs.allUsed());

    QCOMPARE(fixture.editor().palette().color(QPalette::Text), QColor(10, 20, 30));
    QCOMPARE(fixture.editor().palette().color(QPalette::Base), QColor(lightYellow));
    // One right click leads to one dialog, so the command did not run twice.
    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
}

void EditCommandsTest::colourCommandSetsItsColourAtOnce_data()
{
    QTest::addColumn<bool>("background");
    QTest::newRow("background") << true;
    QTest::newRow("text") << false;
}

void EditCommandsTest::colourCommandSetsItsColourAtOnce()
{
    QFETCH(bool, background);
    // The settings text has three lines: language code, background and text colour. Here they are
    // Finnish, light yellow and black.
    WindowFixture fixture(QByteArray("fin\r\n12648447\r\n0\r\n"));
    fixture.openFirstPage(u"page text"_s);
    // Three different components, so that any mix-up of the byte order shows.
    const QColor chosen(0x12, 0x34, 0x56);
    fixture.test.dialogs.queueColor(chosen);

    QAction *item = background ? fixture.window->Menu().mnuTaustavari()
                               : fixture.window->Menu().mnuTekstinVari();
    item->trigger();

    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
    QCOMPARE(fixture.test.dialogs.shown()[0].kind, ScriptedDialogs::Shown::Kind::Color);
    const QPalette palette = fixture.editor().palette();
    const QColor changed = palette.color(background ? QPalette::Base : QPalette::Text);
    const QColor kept = palette.color(background ? QPalette::Text : QPalette::Base);
    QCOMPARE(changed, chosen);
    // color() without a group reads the palette's current group. The inactive group is checked on
    // its own, or the page could change colour when the window loses the keyboard.
    QCOMPARE(palette.color(QPalette::Inactive, background ? QPalette::Base : QPalette::Text),
             chosen);
    QCOMPARE(kept, background ? QColor(Qt::black) : QColor(lightYellow));
    // Red sits in the lowest byte and blue in the highest: 0x12, 0x34, 0x56 become 0x563412.
    const ColorValue value = 0x563412;
    QCOMPARE(fixture.window->Cmd().Color, value);
    // Colours belong to the settings, not to the notebook, so changing one must not make the
    // notebook look unsaved.
    QVERIFY(!fixture.window->currentNotebook().Modified());
    QCOMPARE(fixture.page(1), u"page text"_s);
    const Settings written = fixture.settingsWrittenByAbout();
    QCOMPARE(background ? written.background : written.foreground, value);
}

void EditCommandsTest::cancelledColourDialogKeepsBothColours_data()
{
    // Called from another _data slot, this fills that test's own table with the same two rows.
    colourCommandSetsItsColourAtOnce_data();
}

void EditCommandsTest::cancelledColourDialogKeepsBothColours()
{
    QFETCH(bool, background);
    // 255 is 0x0000FF, pure red, and 65280 is 0x00FF00, pure green. Neither is a design colour, so
    // a fallback to the defaults would show as well.
    WindowFixture fixture(QByteArray("usa\r\n255\r\n65280\r\n"));
    fixture.test.dialogs.queueCancel();

    if (background)
        fixture.window->mnuTaustavari_Click();
    else
        fixture.window->mnuTekstinVari_Click();

    QVERIFY(fixture.test.dialogs.allUsed());
    QCOMPARE(fixture.editor().palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(fixture.editor().palette().color(QPalette::Text), QColor(Qt::green));
    // Cancelling is reported through the dialog object's error number; the command has to take it
    // as "change nothing".
    QCOMPARE(fixture.window->Cmd().ErrorNumber(), CommonDialog::CancelErrorNumber);
    const Settings written = fixture.settingsWrittenByAbout();
    QCOMPARE(written.background, 255);
    QCOMPARE(written.foreground, 65280);
}

// The dialog shows what it would change, as the page shows it now: a system colour as this
// desktop paints it.
void EditCommandsTest::eachColourDialogStartsFromTheColourItSets_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<bool>("background");
    QTest::addColumn<QColor>("initial");
    const QByteArray design = "fin\r\n12648447\r\n0\r\n";
    QTest::newRow("background, light yellow") << design << true << QColor(255, 255, 192);
    QTest::newRow("text, black") << design << false << QColor(Qt::black);
    // As 32-bit values these are 0x80000005 and 0x80000008: the high bit marks a system colour and
    // the low part is its index.
    const QByteArray system = "fin\r\n-2147483643\r\n-2147483640\r\n";
    // Read from the running application's palette, since the colour behind a system index depends
    // on the desktop.
    QTest::newRow("background, the system's window colour")
        << system << true << QApplication::palette().color(QPalette::Base);
    QTest::newRow("text, the system's text colour")
        << system << false << QApplication::palette().color(QPalette::Text);
}

void EditCommandsTest::eachColourDialogStartsFromTheColourItSets()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, background);
    QFETCH(QColor, initial);
    WindowFixture fixture(settings);
    // Cancel is enough here, because the scripted dialog records its initial colour whatever the
    // answer is.
    fixture.test.dialogs.queueCancel();

    if (background)
        fixture.window->mnuTaustavari_Click();
    else
        fixture.window->mnuTekstinVari_Click();

    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
    QCOMPARE(fixture.test.dialogs.shown()[0].initialColor, initial);
    QCOMPARE(fixture.editor().palette().color(background ? QPalette::Base : QPalette::Text),
             initial);
}

// A dark text colour just chosen is not where the background's dialog starts: OK there would
// leave dark text on a dark page.
void EditCommandsTest::colourDialogStartsFromThePageAfterTheOtherColourWasChosen()
{
    WindowFixture fixture(QByteArray("fin\r\n12648447\r\n0\r\n"));
    ScriptedDialogs &dialogs = fixture.test.dialogs;
    dialogs.queueColor(QColor(0, 0, 100));
    // OK on the colour the dialog started from.
    dialogs.queueColor(QColor(255, 255, 192));
    // The third dialog is opened just to see where it starts, and cancelling it keeps the earlier
    // choice.
    dialogs.queueCancel();

    fixture.window->mnuTekstinVari_Click();
    fixture.window->mnuTaustavari_Click();
    fixture.window->mnuTekstinVari_Click();

    QCOMPARE(dialogs.shown().size(), 3);
    QCOMPARE(dialogs.shown()[0].initialColor, QColor(Qt::black));
    QCOMPARE(dialogs.shown()[1].initialColor, QColor(255, 255, 192));
    // The text dialog starts from the blue chosen in the first step, not from the yellow confirmed
    // in the second.
    QCOMPARE(dialogs.shown()[2].initialColor, QColor(0, 0, 100));
    const Settings written = fixture.settingsWrittenByAbout();
    // Blue 100 is stored in the highest byte, giving 6553600. The background confirmed unchanged
    // keeps its number.
    QCOMPARE(written.foreground, 100 << 16);
    QCOMPARE(written.background, 12648447);
}

void EditCommandsTest::colourCommandKeepsTheFlagsOfTheLastDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<ScriptedDialogs::Shown::Kind>("dialog");
    QTest::addColumn<int>("flags");
    // The rows leave three different values behind, so a colour command that set a fixed value of
    // its own could not pass them all.
    QTest::newRow("after Print") << u"mnuTulosta"_s << ScriptedDialogs::Shown::Kind::Print << 12;
    QTest::newRow("after Printer set-up")
        << u"mnuTulostimenAsetukset"_s << ScriptedDialogs::Shown::Kind::PrinterSetup << 64;
    QTest::newRow("after Open") << u"mnuAvaa"_s << ScriptedDialogs::Shown::Kind::Open << 4;
}

void EditCommandsTest::colourCommandKeepsTheFlagsOfTheLastDialog()
{
    QFETCH(QString, command);
    QFETCH(ScriptedDialogs::Shown::Kind, dialog);
    QFETCH(int, flags);
    WindowFixture fixture;
    ScriptedDialogs &dialogs = fixture.test.dialogs;
    // Cancelled, so the command goes no further, yet its flags stay on the dialog object that the
    // colour command uses next.
    dialogs.queueCancel();
    action(*fixture.window, command)->trigger();
    QCOMPARE(dialogs.shown().size(), 1);
    QCOMPARE(dialogs.shown()[0].kind, dialog);
    QCOMPARE(fixture.window->Cmd().Flags, flags);

    dialogs.queueColor(QColor(1, 2, 3));
    fixture.window->mnuTaustavari_Click();

    QCOMPARE(dialogs.shown().size(), 2);
    QCOMPARE(dialogs.shown()[1].kind, ScriptedDialogs::Shown::Kind::Color);
    // The flags must still be those of the earlier dialog, although a colour has been chosen and
    // applied in between.
    QCOMPARE(fixture.window->Cmd().Flags, flags);
    QCOMPARE(fixture.editor().palette().color(QPalette::Base), QColor(1, 2, 3));
}

void EditCommandsTest::chosenColourReachesTheSettingsFileAtItsNextWrite()
{
    const QByteArray stored = "fin\r\n12648447\r\n0\r\n";
    WindowFixture fixture(stored);
    fixture.test.dialogs.queueColor(QColor(0, 0, 255));
    fixture.test.dialogs.queueColor(QColor(255, 255, 255));

    fixture.window->mnuTaustavari_Click();
    fixture.window->mnuTekstinVari_Click();
    // Choosing colours changes the window at once but not the file, which must still match byte
    // for byte.
    QCOMPARE(fixture.settingsFile(), stored);

    QSignalSpy ended(fixture.window.get(), &Ohjelma::ended);
    // Ending the program is the write that takes both colours to the file, and ended is emitted
    // once.
    fixture.window->mnuLopeta_Click();
    QCOMPARE(ended.count(), 1);

    Settings written;
    QVERIFY(ReadSettings(fixture.settingsPath(), written));
    QCOMPARE(written.languageCode, u"fin"_s);
    // Blue (0, 0, 255) becomes 0xFF0000, which shows the byte order; white would read the same
    // either way round.
    QCOMPARE(written.background, 0xFF0000);
    QCOMPARE(written.foreground, 0xFFFFFF);
}

void EditCommandsTest::storedColoursAreShownAndWrittenBack_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<ColorValue>("background");
    QTest::addColumn<ColorValue>("foreground");

    const QPalette system = QGuiApplication::palette();
    // 65535 is 0x00FFFF, red and green at full, which is yellow; 8421504 is 0x808080, a middle
    // grey.
    QTest::newRow("ordinary colours")
        << QByteArray("usa\r\n65535\r\n8421504\r\n") << QColor(255, 255, 0) << QColor(128, 128, 128)
        << ColorValue(65535) << ColorValue(8421504);
    // Shown as the desktop paints them but written back as the same negative numbers, so the file
    // keeps following the system's colours instead of freezing today's.
    QTest::newRow("system window and window text")
        << QByteArray("usa\r\n-2147483643\r\n-2147483640\r\n") << system.color(QPalette::Base)
        << system.color(QPalette::Text) << ColorValue(-2147483643) << ColorValue(-2147483640);
    // 16777216 is one more than 0xFFFFFF, the largest ordinary colour, and -2147483000 has the
    // system bit with index 648. Both give way to the design values, whose text colour is painted
    // as the desktop's text colour.
    QTest::newRow("refused values keep the design colours")
        << QByteArray("usa\r\n16777216\r\n-2147483000\r\n") << QColor(lightYellow)
        << system.color(QPalette::Text) << DesignBackground << DesignForeground;
}

void EditCommandsTest::storedColoursAreShownAndWrittenBack()
{
    QFETCH(QByteArray, stored);
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(ColorValue, background);
    QFETCH(ColorValue, foreground);
    WindowFixture fixture(stored);

    // Checked before any command runs, so the colours must have been applied while the window was
    // being set up.
    QCOMPARE(fixture.editor().palette().color(QPalette::Base), base);
    QCOMPARE(fixture.editor().palette().color(QPalette::Text), text);

    // Ending the program rewrites the file, and what is read back must be the number that was
    // accepted, not one worked out again from the painted colour.
    fixture.window->mnuLopeta_Click();
    Settings written;
    QVERIFY(ReadSettings(fixture.settingsPath(), written));
    QCOMPARE(written.background, background);
    QCOMPARE(written.foreground, foreground);
}

// Creates the application object before the tests run, which the _data slots above rely on when
// they read the palette. The moc include that follows is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(EditCommandsTest)
#include "tst_editcommands.moc"
