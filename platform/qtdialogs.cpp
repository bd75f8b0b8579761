#include "platform/qtdialogs.h"

#include "platform/besideowner.h"
#include "platform/spokennotice.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs a modal dialog; once it is closed, the window it was shown over is the active window
// again, with the keyboard focus where it was, so that a screen reader says where the user is. A
// pop-up of the dialog's own that is still open when the dialog closes (the file dialog's
// completion list, when Return takes a name from it) is closed with it: while a pop-up is open,
// Qt passes over the window system's activation of the window below, which then never became
// active again.
int execOver(QDialog &dialog)
{
    QObject::connect(&dialog, &QDialog::finished, &dialog, [] {
        // A pop-up that refuses to close stays; the loop does not wait on it.
        while (QWidget *popup = QApplication::activePopupWidget()) {
            if (!popup->close())
                break;
        }
    });
    const int result = dialog.exec();
    if (QWidget *parent = dialog.parentWidget())
        parent->window()->activateWindow();
    return result;
}

std::optional<QString> fileName(QWidget *parent, const QString &filter,
                                QFileDialog::AcceptMode mode, const QString &folder,
                                const QString &name = {})
{
    QFileDialog dialog(parent);
    dialog.setDirectory(folder);
    if (!name.isEmpty())
        dialog.selectFile(name);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // Qt asks before a file is saved over an existing one; No goes back to the names.
    dialog.setDefaultSuffix(u"vhk"_s);
    if (execOver(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

QMessageBox::Icon messageIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

constexpr QChar ZeroWidthSpace(0x200B);

// The text with a place to wrap in every run of characters without a blank that is wider than
// width: after each separator of a path in it, and where a stretch without one would grow wider
// than width. A message box only wraps at blanks, and a long file name would make it wider than
// the screen.
QString wrappable(const QString &text, const QFontMetrics &metrics, int width)
{
    QString result;
    result.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        if (at < text.size() && !text.at(at).isSpace())
            continue;
        const QStringView run = QStringView(text).sliced(runStart, at - runStart);
        if (metrics.horizontalAdvance(run.toString()) <= width) {
            result += run;
        } else {
            int stretch = 0;
            for (const QChar c : run) {
                const int advance = metrics.horizontalAdvance(c);
                if (stretch + advance > width) {
                    result += ZeroWidthSpace;
                    stretch = 0;
                }
                result += c;
                stretch += advance;
                if (c == u'/' || c == u'\\') {
                    result += ZeroWidthSpace;
                    stretch = 0;
                }
            }
        }
        if (at < text.size())
            result += text.at(at);
        runStart = at + 1;
    }
    return result;
}

// A message box that shows its text as plain text and wraps it within half the screen's width,
// long file names too; what it copies with Ctrl+C is the text as it was given.
class PlainTextBox : public QMessageBox
{
public:
    PlainTextBox(Icon icon, const QString &caption, const QString &text, StandardButtons buttons,
                 QWidget *parent,
                 Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
        : QMessageBox(icon, caption, QString(), buttons, parent, flags)
    {
        setTextFormat(Qt::PlainText);
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        setText(wrappable(text, fontMetrics(), screen->availableGeometry().width() / 2));
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString before = clipboard->text();
        QMessageBox::keyPressEvent(event);
        if (event->matches(QKeySequence::Copy) && clipboard->text() != before)
            clipboard->setText(clipboard->text().remove(ZeroWidthSpace));
    }
};

// A question that only Yes or No answers: Escape and the window's close button, which a message
// box takes as No, leave it waiting, so that nothing is given up by a key pressed in a hurry. Nor
// does a plain letter answer it, as a button's access key would in a message box: typing on after
// a slip of the hand would answer it unread. Alt with the access key, or a button reached with
// Tab or the arrow keys and pressed with Space or Return, answers. A key that does not answer
// rings the bell, and Escape has the question said again, as it was given, so that the user
// knows it still waits.
class YesNoBox : public PlainTextBox
{
public:
    YesNoBox(const QString &caption, const QString &text, QWidget *parent)
        : PlainTextBox(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                       parent,
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
          m_question(text), m_again(new SpokenNotice(this, SpokenNotice::Look::Unseen))
    {
        m_again->setObjectName(u"questionAgain"_s);
        setDefaultButton(QMessageBox::Yes);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            QApplication::beep();
            m_again->say(m_question);
        } else if (isPlainTyping(*event)) {
            event->accept();
            QApplication::beep();
        } else {
            PlainTextBox::keyPressEvent(event);
        }
    }
    void closeEvent(QCloseEvent *event) override { event->ignore(); }

private:
    static bool isPlainTyping(const QKeyEvent &event)
    {
        const Qt::KeyboardModifiers commands =
            Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;
        return !(event.modifiers() & commands) && !event.text().isEmpty() &&
               event.text().front().isPrint();
    }

    QString m_question;
    SpokenNotice *m_again;
};

// A message that waits for nothing, shown without being activated so that the keys go on to the
// window typed in, and beside that window rather than over what is typed. Where the window system
// activates it all the same as it appears, it gives the keyboard back to that window; activated
// later, by the user, it keeps it.
class NoticeBox : public PlainTextBox
{
public:
    NoticeBox(Icon icon, const QString &caption, const QString &text, QWidget *parent)
        : PlainTextBox(icon, caption, text, QMessageBox::Ok, parent),
          m_typedIn(QApplication::activeWindow())
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowModality(Qt::NonModal);
        QTimer::singleShot(AppearingMilliseconds, this, [this] { m_typedIn = nullptr; });
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && m_typedIn)
            std::exchange(m_typedIn, nullptr)->activateWindow();
        return PlainTextBox::event(event);
    }
    // The box has its final size only once it is being shown, before the window system shows it.
    void showEvent(QShowEvent *event) override
    {
        PlainTextBox::showEvent(event);
        if (!event->spontaneous() && parentWidget())
            PlaceBesideOwner(*this, size());
    }

private:
    static constexpr int AppearingMilliseconds = 1000;
    QPointer<QWidget> m_typedIn;
};

} // namespace

QtDialogs::QtDialogs(QString translations) : m_qtTexts(std::move(translations)) {}

void QtDialogs::setLanguage(Language language)
{
    m_language = language;
    m_qtTexts.use(language);
}

std::optional<QString> QtDialogs::openFileName(QWidget *parent, const QString &filter,
                                               const QString &folder)
{
    return fileName(parent, filter, QFileDialog::AcceptOpen, folder);
}

std::optional<QString> QtDialogs::saveFileName(QWidget *parent, const QString &filter,
                                               const QString &folder, const QString &name)
{
    return fileName(parent, filter, QFileDialog::AcceptSave, folder, name);
}

std::optional<QColor> QtDialogs::color(QWidget *parent, const QColor &initial)
{
    QColorDialog dialog(initial, parent);
    if (execOver(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

bool QtDialogs::print(QWidget *parent, QPrinter &printer, bool offerRanges)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, offerRanges);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, offerRanges);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return execOver(dialog) == QDialog::Accepted;
}

// Qt's page set-up dialog offers no choice of printer, so set-up is a dialog of the program's own
// around it: the printer list, and the page set-up of the printer in use. The chosen printer
// takes the page settings with it; Cancel leaves the printer as it was, page settings too.
bool QtDialogs::printerSetup(QWidget *parent, QPrinter &printer)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(TextIn(m_language, Text::PrinterSetupCaption));
    auto *printers = new QComboBox(&dialog);
    printers->setObjectName(u"printerList"_s);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    printers->addItems(names);
    // A printer that writes a file is none of the list; nothing is chosen until the user does.
    const bool onPrinter =
        printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
    printers->setCurrentIndex(onPrinter ? int(names.indexOf(printer.printerName())) : -1);
    printers->setEnabled(!names.isEmpty());

    auto *pageSetup = new QPushButton(TextIn(m_language, Text::PrinterSetupPages), &dialog);
    pageSetup->setObjectName(u"pageSetupButton"_s);
    QObject::connect(pageSetup, &QPushButton::clicked, &dialog, [&printer, &dialog] {
        QPageSetupDialog pages(&printer, &dialog);
        execOver(pages);
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(u"buttons"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(TextIn(m_language, Text::PrinterSetupPrinter), printers);
    form->addRow(QString(), pageSetup);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const QPageLayout before = printer.pageLayout();
    if (execOver(dialog) != QDialog::Accepted) {
        printer.setPageLayout(before);
        return false;
    }
    const QString chosen = printers->currentText();
    if (!chosen.isEmpty() && !(onPrinter && chosen == printer.printerName())) {
        const QPageLayout pages = printer.pageLayout();
        printer.setOutputFileName(QString());
        printer.setPrinterName(chosen);
        printer.setPageLayout(pages);
    }
    return true;
}

Dialogs::Answer QtDialogs::question(QWidget *parent, const QString &caption, const QString &text)
{
    YesNoBox box(caption, text, parent);
    return execOver(box) == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtDialogs::message(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    PlainTextBox box(messageIcon(icon), caption, text, QMessageBox::Ok, parent);
    execOver(box);
}

// A box of its own that is not modal: the keys go on to the window typed in. A screen reader hears
// the notice inside it, shown afresh with each text.
void QtDialogs::notice(QWidget *parent, const QString &caption, const QString &text, Icon icon)
{
    endNotice();
    auto *box = new NoticeBox(messageIcon(icon), caption, text, parent);
    box->setObjectName(u"notice"_s);
    auto *spoken = new SpokenNotice(box, SpokenNotice::Look::Unseen);
    spoken->setObjectName(u"noticeSaid"_s);
    m_notice = box;
    box->show();
    spoken->say(text);
}

void QtDialogs::endNotice()
{
    if (m_notice)
        m_notice->close();
}
