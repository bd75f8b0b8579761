#include "testprinters.h"

#include <QPrinter>

#include <utility>

PdfPrinters::PdfPrinters(QString pdfPath) : m_pdfPath(std::move(pdfPath)) {}

PdfPrinters::~PdfPrinters() = default;

QPrinter &PdfPrinters::defaultPrinter()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(m_pdfPath);
    }
    return *m_printer;
}
