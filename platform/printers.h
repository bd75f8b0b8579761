#pragma once

#include <memory>

class QPrinter;
class QueueJob;

// Where print jobs go. The printer is made when it is first needed, never at start-up, so that
// starting the program does not wait on the print system. A confirmed print or printer set-up
// dialog changes this printer, and later jobs use it for the rest of the run.
class Printers
{
public:
    virtual ~Printers() = default;
    virtual QPrinter &defaultPrinter() = 0;
    // Whether the system has a printer at all, asked at each command: printers come and go
    // while the program runs.
    virtual bool hasPrinter() const = 0;
    // Whether the print dialog has somewhere to send a job when there is no printer: Qt's own
    // dialog writes a PDF file, while the system's print dialog on Windows does not open at all.
    virtual bool printsToFileWithoutPrinter() const = 0;
    // The job for the print queue that printer stands for (printqueue.h), or nullptr when jobs
    // are drawn on the printer itself.
    virtual std::unique_ptr<QueueJob> queueJob(QPrinter &printer) = 0;
};
