#pragma once

#include "texts/texts.h"

#include <QString>
#include <QStringList>

class CommonDialog;
class Dialogs;
class Notebook;
class Printers;
class QPrinter;
class QueueJob;
class QWidget;

// The printed notebook: the product name, an empty line, then for every page that is not blank
// a line "-----" and the page's lines. A page is blank when only spaces remain of it.
bool IsBlankPage(const QString &text);
QStringList PrintedLines(const Notebook &notebook);

struct PrintResult
{
    enum class Error {
        None,
        NotStarted, // the printer or the output file did not take the job
        Failed,     // the job started but the printer reported an error before its end
    };

    bool ok = false;
    Error error = Error::None;
    // Where the job went: the printer's name, or the file for output to a file; empty when
    // there was no printer at all.
    QString destination;
    bool toFile = false;
    // Why the print service refused the job, in its own words; empty when it gave none.
    QString reason;
};

// Prints the lines as one job with the printer's own font and margins; long lines wrap at the
// right margin and a full sheet continues on the next, every line exactly once. A job for the
// print queue that printer stands for is drawn on the queue's job and handed over whole; without
// one (nullptr) the job is drawn on printer.
PrintResult PrintLines(QPrinter &printer, QueueJob *queued, const QStringList &lines);

// The message that tells the user a job failed, in the language.
QString PrintFailureMessage(const PrintResult &result, Language language);

// The Print and Printer set-up commands of the main window, through its dialog control. A job
// that cannot be started or fails is reported in the language; so is a command that finds no
// printer and no dialog that could stand in for one.
void PrintNotebook(CommonDialog &cmd, Printers &printers, Dialogs &dialogs, QWidget *parent,
                   const Notebook &notebook, Language language);
void SetUpPrinter(CommonDialog &cmd, const Printers &printers, Dialogs &dialogs, QWidget *parent,
                  Language language);
