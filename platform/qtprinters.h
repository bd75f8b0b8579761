#pragma once

#include "platform/printers.h"

#include <memory>

class QPrinter;

// The system's default printer through Qt's print support. The QPrinter is made on the first
// request, so starting the program never waits on the print system; the dialogs then change
// this one printer, and later jobs go where the user last chose.
class QtPrinters : public Printers
{
public:
    QtPrinters();
    ~QtPrinters() override;

    QPrinter &defaultPrinter() override;
    bool hasPrinter() const override;
    bool printsToFileWithoutPrinter() const override;
    // A queue of the system's print service, as QueueJob::forPrinter finds it.
    std::unique_ptr<QueueJob> queueJob(QPrinter &printer) override;

private:
    std::unique_ptr<QPrinter> m_printer;
};
