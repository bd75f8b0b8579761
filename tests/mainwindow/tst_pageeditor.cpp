// The page editor's history: each page keeps its own undo and redo through page turns, and a
// new or opened notebook starts every page's history afresh.

#include "support/windowfixture.h"

#include "mainwindow/pageeditor.h"
#include "notebook/notebook.h"
#include "support/corefiles.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keys go to the editor as a user would press them, so undo and redo are tested through their
// shortcuts and not by calling the document.
void press(WindowFixture &f, const QKeySequence &keys)
{
    QTest::keySequence(&f.editor(), keys);
}

// Key sequences are pressed only once the window is active, as Qt matches shortcuts against the
// active window. qFail records the failure but does not leave the calling test, which runs on.
void startShown(WindowFixture &f)
{
    f.window->show();
    if (!QTest::qWaitForWindowActive(f.window.get()))
        QTest::qFail("the window did not become active", __FILE__, __LINE__);
}

} // namespace

class PageEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // Both redo shortcuts must work on a history that has been through page turns.
    void undoAndRedoLastThroughPageTurns_data()
    {
        QTest::addColumn<QKeySequence>("redo");
        QTest::newRow("Ctrl+Shift+Z") << QKeySequence(u"Ctrl+Shift+Z"_s);
        QTest::newRow("Ctrl+Y") << QKeySequence(u"Ctrl+Y"_s);
    }

    void undoAndRedoLastThroughPageTurns()
    {
        QFETCH(QKeySequence, redo);
        WindowFixture f;
        startShown(f);
        f.showPage(2);
        QTest::keyClicks(&f.editor(), u"one"_s);
        f.showPage(3);
        QTest::keyClicks(&f.editor(), u"two"_s);
        f.showPage(2);
        press(f, QKeySequence(u"Ctrl+Z"_s));
        QCOMPARE(f.editor().toPlainText(), QString());
        f.showPage(3);
        QCOMPARE(f.editor().toPlainText(), u"two"_s);
        press(f, QKeySequence(u"Ctrl+Z"_s));
        QCOMPARE(f.editor().toPlainText(), QString());
        press(f, redo);
        QCOMPARE(f.editor().toPlainText(), u"two"_s);
        f.showPage(2);
        press(f, redo);
        QCOMPARE(f.editor().toPlainText(), u"one"_s);
        QCOMPARE(f.page(2), u"one"_s);
        QCOMPARE(f.page(3), u"two"_s);
        QVERIFY(f.window->currentNotebook().Modified());
    }

    // The editor's layout takes the editor's width for the widest a wrapped line can be, and
    // keeps it while the page's widest line is typed in and taken back: it never measures the
    // whole page again for a narrower widest line, which on a page of megabytes costs
    // milliseconds a key.
    void typingInTheWidestLineNeverMeasuresThePageAgain_data()
    {
        QTest::addColumn<double>("place");
        QTest::newRow("at the start") << 0.0;
        QTest::newRow("in the middle") << 0.5;
        QTest::newRow("at the end") << 1.0;
    }

    void typingInTheWidestLineNeverMeasuresThePageAgain()
    {
        QFETCH(double, place);
        WindowFixture f;
        startShown(f);
        QString page;
        for (int line = 0; line < 3000; ++line)
            page += u"rivi\r\n"_s;
        f.openFirstPage(page + u"rivi"_s);
        QPlainTextEdit &editor = f.editor();
        const auto widest = [&] {
            return editor.document()->documentLayout()->documentSize().width();
        };
        const double width = editor.viewport()->width();
        QCOMPARE(widest(), width);
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(int(place * (editor.document()->characterCount() - 1)));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor.setTextCursor(cursor);
        for (int key = 0; key < 3; ++key) {
            QTest::keyClicks(&editor, u"mm"_s);
            QCoreApplication::processEvents();
            QTest::keyClick(&editor, Qt::Key_Backspace);
            QTest::keyClick(&editor, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            QCOMPARE(widest(), width);
        }
        QCOMPARE(f.page(1), page + u"rivi"_s);
    }

    // The page turn itself is no step: undoing everything typed leaves the page as it began.
    void pageTurnIsNotUndone()
    {
        WindowFixture f;
        startShown(f);
        f.openFirstPage(u"kept"_s);
        QTest::keyClicks(&f.editor(), u" more"_s);
        f.showPage(2);
        f.showPage(1);
        press(f, QKeySequence(u"Ctrl+Z"_s));
        // The first Ctrl+Z takes back " more"; this one must find nothing left, neither the page
        // turns nor the loading of "kept".
        press(f, QKeySequence(u"Ctrl+Z"_s));
        QCOMPARE(f.editor().toPlainText(), u"kept"_s);
        QVERIFY(!f.editor().document()->isUndoAvailable());
        f.showPage(2);
        QCOMPARE(f.page(1), u"kept"_s);
    }

    // Undoing back to the text the page was read as leaves it as read when those are its bytes,
    // and so Save writes the file as it was.
    void editUndoneLeavesThePageAsReadOfTheSameBytes_data()
    {
        // The editor's text does not tell which line ends were read, and a page taken from it gets
        // CR LF. "one\r\ntwo" therefore comes back as the same bytes, while "one\rtwo" does not
        // and counts as changed.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("asRead");
        QTest::newRow("lines ended by CR LF") << QByteArray("one\r\ntwo") << true;
        QTest::newRow("a line ended by CR alone") << QByteArray("one\rtwo") << false;
    }

    void editUndoneLeavesThePageAsReadOfTheSameBytes()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, asRead);
        WindowFixture f;
        startShown(f);
        const QString file = f.folder.filePath(u"read.vhk"_s);
        const QByteArray bytes = corefiles::records({page});
        QVERIFY(corefiles::putBytes(file, bytes));
        f.test.dialogs.queueFileName(file);
        f.window->mnuAvaa_Click();
        QTest::keyClicks(&f.editor(), u"x"_s);
        press(f, QKeySequence(u"Ctrl+Z"_s));
        f.showPage(2);
        QCOMPARE(f.window->currentNotebook().PageIsAsRead(1), asRead);
        QCOMPARE(f.page(1), u"one\r\ntwo"_s);
        f.window->mnuTallenna_Click();
        QCOMPARE(corefiles::fileBytes(file) == bytes, asRead);
    }

    // Beyond the budget, the history of the page shown longest ago goes first; its text stays.
    void historiesBeyondTheBudgetGoOldestFirst()
    {
        WindowFixture f;
        // Ten characters a line make each text slightly longer than a third of the budget: three
        // go beyond it, two stay within. With a budget of 3000, for example, a text has 1010
        // characters, so three make 3030 and two 2020.
        const QString text = u"abcdefghi\n"_s.repeated(PageEditor::HistoryBudget / 30 + 1);
        for (int page : {2, 3, 4}) {
            f.showPage(page);
            // Inserting through a cursor makes the whole text one undoable edit without typing it
            // key by key; no shortcut is pressed here, so the window need not be shown.
            QTextCursor(f.editor().document()).insertText(text);
        }
        // Page 4 is left as well, so that all three histories belong to pages out of view. Page 2
        // was shown longest ago and is the one to lose its history.
        f.showPage(5);
        f.showPage(2);
        QVERIFY(!f.editor().document()->isUndoAvailable());
        // characterCount includes the paragraph separator that ends every document, hence one more
        // than the text.
        QCOMPARE(f.editor().document()->characterCount(), text.size() + 1);
        for (int page : {3, 4}) {
            f.showPage(page);
            QVERIFY(f.editor().document()->isUndoAvailable());
        }
    }

    void newAndOpenStartEveryHistoryAfresh_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("New") << false;
        QTest::newRow("Open") << true;
    }

    void newAndOpenStartEveryHistoryAfresh()
    {
        QFETCH(bool, open);
        WindowFixture f;
        startShown(f);
        const QString file = f.folder.filePath(u"other.vhk"_s);
        QVERIFY(corefiles::putBytes(file, corefiles::records({"first", "second"})));
        f.showPage(2);
        QTest::keyClicks(&f.editor(), u"typed"_s);
        // Both kinds of history are filled: that of page 2, now out of view, and that of page 1,
        // which is on show when the command runs.
        f.showPage(1);
        QTest::keyClicks(&f.editor(), u"here"_s);
        // The typing has changed the notebook, so New and Open ask first, and No lets them go on
        // without saving. Answers are queued before the click, in the order the dialogs come.
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        if (open) {
            f.test.dialogs.queueFileName(file);
            f.window->mnuAvaa_Click();
        } else {
            f.window->mnuUusi_Click();
        }
        QVERIFY(f.test.dialogs.allUsed());
        const QString first = open ? u"first"_s : QString();
        const QString second = open ? u"second"_s : QString();
        for (const auto &[page, text] : {std::pair{1, first}, std::pair{2, second}}) {
            f.showPage(page);
            // An undo left over from the old notebook would bring its text into the new one; with
            // a fresh history the key does nothing and the page keeps its text.
            press(f, QKeySequence(u"Ctrl+Z"_s));
            QCOMPARE(f.editor().toPlainText(), text);
            QVERIFY(!f.editor().document()->isUndoAvailable());
            QCOMPARE(f.page(page), text);
        }
    }
};

// The test class is declared in this source file, so the moc output included below must be
// compiled with it; without it the class's meta-object would be undefined at link time.
QTEST_MAIN(PageEditorTest)
#include "tst_pageeditor.moc"
