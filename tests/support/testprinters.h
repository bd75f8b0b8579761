#pragma once

#include "printers.h"

#include <QString>

#include <memory>

class QPrinter;

// A printer that writes PDF to a file of the test's choosing, made on first use as the real one.
class PdfPrinters : public Printers
{
public:
    explicit PdfPrinters(QString pdfPath);
    ~PdfPrinters() override;

    QPrinter &defaultPrinter() override;
    bool made() const { return m_printer != nullptr; }
    const QString &pdfPath() const { return m_pdfPath; }

private:
    QString m_pdfPath;
    std::unique_ptr<QPrinter> m_printer;
};
