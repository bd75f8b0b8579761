// The recovery copy on the real main window, with scripted dialogs and real files in a temporary
// program folder and data folder: typing keeps a copy, the next start offers it, and saves, New,
// Open and a normal end discard it; an end asked for from outside keeps it at once.

#include "support/windowfixture.h"

#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "platform/qtdialogs.h"
#include "recovery/recoverycopy.h"
#include "storage/atomicfile.h"
#include "storage/fileidentity.h"
#include "support/corefiles.h"
#include "support/processwrites.h"
#include "support/whenshown.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTextCursor>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = ScriptedDialogs::Shown::Kind;

RecoveryStore storeOf(const WindowFixture &f)
{
    return RecoveryStore(f.dataFolder(), f.folder.path());
}

QByteArray settingsOf(const char *language)
{
    return QByteArray(language) + "\r\n-2147483643\r\n-2147483640\r\n";
}

// Waits for the copy to hold text on page; the keeper writes it within a second of typing.
bool copyHolds(const WindowFixture &f, int page, const QString &text)
{
    const auto holds = [&] {
        const std::optional<RecoveryCopy> copy = corefiles::keptCopy(storeOf(f));
        return copy && copy->notebook.PageText(page) == text;
    };
    return QTest::qWaitFor(holds, 3000);
}

// The keeper a few times quicker than the program's, for every test but the first, which types
// on the program's own timing; SettleMs is long enough for a copy still to come on it.
using namespace std::chrono_literals;
constexpr RecoveryTiming Quick{.pause = 30ms, .maximumDelay = 60ms};
constexpr int SettleMs = 300;
const WindowFixture::Setup QuickSetup{.recoveryTiming = Quick};

// The window on the real dialogs of the offscreen platform, shown and typed in, with a copy that
// is written again soon after a write failed.
struct RealDialogsWindow
{
    RealDialogsWindow()
        : fixture({.settings = QByteArray("fin\r\n"),
                   .recoveryTiming = {.pause = 30ms, .maximumDelay = 60ms, .retry = 300ms}}),
          platform{dialogs, fixture.test.clipboard, fixture.test.printers, fixture.test.registry,
                   fixture.test.launcher}
    {
        fixture.window = std::make_unique<Ohjelma>(platform, fixture.programFolder,
                                                   fixture.dataFolder(), fixture.recoveryTiming);
        fixture.window->show();
        fixture.window->activateWindow();
        if (!QTest::qWaitForWindowActive(fixture.window.get()))
            QTest::qFail("the window did not become active", __FILE__, __LINE__);
        fixture.editor().setFocus();
    }
    ~RealDialogsWindow()
    {
        fixture.window.reset();
        QFile::remove(fixture.dataFolder());
    }
    RealDialogsWindow(const RealDialogsWindow &) = delete;
    RealDialogsWindow &operator=(const RealDialogsWindow &) = delete;

    // The notice on screen whose text starts so, once there is one within 3 s.
    QPointer<QMessageBox> noticeSaying(const QString &start) const
    {
        QPointer<QMessageBox> found;
        const auto shown = [&] {
            for (QMessageBox *box : fixture.window->findChildren<QMessageBox *>(u"notice"_s)) {
                if (box->isVisible() && box->text().startsWith(start))
                    found = box;
            }
            return !found.isNull();
        };
        if (!QTest::qWaitFor(shown, 3000))
            return nullptr;
        return found;
    }

    WindowFixture fixture;
    QtDialogs dialogs;
    Platform platform;
};

QString placesOf(const QWidget &notice, const QWidget &window)
{
    const auto place = [](const QRect &r) {
        return u"%1x%2+%3+%4"_s.arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    };
    return u"the notice at %1 covers the window at %2"_s.arg(place(notice.frameGeometry()),
                                                             place(window.frameGeometry()));
}

QString numero(const WindowFixture &f)
{
    return f.window->findChild<QLabel *>(u"Numero"_s)->text();
}

} // namespace

class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    void typingKeepsACopy()
    {
        WindowFixture f;
        f.palkki().setValue(4);
        QTest::keyClicks(&f.editor(), u"sivu nelja"_s);
        QVERIFY2(copyHolds(f, 4, u"sivu nelja"_s), "no copy held page 4 within 3 s of typing");
        const std::optional<RecoveryCopy> copy = storeOf(f).read();
        QCOMPARE(copy->selectedPage, 4);
        QCOMPARE(copy->notebook.CurrentPath(), UntitledPath(f.folder.path()));
        QVERIFY(qAbs(copy->keptAt.secsTo(QDateTime::currentDateTimeUtc())) < 10);
        QVERIFY(f.test.dialogs.shown().isEmpty());
    }

    // Pages the program itself shows (a page switch, an opened file) are no change of the user's.
    void showingPagesKeepsNoCopy()
    {
        WindowFixture f(QuickSetup);
        f.openFirstPage(u"saved"_s);
        f.palkki().setValue(2);
        f.palkki().setValue(1);
        QTest::qWait(SettleMs);
        QVERIFY(!storeOf(f).read());
    }

    void theNextStartOffersTheCopy_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QLocale>("locale");
        const QLocale finnish(QLocale::Finnish, QLocale::Finland);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QString fin = u"Tiedostoon %1 tehtyjä muutoksia ei tallennettu, kun ohjelma viimeksi "
                            u"päättyi. Ne ovat tallessa ajalta %2. Sivu 3 alkaa: ”uusi”. "
                            u"Haluatko palauttaa ne?"_s;
        QTest::newRow("fin") << settingsOf("fin") << fin << finnish;
        QTest::newRow("no language") << QByteArray() << fin << finnish;
        QTest::newRow("usa") << settingsOf("usa")
                             << u"The changes to the file %1 were not saved when the program "
                                u"last ended. They were kept at %2. Page 3 begins: “uusi”. Do "
                                u"you want to restore them?"_s
                             << english;
    }

    // Yes brings back the pages, the path and the selected page, modified, and the copy stays
    // until the notebook is saved.
    void theNextStartOffersTheCopy()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, question);
        QFETCH(QLocale, locale);
        WindowFixture f({.settings = settings.isEmpty() ? std::nullopt : std::optional(settings),
                         .recoveryTiming = Quick});
        f.openFirstPage(u"saved text"_s);
        const QString path = f.window->currentNotebook().CurrentPath();
        f.palkki().setValue(3);
        QTest::keyClicks(&f.editor(), u"uusi"_s);
        QTest::keyClick(&f.editor(), Qt::Key_Return);
        QTest::keyClicks(&f.editor(), u"rivi"_s);
        QVERIFY2(copyHolds(f, 3, u"uusi\r\nrivi"_s), "no copy held page 3 within 3 s of typing");
        const QDateTime keptAt = storeOf(f).read()->keptAt;

        f.startAgain();
        QCOMPARE(f.page(3), QString());
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.window->startUp({});

        QCOMPARE(f.test.dialogs.shown().size(), 1);
        const ScriptedDialogs::Shown &asked = f.test.dialogs.shown().first();
        QCOMPARE(asked.kind, Kind::Question);
        QCOMPARE(asked.caption, u"Vihkura 99"_s);
        QCOMPARE(asked.text,
                 question.arg(path, locale.toString(keptAt.toLocalTime(), QLocale::ShortFormat)));
        QCOMPARE(f.page(1), u"saved text"_s);
        QCOMPARE(f.page(3), u"uusi\r\nrivi"_s);
        QCOMPARE(f.palkki().value(), 3);
        QCOMPARE(numero(f), u"3"_s);
        QCOMPARE(f.editor().toPlainText(), u"uusi\nrivi"_s);
        QCOMPARE(f.window->currentNotebook().CurrentPath(), path);
        QCOMPARE(shownToolTip(f.editor()), path);
        QVERIFY(f.window->currentNotebook().Modified());
        QVERIFY(storeOf(f).read());

        f.window->mnuTallenna_Click();
        QVERIFY(!storeOf(f).read());
        Notebook saved(QString{});
        QCOMPARE(ReadNotebookFile(path, saved).status, NotebookReadResult::Status::Complete);
        QCOMPARE(saved.Pages(), f.window->currentNotebook().Pages());
    }

    // The offer says how the pages it restores begin: the first line with text of the page the
    // user was on, cut to a few words, or else that every page is empty.
    void theOfferSaysWhatItRestores_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::newRow("first line") << QByteArray() << 4 << u"\n  kauppa   lista \nmaito"_s
                                    << u"Sivu 4 alkaa: ”kauppa lista”."_s;
        QTest::newRow("long line")
            << settingsOf("usa") << 1 << u"%1 loppu"_s.arg(u"sana "_s.repeated(10))
            << u"Page 1 begins: “%1…”."_s.arg(u"sana "_s.repeated(8).trimmed());
        QTest::newRow("all empty")
            << QByteArray() << 2 << u"x\b"_s << u"Kaikki sivut ovat tyhjiä."_s;
    }

    void theOfferSaysWhatItRestores()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, page);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        WindowFixture f({.settings = settings.isEmpty() ? std::nullopt : std::optional(settings),
                         .recoveryTiming = Quick});
        f.palkki().setValue(page);
        for (const QChar key : typed) {
            if (key == u'\b')
                QTest::keyClick(&f.editor(), Qt::Key_Backspace);
            else if (key == u'\n')
                QTest::keyClick(&f.editor(), Qt::Key_Return);
            else
                QTest::keyClicks(&f.editor(), QString(key));
        }
        const QString held = f.page(page);
        QVERIFY2(copyHolds(f, page, held), "no copy held the typing within 3 s");
        f.startAgain();
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.window->startUp({});
        QCOMPARE(f.test.dialogs.shown().size(), 1);
        const QString question = f.test.dialogs.shown()[0].text;
        QVERIFY2(question.contains(u". "_s + said + u' '), qPrintable(question));
    }

    // A text file that held no notebook, opened and typed into, then the window lost: the
    // restored notebook still asks before Save makes a notebook of the text, and No keeps it.
    void aRestoredTextFileIsStillAskedAbout()
    {
        WindowFixture f(QuickSetup);
        const QString path = QDir::toNativeSeparators(f.folder.filePath(u"muistio.txt"_s));
        QVERIFY(corefiles::putBytes(path, "omaa tekstiä\n"));
        f.test.dialogs.queueFileName(path);
        f.window->mnuAvaa_Click();
        f.editor().moveCursor(QTextCursor::End);
        QTest::keyClicks(&f.editor(), u" ja lisaa"_s);
        const QString typed = f.page(1);
        QVERIFY(typed.endsWith(u" ja lisaa"_s));
        QVERIFY2(copyHolds(f, 1, typed), "no copy held page 1 within 3 s of typing");

        f.startAgain();
        f.test.dialogs.clearShown();
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.window->startUp({});
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.test.dialogs.queueCancel();
        f.window->mnuTallenna_Click();

        QCOMPARE(f.test.dialogs.shown().size(), 3);
        QCOMPARE(f.test.dialogs.shown()[1].kind, Kind::Question);
        QVERIFY2(f.test.dialogs.shown()[1].text.contains(path),
                 qPrintable(f.test.dialogs.shown()[1].text));
        QCOMPARE(f.test.dialogs.shown()[2].kind, Kind::Save);
        QCOMPARE(corefiles::fileBytes(path), QByteArray("omaa tekstiä\n"));
        QCOMPARE(f.page(1), typed);
        QVERIFY(f.window->currentNotebook().Modified());
    }

    // Whatever the editor does to a page, the copy holds it exactly as the notebook does once
    // it is kept, and the notebook of the copy was written once, at the first change: all that
    // came after went into its journal.
    void everyKindOfEditComesBackExactly_data()
    {
        QTest::addColumn<QString>("edits");
        // One step a character: letters are typed; R Return, L Shift+Return, B Backspace,
        // D Delete, H Home, E End, A select all, C copy, X cut, V paste, U undo, Y redo,
        // N page 2, P page 1, S select to the end of the line, T the editor's whole text replaced
        // at once, which the editor reports as no change adds up to.
        QTest::newRow("typing with line ends") << u"abcRdefLghi"_s;
        QTest::newRow("Backspace and Delete") << u"abcdefBBHDDxE"_s;
        QTest::newRow("pasted lines") << u"rivitCV"_s;
        QTest::newRow("cut and pasted elsewhere") << u"HSXEVV"_s;
        QTest::newRow("all typed over") << u"AkAB"_s;
        QTest::newRow("undo and redo") << u"abcHxyzUUYRqU"_s;
        QTest::newRow("two pages in turns") << u"ykNkaksiPyEBNB"_s;
        QTest::newRow("undo after a page turn") << u"uusiNtoinenPUNUPY"_s;
        QTest::newRow("the whole text replaced") << u"abTcdReNxTyP"_s;
    }

    void everyKindOfEditComesBackExactly()
    {
        QFETCH(QString, edits);
        WindowFixture f(QuickSetup);
        f.openFirstPage(u"Tänään:\r\nkauppa, posti ja kirjasto; 5 €\r\n"_s.repeated(40));
        QTest::keyClick(&f.editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&f.editor(), u"!"_s);
        f.window->keepRecoveryCopy();
        const QString copyFile = QDir(storeOf(f).folder()).filePath(u"1.copy"_s);
        const QByteArray notebookBytes = corefiles::fileBytes(copyFile);
        QVERIFY(!notebookBytes.isEmpty());
        QApplication::clipboard()->setText(u"liitetty\r\nrivi\rja 😀"_s);

        QTest::keyClick(&f.editor(), Qt::Key_Home, Qt::ControlModifier);
        for (const QChar step : edits) {
            QPlainTextEdit &editor = f.editor();
            switch (step.unicode()) {
            case u'R':
                QTest::keyClick(&editor, Qt::Key_Return);
                break;
            case u'L':
                QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
                break;
            case u'B':
                QTest::keyClick(&editor, Qt::Key_Backspace);
                break;
            case u'D':
                QTest::keyClick(&editor, Qt::Key_Delete);
                break;
            case u'H':
                QTest::keyClick(&editor, Qt::Key_Home);
                break;
            case u'E':
                QTest::keyClick(&editor, Qt::Key_End);
                break;
            case u'S':
                QTest::keyClick(&editor, Qt::Key_End, Qt::ShiftModifier);
                break;
            case u'A':
                QTest::keyClick(&editor, Qt::Key_A, Qt::ControlModifier);
                break;
            case u'C':
                f.window->mnuKopioi_Click();
                break;
            case u'X':
                f.window->mnuLeikkaa_Click();
                break;
            case u'V':
                f.window->mnuLiita_Click();
                break;
            case u'U':
                QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
                break;
            case u'Y':
                QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                break;
            case u'N':
                f.showPage(2);
                break;
            case u'P':
                f.showPage(1);
                break;
            case u'T':
                editor.setPlainText(u"korvattu\nteksti"_s);
                break;
            default:
                QTest::keyClicks(&editor, QString(step));
            }
            // Some edits are taken by the keeper's own timers, some all at once.
            if (step.isUpper())
                QTest::qWait(20);
        }
        f.window->keepRecoveryCopy();
        const std::optional<RecoveryCopy> copy = storeOf(f).read();
        QVERIFY(copy);
        QCOMPARE(copy->notebook.Pages(), f.window->currentNotebook().Pages());
        QCOMPARE(copy->selectedPage, f.palkki().value());
        // Only a change that could not be seen as it was made is kept as a notebook again.
        QCOMPARE(corefiles::fileBytes(copyFile) == notebookBytes, !edits.contains(u'T'));
    }

    void noDiscardsTheCopy()
    {
        WindowFixture f(QuickSetup);
        QTest::keyClicks(&f.editor(), u"abc"_s);
        QVERIFY2(copyHolds(f, 1, u"abc"_s), "no copy held page 1 within 3 s of typing");
        f.startAgain();
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.window->startUp({});
        QCOMPARE(f.test.dialogs.shown().size(), 1);
        QVERIFY(!storeOf(f).read());
        QVERIFY(!QFileInfo::exists(storeOf(f).folder()));
        QCOMPARE(f.page(1), QString());
        QVERIFY(!f.window->currentNotebook().Modified());

        f.startAgain();
        f.window->startUp({});
        QVERIFY(f.test.dialogs.allUsed());
        QCOMPARE(f.test.dialogs.shown().size(), 1);
    }

    // A copy that cannot be written (a file stands where the data folder should be) is told once
    // beside the window, naming the folder and the reason, however long the typing goes on; Save
    // still writes the notebook, and tells of its own failure. Once the notebook is saved, the
    // notice goes.
    void aCopyThatCannotBeWrittenIsToldOnce()
    {
        WindowFixture f(QuickSetup);
        QVERIFY(corefiles::putBytes(f.dataFolder(), "no folder"));
        f.showPage(2);
        QTest::keyClicks(&f.editor(), u"kirjoitettu"_s);
        QTRY_COMPARE_WITH_TIMEOUT(f.test.dialogs.shown().size(), 1, 3000);
        QTest::keyClicks(&f.editor(), u" ja lisaa"_s);
        // Long enough for more writes and retries to have failed.
        QTest::qWait(SettleMs + int(RecoveryTiming{}.retry.count()));
        QCOMPARE(f.test.dialogs.shown().size(), 1);
        QCOMPARE(f.test.dialogs.shown()[0].kind, Kind::Notice);
        QVERIFY2(f.test.dialogs.shown()[0].text.startsWith(
                     u"Tallentamattomia muutoksia ei voitu pitää tallessa kansiossa %1: "_s.arg(
                         f.dataFolder())),
                 qPrintable(f.test.dialogs.shown()[0].text));
        QCOMPARE(f.test.dialogs.shown()[0].icon, Dialogs::Icon::Warning);
        QVERIFY(!storeOf(f).read());

        f.test.dialogs.queueFileName(f.folder.filePath(u"missing/x.vhk"_s));
        f.window->mnuTallenna_Click();
        QCOMPARE(f.messagesNaming(f.folder.filePath(u"missing/x.vhk"_s)), 1);
        QVERIFY2(f.test.dialogs.noticeShown(), "a Save that failed took the notice away");
        const QString saved = f.folder.filePath(u"saved.vhk"_s);
        f.test.dialogs.queueFileName(saved);
        f.window->mnuTallennaNimella_Click();
        QVERIFY2(!f.test.dialogs.noticeShown(), "the notice stayed after the notebook was saved");
        Notebook read(saved);
        QCOMPARE(ReadNotebookFile(saved, read).status, NotebookReadResult::Status::Complete);
        QCOMPARE(read.PageText(2), u"kirjoitettu ja lisaa"_s);
    }

    // On the real dialogs, a copy that cannot be written is told beside the window, over none of
    // it, with a warning, while the keys go on to the page; a copy that is kept again is good
    // news, told beside the window too.
    void theCopysNoticesStandBesideThePage()
    {
        RealDialogsWindow f;
        QVERIFY(corefiles::putBytes(f.fixture.dataFolder(), "no folder"));
        QTest::keyClicks(&f.fixture.editor(), u"kirjoitettu"_s);
        QPointer<QMessageBox> failed = f.noticeSaying(u"Tallentamattomia muutoksia ei voitu"_s);
        QVERIFY2(failed, "no notice of the copy not kept within 3 s of typing");
        QCOMPARE(failed->icon(), QMessageBox::Warning);
        QVERIFY2(!failed->frameGeometry().intersects(f.fixture.window->frameGeometry()),
                 qPrintable(placesOf(*failed, *f.fixture.window)));
        QTRY_COMPARE(QApplication::focusWidget(), &f.fixture.editor());
        QTest::keyClicks(QApplication::focusWidget(), u" ja lisaa"_s);
        QCOMPARE(f.fixture.page(1), u"kirjoitettu ja lisaa"_s);

        QVERIFY(QFile::remove(f.fixture.dataFolder()));
        QPointer<QMessageBox> again = f.noticeSaying(u"Tallentamattomat muutokset ovat taas"_s);
        QVERIFY2(again, "no notice of the copy kept again within 3 s of the folder's return");
        QTRY_VERIFY(!failed);
        QCOMPARE(again->icon(), QMessageBox::Information);
        QVERIFY2(!again->frameGeometry().intersects(f.fixture.window->frameGeometry()),
                 qPrintable(placesOf(*again, *f.fixture.window)));
        QTRY_COMPARE(QApplication::focusWidget(), &f.fixture.editor());
    }

    // What the notice of a copy not kept says no longer holds once the notebook is saved, or
    // given up at New's or Open's question: the notice goes.
    void aSettledNotebookTakesAwayTheNoticeOfACopyNotKept_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Save") << u"save"_s;
        QTest::newRow("New, answered No") << u"new"_s;
        QTest::newRow("Open, answered No") << u"open"_s;
    }

    void aSettledNotebookTakesAwayTheNoticeOfACopyNotKept()
    {
        QFETCH(QString, command);
        RealDialogsWindow f;
        Ohjelma &window = *f.fixture.window;
        const QString saved = f.fixture.folder.filePath(u"saved.vhk"_s);
        Notebook named(saved);
        QVERIFY(WriteNotebookFile(saved, named).ok);
        window.openFile(saved);
        QCOMPARE(window.currentNotebook().CurrentPath(), saved);
        QVERIFY(corefiles::putBytes(f.fixture.dataFolder(), "no folder"));
        QTest::keyClicks(&f.fixture.editor(), u"kirjoitettu"_s);
        QPointer<QMessageBox> failed = f.noticeSaying(u"Tallentamattomia muutoksia ei voitu"_s);
        QVERIFY2(failed, "no notice of the copy not kept within 3 s of typing");

        WhenShown answerNo(
            [](QWidget *question) { QTest::keyClick(question, Qt::Key_E, Qt::AltModifier); });
        if (command == u"save"_s)
            window.mnuTallenna_Click();
        else if (command == u"new"_s)
            window.mnuUusi_Click();
        else
            window.openFile(saved);
        QCOMPARE(answerNo.seen(), command != u"save"_s);
        QCOMPARE(window.currentNotebook().PageText(1),
                 command == u"save"_s ? u"kirjoitettu"_s : QString());
        QTRY_VERIFY2(!failed || !failed->isVisible(),
                     "the notice stayed after the notebook was settled");
    }

    void twoProgramFoldersKeepTheirCopiesApart()
    {
        WindowFixture f(QuickSetup);
        QTest::keyClicks(&f.editor(), u"first folder"_s);
        QVERIFY2(copyHolds(f, 1, u"first folder"_s), "no copy within 3 s of typing");

        QTemporaryDir otherFolder;
        Ohjelma other(f.test.platform, otherFolder.path(), f.dataFolder(), Quick);
        other.startUp({});
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QTest::keyClicks(other.findChild<QPlainTextEdit *>(u"Teksti"_s), u"second"_s);
        RecoveryStore otherStore(f.dataFolder(), otherFolder.path());
        QVERIFY2(QTest::qWaitFor([&] { return corefiles::keptCopy(otherStore).has_value(); }, 3000),
                 "the second window kept no copy within 3 s of typing");
        QCOMPARE(otherStore.read()->notebook.PageText(1), u"second"_s);
        QCOMPARE(storeOf(f).read()->notebook.PageText(1), u"first folder"_s);
    }

    // Two copies of the program on one folder (its lock could not be used, or the second start
    // could not reach the first) each keep a store of their own; both lost, the next start offers
    // one after the other, settling the first restored notebook before the second replaces it,
    // and no page holds what the other copy typed.
    void twoCopiesOnOneFolderKeepAStoreEach()
    {
        WindowFixture f(QuickSetup);
        auto second =
            std::make_unique<Ohjelma>(f.test.platform, f.programFolder, f.dataFolder(), Quick);
        auto &secondEditor = *second->findChild<QPlainTextEdit *>(u"Teksti"_s);
        for (int round = 1; round <= 3; ++round) {
            QTest::keyClicks(&f.editor(), u"eka %1 "_s.arg(round));
            QTest::keyClicks(&secondEditor, u"toka %1 "_s.arg(round));
        }
        const QString first = u"eka 1 eka 2 eka 3 "_s;
        const QString other = u"toka 1 toka 2 toka 3 "_s;
        // Whichever window writes first takes the first store.
        RecoveryStore secondStore(f.dataFolder(), f.programFolder, 2);
        const auto pageOne = [](auto &&store) {
            const std::optional<RecoveryCopy> copy = corefiles::keptCopy(store);
            return copy ? copy->notebook.PageText(1).value_or(QString()) : QString();
        };
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QStringList held{pageOne(storeOf(f)), pageOne(secondStore)};
                         return held.contains(first) && held.contains(other);
                     },
                     5000),
                 "the two windows did not keep a copy each within 5 s of typing");
        const QString last = pageOne(secondStore);
        // A running copy's store is offered to no other start.
        QVERIFY(RecoveryStore::left(f.dataFolder(), f.programFolder).empty());

        second.reset();
        f.startAgain();
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.test.dialogs.queueAnswer(Dialogs::Answer::No); // the first restored notebook, not saved
        f.window->startUp({});
        QVERIFY(f.test.dialogs.allUsed());
        const QList<ScriptedDialogs::Shown> shown = f.test.dialogs.shown();
        QCOMPARE(shown.size(), 3);
        for (const int restore : {0, 1})
            QVERIFY2(shown[restore].text.contains(u"Haluatko palauttaa ne?"_s),
                     qPrintable(shown[restore].text));
        // The two offers name the same untitled file and may name the same minute; what each
        // copy holds tells them apart.
        const QString before = last == first ? other : first;
        QVERIFY2(shown[0].text.contains(u"Sivu 1 alkaa: ”%1”."_s.arg(before.trimmed())),
                 qPrintable(shown[0].text));
        QVERIFY2(shown[1].text.contains(u"Sivu 1 alkaa: ”%1”."_s.arg(last.trimmed())),
                 qPrintable(shown[1].text));
        QCOMPARE(shown[2].text, u"Tiedostoa %1 on muutettu. Haluatko tallentaa muutokset?"_s.arg(
                                    UntitledPath(f.programFolder)));
        QCOMPARE(f.page(1), last);
        QVERIFY(!storeOf(f).read());
        QCOMPARE(secondStore.read()->notebook.PageText(1), last);

        // Answered No, the copy goes; each copy is offered once.
        f.startAgain();
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.window->startUp({});
        QVERIFY(f.test.dialogs.allUsed());
        QVERIFY(RecoveryStore::left(f.dataFolder(), f.programFolder).empty());
        QVERIFY(!QFileInfo::exists(QDir(f.dataFolder()).filePath(u"unsaved"_s)) ||
                QDir(QDir(f.dataFolder()).filePath(u"unsaved"_s))
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
    }

    // A copy that cannot be read is not offered: the user is told which folder held it and what
    // was wrong, once, and it is gone.
    void aDamagedCopyIsToldOfAndGoes()
    {
        WindowFixture f(QuickSetup);
        QTest::keyClicks(&f.editor(), u"abc"_s);
        QVERIFY2(copyHolds(f, 1, u"abc"_s), "no copy held page 1 within 3 s of typing");
        f.startAgain();
        for (const QString &journal : QDir(storeOf(f).folder()).entryList({u"*.journal"_s}))
            QVERIFY(corefiles::putBytes(QDir(storeOf(f).folder()).filePath(journal), "x"));
        f.window->startUp({});
        QCOMPARE(f.test.dialogs.shown().size(), 1);
        QCOMPARE(f.test.dialogs.shown()[0].kind, Kind::Message);
        QCOMPARE(f.test.dialogs.shown()[0].text,
                 u"Tallentamattomia muutoksia, jotka ohjelma piti tallessa kansiossa %1, ei voitu "
                 u"lukea, joten ne poistettiin: niiden muutosloki on vioittunut tai "
                 u"lukukelvoton."_s.arg(storeOf(f).folder()));
        QVERIFY(!QFileInfo::exists(storeOf(f).folder()));
        f.test.dialogs.clearShown();
        f.startAgain();
        f.window->startUp({});
        QVERIFY(f.test.dialogs.shown().isEmpty());
    }

    void keysAfterALargePasteWriteLittle_data()
    {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<bool>("paste"); // Edit > Paste, or the text put in as an input method does
        QTest::newRow("pasted, letters the notebook file holds") << u"x"_s << true;
        QTest::newRow("pasted, letters it cannot hold") << u"ж"_s << true;
        QTest::newRow("put in, letters the notebook file holds") << u"x"_s << false;
    }

    // A paste of 600,000 characters goes into the copy once; the keys after it each add what
    // they typed to the journal, rather than write the notebook or the paste again. The bytes are
    // the process's own, as its I/O counters give them.
    void keysAfterALargePasteWriteLittle()
    {
        QFETCH(QString, letter);
        QFETCH(bool, paste);
        WindowFixture f(QuickSetup);
        // Lines of 60 characters with their line ends, as a long text pasted from elsewhere has.
        const QString pasted = (letter.repeated(58) + u"\r\n"_s).repeated(10'000);
        if (paste) {
            QApplication::clipboard()->setText(pasted);
            f.window->mnuLiita_Click();
        } else {
            f.editor().textCursor().insertText(pasted);
        }
        QString page = f.page(1);
        QCOMPARE(page, pasted);
        QVERIFY2(copyHolds(f, 1, page), "the paste was not kept within 3 s");

        const std::optional<qint64> before = processBytesWritten();
        QVERIFY(before);
        for (int key = 0; key < 12; ++key) {
            QTest::keyClick(&f.editor(), Qt::Key_A);
            page += u'a';
            QVERIFY2(copyHolds(f, 1, page),
                     qPrintable(u"key %1 was not kept within 3 s"_s.arg(key)));
        }
        const qint64 written = processBytesWritten().value_or(0) - *before;
        qInfo("12 keys after a paste of 600,000 characters wrote %lld bytes", qlonglong(written));
        QVERIFY2(written < 128 * 1024, qPrintable(u"12 keys wrote %1 bytes"_s.arg(written)));
    }

    void theCopyGoesWhenTheNotebookIsSettled_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Save") << u"save"_s;
        QTest::newRow("Save As") << u"save as"_s;
        QTest::newRow("New, answered No") << u"new"_s;
        QTest::newRow("Open, answered No") << u"open"_s;
        QTest::newRow("Exit, answered No") << u"exit"_s;
        QTest::newRow("closing, answered No") << u"close"_s;
    }

    void theCopyGoesWhenTheNotebookIsSettled()
    {
        QFETCH(QString, command);
        WindowFixture f(QuickSetup);
        f.openFirstPage(u"saved"_s);
        f.editor().moveCursor(QTextCursor::End);
        QTest::keyClicks(&f.editor(), u" and more"_s);
        QVERIFY2(copyHolds(f, 1, u"saved and more"_s), "no copy within 3 s of typing");

        const QString other = f.folder.filePath(u"other.vhk"_s);
        if (command == u"save"_s) {
            f.window->mnuTallenna_Click();
        } else if (command == u"save as"_s) {
            f.test.dialogs.queueFileName(other);
            f.window->mnuTallennaNimella_Click();
        } else if (command == u"new"_s) {
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
            f.window->mnuUusi_Click();
        } else if (command == u"open"_s) {
            QVERIFY(WriteNotebookFile(other, Notebook(QString{})).ok);
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
            f.test.dialogs.queueFileName(other);
            f.window->mnuAvaa_Click();
        } else if (command == u"exit"_s) {
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
            f.window->mnuLopeta_Click();
        } else {
            f.window->show();
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
            QVERIFY(f.window->close());
        }
        QVERIFY(f.test.dialogs.allUsed());
        QVERIFY(!storeOf(f).read());
        QTest::qWait(SettleMs);
        QVERIFY2(!storeOf(f).read(), "a copy came back after the notebook was settled");
    }

    // A cancelled open dialog and a save that fails leave the unsaved pages in the window, and
    // their copy with them.
    void theCopyStaysWhileThePagesAreUnsaved_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Open, dialog cancelled") << u"open"_s;
        QTest::newRow("Save As, dialog cancelled") << u"save as"_s;
        QTest::newRow("Save As to a folder that is not there") << u"failed save"_s;
    }

    void theCopyStaysWhileThePagesAreUnsaved()
    {
        QFETCH(QString, command);
        WindowFixture f(QuickSetup);
        QTest::keyClicks(&f.editor(), u"abc"_s);
        QVERIFY2(copyHolds(f, 1, u"abc"_s), "no copy within 3 s of typing");
        if (command == u"open"_s) {
            f.test.dialogs.queueAnswer(Dialogs::Answer::No);
            f.test.dialogs.queueCancel();
            f.window->mnuAvaa_Click();
        } else if (command == u"save as"_s) {
            f.test.dialogs.queueCancel();
            f.window->mnuTallennaNimella_Click();
        } else {
            f.test.dialogs.queueFileName(f.folder.filePath(u"missing/x.vhk"_s));
            f.window->mnuTallennaNimella_Click();
        }
        QVERIFY(f.test.dialogs.allUsed());
        QCOMPARE(storeOf(f).read()->notebook.PageText(1), u"abc"_s);
    }

    // A signal or the end of the session: what was typed a moment ago is on disk before the
    // program ends, the settings are written as at Exit, and nothing is asked.
    void anEndFromOutsideKeepsEverythingAtOnce()
    {
        WindowFixture f({.settings = settingsOf("fin"), .recoveryTiming = Quick});
        f.window->mnuKieli_Click();
        QTest::keyClicks(&f.editor(), u"just typed"_s);
        QFile::remove(f.settingsPath());
        QSignalSpy ended(f.window.get(), &Ohjelma::ended);
        f.window->endSession();

        QCOMPARE(ended.count(), 1);
        QCOMPARE(storeOf(f).read()->notebook.PageText(1), u"just typed"_s);
        QVERIFY(f.settingsFile().startsWith("usa\r\n"));
        QVERIFY(f.test.dialogs.shown().isEmpty());

        // Whatever still runs in the ending program asks nothing and leaves the copy as it was
        // kept.
        f.window->mnuUusi_Click();
        QVERIFY(f.test.dialogs.shown().isEmpty());
        QVERIFY(f.window->close());
        QCOMPARE(storeOf(f).read()->notebook.PageText(1), u"just typed"_s);

        f.startAgain();
        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.window->startUp({});
        QCOMPARE(f.page(1), u"just typed"_s);
    }

    void restoredNotebookNoticesAChangeElsewhere_data()
    {
        QTest::addColumn<bool>("rewritten"); // else only its mode changed
        QTest::newRow("rewritten") << true;
        QTest::newRow("chmod 640") << false;
    }

    // The copy remembers the file as it was last read or written here, its bytes too, so that
    // Save after a restore asks before it replaces another program's change, as it does within
    // one run, and takes a change of the file's mode alone for none.
    void restoredNotebookNoticesAChangeElsewhere()
    {
        QFETCH(bool, rewritten);
        WindowFixture f(QuickSetup);
        f.openFirstPage(u"mine"_s);
        const QString path = f.window->currentNotebook().CurrentPath();
        f.editor().moveCursor(QTextCursor::End);
        QTest::keyClicks(&f.editor(), u" and more"_s);
        QVERIFY(copyHolds(f, 1, u"mine and more"_s));
        f.startAgain();
        const QByteArray theirs = corefiles::records({"theirs"});
        const QByteArray path8 = QFile::encodeName(path);
        const qint64 seen = IdentityOfFile(path).statusChangedTime;
        if (rewritten) {
            QVERIFY(corefiles::putBytes(path, theirs));
        } else {
            // chmod again until the status-change time, as coarse as the system's tick, moves.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return ::chmod(path8.constData(), 0600) == 0 &&
                                    ::chmod(path8.constData(), 0640) == 0 &&
                                    IdentityOfFile(path).statusChangedTime != seen;
                         },
                         5000),
                     "chmod did not change the status-change time within 5 s");
        }

        f.test.dialogs.queueAnswer(Dialogs::Answer::Yes);
        f.window->startUp({});
        QCOMPARE(f.page(1), u"mine and more"_s);
        f.test.dialogs.clearShown();
        if (!rewritten) {
            f.window->mnuTallenna_Click();
            QVERIFY(f.test.dialogs.shown().isEmpty());
            QCOMPARE(corefiles::fileBytes(path), corefiles::records({"mine and more"}));
            QVERIFY(!f.window->currentNotebook().Modified());
            return;
        }
        f.test.dialogs.queueAnswer(Dialogs::Answer::No);
        f.window->mnuTallenna_Click();
        QCOMPARE(f.test.dialogs.shown().size(), 1);
        QVERIFY(f.test.dialogs.shown()[0].text.contains(path));
        QCOMPARE(f.test.dialogs.shown()[0].kind, Kind::Question);
        QCOMPARE(corefiles::fileBytes(path), theirs);
        QVERIFY(f.window->currentNotebook().Modified());
    }

    void anEndFromOutsideWithNothingUnsavedKeepsNoCopy()
    {
        WindowFixture f(QuickSetup);
        f.openFirstPage(u"saved"_s);
        f.window->endSession();
        QVERIFY(!storeOf(f).read());
        QVERIFY(QFile::exists(f.settingsPath()));
    }

    void aSessionSaveKeepsTheCopyAndGoesOn()
    {
        WindowFixture f(QuickSetup);
        QSignalSpy ended(f.window.get(), &Ohjelma::ended);
        QTest::keyClicks(&f.editor(), u"checkpoint"_s);
        f.window->keepRecoveryCopy();
        QCOMPARE(storeOf(f).read()->notebook.PageText(1), u"checkpoint"_s);
        QTest::keyClicks(&f.editor(), u" and on"_s);
        QVERIFY2(copyHolds(f, 1, u"checkpoint and on"_s), "no copy within 3 s of typing");
        QCOMPARE(ended.count(), 0);
    }
};

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
