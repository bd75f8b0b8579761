// Find: the Edit menu's item and its Find window, F3 and Shift+F3, on the real main window with
// the offscreen platform and scripted dialogs.

#include "support/windowfixture.h"

#include "formats/notebookfile.h"
#include "mainwindow/findwindow.h"
#include "notebook/editortext.h"
#include "support/corefiles.h"
#include "support/heardnotices.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextCursor>

using namespace Qt::Literals::StringLiterals;

namespace {

// Looks the window up among the main window's children by object name and dereferences the result,
// so it must have been opened first. The tests get there through typeFindText, the menu action or
// Ctrl+F.
FindWindow &findWindow(const WindowFixture &f)
{
    return *f.window->findChild<FindWindow *>(u"frmEtsi"_s);
}

// Finds a child of the Find window by type and object name. Both must match: a wrong T gives
// findChild nothing to return, just as a wrong name does.
template<typename T> T &control(const WindowFixture &f, const QString &name)
{
    return *findWindow(f).findChild<T *>(name);
}

// Writes a rectangle as width x height + left + top for failure messages: 300 wide and 200 high at
// (10, 20) reads "300x200+10+20".
QString rectText(const QRect &rect)
{
    return u"%1x%2+%3+%4"_s.arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// Reads the status line's text as it stands. The spoken notices are checked apart from it, through
// HeardNotices, because a repeated search can leave this text unchanged and still has to be heard.
QString status(const WindowFixture &f)
{
    return control<QLabel>(f, u"lblTila"_s).text();
}

// Opens the Find window from the menu and types the text into it, as a user would.
void typeFindText(WindowFixture &f, const QString &text)
{
    // The trigger comes first because it brings up the window that control() looks in. Keys are
    // sent straight to the line edit, so the main window need not be shown or active. With an
    // empty text this only opens the window.
    f.window->findChild<QAction *>(u"mnuEtsi"_s)->trigger();
    QTest::keyClicks(&control<QLineEdit>(f, u"txtEtsittava"_s), text);
}

void findNext(WindowFixture &f)
{
    // click() runs the search before it returns, so callers check page, selection and status right
    // after it without waiting.
    control<QPushButton>(f, u"cmdEtsiSeuraava"_s).click();
}

QString selection(const WindowFixture &f)
{
    // Empty when nothing is selected, which is how the tests see that a search left the page
    // alone.
    return f.editor().textCursor().selectedText();
}

void caretAt(WindowFixture &f, int position)
{
    // textCursor() hands out a copy, so the moved cursor has to be set back into the editor.
    // setPosition without a mode also drops the selection.
    QTextCursor cursor = f.editor().textCursor();
    cursor.setPosition(position);
    f.editor().setTextCursor(cursor);
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot of the same name ending
// in _data. Each test builds its own WindowFixture, fills a few pages, opens the Find window and
// searches by button or key, then checks page, selection, status line and notices. HeardNotices is
// created just before the step under test, so that it hears nothing of the setup; take() hands
// over what was heard since the last take.
class FindWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void findNextTurnsToTheHitAndSelectsIt_data()
    {
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<int>("hitPage");
        QTest::addColumn<QString>("said");
        QTest::newRow("a later page") << 1 << 5 << u"Page 5"_s;
        // From page 9 the search runs to page 20, goes on from page 1 and stops at page 5, so the
        // notice names both the wrap and the page.
        QTest::newRow("an earlier page, from page 20 on to page 1")
            << 9 << 5 << u"The search continued from page 1. Page 5"_s;
        // No page is turned and nothing wraps, so nothing is said and the status stays empty.
        QTest::newRow("the same page") << 5 << 5 << QString();
    }

    // The page of a hit elsewhere is said with it, and shown in the Find window's status line.
    void findNextTurnsToTheHitAndSelectsIt()
    {
        QFETCH(int, fromPage);
        QFETCH(int, hitPage);
        QFETCH(QString, said);
        // The fixture takes the language as a line of text. Tests that give none expect the
        // Finnish wording.
        WindowFixture f(QByteArray("usa\r\n"));
        f.showPage(hitPage, u"first line\r\nthe Needle here"_s);
        // Shows the starting page after the hit's page was filled. In the row where both are page
        // 5 this stays on the page, and the caret at 0 puts the hit ahead of it.
        f.showPage(fromPage);
        caretAt(f, 0);
        typeFindText(f, u"needle"_s);
        HeardNotices heard;
        findNext(f);
        QCOMPARE(f.palkki().value(), hitPage);
        QCOMPARE(f.window->findChild<QLabel *>(u"Numero"_s)->text(), QString::number(hitPage));
        QCOMPARE(f.editor().accessibleName(), u"Text of page %1"_s.arg(hitPage));
        QCOMPARE(selection(f), u"Needle"_s);
        // "first line" is 10 characters, its line break counts as one position in the editor, and
        // "the " adds 4: 10 + 1 + 4 = 15.
        QCOMPARE(f.editor().textCursor().selectionStart(), 15);
        QCOMPARE(status(f), said);
        // An empty string expected in the status means no notice at all, not an empty one.
        QCOMPARE(heard.take(), said.isEmpty() ? QStringList() : QStringList{said});
        // The result is told in the status line and by notice; no dialog may interrupt the user.
        QVERIFY(f.test.dialogs.shown().isEmpty());
    }

    // The next hit after a wrap is on the way again: only its page is said.
    void theWrapIsSaidOnce()
    {
        WindowFixture f;
        f.showPage(2, u"abc"_s);
        f.showPage(3, u"abc"_s);
        // Starts beyond both hits, so the first search has to pass page 20 and go on from page 1
        // to reach page 2. The second goes from page 2 to 3 without a wrap.
        f.showPage(10);
        typeFindText(f, u"b"_s);
        HeardNotices heard;
        findNext(f);
        QCOMPARE(f.palkki().value(), 2);
        QCOMPARE(status(f), u"Haku jatkui sivulta 1. Sivu 2"_s);
        QCOMPARE(heard.take(), QStringList{u"Haku jatkui sivulta 1. Sivu 2"_s});
        findNext(f);
        QCOMPARE(f.palkki().value(), 3);
        QCOMPARE(selection(f), u"b"_s);
        QCOMPARE(status(f), u"Sivu 3"_s);
        QCOMPARE(heard.take(), QStringList{u"Sivu 3"_s});
    }

    // The one hit of the notebook, found again across the wrap, says the wrap each time, though
    // the status line reads the same: with the Find window shown from it, and with the window
    // hidden through the main window.
    void aWrapBackToTheSameHitIsSaidEachTime_data()
    {
        QTest::addColumn<bool>("windowShown");
        QTest::newRow("Find window shown") << true;
        QTest::newRow("Find window hidden") << false;
    }

    void aWrapBackToTheSameHitIsSaidEachTime()
    {
        QFETCH(bool, windowShown);
        WindowFixture f(QByteArray("usa\r\n"));
        f.showPage(5, u"only kirahvi here"_s);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        typeFindText(f, u"kirahvi"_s);
        // This first search puts the selection on the only hit before the listening starts. Each
        // later one therefore leaves page 5, wraps and comes back to the same place.
        findNext(f);
        QCOMPARE(selection(f), u"kirahvi"_s);
        if (!windowShown) {
            findWindow(f).close();
            // Qt matches a window's shortcuts only while that window is active, so F3 needs the
            // main window activated again after the Find window closes.
            f.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
            f.editor().setFocus();
        }
        HeardNotices heard;
        // The second round matters most: status text, page and selection are the same as after the
        // first, so a notice sent only when the text changes would be missing here.
        for (int round = 0; round < 2; ++round) {
            if (windowShown)
                findNext(f);
            else
                QTest::keyClick(&f.editor(), Qt::Key_F3);
            QCOMPARE(selection(f), u"kirahvi"_s);
            // Only the wrap is said, without "Page 5", because the search ends on the page it
            // started from.
            QCOMPARE(heard.take(), QStringList{u"The search continued from page 1."_s});
        }
        // Finding a hit with F3 must not bring the hidden window back.
        QCOMPARE(findWindow(f).isVisible(), windowShown);
    }

    // F3 and Shift+F3 find with the Find window closed, from the editor's keys.
    void f3FindsOnAndShiftF3BackWithTheWindowClosed()
    {
        WindowFixture f;
        f.showPage(4, u"x one"_s);
        f.showPage(7, u"x two"_s);
        f.showPage(1);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        typeFindText(f, u"x"_s);
        // The text to find must outlive the closing, since the F3 presses below have no other
        // source for it.
        findWindow(f).close();
        QVERIFY(!findWindow(f).isVisible());
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.editor().setFocus();
        HeardNotices heard;
        QTest::keyClick(&f.editor(), Qt::Key_F3);
        QCOMPARE(f.palkki().value(), 4);
        QTest::keyClick(&f.editor(), Qt::Key_F3);
        QCOMPARE(f.palkki().value(), 7);
        QTest::keyClick(&f.editor(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(f.palkki().value(), 4);
        QCOMPARE(selection(f), u"x"_s);
        // From page 4 the search back passes pages 3, 2 and 1, goes on from page 20 and stops at
        // page 7. That is why the notice names page 20 here, and not page 1 as it does for a
        // search forward.
        QTest::keyClick(&f.editor(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(f.palkki().value(), 7);
        QCOMPARE(status(f), u"Haku jatkui sivulta 20. Sivu 7"_s);
        QVERIFY(!findWindow(f).isVisible());
        // The extra parentheses are needed: the preprocessor does not see braces as grouping, so
        // the commas in the list would otherwise split the macro's arguments.
        QCOMPARE(heard.take(), (QStringList{u"Sivu 4"_s, u"Sivu 7"_s, u"Sivu 4"_s,
                                            u"Haku jatkui sivulta 20. Sivu 7"_s}));
    }

    void noHitIsSaidInTheFindWindow_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("fin") << QByteArray("fin\r\n") << u"Tekstiä ei löytynyt."_s;
        QTest::newRow("usa") << QByteArray("usa\r\n") << u"The text was not found."_s;
    }

    void noHitIsSaidInTheFindWindow()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, said);
        WindowFixture f(language);
        f.showPage(3, u"nothing to see"_s);
        typeFindText(f, u"needle"_s);
        HeardNotices heard;
        findNext(f);
        QCOMPARE(status(f), said);
        // A search without a hit has been through the other pages, yet it must leave the page the
        // user was on in view.
        QCOMPARE(f.palkki().value(), 3);
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QVERIFY(findWindow(f).isVisible());
        // The same search once more: the status text does not change, but the user has to hear the
        // answer to each press.
        findNext(f);
        QCOMPARE(heard.take(), (QStringList{said, said}));
    }

    // Brought up again, the window says nothing of the search made before it was closed; F3 with
    // nothing to find brings it up to say so.
    void theWindowBroughtUpAgainSaysNothingOld()
    {
        WindowFixture f;
        f.showPage(3, u"nothing to see"_s);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        typeFindText(f, u"needle"_s);
        findNext(f);
        findWindow(f).close();
        // Listens only from here, after the failed search and the closing, so anything heard at
        // the reopening would be a leftover of that search.
        HeardNotices heard;
        f.window->findChild<QAction *>(u"mnuEtsi"_s)->trigger();
        QVERIFY(findWindow(f).isVisible());
        QCOMPARE(status(f), QString());
        QCOMPARE(heard.take(), QStringList());
        findWindow(f).close();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.editor().setFocus();
        // The window is hidden, so its status line could not show that nothing was found; the
        // failed search has to show the window itself.
        QTest::keyClick(&f.editor(), Qt::Key_F3);
        QVERIFY(findWindow(f).isVisible());
        QCOMPARE(heard.take(), QStringList{u"Tekstiä ei löytynyt."_s});
    }

    // What is typed and not yet stored in the page is searched too.
    void findsWhatWasJustTyped()
    {
        WindowFixture f;
        f.showPage(6);
        QTest::keyClicks(&f.editor(), u"typed word"_s);
        f.showPage(6);
        // Puts the caret before "word", which starts at position 6, so the hit lies ahead.
        caretAt(f, 0);
        typeFindText(f, u"word"_s);
        findNext(f);
        QCOMPARE(f.palkki().value(), 6);
        QCOMPARE(selection(f), u"word"_s);
    }

    void caseOfFinnishLetters_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("found");
        // Lower-case ä, ö and å must match their capitals, so ignoring case has to work beyond
        // ASCII.
        QTest::newRow("ignored") << u"SÄÄ ÖLJY ÅLAND"_s << u"sää öljy åland"_s << false << true;
        QTest::newRow("matched, same") << u"Sää"_s << u"Sää"_s << true << true;
        QTest::newRow("matched, other") << u"SÄÄ"_s << u"sää"_s << true << false;
    }

    void caseOfFinnishLetters()
    {
        QFETCH(QString, page);
        QFETCH(QString, sought);
        QFETCH(bool, matchCase);
        QFETCH(bool, found);
        WindowFixture f;
        f.showPage(8, page);
        // Leaves the filled page, so that a hit shows as a turn to page 8 and a miss as staying on
        // page 1.
        f.showPage(1);
        // Letters beyond ASCII go in as an input method puts them.
        typeFindText(f, QString());
        control<QLineEdit>(f, u"txtEtsittava"_s).insert(sought);
        // Set in both directions, so no row depends on how the box stands when the window opens.
        control<QCheckBox>(f, u"chkKirjainkoko"_s).setChecked(matchCase);
        findNext(f);
        QCOMPARE(f.palkki().value(), found ? 8 : 1);
        // The text sought is as long as the whole page in each row, so a hit selects all of it, in
        // the page's own case and not in that of the text typed.
        QCOMPARE(selection(f), found ? page : QString());
    }

    // A page read with a line too long to edit is shown broken: the hit is selected where the
    // editor shows it, and the search goes on from there.
    void findsOnAPageShownBroken()
    {
        WindowFixture f;
        // One line of two full lengths and 100 more x, then "needle" and 100 x, followed by a
        // short second line that is "needle" alone. The first hit thus lies beyond two breaks that
        // only the shown text has.
        const QString longLine = QString(LongestEditableLine * 2 + 100, u'x') + u"needle"_s +
                                 QString(100, u'x') + u"\r\nneedle"_s;
        // The braces keep this a variable: with QString() the line would declare a function.
        Notebook notebook(QString{});
        notebook.SetPageText(2, longLine);
        const QString path = f.folder.filePath(u"long.vhk"_s);
        QVERIFY(WriteNotebookFile(path, notebook).ok);
        f.window->openFile(path);
        // Makes sure the page still has its text as read, too long line included; otherwise the
        // positions below would prove nothing about a broken page.
        QVERIFY(f.window->currentNotebook().PageIsAsRead(2));
        typeFindText(f, u"needle"_s);
        findNext(f);
        QCOMPARE(f.palkki().value(), 2);
        QVERIFY(f.editor().isReadOnly());
        QCOMPARE(selection(f), u"needle"_s);
        // The hit follows 2 * LongestEditableLine + 100 characters of the page. The editor breaks
        // that stretch twice and each break takes one position, hence the 2.
        QCOMPARE(f.editor().textCursor().selectionStart(), LongestEditableLine * 2 + 100 + 2);
        findNext(f);
        QCOMPARE(selection(f), u"needle"_s);
        // The second "needle" is the last 6 characters. The page's "\r\n" is two characters but
        // one position in the editor, so one more is taken off before ShownPosition adds the
        // breaks made for showing.
        QCOMPARE(f.editor().textCursor().selectionStart(),
                 ShownPosition(longLine, longLine.size() - 6 - 1));
        // Both hits are on page 2 and nothing wrapped, so the "page 2" said for the first hit must
        // be gone.
        QCOMPARE(status(f), QString());
    }

    void screenReadersHearTheControls_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("fin") << QByteArray("fin\r\n")
                             << QStringList{u"Etsi"_s, u"Etsittävä:"_s, u"Sama kirjainkoko"_s,
                                            u"Etsi seuraava"_s, u"Sulje"_s};
        QTest::newRow("usa") << QByteArray("usa\r\n")
                             << QStringList{u"Find"_s, u"Find what:"_s, u"Match case"_s,
                                            u"Find Next"_s, u"Close"_s};
    }

    // Compares the accessible names, which must be free of the "&" that marks an access key in the
    // captions: the button's text is "&Find Next", its name "Find Next".
    void screenReadersHearTheControls()
    {
        QFETCH(QByteArray, language);
        QFETCH(QStringList, heard);
        WindowFixture f(language);
        typeFindText(f, QString());
        QCOMPARE((QStringList{findWindow(f).windowTitle(),
                              control<QLineEdit>(f, u"txtEtsittava"_s).accessibleName(),
                              control<QCheckBox>(f, u"chkKirjainkoko"_s).accessibleName(),
                              control<QPushButton>(f, u"cmdEtsiSeuraava"_s).accessibleName(),
                              control<QPushButton>(f, u"cmdSulje"_s).accessibleName()}),
                 heard);
    }

    // Each control has an access key of its own, Close too, and Close's key closes the window.
    void everyControlHasAnAccessKeyOfItsOwn_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QKeySequence>("closeKey");
        QTest::newRow("fin") << QByteArray("fin\r\n") << QKeySequence(Qt::ALT | Qt::Key_U);
        QTest::newRow("usa") << QByteArray("usa\r\n") << QKeySequence(Qt::ALT | Qt::Key_L);
    }

    void everyControlHasAnAccessKeyOfItsOwn()
    {
        QFETCH(QByteArray, language);
        QFETCH(QKeySequence, closeKey);
        WindowFixture f(language);
        typeFindText(f, QString());
        // The text field has no caption of its own, so its access key is looked for in the label
        // beside it.
        const QStringList captions{control<QLabel>(f, u"lblEtsittava"_s).text(),
                                   control<QCheckBox>(f, u"chkKirjainkoko"_s).text(),
                                   control<QPushButton>(f, u"cmdEtsiSeuraava"_s).text(),
                                   control<QPushButton>(f, u"cmdSulje"_s).text()};
        QSet<QKeySequence> keys;
        for (const QString &caption : captions) {
            const QKeySequence key = QKeySequence::mnemonic(caption);
            QVERIFY2(!key.isEmpty(), qPrintable(caption));
            keys.insert(key);
        }
        // A set drops duplicates, so if two captions shared a key it would hold 3 keys for 4
        // captions.
        QCOMPARE(keys.size(), captions.size());
        QCOMPARE(QKeySequence::mnemonic(control<QPushButton>(f, u"cmdSulje"_s).text()), closeKey);

        // Access keys are shortcuts of their window and work only while it is active.
        QVERIFY(QTest::qWaitForWindowActive(&findWindow(f)));
        QTest::keyClick(&control<QLineEdit>(f, u"txtEtsittava"_s), Qt::Key(closeKey[0].key()),
                        closeKey[0].keyboardModifiers());
        // A button pressed by its access key animates the click, so the window closes a moment
        // after the key; hence the wait.
        QTRY_VERIFY(!findWindow(f).isVisible());
    }

    // The window opens beside the main window, on the first side the screen has room for, and
    // never over the page it finds in.
    void theWindowOpensBesideThePage_data()
    {
        QTest::addColumn<Qt::Alignment>("mainWindowAt");
        QTest::addColumn<Qt::Edge>("side");
        QTest::newRow("centred: below") << Qt::Alignment(Qt::AlignCenter) << Qt::BottomEdge;
        QTest::newRow("at the top left: below")
            << Qt::Alignment(Qt::AlignTop | Qt::AlignLeft) << Qt::BottomEdge;
        // At the bottom edge there is no room below, so the right side is next. In the bottom
        // right corner both are taken and the window goes above.
        QTest::newRow("at the bottom: to the right")
            << Qt::Alignment(Qt::AlignBottom | Qt::AlignLeft) << Qt::RightEdge;
        QTest::newRow("at the bottom right: above")
            << Qt::Alignment(Qt::AlignBottom | Qt::AlignRight) << Qt::TopEdge;
    }

    void theWindowOpensBesideThePage()
    {
        QFETCH(Qt::Alignment, mainWindowAt);
        QFETCH(Qt::Edge, side);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QRect screen = f.window->screen()->availableGeometry();
        // Aligns the outer frame, not the client area, within the part of the screen free for
        // windows. move() places the frame too, so the two agree.
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, mainWindowAt,
                                                 f.window->frameGeometry().size(), screen);
        f.window->move(placed.topLeft());
        // The window system may carry out the move later. The Find window must not be opened
        // before it has, or its place would be worked out from the old geometry.
        QTRY_COMPARE(f.window->frameGeometry(), placed);
        typeFindText(f, QString());
        QVERIFY(QTest::qWaitForWindowExposed(&findWindow(f)));

        // The editor reaches a little past the window's right edge, which hides that part.
        const QRect page = QRect(f.editor().mapToGlobal(QPoint(0, 0)), f.editor().size())
                               .intersected(f.window->geometry());
        const QRect main = f.window->frameGeometry();
        const QRect find = findWindow(f).frameGeometry();
        QVERIFY2(!find.intersects(page),
                 qPrintable(u"%1 over the page %2"_s.arg(rectText(find), rectText(page))));
        QVERIFY2(!find.intersects(main),
                 qPrintable(u"%1 over the main window %2"_s.arg(rectText(find), rectText(main))));
        // Keeping clear of the main window is not enough: a window partly off the screen would
        // pass the two checks above.
        QVERIFY2(screen.contains(find), qPrintable(rectText(find)));
        switch (side) {
        case Qt::BottomEdge:
            // bottom() is the last row inside a rectangle, so windows that touch differ by one: a
            // frame with top 100 and height 300 has bottom 399, and the window below it starts at
            // 400. right() works the same way.
            QCOMPARE(find.top(), main.bottom() + 1);
            break;
        case Qt::RightEdge:
            QCOMPARE(find.left(), main.right() + 1);
            break;
        case Qt::TopEdge:
            QCOMPARE(find.bottom(), main.top() - 1);
            break;
        case Qt::LeftEdge:
            QCOMPARE(find.right(), main.left() - 1);
            break;
        }

        // The line that says nothing was found keeps the window's size, and so its place.
        QTest::keyClicks(&control<QLineEdit>(f, u"txtEtsittava"_s), u"zzz"_s);
        // No page has text, so "zzz" is sure to fail and fill the status line that was empty when
        // the place was measured.
        findNext(f);
        QVERIFY(!status(f).isEmpty());
        QCOMPARE(findWindow(f).frameGeometry(), find);
    }

    // Where the user moves the window, it opens again for the rest of the run, also after the
    // main window moved.
    void theWindowKeepsThePlaceTheUserGaveIt()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        typeFindText(f, QString());
        QVERIFY(QTest::qWaitForWindowExposed(&findWindow(f)));
        // An offset from the place the window chose itself, so that opening there again cannot
        // pass for keeping the user's place.
        const QPoint moved = findWindow(f).pos() + QPoint(37, 23);
        findWindow(f).move(moved);
        findWindow(f).close();
        // Moving the main window would shift a place worked out beside it; the user's own place
        // must not follow.
        f.window->move(f.window->pos() + QPoint(-20, 10));

        f.window->findChild<QAction *>(u"mnuEtsi"_s)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&findWindow(f)));
        QCOMPARE(findWindow(f).pos(), moved);
        // F3 with no text to find brings the window up too.
        findWindow(f).close();
        f.window->findChild<QAction *>(u"actEtsiSeuraava"_s)->trigger();
        QVERIFY(findWindow(f).isVisible());
        QCOMPARE(findWindow(f).pos(), moved);
    }

    // The window follows the language switch while it is open.
    void theWindowFollowsTheLanguage()
    {
        WindowFixture f(QByteArray("fin\r\n"));
        typeFindText(f, u"a"_s);
        // Runs the menu command's handler directly, which switches from Finnish to English while
        // the Find window is open.
        f.window->mnuKieli_Click();
        QCOMPARE(findWindow(f).windowTitle(), u"Find"_s);
        QCOMPARE(control<QPushButton>(f, u"cmdEtsiSeuraava"_s).text(), u"&Find Next"_s);
    }

    // A status said before the switch does not stay in the old language beside the new captions.
    void theStatusGoesWithTheLanguage()
    {
        WindowFixture f(QByteArray("fin\r\n"));
        f.showPage(3, u"nothing to see"_s);
        typeFindText(f, u"needle"_s);
        findNext(f);
        QCOMPARE(status(f), u"Tekstiä ei löytynyt."_s);
        f.window->mnuKieli_Click();
        QVERIFY(findWindow(f).isVisible());
        // The old status is cleared rather than translated; the next search writes a new one in
        // the new language.
        QCOMPARE(status(f), QString());
        HeardNotices heard;
        findNext(f);
        QCOMPARE(status(f), u"The text was not found."_s);
        QCOMPARE(heard.take(), QStringList{u"The text was not found."_s});
    }

    void ctrlFOpensTheWindowForTyping()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(&f.editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(findWindow(f).isVisible());
        // Not modal, so the page can be edited and the menus used while the window stays open.
        QVERIFY(!findWindow(f).isModal());
        QVERIFY(QTest::qWaitForWindowActive(&findWindow(f)));
        // The keyboard focus can arrive after the window becomes active, so this waits for it.
        QTRY_COMPARE(QApplication::focusWidget(), &control<QLineEdit>(f, u"txtEtsittava"_s));
    }

    // The menus' shortcuts reach their commands while the Find window has the keyboard, as F3
    // does; Ctrl+T switches the language there too.
    void theWindowsShortcutsWorkFromTheFindWindow_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("item");
        QTest::newRow("Ctrl+T") << QKeySequence(u"Ctrl+T"_s) << u"mnuKieli"_s;
        QTest::newRow("Ctrl+S") << QKeySequence(u"Ctrl+S"_s) << u"mnuTallenna"_s;
        QTest::newRow("Ctrl+N") << QKeySequence(u"Ctrl+N"_s) << u"mnuUusi"_s;
        QTest::newRow("Ctrl+O") << QKeySequence(u"Ctrl+O"_s) << u"mnuAvaa"_s;
        QTest::newRow("Ctrl+P") << QKeySequence(u"Ctrl+P"_s) << u"mnuTulosta"_s;
        QTest::newRow("Ctrl+F") << QKeySequence(u"Ctrl+F"_s) << u"mnuEtsi"_s;
    }

    void theWindowsShortcutsWorkFromTheFindWindow()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, item);
        WindowFixture f(QByteArray("fin\r\n"));
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.showPage(2, u"sivu"_s);
        typeFindText(f, u"haettava"_s);
        QVERIFY(QTest::qWaitForWindowActive(&findWindow(f)));
        auto &text = control<QLineEdit>(f, u"txtEtsittava"_s);
        QTRY_COMPARE(QApplication::focusWidget(), &text);
        // The spy is attached before the key is sent and counts the menu item's own triggered
        // signal, which shows that the command ran and not merely that the key was accepted.
        QSignalSpy ran(f.window->findChild<QAction *>(item), &QAction::triggered);
        // Whatever dialog the command shows is cancelled.
        for (int dialog = 0; dialog < 2; ++dialog)
            f.test.dialogs.queueCancel();
        QTest::keySequence(&text, key);
        // Exactly one run. If a second action claimed the same key, Qt would treat it as ambiguous
        // and trigger neither.
        QCOMPARE(ran.size(), 1);
        // The line edit must not take the key as typing or editing.
        QCOMPARE(text.text(), u"haettava"_s);
        // Only the language switch leaves something to check in the Find window itself; for the
        // other commands one run is the whole test.
        if (item == u"mnuKieli"_s) {
            QCOMPARE(f.window->LanguageCode(), u"usa"_s);
            QCOMPARE(findWindow(f).windowTitle(), u"Find"_s);
        }
    }

    // Cut, Copy and Paste in the Find window edit the text to find, not the page.
    void theEditKeysOfTheFindWindowEditItsText()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.showPage(1, u"sivun teksti"_s);
        // With the whole page selected, a Cut that went to the editor would empty the page and a
        // Copy would put "sivun teksti" on the clipboard, so either mistake shows.
        f.editor().selectAll();
        typeFindText(f, u"haettava"_s);
        QVERIFY(QTest::qWaitForWindowActive(&findWindow(f)));
        auto &text = control<QLineEdit>(f, u"txtEtsittava"_s);
        QTRY_COMPARE(QApplication::focusWidget(), &text);
        QSignalSpy copied(f.window->findChild<QAction *>(u"mnuKopioi"_s), &QAction::triggered);
        QSignalSpy cut(f.window->findChild<QAction *>(u"mnuLeikkaa"_s), &QAction::triggered);
        QSignalSpy pasted(f.window->findChild<QAction *>(u"mnuLiita"_s), &QAction::triggered);
        text.selectAll();
        QTest::keySequence(&text, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), u"haettava"_s);
        QTest::keySequence(&text, QKeySequence::Cut);
        QCOMPARE(text.text(), QString());
        QTest::keySequence(&text, QKeySequence::Paste);
        // Cut left the field empty, so the two pastes give the word twice. A paste that had gone
        // to the page instead would leave one missing here.
        QTest::keySequence(&text, QKeySequence::Paste);
        QCOMPARE(text.text(), u"haettavahaettava"_s);
        QCOMPARE(f.page(1), u"sivun teksti"_s);
        // The menu's Cut, Copy and Paste must not run at all, so the three counts together are 0.
        QCOMPARE(copied.size() + cut.size() + pasted.size(), 0);
    }

    void accessKeysOfTheEditMenuDiffer_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("no language") << QByteArray();
        QTest::newRow("fin") << QByteArray("fin\r\n");
        QTest::newRow("usa") << QByteArray("usa\r\n");
    }

    void accessKeysOfTheEditMenuDiffer()
    {
        QFETCH(QByteArray, language);
        WindowFixture f(language);
        QSet<int> keys;
        int items = 0;
        for (const QAction *item : f.window->findChild<QMenu *>(u"mnuMuokkaa"_s)->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            // Items without an access key, such as separators with no text, do not take part in
            // the comparison.
            if (key.isEmpty())
                continue;
            ++items;
            keys.insert(key[0].key());
        }
        // The fixed count keeps the next check from passing on an empty or half-marked menu. It
        // has to change when an item with an access key is added or removed.
        QCOMPARE(items, 4);
        QCOMPARE(keys.size(), items);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FindWindowTest)
#include "tst_findwindow.moc"
