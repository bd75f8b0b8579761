/*
 * Turns a PDF into sheets of text lines by running pdftotext and parsing the word boxes it prints.
 * readPdf gathers the words of one page at a time, and linesOf regroups them by position when the
 * page ends. From those positions sheetLines works out where empty lines stood, measured against
 * the first sheet.
 */
#include "support/pdftext.h"

#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Word
{
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
    QString text;
};

double attribute(const QXmlStreamReader &xml, const QString &name)
{
    return xml.attributes().value(name).toDouble();
}

// Words that share a top edge stand on one printed line, however pdftotext grouped them.
QList<PdfLine> linesOf(QList<Word> words)
{
    // Tops are compared in whole tenths of a point: 72.01 and 72.04 both round to 720, so those
    // words sort from left to right. Rounding, unlike a tolerance, keeps the order consistent, as
    // std::sort requires.
    std::sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
        return std::lround(a.yMin * 10) != std::lround(b.yMin * 10) ? a.yMin < b.yMin
                                                                    : a.xMin < b.xMin;
    });
    QList<PdfLine> lines;
    for (const Word &word : words) {
        // A line keeps the top of the word that opened it, so small differences cannot add up from
        // word to word.
        if (lines.isEmpty() || std::abs(lines.last().top - word.yMin) > 0.1) {
            lines.append({word.yMin, word.xMin, word.xMax, word.yMax, word.text});
            continue;
        }
        PdfLine &line = lines.last();
        line.text += u' ' + word.text;
        line.right = std::max(line.right, word.xMax);
        line.bottom = std::max(line.bottom, word.yMax);
    }
    return lines;
}

} // namespace

bool havePdfToText()
{
    return !QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty();
}

std::optional<PdfDocument> readPdf(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s});
    // waitForFinished also returns false when the tool could not be started, so that case ends
    // here too.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;

    PdfDocument document;
    QList<Word> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"page"_s) {
            document.sheets.append({attribute(xml, u"width"_s), attribute(xml, u"height"_s), {}});
            // The end of a page leaves the list filled, so without this the next sheet would
            // repeat the words of the one before.
            words.clear();
        } else if (xml.isStartElement() && xml.name() == u"word"_s) {
            Word word{attribute(xml, u"xMin"_s),
                      attribute(xml, u"yMin"_s),
                      attribute(xml, u"xMax"_s),
                      attribute(xml, u"yMax"_s),
                      {}};
            // The font's ligatures come back as one character each ("ﬁ").
            word.text = xml.readElementText().normalized(QString::NormalizationForm_KC);
            words.append(word);
        } else if (xml.isEndElement() && xml.name() == u"page"_s) {
            document.sheets.last().lines = linesOf(words);
        }
    }
    // Output that breaks off or is malformed ends the loop as an error, and the sheets read until
    // then are dropped.
    if (xml.hasError())
        return std::nullopt;
    return document;
}

QList<QStringList> PdfDocument::sheetLines(double *slotError) const
{
    QList<QStringList> result;
    double worst = 0;
    // Without a line on the first sheet there is no origin to measure from, so the result is empty
    // whatever later sheets hold.
    if (sheets.isEmpty() || sheets.first().lines.isEmpty()) {
        if (slotError)
            *slotError = worst;
        return result;
    }
    const QList<PdfLine> &first = sheets.first().lines;
    const double top = first.first().top;
    // The first two printed lines lie two pitches apart: tops of 72 and 96 give a pitch of 12.
    // With a single line there is nothing to measure, and slots then count points.
    const double pitch = first.size() > 1 ? (first.at(1).top - top) / 2 : 1;
    for (const PdfSheet &sheet : sheets) {
        QStringList lines;
        for (const PdfLine &line : sheet.lines) {
            const double slot = (line.top - top) / pitch;
            worst = std::max(worst, std::abs(slot - std::round(slot)));
            // With a top of 72 and a pitch of 12, a line at 132 is slot 5. If three entries exist,
            // two empty ones are added and the line lands at index 5. A line whose slot is already
            // taken simply follows the last entry.
            while (lines.size() < std::lround(slot))
                lines.append(QString());
            lines.append(line.text);
        }
        result.append(lines);
    }
    if (slotError)
        *slotError = worst;
    return result;
}

QStringList PdfDocument::words() const
{
    QStringList result;
    for (const PdfSheet &sheet : sheets) {
        for (const PdfLine &line : sheet.lines)
            result.append(line.text.split(u' '));
    }
    return result;
}

QStringList visibleLines(const QStringList &lines)
{
    QStringList visible;
    for (const QString &line : lines)
        visible.append(line.simplified());
    while (!visible.isEmpty() && visible.last().isEmpty())
        visible.removeLast();
    return visible;
}
