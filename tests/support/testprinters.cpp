/*
 * Supplies a printer that writes a PDF file and, when a refusal is set, a job that counts its
 * submission and returns that refusal. The job holds references to the printer and to the counter
 * in PdfPrinters, so both must outlive it.
 */
#include "support/testprinters.h"

#include "platform/printqueue.h"

#include <QPrinter>

#include <utility>

namespace {

class ScriptedQueueJob : public QueueJob
{
public:
    ScriptedQueueJob(QPrinter &printer, QString refusal, int &submitted)
        : m_printer(printer), m_refusal(std::move(refusal)), m_submitted(submitted)
    {}

    QPrinter &printer() override { return m_printer; }
    std::optional<QString> submit() override
    {
        ++m_submitted;
        return m_refusal;
    }

private:
    QPrinter &m_printer;
    QString m_refusal;
    int &m_submitted;
};

} // namespace

PdfPrinters::PdfPrinters(QString pdfPath) : m_pdfPath(std::move(pdfPath)) {}

PdfPrinters::~PdfPrinters() = default;

QPrinter &PdfPrinters::defaultPrinter()
{
    // Every call returns the same printer, so settings changed on it last.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfPath);
    }
    return *m_printer;
}

std::unique_ptr<QueueJob> PdfPrinters::queueJob(QPrinter &printer)
{
    // An empty string still counts as a refusal; only an unset one gives no job.
    if (!queueRefusal)
        return nullptr;
    return std::make_unique<ScriptedQueueJob>(printer, *queueRefusal, submitted);
}
