#pragma once

#include "platform/printers.h"

#include <QString>

#include <memory>
#include <optional>

class QPrinter;

// A printer that writes PDF to a file of the test's choosing, made on first use as the real one.
// With a refusal set, it stands for a print queue that refuses every job with that reason once
// the job was drawn; the queue draws the job on the PDF file.
class PdfPrinters : public Printers
{
public:
    explicit PdfPrinters(QString pdfPath);
    ~PdfPrinters() override;

    QPrinter &defaultPrinter() override;
    bool hasPrinter() const override { return printerPresent; }
    bool printsToFileWithoutPrinter() const override { return fileWithoutPrinter; }
    std::unique_ptr<QueueJob> queueJob(QPrinter &printer) override;
    // What the system has: a printer, and without one a print dialog that writes a file.
    bool printerPresent = true;
    bool fileWithoutPrinter = true;
    std::optional<QString> queueRefusal;
    // The jobs handed to the queue.
    int submitted = 0;
    bool made() const { return m_printer != nullptr; }
    const QString &pdfPath() const { return m_pdfPath; }

private:
    QString m_pdfPath;
    std::unique_ptr<QPrinter> m_printer;
};
