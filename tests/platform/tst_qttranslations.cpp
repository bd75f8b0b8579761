// Qt's own texts follow the program's language: the real message box, file, colour, print and
// page set-up dialogs and the printer set-up of QtDialogs, shown and answered from a timer, read
// in Finnish, without a language and in English, after switching back and forth, and with the
// translation missing.

#include "printers.h"
#include "qtdialogs.h"
#include "qttranslations.h"
#include "testprinters.h"
#include "whenshown.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

// These tests open real modal dialogs through QtDialogs and compare the texts on them with the
// texts of the chosen language. A call such as question() returns only when its dialog has closed,
// so a WhenShown object is made first, and its callback copies the texts into local variables and
// ends the dialog. The comparisons come after the call, when the dialog is gone and only the
// copies remain. Most tests take the language and the expected texts from data rows, pass the
// language to setLanguage() and then open the dialog.
Q_DECLARE_METATYPE(Language)

namespace {

struct QuestionButtons
{
    QString yes;
    QString no;
};

// The Yes and No buttons of the question the dialogs show, answered No.
QuestionButtons questionButtons(QtDialogs &dialogs)
{
    // Both texts stay empty if what opens is not a message box with Yes and No, so the caller's
    // comparison fails.
    QuestionButtons shown;
    WhenShown answer([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // button() gives null for a standard button the box lacks, so both are checked before
        // either is used.
        if (box && box->button(QMessageBox::Yes) && box->button(QMessageBox::No)) {
            shown.yes = box->button(QMessageBox::Yes)->text();
            shown.no = box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        } else {
            // An unexpected dialog must be closed too, or question() would keep waiting.
            dialog->close();
        }
    });
    dialogs.question(nullptr, u"Vihkura 99"_s, u"?"_s);
    // The text put in place of Yes makes the caller's failed comparison say why it failed.
    if (!answer.seen())
        shown.yes = u"(no question was shown)"_s;
    return shown;
}

bool haveFinnish()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_fi.qm"_s);
}

} // namespace

class QtTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // init() runs before each test function and data row, so without the Finnish file every
        // one of them is skipped, even those that expect only English.
        if (!haveFinnish())
            QSKIP("Qt's Finnish translation is not installed (scripts/install-deps installs "
                  "qt6-translations-l10n)");
    }

    void questionButtons_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("no");
        QTest::newRow("Finnish") << Language::Finnish << u"&Kyllä"_s << u"&Ei"_s;
        // Language::None is expected to give Finnish, not Qt's untranslated English. The
        // ampersands mark the shortcut letters and are part of what text() returns.
        QTest::newRow("no language") << Language::None << u"&Kyllä"_s << u"&Ei"_s;
        QTest::newRow("English") << Language::English << u"&Yes"_s << u"&No"_s;
    }

    void questionButtons()
    {
        QFETCH(Language, language);
        QFETCH(QString, yes);
        QFETCH(QString, no);
        QtDialogs dialogs;
        dialogs.setLanguage(language);
        // The leading :: picks the helper above; inside the class the plain name would find the
        // test slot, which takes no arguments.
        const QuestionButtons shown = ::questionButtons(dialogs);
        QCOMPARE(shown.yes, yes);
        QCOMPARE(shown.no, no);
    }

    void switchingBackAndForth()
    {
        QtDialogs dialogs;
        // One QtDialogs goes through all the steps, so a translation left behind by an earlier
        // step would show. The fourth step must bring Finnish back after English, and the fifth
        // must change nothing.
        const QList<std::pair<Language, QString>> steps = {
            {Language::English, u"&Yes"_s},   {Language::Finnish, u"&Kyllä"_s},
            {Language::English, u"&Yes"_s},   {Language::None, u"&Kyllä"_s},
            {Language::Finnish, u"&Kyllä"_s},
        };
        for (const auto &[language, yes] : steps) {
            dialogs.setLanguage(language);
            QCOMPARE(::questionButtons(dialogs).yes, yes);
        }
    }

    // The program's own dialog: its texts from the program, its buttons from Qt.
    void printerSetup_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("printerLabel");
        QTest::addColumn<QString>("pageSetup");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Finnish") << Language::Finnish << u"Tulostimen asetukset"_s
                                 << u"&Tulostin:"_s << u"Sivun asetukset..."_s << u"Peru"_s;
        QTest::newRow("English") << Language::English << u"Printer Setup"_s << u"&Printer:"_s
                                 << u"Page Setup..."_s << u"Cancel"_s;
    }

    void printerSetup()
    {
        QFETCH(Language, language);
        QFETCH(QString, caption);
        QFETCH(QString, printerLabel);
        QFETCH(QString, pageSetup);
        QFETCH(QString, cancel);
        // The folder is declared before the printers that are given a path in it, so it is removed
        // only after they are gone.
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QtDialogs dialogs;
        dialogs.setLanguage(language);
        QString shownCaption;
        QString shownLabel;
        QString shownPageSetup;
        QString shownCancel;
        WhenShown answer([&](QWidget *dialog) {
            shownCaption = dialog->windowTitle();
            if (auto *form = dialog->findChild<QFormLayout *>()) {
                // The label is found through the field it belongs to, the widget named
                // printerList, so it needs no object name of its own.
                if (auto *label = qobject_cast<QLabel *>(
                        form->labelForField(dialog->findChild<QWidget *>(u"printerList"_s))))
                    shownLabel = label->text();
            }
            if (auto *button = dialog->findChild<QPushButton *>(u"pageSetupButton"_s))
                shownPageSetup = button->text();
            if (auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttons"_s))
                shownCancel = buttons->button(QDialogButtonBox::Cancel)->text();
            dialog->close();
        });
        dialogs.printerSetup(nullptr, printers.defaultPrinter());
        // Checked first, so that a dialog that never came is reported as such and not as an empty
        // caption.
        QVERIFY(answer.seen());
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownLabel, printerLabel);
        QCOMPARE(shownPageSetup, pageSetup);
        QCOMPARE(shownCancel, cancel);
    }

    void qtDialogsFollow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("cancel");
        // Four dialogs in two languages make eight rows, named like "file, Finnish".
        // qtDialogsFollow() chooses its branch by these same strings and treats an unknown one as
        // print, so a new name needs a branch there.
        for (const char *dialog : {"file", "colour", "print", "page set-up"}) {
            QTest::addRow("%s, Finnish", dialog)
                << QString::fromLatin1(dialog) << Language::Finnish << u"Peru"_s;
            QTest::addRow("%s, English", dialog)
                << QString::fromLatin1(dialog) << Language::English << u"Cancel"_s;
        }
    }

    // Qt's own dialogs name their buttons in the language: the page set-up one is opened from
    // the printer set-up dialog, as the user opens it.
    void qtDialogsFollow()
    {
        QFETCH(QString, dialog);
        QFETCH(Language, language);
        QFETCH(QString, cancel);
        QTemporaryDir folder;
        PdfPrinters printers(folder.filePath(u"out.pdf"_s));
        QtDialogs dialogs;
        dialogs.setLanguage(language);
        // Stays as it is when the dialog has no button box or no Cancel in it, and then shows up
        // in the failed comparison.
        QString shown = u"(no Cancel button)"_s;
        const auto readCancel = [&shown](QWidget *open) {
            if (auto *buttons = open->findChild<QDialogButtonBox *>()) {
                if (QPushButton *button = buttons->button(QDialogButtonBox::Cancel))
                    shown = button->text();
            }
            open->close();
        };
        bool seen = false;
        if (dialog == u"page set-up"_s) {
            WhenShown setup([&](QWidget *open) {
                // The second WhenShown must exist before the click, because the page set-up dialog
                // opens inside click(). Its result is read after that, and only then is the
                // printer set-up closed, which lets printerSetup() return. If the printer set-up
                // never appears, seen stays false.
                WhenShown pages(readCancel);
                if (auto *button = open->findChild<QPushButton *>(u"pageSetupButton"_s))
                    button->click();
                seen = pages.seen();
                open->close();
            });
            dialogs.printerSetup(nullptr, printers.defaultPrinter());
        } else {
            WhenShown answer(readCancel);
            if (dialog == u"file"_s)
                dialogs.saveFileName(nullptr, u"Vihkurat (*.vhk)"_s, QDir::homePath(), {});
            else if (dialog == u"colour"_s)
                dialogs.color(nullptr, Qt::white);
            else
                dialogs.print(nullptr, printers.defaultPrinter(), false);
            seen = answer.seen();
        }
        QVERIFY2(seen, "the dialog was shown");
        QCOMPARE(shown, cancel);
    }

    // Without the translation Qt stays English, and nothing is said about it.
    void missingTranslationLeavesQtInEnglish()
    {
        QTemporaryDir empty;
        QtDialogs dialogs(empty.path());
        dialogs.setLanguage(Language::Finnish);
        // topLevelWidgets() lists hidden widgets as well, so only visible ones count as a message
        // to the user.
        const QWidgetList shown = QApplication::topLevelWidgets();
        QVERIFY(
            std::none_of(shown.cbegin(), shown.cend(), [](QWidget *w) { return w->isVisible(); }));
        // The language is still Finnish here; the English text is Qt's own source text, used when
        // no translation is found.
        QCOMPARE(::questionButtons(dialogs).yes, u"&Yes"_s);
    }

    void translationGoesWithItsOwner()
    {
        {
            // The inner block ends the life of translations before the second comparison. With its
            // translation gone from the application, translate() gives back the source text,
            // "&Yes".
            QtTranslations translations;
            translations.use(Language::Finnish);
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), u"&Kyllä"_s);
        }
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), u"&Yes"_s);
    }
};

// QTEST_MAIN makes a QApplication, which the dialogs need, as they are widgets.
QTEST_MAIN(QtTranslationsTest)
#include "tst_qttranslations.moc"
