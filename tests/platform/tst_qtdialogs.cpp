// The real Qt dialogs behind the program's dialog control, shown for real and answered from a
// timer as a user would answer them.

#include "platform/commondialog.h"
#include "platform/qtdialogs.h"
#include "support/corefiles.h"
#include "support/heardnotices.h"
#include "support/scripteddialogs.h"
#include "support/testprinters.h"
#include "support/whenshown.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Types the name into the file dialog's name field and confirms it.
void chooseFile(QWidget *dialog, const QString &name)
{
    // Qt gives this object name to the name field of its own widget file dialog. A native platform
    // dialog has no such child, so the tests that come through here need the widget one.
    auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
    QVERIFY(edit);
    // setText() replaces whatever the field held, so the name can be a full path, whichever folder
    // the dialog starts in.
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class QtDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // libcups reads the server at its first call: one that never answers leaves this test
    // without printers, whatever print system the machine has.
    void initTestCase()
    {
        // Checked before the path is used: the server name below is only out of the way if the
        // folder is really there. Nothing creates cups.sock in it, so there is no socket to
        // connect to.
        QVERIFY(m_noPrintSystem.isValid());
        qputenv("CUPS_SERVER", m_noPrintSystem.filePath(u"cups.sock"_s).toLocal8Bit());
    }

    void openDialogGivesTheChosenFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"muistio.vhk"_s);
        QVERIFY(corefiles::putBytes(path, {}));
        QtDialogs dialogs;
        QStringList filters;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
        WhenShown answer([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            filters = files->nameFilters();
            mode = files->acceptMode();
            chooseFile(dialog, path);
        });
        const std::optional<QString> chosen =
            dialogs.openFileName(nullptr, u"Vihkurat (*.vhk)"_s, folder.path());
        QVERIFY(answer.seen());
        QCOMPARE(chosen, std::optional(path));
        QCOMPARE(filters, QStringList{u"Vihkurat (*.vhk)"_s});
        QCOMPARE(mode, QFileDialog::AcceptOpen);
    }

    // Saving over an existing file is asked first, in Qt's own words; No goes back to the names,
    // where another name can be chosen.
    void saveDialogAsksBeforeReplacingAndAddsTheExtension_data()
    {
        // "typed" goes into the name field, "replace" is the button for the question or -1 when no
        // question may come, and "chosen" is the name expected back.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("replace");
        QTest::addColumn<QString>("chosen");
        // Typed without an extension: "uusi" has to come back as "uusi.vhk".
        QTest::newRow("new name") << u"uusi"_s << -1 << u"uusi.vhk"_s;
        QTest::newRow("existing file, Yes")
            << u"old.vhk"_s << int(QMessageBox::Yes) << u"old.vhk"_s;
        // The result is neither what was typed nor the old file: after No the test types "toinen",
        // which comes back as "toinen.vhk".
        QTest::newRow("existing file, No")
            << u"old.vhk"_s << int(QMessageBox::No) << u"toinen.vhk"_s;
    }

    void saveDialogAsksBeforeReplacingAndAddsTheExtension()
    {
        QFETCH(QString, typed);
        QFETCH(int, replace);
        QFETCH(QString, chosen);
        QTemporaryDir folder;
        QVERIFY(corefiles::putBytes(folder.filePath(u"old.vhk"_s), {}));
        QtDialogs dialogs;
        // The question about replacing the file opens over the file dialog.
        QWidget *fileDialog = nullptr;
        QStringList questions;
        QTimer guard;
        bool retyped = false;
        connect(&guard, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!fileDialog || !modal)
                return;
            // Back in the file dialog after No: another name, typed into its field as the user
            // types it, with the keyboard there, which leaves the old file no longer chosen.
            if (modal == fileDialog && !questions.isEmpty() && !retyped) {
                if (!fileDialog->isActiveWindow()) {
                    fileDialog->activateWindow();
                    return;
                }
                retyped = true;
                // Outside this timer, which answers any question that the name leads to.
                QTimer::singleShot(0, fileDialog, [&] {
                    auto *edit = fileDialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
                    edit->setFocus();
                    chooseFile(fileDialog, folder.filePath(u"toinen"_s));
                });
                return;
            }
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->isActiveWindow() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            questions.append(box->text());
            if (replace < 0 || questions.size() > 1) {
                box->close();
                fileDialog->close();
                return;
            }
            box->button(QMessageBox::StandardButton(replace))->click();
        });
        guard.start(5);
        WhenShown answer([&](QWidget *dialog) {
            fileDialog = dialog;
            chooseFile(dialog, folder.filePath(typed));
        });
        const std::optional<QString> name =
            dialogs.saveFileName(nullptr, u"Vihkurat (*.vhk)"_s, folder.path(), {});
        QCOMPARE(name, std::optional(folder.filePath(chosen)));
        QCOMPARE(questions.size(), replace < 0 ? 0 : 1);
        if (replace >= 0)
            QVERIFY2(questions.constFirst().contains(u"old.vhk"_s),
                     qPrintable(questions.constFirst()));
    }

    // Return in the file dialog's list of completions takes the name and closes the dialog. The
    // list closes with it, and the window that the dialog was shown over is the active window
    // again with its focus where it was: Qt takes no window's activation while a pop-up is open.
    void fileDialogClosedFromItsCompletionsGivesTheWindowBack()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"muistio.vhk"_s);
        QVERIFY(corefiles::putBytes(path, {}));
        QWidget window;
        auto *field = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QtDialogs dialogs;
        bool completionsShown = false;
        WhenShown answer([&](QWidget *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            QVERIFY(edit);
            QTest::keyClicks(edit, folder.filePath(u"muistio"_s));
            // The list shows once the folder has been read; without it the dialog is closed, so
            // that the test fails rather than waits.
            completionsShown =
                QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
            if (!completionsShown) {
                dialog->close();
                return;
            }
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        });
        const std::optional<QString> chosen =
            dialogs.openFileName(&window, u"Vihkurat (*.vhk)"_s, folder.path());
        QVERIFY(completionsShown);
        QCOMPARE(chosen, std::optional(path));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // The dialogs open on the folder they are given, the save dialog with the name in its field,
    // so that Return saves beside the notebook under its own name and typing replaces it.
    void fileDialogsStartInTheFolderWithTheName_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name");
        QTest::newRow("open") << false << QString();
        QTest::newRow("save as") << true << u"vanha.vhk"_s;
        QTest::newRow("save as, a name with blanks and markup")
            << true << u"<b>muistio</b> 2.vhk"_s;
    }

    void fileDialogsStartInTheFolderWithTheName()
    {
        QFETCH(bool, save);
        QFETCH(QString, name);
        QTemporaryDir folder;
        QVERIFY(corefiles::putBytes(folder.filePath(u"vanha.vhk"_s), {}));
        QtDialogs dialogs;
        QString shownFolder;
        QString typed = u"not read"_s;
        QString selected = u"not read"_s;
        bool focused = false;
        WhenShown answer([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(files);
            shownFolder = files->directory().absolutePath();
            auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            typed = edit->text();
            selected = edit->selectedText();
            focused = edit->hasFocus();
            files->reject();
        });
        const std::optional<QString> chosen =
            save ? dialogs.saveFileName(nullptr, u"Vihkurat (*.vhk)"_s, folder.path(), name)
                 : dialogs.openFileName(nullptr, u"Vihkurat (*.vhk)"_s, folder.path());
        QVERIFY(answer.seen());
        QCOMPARE(chosen, std::nullopt);
        QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
        QCOMPARE(typed, name);
        // A name typed at once takes the place of the one filled in.
        QCOMPARE(selected, name);
        QVERIFY(focused);
    }

    void cancelledFileDialogGivesNothing()
    {
        QtDialogs dialogs;
        WhenShown answer([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QCOMPARE(dialogs.openFileName(nullptr, u"Vihkurat (*.vhk)"_s, QDir::homePath()),
                 std::nullopt);
        QVERIFY(answer.seen());
    }

    // The colour found in the dialog at the start and the one returned are compared separately.
    // They differ on purpose: a dialog that ignored its starting colour, or a call that handed
    // that colour back, fails one of the two checks.
    void colorDialogStartsFromTheColorAndGivesTheChosenOne()
    {
        QtDialogs dialogs;
        // Invalid until the callback fills it, so it cannot equal the expected colour by chance.
        QColor initial;
        WhenShown answer([&](QWidget *dialog) {
            auto *colors = qobject_cast<QColorDialog *>(dialog);
            QVERIFY(colors);
            initial = colors->currentColor();
            colors->setCurrentColor(QColor(10, 20, 30));
            colors->accept();
        });
        QCOMPARE(dialogs.color(nullptr, QColor(255, 255, 192)), std::optional(QColor(10, 20, 30)));
        QCOMPARE(initial, QColor(255, 255, 192));
    }

    void cancelledColorDialogGivesNothing()
    {
        QtDialogs dialogs;
        WhenShown answer([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QCOMPARE(dialogs.color(nullptr, Qt::red), std::nullopt);
    }

    // Return presses the default button, which has to be Yes. N is pressed together with Alt and
    // works as the access key of Qt's English "&No"; the Finnish text is "&Ei", so this row
    // depends on no language being set in the test.
    void questionAnswersYesOrNo_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        QTest::newRow("return") << int(Qt::Key_Return) << int(Dialogs::Answer::Yes);
        QTest::newRow("access key N") << int(Qt::Key_N) << int(Dialogs::Answer::No);
    }

    void questionAnswersYesOrNo()
    {
        QFETCH(int, key);
        QFETCH(int, answer);
        QtDialogs dialogs;
        QString caption;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenShown closer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            caption = box->windowTitle();
            buttons = box->standardButtons();
            icon = box->icon();
            QTest::keyClick(box, Qt::Key(key), key == Qt::Key_N ? Qt::AltModifier : Qt::NoModifier);
        });
        // Caption, buttons and icon were copied by the callback while the box was open; they are
        // compared only after the call has returned.
        QCOMPARE(int(dialogs.question(nullptr, u"Vihkura 99"_s, u"Tallennetaanko?"_s)), answer);
        QCOMPARE(caption, u"Vihkura 99"_s);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(icon, QMessageBox::Question);
    }

    // Escape and the window's close button leave the question waiting for Yes or No.
    void questionIsAnsweredOnlyByYesOrNo()
    {
        QtDialogs dialogs;
        // The answer alone cannot show the difference: Qt by itself takes No as the escape button
        // of a box with Yes and No, and this test ends by clicking No as well. Only the state of
        // the box before that click tells whether Escape or close() had ended it.
        bool stillShown = false;
        WhenShown closer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            // Long enough for a close or a reject posted by either to have ended the box.
            QTest::qWait(200);
            stillShown = box->isVisible() && QApplication::activeModalWidget() == box;
            // The only way out that the question accepts, so that question() returns and the test
            // can go on.
            box->button(QMessageBox::No)->click();
        });
        QCOMPARE(dialogs.question(nullptr, u"Vihkura 99"_s, u"Tallennetaanko?"_s),
                 Dialogs::Answer::No);
        QVERIFY(closer.seen());
        QVERIFY2(stillShown, "Escape or the close button ended the question");
    }

    // A plain letter answers nothing, not even a button's access key typed without Alt: typing
    // on after a slip of the hand must not give up the changes. Escape says the question again.
    void questionIsNotAnsweredByTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("Finnish access keys") << u"ek"_s;
        QTest::newRow("English access keys") << u"ny"_s;
        QTest::newRow("capitals") << u"EN"_s;
        QTest::newRow("digits and marks") << u"1,.-"_s;
    }

    void questionIsNotAnsweredByTyping()
    {
        QFETCH(QString, typed);
        QtDialogs dialogs;
        dialogs.setLanguage(Language::Finnish);
        bool stillShown = false;
        QStringList said;
        WhenShown closer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            HeardNotices heard;
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            // Long enough for a click or a reject posted by any of them to have ended the box.
            QTest::qWait(200);
            stillShown = box->isVisible() && QApplication::activeModalWidget() == box;
            said = heard.take();
            QTest::keyClick(box, Qt::Key_E, Qt::AltModifier);
        });
        QCOMPARE(dialogs.question(nullptr, u"Vihkura 99"_s, u"Tallennetaanko?"_s),
                 Dialogs::Answer::No);
        QVERIFY(closer.seen());
        QVERIFY2(stillShown, "typing answered the question");
        QCOMPARE(said, (QStringList{u"Tallennetaanko?"_s, u"Tallennetaanko?"_s}));
    }

    // The arrow keys lead from button to button, and Space or Return presses the one reached.
    void questionIsAnsweredByAButtonReached_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("answer");
        QTest::newRow("right, space")
            << QList<int>{Qt::Key_Right, Qt::Key_Space} << int(Dialogs::Answer::No);
        QTest::newRow("down, return")
            << QList<int>{Qt::Key_Down, Qt::Key_Return} << int(Dialogs::Answer::No);
        QTest::newRow("right, left, return")
            << QList<int>{Qt::Key_Right, Qt::Key_Left, Qt::Key_Return} << int(Dialogs::Answer::Yes);
        QTest::newRow("tab, return")
            << QList<int>{Qt::Key_Tab, Qt::Key_Return} << int(Dialogs::Answer::No);
    }

    void questionIsAnsweredByAButtonReached()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, answer);
        QtDialogs dialogs;
        WhenShown closer([&](QWidget *dialog) {
            QVERIFY(qobject_cast<QMessageBox *>(dialog));
            QTRY_VERIFY(dialog->isActiveWindow());
            for (const int key : keys) {
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(focused);
                QTest::keyClick(focused, Qt::Key(key));
            }
        });
        QCOMPARE(int(dialogs.question(nullptr, u"Vihkura 99"_s, u"Tallennetaanko?"_s)), answer);
        QVERIFY(closer.seen());
    }

    // A file named like markup shows its name and nothing else.
    void messagesShowPlainText()
    {
        QtDialogs dialogs;
        const QString text = u"Tiedostoa /tmp/<b>x</b>.vhk ei voitu avata."_s;
        // AutoText is what would let Qt read the <b> in the name as markup. Starting from it makes
        // the check below fail if the callback did not run.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenShown closer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            format = box->textFormat();
            icon = box->icon();
            // The box has more than one label, the icon's among them, so the message is looked for
            // by its text. Without an exact match, tags included, "shown" stays empty.
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text() == text)
                    shown = label->text();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        dialogs.message(nullptr, u"Vihkura 99"_s, text, Dialogs::Icon::Critical);
        QVERIFY(closer.seen());
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
        QCOMPARE(icon, QMessageBox::Critical);
    }

    // A notice waits for nothing: it is shown beside the window, over none of it, without taking
    // the keyboard from the editor, and no modal dialog runs, so typing goes on; a screen reader
    // hears it, a later notice takes the place of the first, with its own icon, and a notice that
    // no longer holds is taken away.
    void noticesTakeNoKeys()
    {
        QtDialogs dialogs;
        QWidget window;
        auto *editor = new QLineEdit(&window);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        editor->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        HeardNotices heard;
        const QString first = u"Tallentamattomia muutoksia ei voitu pitää tallessa"_s;
        dialogs.notice(&window, u"Vihkura 99"_s, first, Dialogs::Icon::Warning);
        auto *box = window.findChild<QMessageBox *>(u"notice"_s);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), first);
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QVERIFY(!box->frameGeometry().intersects(window.frameGeometry()));
        QVERIFY(window.screen()->availableGeometry().contains(box->frameGeometry()));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(QApplication::focusWidget(), u"abc"_s);
        QCOMPARE(editor->text(), u"abc"_s);
        QCOMPARE(heard.take(), QStringList{first});

        const QString second = u"Tallentamattomat muutokset ovat taas tallessa"_s;
        dialogs.notice(&window, u"Vihkura 99"_s, second, Dialogs::Icon::Information);
        QTRY_COMPARE(window.findChildren<QMessageBox *>(u"notice"_s).size(), 1);
        QPointer<QMessageBox> replaced = window.findChild<QMessageBox *>(u"notice"_s);
        QCOMPARE(replaced->text(), second);
        QCOMPARE(replaced->icon(), QMessageBox::Information);
        QVERIFY(!replaced->frameGeometry().intersects(window.frameGeometry()));
        QCOMPARE(heard.take(), QStringList{second});
        QTRY_COMPARE(QApplication::focusWidget(), editor);

        dialogs.endNotice();
        QTRY_VERIFY(!replaced);
        QCOMPARE(QApplication::focusWidget(), editor);
    }

    // Another window of the program that stands below the window, as the Find window does, keeps
    // the notice away from there too: it goes to the next side with room.
    void aNoticeKeepsClearOfTheProgramsOtherWindows()
    {
        QtDialogs dialogs;
        QWidget window;
        window.resize(300, 200);
        window.move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget below(&window, Qt::Dialog);
        below.setGeometry(
            QRect(window.frameGeometry().bottomLeft() + QPoint(0, 1), QSize(300, 100)));
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        dialogs.notice(&window, u"Vihkura 99"_s, u"Tallentamattomia muutoksia ei voitu pitää"_s,
                       Dialogs::Icon::Warning);
        auto *box = window.findChild<QMessageBox *>(u"notice"_s);
        QVERIFY(box);
        QVERIFY(!box->frameGeometry().intersects(window.frameGeometry()));
        QVERIFY(!box->frameGeometry().intersects(below.frameGeometry()));
        dialogs.endNotice();
    }

    // A file name of 300 characters wraps inside the box, which stays within the screen (and so
    // within a screen 1024 pixels wide); the box shows the whole text. On Windows, where Ctrl+C
    // copies a message box, it copies the text as given.
    void longFileNamesWrapInsideTheBox_data()
    {
        QTest::addColumn<bool>("question");
        QTest::newRow("message") << false;
        QTest::newRow("question") << true;
    }

    void longFileNamesWrapInsideTheBox()
    {
        QFETCH(bool, question);
        QtDialogs dialogs;
        const QString path = u"/home/käyttäjä/"_s + QString(120, u'a') + u'/' + QString(150, u'b') +
                             u"-muistiinpanot.vhk"_s;
        const QString text =
            u"Tiedostoa %1 ei voitu tallentaa.\n\nTiedoston nimi on liian pitkä"_s.arg(path);
        QRect frame;
        QRect screen;
        QString shown;
        bool labelFits = false;
        [[maybe_unused]] QString copied;
        WhenShown closer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            frame = box->frameGeometry();
            screen = box->screen()->availableGeometry();
            shown = box->text();
            // The text's widest word fits the label, so that none of it is cut off.
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text() == shown)
                    labelFits = label->minimumSizeHint().width() <= label->width();
            }
#ifdef Q_OS_WIN
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copied = QGuiApplication::clipboard()->text();
#endif
            QTest::keyClick(box, question ? Qt::Key_Y : Qt::Key_Return,
                            question ? Qt::AltModifier : Qt::NoModifier);
        });
        if (question)
            dialogs.question(nullptr, u"Vihkura 99"_s, text);
        else
            dialogs.message(nullptr, u"Vihkura 99"_s, text, Dialogs::Icon::Critical);
        QVERIFY(closer.seen());
        QVERIFY2(frame.width() <= screen.width() && frame.width() <= 1024,
                 qPrintable(u"a box %1 pixels wide on a screen of %2"_s.arg(frame.width())
                                .arg(screen.width())));
        QVERIFY2(screen.contains(frame), "the box reaches off the screen");
        QVERIFY2(labelFits, "the text is wider than its label");
        QCOMPARE(QString(shown).remove(QChar(0x200B)), text);
#ifdef Q_OS_WIN
        QVERIFY2(copied.contains(text), qPrintable(copied));
#endif
    }

    void printDialogOffersRangesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("offerRanges");
        QTest::newRow("with ranges") << true;
        QTest::newRow("without") << false;
    }

    void printDialogOffersRangesOnlyWhenAsked()
    {
        QFETCH(bool, offerRanges);
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QtDialogs dialogs;
        // Both start as the opposite of what the row expects, so the options must really have been
        // read from the dialog for the test to pass.
        bool pageRange = !offerRanges;
        bool selection = !offerRanges;
        WhenShown closer([&](QWidget *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            QVERIFY(print);
            pageRange = print->testOption(QAbstractPrintDialog::PrintPageRange);
            selection = print->testOption(QAbstractPrintDialog::PrintSelection);
            print->reject();
        });
        // The dialog is rejected in both rows, which has to come back as false. Nothing is
        // printed; only the options matter here.
        QVERIFY(!dialogs.print(nullptr, printers.defaultPrinter(), offerRanges));
        QVERIFY(closer.seen());
        QCOMPARE(pageRange, offerRanges);
        QCOMPARE(selection, offerRanges);
    }

    // With no print system there is no printer to choose: OK leaves the printer as it was.
    void printerSetupWithoutPrintersKeepsThePrinter()
    {
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QPrinter &printer = printers.defaultPrinter();
        QtDialogs dialogs;
        dialogs.setLanguage(Language::English);
        QString title;
        // An enabled list and a count of -1 are values the checks below refuse, so they cannot
        // pass without the dialog having been read.
        bool listEnabled = true;
        int listed = -1;
        WhenShown answer([&](QWidget *dialog) {
            title = dialog->windowTitle();
            auto *list = dialog->findChild<QComboBox *>(u"printerList"_s);
            auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttons"_s);
            if (!list || !buttons) {
                // Closed before QFAIL, which returns from the callback only: printerSetup() would
                // otherwise go on waiting for an answer.
                dialog->close();
                QFAIL("the set-up dialog has no printer list or buttons");
            }
            listEnabled = list->isEnabled();
            listed = list->count();
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        // OK counts as confirmed even with an empty list, while the PDF format and file name of
        // the printer have to stay.
        QVERIFY(dialogs.printerSetup(nullptr, printer));
        QVERIFY(answer.seen());
        QCOMPARE(title, u"Printer Setup"_s);
        QCOMPARE(listed, 0);
        QVERIFY(!listEnabled);
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printer.outputFileName(), printers.pdfPath());
    }

    // The page set-up opens over the set-up on the same printer; what it changed is undone
    // when the set-up is cancelled, and kept when it is confirmed.
    void printerSetupOpensThePageSetup_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    // Three levels are nested here: printerSetup() runs the set-up dialog, whose callback clicks
    // the page set-up button, and that click runs the page dialog with a callback of its own. Each
    // level ends before the one around it goes on.
    void printerSetupOpensThePageSetup()
    {
        QFETCH(bool, confirm);
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QPrinter &printer = printers.defaultPrinter();
        // Makes sure of the starting point: were the page landscape already, the confirmed row
        // would pass without any change having been made.
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
        QtDialogs dialogs;
        bool pageSetupShown = false;
        WhenShown answer([&](QWidget *dialog) {
            auto *pageSetup = dialog->findChild<QPushButton *>(u"pageSetupButton"_s);
            if (!pageSetup) {
                dialog->close();
                QFAIL("the set-up dialog has no page set-up button");
            }
            // Has to exist before the click below, which does not return until the page dialog is
            // closed.
            WhenShown pages([&](QWidget *pageDialog) {
                pageSetupShown = qobject_cast<QPageSetupDialog *>(pageDialog) != nullptr;
                if (auto *landscape = pageDialog->findChild<QRadioButton *>(u"landscape"_s))
                    landscape->click();
                // The page dialog is accepted in both rows, so landscape is chosen even in the
                // cancelled one. What that row then checks is the undoing by the set-up dialog's
                // Cancel.
                qobject_cast<QDialog *>(pageDialog)->accept();
            });
            pageSetup->click();
            QVERIFY(pages.seen());
            dialog->findChild<QDialogButtonBox *>(u"buttons"_s)
                ->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        QCOMPARE(dialogs.printerSetup(nullptr, printer), confirm);
        QVERIFY(answer.seen());
        QVERIFY(pageSetupShown);
        QCOMPARE(printer.pageLayout().orientation(),
                 confirm ? QPageLayout::Landscape : QPageLayout::Portrait);
        QCOMPARE(printer.outputFileName(), printers.pdfPath());
    }

    // Through the dialog control: the stored filter in Qt's form, the file name read back, and
    // cancelling reported as error 32755 only when CancelError is set.
    void dialogControlReportsCancelling_data()
    {
        QTest::addColumn<bool>("cancelError");
        QTest::addColumn<int>("errorNumber");
        QTest::newRow("CancelError") << true << 32755;
        QTest::newRow("no CancelError") << false << 0;
    }

    // FileName is given a value beforehand, and Escape has to leave it alone whether or not an
    // error is reported. Only the error number differs between the rows: 32755 with CancelError, 0
    // without.
    void dialogControlReportsCancelling()
    {
        QFETCH(bool, cancelError);
        QFETCH(int, errorNumber);
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QtDialogs dialogs;
        CommonDialog cmd(dialogs, printers, nullptr, u"Vihkurat (*.vhk)|*.vhk"_s);
        cmd.FileName = u"before"_s;
        cmd.Flags = CommonDialog::HideReadOnly;
        cmd.CancelError = cancelError;
        WhenShown closer([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        cmd.SetAction(CommonDialog::ShowOpen);
        QCOMPARE(cmd.ErrorNumber(), errorNumber);
        QCOMPARE(cmd.FileName, u"before"_s);
    }

    // CancelError is on, so the 0 below means that a file was chosen and not just that cancelling
    // went unreported. The typed file does not exist, so no question about replacing comes up.
    void dialogControlReadsTheChosenFile()
    {
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QtDialogs dialogs;
        CommonDialog cmd(dialogs, printers, nullptr, u"Vihkurat (*.vhk)|*.vhk"_s);
        cmd.CancelError = true;
        QStringList filters;
        WhenShown closer([&](QWidget *dialog) {
            filters = qobject_cast<QFileDialog *>(dialog)->nameFilters();
            chooseFile(dialog, folder.filePath(u"tallennettu.vhk"_s));
        });
        cmd.SetAction(CommonDialog::ShowSave);
        QCOMPARE(cmd.ErrorNumber(), 0);
        // FileName holds native separators, while QTemporaryDir gives its path with forward
        // slashes, so the expected value is converted first.
        QCOMPARE(cmd.FileName, QDir::toNativeSeparators(folder.filePath(u"tallennettu.vhk"_s)));
        QCOMPARE(filters, QStringList{u"Vihkurat (*.vhk)"_s});
    }

    // Which dialog Action 5 shows, and with which choices, follows Flags.
    void printerActionFollowsTheFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("offerRanges");
        using Kind = ScriptedDialogs::Shown::Kind;
        // Ranges are withheld in the rows whose flags contain 4: that is 4 itself and 12, which is
        // 8 + 4. With 0 they are offered, and 64 leads to the other dialog.
        QTest::newRow("print, 12") << 12 << int(Kind::Print) << false;
        QTest::newRow("print, 0") << 0 << int(Kind::Print) << true;
        QTest::newRow("print, 4 left by a file dialog") << 4 << int(Kind::Print) << false;
        QTest::newRow("printer set-up, 64") << 64 << int(Kind::PrinterSetup) << true;
    }

    void printerActionFollowsTheFlags()
    {
        QFETCH(int, flags);
        QFETCH(int, kind);
        QFETCH(bool, offerRanges);
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        ScriptedDialogs dialogs;
        CommonDialog cmd(dialogs, printers, nullptr, u"Vihkurat (*.vhk)|*.vhk"_s);
        cmd.Flags = flags;
        cmd.CancelError = true;
        // Queued before SetAction(), which asks for the answer while it runs. Cancelling with
        // CancelError on gives the 32755 that is checked below.
        dialogs.queueCancel();
        cmd.SetAction(CommonDialog::ShowPrinter);
        QCOMPARE(cmd.ErrorNumber(), 32755);
        QCOMPARE(dialogs.shown().size(), 1);
        QCOMPARE(int(dialogs.shown()[0].kind), kind);
        QCOMPARE(dialogs.shown()[0].offerRanges, offerRanges);
        // The action only reads Flags. A value changed here would alter which dialog the next
        // action on the same control shows.
        QCOMPARE(cmd.Flags, flags);
    }

    // The stored number has red in its lowest byte, then green, then blue. 0x00C0FFFF is thus red
    // FF, green FF and blue C0, or 255, 255, 192, and the chosen 1, 2, 3 is stored as 0x030201. A
    // cancelled second round has to leave that number as it is.
    void colorActionStartsFromTheStoredColor()
    {
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        ScriptedDialogs dialogs;
        CommonDialog cmd(dialogs, printers, nullptr, u"Vihkurat (*.vhk)|*.vhk"_s);
        cmd.Color = 0x00C0FFFF;
        cmd.CancelError = true;
        dialogs.queueColor(QColor(1, 2, 3));
        cmd.SetAction(CommonDialog::ShowColor);
        QCOMPARE(dialogs.shown()[0].initialColor, QColor(255, 255, 192));
        QCOMPARE(cmd.ErrorNumber(), 0);
        QCOMPARE(cmd.Color, 0x030201);
        dialogs.queueCancel();
        cmd.SetAction(CommonDialog::ShowColor);
        QCOMPARE(cmd.ErrorNumber(), 32755);
        QCOMPARE(cmd.Color, 0x030201);
    }

    // The stored form is name|pattern pairs in one string. In Qt's form the pairs are joined by
    // ";;", a pattern follows its name in parentheses unless the name already ends with it, and
    // several patterns are separated by spaces, so "*.txt;*.vhk" turns into "(*.txt *.vhk)".
    void filtersTakeQtsForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("notebooks") << u"Vihkurat (*.vhk)|*.vhk"_s << u"Vihkurat (*.vhk)"_s;
        QTest::newRow("without parentheses") << u"Vihkurat|*.vhk"_s << u"Vihkurat (*.vhk)"_s;
        QTest::newRow("two") << u"Vihkurat (*.vhk)|*.vhk|Kaikki|*.*"_s
                             << u"Vihkurat (*.vhk);;Kaikki (*.*)"_s;
        QTest::newRow("two patterns") << u"Teksti|*.txt;*.vhk"_s << u"Teksti (*.txt *.vhk)"_s;
    }

    void filtersTakeQtsForm()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        ScriptedDialogs dialogs;
        CommonDialog cmd(dialogs, printers, nullptr, stored);
        // A file name has to be queued for the action to finish, though the filter is what is
        // tested. It also shows the conversion to native separators on the way back.
        dialogs.queueFileName(u"/tmp/a.vhk"_s);
        cmd.SetAction(CommonDialog::ShowOpen);
        QCOMPARE(dialogs.shown()[0].text, shown);
        QCOMPARE(cmd.FileName, QDir::toNativeSeparators(u"/tmp/a.vhk"_s));
    }

private:
    // A member and not a local of initTestCase(): QTemporaryDir removes its folder when destroyed,
    // and CUPS_SERVER names a path in it during all the tests.
    QTemporaryDir m_noPrintSystem;
};

// Makes a QApplication, which widgets such as these dialogs cannot do without.
QTEST_MAIN(QtDialogsTest)
#include "tst_qtdialogs.moc"
