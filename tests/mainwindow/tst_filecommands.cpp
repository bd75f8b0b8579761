// New, Open, Save, Save As, Exit and closing the window on the real main window, with scripted
// dialogs and real files in a temporary program folder: what the editor and its tooltip show and
// how the program ends; faults are injected with paths that cannot be written or read and with
// files that end early. The steps that need no window are tested on the notebook's session.

#include "support/windowfixture.h"

#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "notebook/notebook.h"
#include "storage/fileidentity.h"
#include "support/corefiles.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = ScriptedDialogs::Shown::Kind;

// Finds the menu action by its object name anywhere below the window and runs it. The call returns
// when the command is done, so answers and file names for its dialogs have to be queued before it.
// The name must be that of an existing action, as the lookup's result is used unchecked.
void trigger(const WindowFixture &f, const QString &item)
{
    f.window->findChild<QAction *>(item)->trigger();
}

// The file of a notebook whose page k holds "page k", as Save writes it.
QByteArray numberedNotebook()
{
    // Joins one record for each page in page order, so the page number in the text shows at once
    // if a page ends up in the wrong place.
    QByteArray bytes;
    for (int page = 1; page <= Notebook::PageCount; ++page)
        bytes += corefiles::record("page " + QByteArray::number(page));
    return bytes;
}

// The file of the window's notebook when page 1 holds text and the others are empty.
QByteArray fileOfFirstPage(const QByteArray &text)
{
    // Takes the bytes to expect after a save of a notebook with a single written page. Saves are
    // compared with it as whole files, so a stray byte on an empty page fails the test as well.
    return corefiles::records({text});
}

// The pages as the notebook reader makes them of a file.
Notebook readBack(const QString &path)
{
    // Expected pages come from the reader itself, so the tests need not repeat its rules for line
    // ends and missing pages. A test that relies on this alone would pass if the reader returned
    // nothing, which is why some also check a literal text.
    Notebook notebook(u"scratch"_s);
    ReadNotebookFile(path, notebook);
    return notebook;
}

// Turns a page's text into what toPlainText() gives for it: the page has CR LF where the editor
// has LF, so "a\r\nb" becomes "a\nb". A lone CR would be left in and fail the comparison, as the
// editor's text has none.
QString shownInEditor(QString page)
{
    return page.replace(u"\r\n"_s, u"\n"_s);
}

// Sends real key presses at the caret, so the text takes the same way as a user's typing, and a
// read-only editor can refuse it. Nothing moves the caret first.
void type(WindowFixture &f, const QString &text)
{
    QTest::keyClicks(&f.editor(), text);
}

// For a page that came from a file: the caret stands at its start after Open, so plain typing
// would go before the text that was read.
void typeAtEnd(WindowFixture &f, const QString &text)
{
    f.editor().moveCursor(QTextCursor::End);
    type(f, text);
}

// Lists the dialogs in the order they came up since the last clearShown(). Comparing the whole
// list checks the order and also that no further dialog appeared.
QList<Kind> kinds(const ScriptedDialogs &dialogs)
{
    QList<Kind> shown;
    for (const ScriptedDialogs::Shown &dialog : dialogs.shown())
        shown.append(dialog.kind);
    return shown;
}

// Builds a settings file of three CR LF lines with the language on the first. An empty language
// gives an empty first line, which is a different case from having no settings file.
QByteArray settingsOf(const QByteArray &language)
{
    return language + "\r\n12648447\r\n0\r\n";
}

} // namespace

class FileCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // No page of the old notebook goes into the new one, and so into whatever it is saved as.
    void newEmptiesEveryPage()
    {
        WindowFixture f;
        const QString file = f.folder.filePath(u"all.vhk"_s);
        QVERIFY(corefiles::putBytes(file, numberedNotebook()));
        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuAvaa"_s);
        f.showPage(3, u"typed"_s);
        f.palkki().setValue(7);
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        trigger(f, u"mnuUusi"_s);

        for (int page = 1; page <= Notebook::PageCount; ++page)
            QCOMPARE(f.page(page), QString());
        QCOMPARE(f.palkki().value(), 7);
        QCOMPARE(f.editor().toPlainText(), QString());
        QCOMPARE(f.window->currentNotebook().CurrentPath(), UntitledPath(f.folder.path()));
        QCOMPARE(shownToolTip(f.editor()), UntitledPath(f.folder.path()));
        QVERIFY(!f.window->currentNotebook().Modified());
        QVERIFY(f.test.dialogs.allUsed());
    }

    // The file dialogs start beside the notebook, Save As with its name filled in, so that a name
    // typed there goes into the folder the user works in; an untitled notebook's start in the
    // folder of the last notebook that had a name, and in the home folder before any had.
    void fileDialogsStartBesideTheNotebook()
    {
        WindowFixture f;
        QVERIFY(QDir(f.folder.path()).mkdir(u"vihot"_s));
        const QString folder = f.folder.filePath(u"vihot"_s);
        const QString file = folder + u"/vanha.vhk"_s;
        QVERIFY(corefiles::putBytes(file, numberedNotebook()));
        ScriptedDialogs &dialogs = f.test.dialogs;
        const auto lastShown = [&dialogs] { return dialogs.shown().constLast(); };

        dialogs.queueCancel();
        trigger(f, u"mnuTallennaNimella"_s);
        QCOMPARE(lastShown().folder, QDir::homePath());
        QCOMPARE(lastShown().name, u"Nimetön.vhk"_s);
        dialogs.queueFileName(file);
        trigger(f, u"mnuAvaa"_s);
        QCOMPARE(lastShown().folder, QDir::homePath());

        dialogs.queueCancel();
        trigger(f, u"mnuTallennaNimella"_s);
        QCOMPARE(lastShown().kind, Kind::Save);
        QCOMPARE(lastShown().folder, folder);
        QCOMPARE(lastShown().name, u"vanha.vhk"_s);
        // Just opened, the notebook counts as changed, and Open asks first.
        dialogs.queueAnswer(Dialogs::Answer::No);
        dialogs.queueCancel();
        trigger(f, u"mnuAvaa"_s);
        QCOMPARE(lastShown().kind, Kind::Open);
        QCOMPARE(lastShown().folder, folder);

        dialogs.queueAnswer(Dialogs::Answer::No);
        trigger(f, u"mnuUusi"_s);
        dialogs.queueCancel();
        trigger(f, u"mnuTallennaNimella"_s);
        QCOMPARE(lastShown().folder, folder);
        QCOMPARE(lastShown().name, u"Nimetön.vhk"_s);
        QVERIFY(dialogs.allUsed());
    }

    // Save As offers the notebook's own name, as a notebook file's name when it is not one.
    void saveAsOffersTheNameOfANotebookFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("offered");
        QTest::newRow("a notebook") << u"vanha.vhk"_s << u"vanha.vhk"_s;
        QTest::newRow("a notebook in capitals") << u"VANHA.VHK"_s << u"VANHA.VHK"_s;
        QTest::newRow("text") << u"muistio.txt"_s << u"muistio.vhk"_s;
        QTest::newRow("two suffixes") << u"arkisto.tar.gz"_s << u"arkisto.tar.vhk"_s;
        QTest::newRow("no suffix") << u"LUEMINUT"_s << u"LUEMINUT.vhk"_s;
        QTest::newRow("only a suffix") << u".muistio"_s << u".muistio.vhk"_s;
    }

    void saveAsOffersTheNameOfANotebookFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, offered);
        WindowFixture f;
        const QString path = f.folder.filePath(file);
        QVERIFY(corefiles::putBytes(path, numberedNotebook()));
        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);
        f.test.dialogs.queueCancel();
        trigger(f, u"mnuTallennaNimella"_s);
        QCOMPARE(f.test.dialogs.shown().constLast().kind, Kind::Save);
        QCOMPARE(f.test.dialogs.shown().constLast().name, offered);
        QCOMPARE(corefiles::fileBytes(path), numberedNotebook());
    }

    void openReadsAllPagesAndTakesThePath()
    {
        WindowFixture f;
        f.palkki().setValue(3);
        const QString file = f.folder.filePath(u"all.vhk"_s);
        QVERIFY(corefiles::putBytes(file, numberedNotebook()));
        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuAvaa"_s);

        // A page turn is no change to ask about.
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Open}));
        QCOMPARE(f.test.dialogs.shown()[0].text, u"Vihkurat (*.vhk)"_s);
        QCOMPARE(f.palkki().value(), 3);
        const Notebook expected = readBack(file);
        QVERIFY(expected.PageText(3)->startsWith(u"page 3"_s));
        QCOMPARE(f.editor().toPlainText(), shownInEditor(*expected.PageText(3)));
        for (int page = 1; page <= Notebook::PageCount; ++page)
            QCOMPARE(f.page(page), *expected.PageText(page));
        QCOMPARE(f.window->currentNotebook().CurrentPath(), QDir::toNativeSeparators(file));
        QCOMPARE(shownToolTip(f.editor()), QDir::toNativeSeparators(file));
        // The loaded page reached the editor, so the notebook counts as modified.
        QVERIFY(f.window->currentNotebook().Modified());
        f.test.dialogs.clearShown();
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        trigger(f, u"mnuUusi"_s);
        QCOMPARE(kinds(f.test.dialogs), QList<Kind>{Kind::Question});
    }

    // A directory, a path below a regular file and a missing file cannot be read; the reason is
    // told in the program's words where it is a common one, else in the system's.
    void openOfAnUnreadableFileTellsAndChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("reason");
        const QString finnish = u"Tiedostoa %1 ei voitu avata."_s;
        const QString english = u"The file %1 could not be opened."_s;
        QTest::newRow("directory")
            << QByteArray() << u"folder.vhk"_s << finnish << u"Kohde on kansio"_s;
        QTest::newRow("below a file")
            << QByteArray("fin") << u"plain.txt/x.vhk"_s << finnish << u"Polun osa ei ole kansio"_s;
        QTest::newRow("missing") << QByteArray("fin") << u"missing.vhk"_s << finnish
                                 << u"Tiedostoa tai kansiota ei ole"_s;
        QTest::newRow("missing, usa") << QByteArray("usa") << u"missing.vhk"_s << english
                                      << u"The file or folder does not exist"_s;
    }

    void openOfAnUnreadableFileTellsAndChangesNothing()
    {
        QFETCH(QByteArray, language);
        QFETCH(QString, name);
        QFETCH(QString, opening);
        QFETCH(QString, reason);
        WindowFixture f(language.isEmpty() ? std::optional<QByteArray>()
                                           : std::optional(settingsOf(language)));
        QVERIFY(QDir(f.folder.path()).mkdir(u"folder.vhk"_s));
        QVERIFY(corefiles::putBytes(f.folder.filePath(u"plain.txt"_s), "text"));
        const QString named = f.folder.filePath(u"named.vhk"_s);
        QVERIFY(corefiles::putBytes(named, numberedNotebook()));
        f.test.dialogs.queueFileName(named);
        trigger(f, u"mnuAvaa"_s);
        f.palkki().setValue(2);
        f.editor().moveCursor(QTextCursor::End);
        type(f, u" typed"_s);

        const QString path = QDir::toNativeSeparators(f.folder.filePath(name));
        f.test.dialogs.clearShown();
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);

        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Open, Kind::Message}));
        const ScriptedDialogs::Shown &told = f.test.dialogs.shown()[2];
        QCOMPARE(told.caption, u"Vihkura 99"_s);
        QCOMPARE(told.text, opening.arg(path) + u"\n\n"_s + reason);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), QDir::toNativeSeparators(named));
        QCOMPARE(shownToolTip(f.editor()), QDir::toNativeSeparators(named));
        const Notebook expected = readBack(named);
        QCOMPARE(f.page(2), *expected.PageText(2) + u" typed"_s);
        QCOMPARE(f.page(3), *expected.PageText(3));
        QCOMPARE(f.editor().toPlainText(), shownInEditor(*expected.PageText(2) + u" typed"_s));
        QVERIFY(f.window->currentNotebook().Modified());
    }

    // The count in the message is of pages that were complete in the file. One page has rows of
    // its own because the wording changes: "1 sivu" for "2 sivua", "was" for "were".
    void openOfAShortFileOpensWhatWasFound_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("message");
        QTest::newRow("fin") << QByteArray("fin") << 2
                             << u"Tiedosto %1 päättyi kesken: siitä löytyi 2 sivua 20 sivusta."_s;
        QTest::newRow("usa") << QByteArray("usa") << 2
                             << u"The file %1 ended early: 2 of its 20 pages were found."_s;
        QTest::newRow("fin, one") << QByteArray("fin") << 1
                                  << u"Tiedosto %1 päättyi kesken: siitä löytyi 1 sivu 20 "
                                     u"sivusta."_s;
        QTest::newRow("usa, one") << QByteArray("usa") << 1
                                  << u"The file %1 ended early: 1 of its 20 pages was found."_s;
    }

    void openOfAShortFileOpensWhatWasFound()
    {
        QFETCH(QByteArray, language);
        QFETCH(int, pages);
        QFETCH(QString, message);
        WindowFixture f(settingsOf(language));
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"short.vhk"_s));
        QByteArray bytes;
        for (int page = 1; page <= pages; ++page)
            bytes += "page " + QByteArray::number(page) + "\r\n" + PageMarker + "\r\n";
        QVERIFY(corefiles::putBytes(file, bytes + "cut off\r\n"));
        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuAvaa"_s);

        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Open, Kind::Message}));
        QCOMPARE(f.test.dialogs.shown()[1].text, message.arg(file));
        const Notebook expected = readBack(file);
        for (int page = 1; page <= pages; ++page)
            QCOMPARE(f.page(page), u"page %1"_s.arg(page));
        QCOMPARE(f.page(pages + 1), u"cut off"_s);
        QCOMPARE(f.page(pages + 2), QString());
        QCOMPARE(f.page(pages + 1), *expected.PageText(pages + 1));
        QCOMPARE(f.editor().toPlainText(), shownInEditor(*expected.PageText(1)));
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
        QCOMPARE(shownToolTip(f.editor()), file);
    }

    // The selected page lies beyond the end of the file: the editor shows what the reader left
    // on it, not the page that was there before.
    void openOfAShortFileShowsTheSelectedPageAsRead()
    {
        WindowFixture f;
        f.palkki().setValue(5);
        type(f, u"before"_s);
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"short.vhk"_s));
        QVERIFY(corefiles::putBytes(file, "one\r\n" + QByteArray(PageMarker) + "\r\n"));
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuAvaa"_s);

        const Notebook expected = readBack(file);
        QCOMPARE(f.page(5), *expected.PageText(5));
        QVERIFY(!f.page(5).contains(u"before"_s));
        QCOMPARE(f.editor().toPlainText(), shownInEditor(*expected.PageText(5)));
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
    }

    // A page that is only shown goes back to the file as it was read, whatever its bytes; a page
    // typed on is written as the editor holds it.
    void pagesLookedAtAreSavedByteForByte()
    {
        WindowFixture f;
        QByteArray every;
        for (int byte = 0; byte < 256; ++byte)
            every += char(byte);
        QList<QByteArray> pages(Notebook::PageCount);
        for (const int page : {1, 2, 20})
            pages[page - 1] = every;
        pages[4] = "lone\nLF";
        pages[6] = "lone\rCR\r";
        const QByteArray bytes = corefiles::records(pages);
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"bytes.vhk"_s));
        QVERIFY(corefiles::putBytes(file, bytes));

        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuAvaa"_s);
        for (int page = 1; page <= Notebook::PageCount; ++page) {
            f.palkki().setValue(page);
            // toPlainText() shows a no-break space as a plain one.
            QCOMPARE(f.editor().toPlainText(),
                     shownInEditor(*readBack(file).PageText(page)).replace(QChar::Nbsp, u' '));
        }
        f.palkki().setValue(1);
        QVERIFY(f.window->currentNotebook().Modified());
        trigger(f, u"mnuTallenna"_s);
        QCOMPARE(corefiles::fileBytes(file), bytes);
        QVERIFY(!f.window->currentNotebook().Modified());
        QVERIFY(f.test.dialogs.allUsed());

        f.palkki().setValue(5);
        type(f, u"a "_s);
        f.palkki().setValue(6);
        trigger(f, u"mnuTallenna"_s);
        pages[4] = "a lone\r\nLF";
        QCOMPARE(corefiles::fileBytes(file), corefiles::records(pages));
    }

    // A Yes to the save prompt whose save fails stops the command that asked: the work stays
    // in the window, still modified, and the program goes on.
    void yesWhoseSaveFailsKeepsTheWork_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("New") << u"mnuUusi"_s;
        QTest::newRow("Open") << u"mnuAvaa"_s;
        QTest::newRow("Exit") << u"mnuLopeta"_s;
        // An empty command stands for closing the window, which has no menu action to trigger.
        QTest::newRow("close") << QString();
    }

    void yesWhoseSaveFailsKeepsTheWork()
    {
        QFETCH(QString, command);
        WindowFixture f;
        f.window->show();
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"named.vhk"_s));
        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuTallennaNimella"_s);
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir(f.folder.path()).mkpath(u"named.vhk/inside"_s));
        type(f, u"unsaved work"_s);
        f.test.dialogs.clearShown();
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        QSignalSpy ended(f.window.get(), &Ohjelma::ended);

        if (command.isEmpty())
            QVERIFY(!f.window->close());
        else
            trigger(f, command);

        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Message}));
        QVERIFY(f.test.dialogs.shown()[1].text.startsWith(u"Tiedostoa "_s + file));
        QVERIFY(f.test.dialogs.allUsed());
        QCOMPARE(ended.count(), 0);
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.editor().toPlainText(), u"unsaved work"_s);
        QCOMPARE(f.page(1), u"unsaved work"_s);
        QVERIFY(f.window->currentNotebook().Modified());
        QCOMPARE(f.window->currentNotebook().CurrentPath(), file);
    }

    // The name's slash makes "<b>x<" a folder of its own.
    void pathsShowAsPlainText()
    {
        WindowFixture f;
        // The path then reads as the folder "<b>x<" with the file "b>.vhk" in it. The folder must
        // exist first, or the save would fail.
        QVERIFY(QDir(f.folder.path()).mkdir(u"<b>x<"_s));
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"<b>x</b>.vhk"_s));
        f.test.dialogs.queueFileName(file);
        trigger(f, u"mnuTallennaNimella"_s);
        QVERIFY(QFile::exists(file));
        QCOMPARE(shownToolTip(f.editor()), file);
        // The raw tool tip must not hold the tag, since Qt would take it as rich text and show
        // bold letters in place of the path.
        QVERIFY(!f.editor().toolTip().contains(u"<b>"_s));
    }

    // Exit and closing the window end the program the same way: the question when the notebook
    // is modified, then the settings in the language switched to during the run. Yes saves the
    // untitled notebook through Save As, into the chosen file, or into the untitled file when its
    // dialog is cancelled.
    void endingAsksAndWritesTheSettings_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("modified");
        // The answer is stored as a number so that -1 can stand for no question expected.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("chooseFile");
        const int no = int(Dialogs::Answer::No);
        const int yes = int(Dialogs::Answer::Yes);
        // Gives Exit and close the same four rows, so that a difference between the two ways of
        // ending shows as a failing row.
        for (const auto &[name, command] :
             {std::pair("Exit", u"mnuLopeta"_s), {"close", QString()}}) {
            QTest::addRow("%s, unmodified", name) << command << false << -1 << false;
            QTest::addRow("%s, modified, no", name) << command << true << no << false;
            QTest::addRow("%s, modified, yes, a file", name) << command << true << yes << true;
            QTest::addRow("%s, modified, yes, cancelled", name) << command << true << yes << false;
        }
    }

    void endingAsksAndWritesTheSettings()
    {
        QFETCH(QString, command);
        QFETCH(bool, modified);
        QFETCH(int, answer);
        QFETCH(bool, chooseFile);
        // Starts in Finnish and switches the language before ending, so the settings written at
        // the end can be told from those read at the start.
        WindowFixture f(settingsOf("fin"));
        f.window->show();
        f.window->mnuKieli_Click();
        if (modified)
            type(f, u"abc"_s);
        const bool yes = answer == int(Dialogs::Answer::Yes);
        if (answer >= 0)
            f.test.dialogs.queueAnswer(Dialogs::Answer(answer));
        const QString file = QDir::toNativeSeparators(f.folder.filePath(u"ended.vhk"_s));
        // The second dialog comes only after Yes, so a file name or a cancel is queued only then.
        // In the other rows it would stay unused.
        if (yes && chooseFile)
            f.test.dialogs.queueFileName(file);
        else if (yes)
            f.test.dialogs.queueCancel();
        // Removes the settings file after the language switch, so the one found below can only
        // have been written while the program ended.
        QFile::remove(f.settingsPath());
        QSignalSpy ended(f.window.get(), &Ohjelma::ended);
        if (command.isEmpty())
            QVERIFY(f.window->close());
        else
            trigger(f, command);

        QCOMPARE(ended.count(), 1);
        // Exit ends the application, which takes the window with it; closing hides it at once.
        QCOMPARE(f.window->isVisible(), !command.isEmpty());
        QVERIFY(f.settingsFile().startsWith("usa\r\n"));
        QVERIFY(f.test.dialogs.allUsed());
        // An unmodified notebook brings up no dialog, No brings up just the question, and Yes the
        // question and Save As.
        QCOMPARE(f.test.dialogs.shown().count(), modified ? (yes ? 2 : 1) : 0);
        const QString untitled = UntitledPath(f.folder.path());
        // The work goes to exactly one of the two files after Yes, and to neither after No or
        // without a question.
        QCOMPARE(QFile::exists(file), yes && chooseFile);
        QCOMPARE(QFile::exists(untitled), yes && !chooseFile);
        if (yes)
            QCOMPARE(corefiles::fileBytes(chooseFile ? file : untitled), fileOfFirstPage("abc"));
        // The program has ended: closing the window afterwards runs nothing more.
        QFile::remove(f.settingsPath());
        // Closing again must not emit the signal a second time or write the settings anew. The
        // file was removed just before to make such a write visible.
        f.window->close();
        QCOMPARE(ended.count(), 1);
        QVERIFY(!QFile::exists(f.settingsPath()));
    }

    // Exit's save prompt: Yes, then No to replacing the changed file, keeps the program and the
    // work.
    void keepingTheChangedFileKeepsTheWork()
    {
        WindowFixture f;
        f.openFirstPage(u"work"_s);
        const QString path = f.window->currentNotebook().CurrentPath();
        typeAtEnd(f, u" typed"_s);
        QVERIFY(corefiles::putBytes(path, "changed elsewhere"));
        QSignalSpy ended(f.window.get(), &Ohjelma::ended);
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        trigger(f, u"mnuLopeta"_s);
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Question}));
        QCOMPARE(ended.count(), 0);
        QCOMPARE(f.page(1), u"work typed"_s);
        QVERIFY(f.window->currentNotebook().Modified());
        QCOMPARE(corefiles::fileBytes(path), QByteArray("changed elsewhere"));
    }

    // An untitled notebook whose name dialog is cancelled goes to the untitled file, unless
    // something else is there: an earlier untitled notebook stays as it is, the notebook goes to
    // the first free numbered name, which it keeps, and the user is told where it went.
    void untitledSaveNeverReplacesAnotherNotebook_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("taken"); // names in the program folder, "/" for a folder
        QTest::addColumn<QString>("savedTo");
        QTest::addColumn<QString>("message"); // %1 the untitled file, %2 the file saved to
        const QString fin =
            u"Tiedostossa %1 on jo toinen vihko, joten tämä vihko tallennettiin tiedostoon %2."_s;
        const QString usa = u"The file %1 already holds another notebook, so this notebook was "
                            u"saved to the file %2."_s;
        QTest::newRow("nothing there")
            << QByteArray("fin") << QStringList() << u"Nimetön.vhk"_s << QString();
        QTest::newRow("an earlier untitled notebook, fin")
            << QByteArray("fin") << QStringList{u"Nimetön.vhk"_s} << u"Nimetön 2.vhk"_s << fin;
        QTest::newRow("an earlier untitled notebook, usa")
            << QByteArray("usa") << QStringList{u"Nimetön.vhk"_s} << u"Nimetön 2.vhk"_s << usa;
        QTest::newRow("two earlier ones")
            << QByteArray("usa") << QStringList{u"Nimetön.vhk"_s, u"Nimetön 2.vhk"_s}
            << u"Nimetön 3.vhk"_s << usa;
        QTest::newRow("a folder of that name")
            << QByteArray("usa") << QStringList{u"Nimetön.vhk/"_s} << u"Nimetön 2.vhk"_s << usa;
    }

    void untitledSaveNeverReplacesAnotherNotebook()
    {
        QFETCH(QByteArray, language);
        QFETCH(QStringList, taken);
        QFETCH(QString, savedTo);
        QFETCH(QString, message);
        WindowFixture f(settingsOf(language));
        const QDir folder(f.folder.path());
        for (const QString &name : taken) {
            if (name.endsWith(u'/'))
                QVERIFY(folder.mkpath(name));
            else
                QVERIFY(corefiles::putBytes(folder.filePath(name), fileOfFirstPage("earlier")));
        }
        type(f, u"uusi"_s);
        f.test.dialogs.queueCancel();
        trigger(f, u"mnuTallenna"_s);

        const QString untitled = UntitledPath(f.folder.path());
        const QString path = QDir::toNativeSeparators(folder.filePath(savedTo));
        QCOMPARE(corefiles::fileBytes(path), fileOfFirstPage("uusi"));
        for (const QString &name : taken) {
            if (!name.endsWith(u'/'))
                QCOMPARE(corefiles::fileBytes(folder.filePath(name)), fileOfFirstPage("earlier"));
        }
        QVERIFY(QFileInfo(untitled).isDir() || QFileInfo(untitled).isFile());
        QCOMPARE(f.window->currentNotebook().CurrentPath(), message.isEmpty() ? untitled : path);
        QCOMPARE(shownToolTip(f.editor()), f.window->currentNotebook().CurrentPath());
        QVERIFY(!f.window->currentNotebook().Modified());
        if (message.isEmpty()) {
            QCOMPARE(kinds(f.test.dialogs), QList<Kind>{Kind::Save});
            return;
        }
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Save, Kind::Message}));
        QCOMPARE(f.test.dialogs.shown()[1].text, message.arg(untitled, path));

        // The notebook has a name now: the next Save writes it there and asks nothing.
        f.test.dialogs.clearShown();
        typeAtEnd(f, u" taas"_s);
        trigger(f, u"mnuTallenna"_s);
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QCOMPARE(corefiles::fileBytes(path), fileOfFirstPage("uusi taas"));
    }

    // The untitled file this notebook came from, saved to or opened, is its own, and Save with
    // the dialog cancelled writes it again without a word; the next notebook does not.
    void untitledSaveReplacesItsOwnUntitledFile_data()
    {
        QTest::addColumn<bool>("opened"); // the notebook was opened from it, else saved there
        QTest::newRow("saved there before") << false;
        QTest::newRow("opened from it") << true;
    }

    void untitledSaveReplacesItsOwnUntitledFile()
    {
        QFETCH(bool, opened);
        WindowFixture f;
        const QString untitled = UntitledPath(f.folder.path());
        if (opened) {
            QVERIFY(corefiles::putBytes(untitled, fileOfFirstPage("vanha")));
            f.test.dialogs.queueFileName(untitled);
            trigger(f, u"mnuAvaa"_s);
        } else {
            type(f, u"vanha"_s);
            f.test.dialogs.queueCancel();
            trigger(f, u"mnuTallenna"_s);
        }
        QCOMPARE(corefiles::fileBytes(untitled), fileOfFirstPage("vanha"));
        f.test.dialogs.clearShown();
        typeAtEnd(f, u" ja uusi"_s);
        f.test.dialogs.queueCancel();
        trigger(f, u"mnuTallenna"_s);

        QCOMPARE(kinds(f.test.dialogs), QList<Kind>{Kind::Save});
        QCOMPARE(corefiles::fileBytes(untitled), fileOfFirstPage("vanha ja uusi"));
        QVERIFY(!QFile::exists(NumberedUntitledPath(f.folder.path(), 2)));

        // A new notebook did not come from it.
        f.test.dialogs.clearShown();
        trigger(f, u"mnuUusi"_s);
        type(f, u"seuraava"_s);
        f.test.dialogs.queueCancel();
        trigger(f, u"mnuTallenna"_s);
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Save, Kind::Message}));
        QCOMPARE(corefiles::fileBytes(untitled), fileOfFirstPage("vanha ja uusi"));
        QCOMPARE(corefiles::fileBytes(NumberedUntitledPath(f.folder.path(), 2)),
                 fileOfFirstPage("seuraava"));
    }

    // A file of text that held no page's end opens as "0 of its 20 pages"; Save asks before it
    // makes a notebook of it: Yes does, No goes to Save As, and the text file stays. A notebook,
    // and an empty file, save as before, without the question.
    void saveAsksBeforeMakingANotebookOfText_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QString>("question");
        const QByteArray text = "Kauppalista\nmaito\nleipä\n";
        const QString fin =
            u"Tiedostossa %1 ei ollut vihkoa. Tallennus tekee siitä vihkon ja korvaa "
            u"sen tekstin 20 sivulla. Haluatko tallentaa sen vihkoksi? Jos vastaat "
            u"Ei, voit valita toisen tiedoston."_s;
        const QString usa = u"The file %1 held no notebook. Saving turns it into a notebook, "
                            u"replacing its text with 20 pages. Do you want to save it as a "
                            u"notebook? If you answer No, you can choose another file."_s;
        const int yes = int(Dialogs::Answer::Yes);
        const int no = int(Dialogs::Answer::No);
        QTest::newRow("text, fin, yes") << QByteArray("fin") << text << yes << fin;
        QTest::newRow("text, fin, no") << QByteArray("fin") << text << no << fin;
        QTest::newRow("text, usa, yes") << QByteArray("usa") << text << yes << usa;
        QTest::newRow("text, usa, no") << QByteArray("usa") << text << no << usa;
        QTest::newRow("a notebook")
            << QByteArray("usa") << fileOfFirstPage("vihko") << -1 << QString();
        QTest::newRow("a notebook cut short")
            << QByteArray("usa") << fileOfFirstPage("vihko").left(30) << -1 << QString();
        QTest::newRow("an empty file") << QByteArray("usa") << QByteArray() << -1 << QString();
    }

    void saveAsksBeforeMakingANotebookOfText()
    {
        QFETCH(QByteArray, language);
        QFETCH(QByteArray, content);
        QFETCH(int, answer);
        QFETCH(QString, question);
        WindowFixture f(settingsOf(language));
        const QString path = QDir::toNativeSeparators(f.folder.filePath(u"muistio.txt"_s));
        const QString other = QDir::toNativeSeparators(f.folder.filePath(u"vihko.vhk"_s));
        QVERIFY(corefiles::putBytes(path, content));
        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);
        typeAtEnd(f, u"!"_s);
        f.test.dialogs.clearShown();
        if (answer >= 0)
            f.test.dialogs.queueAnswer(Dialogs::Answer(answer));
        if (answer == int(Dialogs::Answer::No))
            f.test.dialogs.queueFileName(other);
        trigger(f, u"mnuTallenna"_s);

        QVERIFY(f.test.dialogs.allUsed());
        const QByteArray notebook = NotebookFileBytes(f.window->currentNotebook()).bytes;
        QVERIFY(!f.window->currentNotebook().Modified());
        if (answer < 0) {
            QVERIFY(f.test.dialogs.shown().isEmpty());
            QCOMPARE(corefiles::fileBytes(path), notebook);
            return;
        }
        QCOMPARE(f.test.dialogs.shown()[0].kind, Kind::Question);
        QCOMPARE(f.test.dialogs.shown()[0].text, question.arg(path));
        if (answer == int(Dialogs::Answer::Yes)) {
            QCOMPARE(kinds(f.test.dialogs), QList<Kind>{Kind::Question});
            QCOMPARE(corefiles::fileBytes(path), notebook);
            // A notebook now: the next Save asks nothing.
            f.test.dialogs.clearShown();
            typeAtEnd(f, u"?"_s);
            trigger(f, u"mnuTallenna"_s);
            QVERIFY(f.test.dialogs.shown().isEmpty());
            return;
        }
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Save}));
        QCOMPARE(corefiles::fileBytes(path), content);
        QCOMPARE(corefiles::fileBytes(other), notebook);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), other);
    }

    // No to the question, then a cancelled Save As: nothing is written and the work stays.
    void keepingTheTextFileKeepsTheWork()
    {
        WindowFixture f;
        const QString path = QDir::toNativeSeparators(f.folder.filePath(u"muistio.txt"_s));
        QVERIFY(corefiles::putBytes(path, "omaa tekstiä\n"));
        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);
        typeAtEnd(f, u"!"_s);
        f.test.dialogs.clearShown();
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.test.dialogs.queueCancel();
        trigger(f, u"mnuTallenna"_s);
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Question, Kind::Save}));
        QCOMPARE(f.test.dialogs.shown()[1].name, u"muistio.vhk"_s);
        QCOMPARE(corefiles::fileBytes(path), QByteArray("omaa tekstiä\n"));
        QVERIFY(f.window->currentNotebook().Modified());
        QCOMPARE(f.window->currentNotebook().CurrentPath(), path);
    }

    // A change of the file's mode or links alone is no change of the notebook: Save asks
    // nothing, also after a save of its own. A rewrite of the same size whose modification time
    // was put back, then a chmod, is still another program's change.
    void aChangeOfTheModeAloneAsksNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("asked");
        QTest::newRow("chmod 640") << u"chmod"_s << false;
        QTest::newRow("a second name") << u"link"_s << false;
        QTest::newRow("chmod 640 after a save") << u"save, chmod"_s << false;
        QTest::newRow("rewritten alike, its time put back, chmod") << u"rewrite, chmod"_s << true;
    }

    void aChangeOfTheModeAloneAsksNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, asked);
        WindowFixture f(settingsOf("usa"));
        const QString path = QDir::toNativeSeparators(f.folder.filePath(u"vihko.vhk"_s));
        QVERIFY(corefiles::putBytes(path, fileOfFirstPage("mine")));
        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);
        if (change.startsWith(u"save")) {
            trigger(f, u"mnuTallenna"_s);
            QCOMPARE(corefiles::fileBytes(path), fileOfFirstPage("mine"));
        }
        typeAtEnd(f, u" typed"_s);
        const QByteArray path8 = QFile::encodeName(path);
        struct stat before = {};
        QCOMPARE(::stat(path8.constData(), &before), 0);
        // The file system's clock steps as coarsely as the system's tick: the change comes once
        // it has moved on from the file's times, so that it shows in them.
        const QString probe = f.folder.filePath(u"probe"_s);
        const qint64 seen = IdentityOfFile(path).statusChangedTime;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return corefiles::putBytes(probe, "") &&
                                IdentityOfFile(probe).statusChangedTime != seen;
                     },
                     5000),
                 "the file system's clock did not move on within 5 s");
        const QByteArray theirs = fileOfFirstPage("ours");
        if (change.startsWith(u"rewrite")) {
            QVERIFY(corefiles::putBytes(path, theirs));
            const std::array<timespec, 2> times{before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, path8.constData(), times.data(), 0), 0);
        }
        if (change == u"link")
            QCOMPARE(::link(path8.constData(), path8 + ".toinen"), 0);
        else
            QCOMPARE(::chmod(path8.constData(), 0640), 0);
        QVERIFY(IdentityOfFile(path).statusChangedTime != seen);
        f.test.dialogs.clearShown();
        if (asked)
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        trigger(f, u"mnuTallenna"_s);

        QVERIFY(f.test.dialogs.allUsed());
        if (!asked) {
            QVERIFY(f.test.dialogs.shown().isEmpty());
            QCOMPARE(corefiles::fileBytes(path), fileOfFirstPage("mine typed"));
            QVERIFY(!f.window->currentNotebook().Modified());
            return;
        }
        QCOMPARE(kinds(f.test.dialogs), QList<Kind>{Kind::Question});
        QCOMPARE(f.test.dialogs.shown()[0].text,
                 u"The file %1 has been changed by another program since it was opened or saved "
                 u"here. Do you want to replace it with this notebook?"_s.arg(path));
        QCOMPARE(corefiles::fileBytes(path), theirs);
        QVERIFY(f.window->currentNotebook().Modified());
    }

    // A page with a line too long to edit opens at once, is shown read-only with its long lines
    // broken, and is saved exactly as it was read; the user is told once, at Open.
    void longLinesAreShownReadOnlyAndSavedAsRead()
    {
        WindowFixture f(settingsOf("usa"));
        // One line of a million characters, letters beyond ASCII among them, on page 1; a page
        // of ordinary lines on page 2.
        QByteArray line;
        for (int at = 0; line.size() < 1'000'000; ++at)
            line += at % 7 == 0 ? "\xe4" : "x";
        const QByteArray file = corefiles::records({line, "short\r\nlines"});
        const QString path = f.folder.filePath(u"long.vhk"_s);
        QVERIFY(corefiles::putBytes(path, file));
        // Shown, so that the editor lays its text out as on the screen.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        QElapsedTimer timer;
        timer.start();
        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);
        QCoreApplication::processEvents();
        const qint64 openMs = timer.restart();
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Open, Kind::Message}));
        const ScriptedDialogs::Shown &told = f.test.dialogs.shown()[1];
        QCOMPARE(told.icon, Dialogs::Icon::Warning);
        QCOMPARE(
            told.text,
            u"Page 1 of the file %1 has lines longer than 5000 characters. The page is shown "
            u"read-only, with the long lines wrapped, and it is saved exactly as it was read."_s
                .arg(path));

        QVERIFY(f.editor().isReadOnly());
        // The page says it is read-only where the user meets it: the page selector's tooltip, and
        // the editor's description, which a screen reader says with the editor.
        QCOMPARE(f.palkki().toolTip(), u"Page 1: read-only"_s);
        QCOMPARE(f.editor().accessibleDescription(), u"long.vhk, read-only"_s);
        qsizetype longest = 0;
        for (QTextBlock block = f.editor().document()->firstBlock(); block.isValid();
             block = block.next())
            longest = std::max(longest, qsizetype(block.text().size()));
        QCOMPARE(longest, 5000);
        QVERIFY(f.editor().document()->blockCount() >= 1'000'000 / 5000);
        // Keys and the edit commands change nothing on the page shown read-only.
        f.editor().moveCursor(QTextCursor::End);
        type(f, u"typed"_s);
        f.editor().selectAll();
        trigger(f, u"mnuLeikkaa"_s);
        trigger(f, u"mnuLiita"_s);
        QCoreApplication::processEvents();
        const qint64 editMs = timer.restart();
        qInfo("a line of %lld characters: Open took %lld ms, keys and commands %lld ms",
              qlonglong(line.size()), qlonglong(openMs), qlonglong(editMs));
        // Minutes each without the read-only display; generous for a busy machine.
        QVERIFY2(openMs < 20'000 && editMs < 20'000, "the window was busy for seconds");

        // Copy gives the page's own text, without the breaks made for display: all of it, and a
        // part across the first break (document positions 4990 to 5010 hold the page's
        // characters 4990 to 5008 and the break).
        f.editor().selectAll();
        trigger(f, u"mnuKopioi"_s);
        QCOMPARE(f.test.clipboard.text(), f.page(1));
        QTextCursor across(f.editor().document());
        across.setPosition(4990);
        across.setPosition(5010, QTextCursor::KeepAnchor);
        f.editor().setTextCursor(across);
        trigger(f, u"mnuKopioi"_s);
        QCOMPARE(f.test.clipboard.text(), f.page(1).mid(4990, 19));

        // The other page is edited as usual; the long page is read-only again when shown again.
        f.showPage(2);
        QVERIFY(!f.editor().isReadOnly());
        QCOMPARE(f.palkki().toolTip(), QString());
        QCOMPARE(f.editor().accessibleDescription(), u"long.vhk"_s);
        f.editor().moveCursor(QTextCursor::End);
        type(f, u" more"_s);
        f.showPage(1);
        QVERIFY(f.editor().isReadOnly());

        trigger(f, u"mnuTallenna"_s);
        QCOMPARE(f.test.dialogs.shown().size(), 2); // nothing more was told
        QCOMPARE(corefiles::fileBytes(path), corefiles::records({line, "short\r\nlines more"}));
    }

    // The notice names the pages shown read-only, in the language; a page says so itself.
    void longLinesNoticeNamesThePages_data()
    {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("tip");
        QTest::newRow("fin, one page")
            << QByteArray("fin") << QList<int>{4}
            << u"Tiedoston %1 sivulla 4 on yli 5000 merkin rivejä. Sivu näytetään vain luku "
               u"-tilassa ja pitkät rivit rivitettyinä, ja se tallennetaan täsmälleen sellaisena "
               u"kuin se luettiin."_s
            << u"Sivu 4: vain luku"_s;
        QTest::newRow("fin, three pages")
            << QByteArray("fin") << QList<int>{1, 7, 20}
            << u"Tiedoston %1 sivuilla 1, 7, 20 on yli 5000 merkin rivejä. Sivut näytetään vain "
               u"luku -tilassa ja pitkät rivit rivitettyinä, ja ne tallennetaan täsmälleen "
               u"sellaisina kuin ne luettiin."_s
            << u"Sivu 1: vain luku"_s;
        QTest::newRow("usa, two pages")
            << QByteArray("usa") << QList<int>{2, 3}
            << u"Pages 2, 3 of the file %1 have lines longer than 5000 characters. The pages are "
               u"shown read-only, with the long lines wrapped, and they are saved exactly as they "
               u"were read."_s
            << u"Page 2: read-only"_s;
    }

    void longLinesNoticeNamesThePages()
    {
        QFETCH(QByteArray, language);
        QFETCH(QList<int>, pages);
        QFETCH(QString, notice);
        QFETCH(QString, tip);
        WindowFixture f(settingsOf(language));
        // A line of one character more than is edited, between two short ones.
        QList<QByteArray> records(20, "short");
        for (int page : pages)
            records[page - 1] = "a\r\n" + QByteArray(5001, 'x') + "\r\nb";
        const QString path = f.folder.filePath(u"pitkä.vhk"_s);
        QVERIFY(corefiles::putBytes(path, corefiles::records(records)));

        f.test.dialogs.queueFileName(path);
        trigger(f, u"mnuAvaa"_s);
        QCOMPARE(kinds(f.test.dialogs), (QList<Kind>{Kind::Open, Kind::Message}));
        QCOMPARE(f.test.dialogs.shown()[1].text, notice.arg(path));
        f.showPage(pages.constFirst());
        QVERIFY(f.editor().isReadOnly());
        QCOMPARE(f.palkki().toolTip(), tip);
        QVERIFY2(f.editor().accessibleDescription().startsWith(u"pitkä.vhk, "_s),
                 qPrintable(f.editor().accessibleDescription()));
        const int editable = pages.constFirst() == 1 ? 2 : 1;
        f.showPage(editable);
        QVERIFY(!f.editor().isReadOnly());
        QCOMPARE(f.palkki().toolTip(), QString());
        QCOMPARE(f.editor().accessibleDescription(), u"pitkä.vhk"_s);
    }
};

// The tests use a real window, so the main function has to create an application object for them
// before the first one runs.
QTEST_MAIN(FileCommandsTest)
#include "tst_filecommands.moc"
