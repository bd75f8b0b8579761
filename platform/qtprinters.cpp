/*
 * Hands out one QPrinter, kept between calls, but asks Qt anew each time whether any printer
 * exists.
 */
#include "platform/qtprinters.h"

#include "platform/printqueue.h"

#include <QPrinter>
#include <QPrinterInfo>

QtPrinters::QtPrinters() = default;

// Defined here, where QPrinter is a complete type: the unique_ptr could not delete it from the
// header's forward declaration.
QtPrinters::~QtPrinters() = default;

QPrinter &QtPrinters::defaultPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool QtPrinters::hasPrinter() const
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

bool QtPrinters::printsToFileWithoutPrinter() const
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

std::unique_ptr<QueueJob> QtPrinters::queueJob(QPrinter &printer)
{
    return QueueJob::forPrinter(printer);
}
