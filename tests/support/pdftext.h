#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A printout read back from PDF with poppler's pdftotext, word boxes included, so that a test
// sees the sheets, the lines on each and the empty lines between them. Positions are in points
// from the sheet's top left corner.
struct PdfLine
{
    double top = 0;
    double left = 0;
    double right = 0;
    double bottom = 0;
    QString text; // the line's words joined by single spaces
};

struct PdfSheet
{
    double width = 0;
    double height = 0;
    QList<PdfLine> lines; // top to bottom
};

struct PdfDocument
{
    QList<PdfSheet> sheets;

    // The lines of every sheet in print order, with an empty line for each line's height left
    // free between two printed lines and above the first line of a sheet. The line pitch and the
    // top of the text are those of the first sheet, whose first line is followed by one empty
    // line and a printed one, as every printout of the notebook begins. slotError is the largest
    // distance of a line from a whole number of pitches, in pitches.
    QList<QStringList> sheetLines(double *slotError = nullptr) const;
    // Every word of the document in print order.
    QStringList words() const;
};

// Runs pdftotext on the file; std::nullopt when the tool is missing or cannot read the file.
std::optional<PdfDocument> readPdf(const QString &path);
bool havePdfToText();

// The lines as pdftotext shows them: blanks at the ends dropped, runs of blanks joined into one
// space, and no trailing empty lines, which leave nothing on paper to see.
QStringList visibleLines(const QStringList &lines);
