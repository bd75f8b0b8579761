// Printing has two halves: PrintedLines turns the notebook into the lines of the printout, and
// PrintLines puts lines on paper. PrintNotebook joins them to the dialog control and reports a
// job that did not get printed; SetUpPrinter shows the printer set-up.
#include "mainwindow/printing.h"

#include "notebook/notebook.h"
#include "platform/commondialog.h"
#include "platform/dialogs.h"
#include "platform/printers.h"
#include "platform/printqueue.h"
#include "texts/product.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString PageSeparator = u"-----"_s;

// Characters a tab advances by; the text option's own default is a fixed number of device
// pixels, which is a sliver on a high-resolution printer.
constexpr int TabWidthInSpaces = 8;

// Where the job goes, for the message when it fails.
PrintResult destinationOf(const QPrinter &printer)
{
    PrintResult result;
    result.toFile = !printer.outputFileName().isEmpty();
    result.destination = result.toFile ? printer.outputFileName() : printer.printerName();
    return result;
}

// Lays out one printed line at the page width and draws its wrapped parts from y down, starting
// a new sheet whenever the next part does not fit below. Answers the y below the last part.
qreal drawLine(QPainter &painter, QPrinter &printer, const QString &text, qreal width, qreal height,
               qreal y)
{
    QTextLayout layout(text, painter.font(), painter.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(
        QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(u' ') * TabWidthInSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();

    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // A part taller than a whole sheet still goes on a sheet of its own, once.
        if (y > 0 && y + line.height() > height) {
            printer.newPage();
            y = 0;
        }
        line.draw(&painter, QPointF(0, y - line.y()));
        y += line.height();
    }
    return y;
}

} // namespace

bool IsBlankPage(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

QStringList PrintedLines(const Notebook &notebook)
{
    // CR LF ends a printed line. A lone CR or a lone LF ends one too: the editor shows either
    // as a line break, and a printer that returned the carriage would print the next text over
    // the line before it.
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);

    QStringList lines{ProductName, QString()};
    for (const QString &page : notebook.Pages()) {
        if (IsBlankPage(page))
            continue;
        lines.append(PageSeparator);
        lines.append(page.split(lineBreak));
    }
    return lines;
}

PrintResult PrintLines(QPrinter &printer, QueueJob *queued, const QStringList &lines)
{
    PrintResult result = destinationOf(printer);
    // A print queue gets the job whole, so that a queue that refuses it can say so.
    QPrinter &pages = queued ? queued->printer() : printer;
    QPainter painter;
    if (!painter.begin(&pages)) {
        result.error = PrintResult::Error::NotStarted;
        return result;
    }

    // The painter's origin is the corner of the printable area inside the printer's margins.
    const QRectF area = pages.pageRect(QPrinter::DevicePixel);
    qreal y = 0;
    for (const QString &line : lines)
        y = drawLine(painter, pages, line, area.width(), area.height(), y);

    const bool ended = painter.end();
    result.ok = ended && pages.printerState() != QPrinter::Error;
    // Nothing of a queued job reaches the printer before it is handed over whole.
    const PrintResult::Error failure =
        queued ? PrintResult::Error::NotStarted : PrintResult::Error::Failed;
    if (result.ok && queued) {
        if (const std::optional<QString> refusal = queued->submit()) {
            result.ok = false;
            result.reason = *refusal;
        }
    }
    result.error = result.ok ? PrintResult::Error::None : failure;
    return result;
}

QString PrintFailureMessage(const PrintResult &result, Language language)
{
    const bool started = result.error == PrintResult::Error::Failed;
    const Text wording = result.destination.isEmpty() ? Text::NoPrinter
                         : result.toFile
                             ? (started ? Text::FileFailed : Text::FileNotStarted)
                             : (started ? Text::PrinterFailed : Text::PrinterNotStarted);
    QString text = TextIn(language, wording);
    if (!result.destination.isEmpty())
        text = text.arg(result.destination);
    // The print service's own words, as it gives them.
    return result.reason.isEmpty() ? text : text + u"\n\n"_s + result.reason;
}

void PrintNotebook(CommonDialog &cmd, Printers &printers, Dialogs &dialogs, QWidget *parent,
                   const Notebook &notebook, Language language)
{
    constexpr qint32 flags = CommonDialog::NoSelection | CommonDialog::NoPageNumbers;
    // Without a printer the system's own print dialog does not open, and the command would end
    // without a word; the flags stay on the control as after the dialog.
    if (!printers.hasPrinter() && !printers.printsToFileWithoutPrinter()) {
        cmd.Flags = flags;
        dialogs.message(parent, ProductName, PrintFailureMessage({}, language),
                        Dialogs::Icon::Warning);
        return;
    }
    if (!cmd.run(CommonDialog::ShowPrinter, flags))
        return;
    QPrinter &printer = printers.defaultPrinter();
    const std::unique_ptr<QueueJob> queued = printers.queueJob(printer);
    const PrintResult result = PrintLines(printer, queued.get(), PrintedLines(notebook));
    if (!result.ok) {
        dialogs.message(parent, ProductName, PrintFailureMessage(result, language),
                        Dialogs::Icon::Warning);
    }
}

void SetUpPrinter(CommonDialog &cmd, const Printers &printers, Dialogs &dialogs, QWidget *parent,
                  Language language)
{
    // With no printer there is nothing to choose, and a dialog whose printer list is empty and
    // disabled would not say why.
    if (!printers.hasPrinter()) {
        cmd.Flags = CommonDialog::PrintSetup;
        dialogs.message(parent, ProductName, TextIn(language, Text::NoPrinterToSetUp),
                        Dialogs::Icon::Warning);
        return;
    }
    // Confirming and cancelling end the command alike; a confirmed dialog has already made its
    // printer the one later jobs use.
    cmd.run(CommonDialog::ShowPrinter, CommonDialog::PrintSetup);
}
