/*
 * Keeps one high-resolution printer for all callers and leaves queue look-up to QueueJob.
 */
#include "qtprinters.h"

#include "printqueue.h"

#include <QPrinter>

QtPrinters::QtPrinters() = default;

// Deleting the printer needs QPrinter's full type, included here.
QtPrinters::~QtPrinters() = default;

QPrinter &QtPrinters::defaultPrinter()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

std::unique_ptr<QueueJob> QtPrinters::queueJob(QPrinter &printer)
{
    return QueueJob::For(printer);
}
