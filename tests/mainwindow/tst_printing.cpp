// Printing, from the lines of the printout to real PDF read back with pdftotext: the printed
// lines as a table, the line printer on sheets of its own, and the two print commands on the
// real main window with scripted dialogs and a PDF printer.
#include "formats/settingsfile.h"
#include "mainwindow/printing.h"
#include "notebook/notebook.h"
#include "support/pdftext.h"
#include "support/windowfixture.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The printout's first line, and also the caption that printFailureReported expects on the message
// box. It holds a space, so longPageSpansSheets has to look for it as two words.
const QString Title = u"Vihkura 99"_s;
// Stands alone on the line above each page that is printed. A skipped page leaves no separator
// behind, so the expected lists hold one for each page that isn't blank.
const QString Separator = u"-----"_s;

// Pages 1, 2, ... in order; the rest stay empty.
Notebook notebookOf(const QStringList &pages)
{
    // The list counts from 0 and the notebook's pages from 1, so pages.at(0) becomes page 1. To
    // fill page 7 a row has to list six strings before it, empty ones for pages that should stay
    // blank. The file name given here turns up in none of the expected printouts.
    Notebook notebook(u"untitled.vhk"_s);
    for (qsizetype i = 0; i < pages.size(); ++i)
        notebook.SetPageText(int(i) + 1, pages.at(i));
    return notebook;
}

// Turns the caller's own printer to a PDF file and hands the same object back, so the call can
// stand inside the arguments of PrintLines. The printer stays the caller's and must outlive the
// job. Margins set beforehand are expected to hold, as longPageSpansSheets measures them in the
// PDF.
QPrinter &pdfPrinter(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printer;
}

// Settings that differ from a default-made Settings in the language code alone, as the bytes
// WindowFixture takes at its start. An empty code gives the "none" and "no language" rows, which
// expect the Finnish messages.
QByteArray settingsWithLanguage(const QString &languageCode)
{
    Settings settings;
    settings.languageCode = languageCode;
    return SettingsBytes(settings);
}

// The %1 stays open here and is filled with the path by each test, since the paths lie in
// temporary folders that are known only at run time.
const QString NotWrittenEnglish = u"The notebook was not printed: the file \"%1\" could not be "
                                  u"written."_s;
// This wording is also expected for an empty language code and for "USA" in capitals, not just for
// "fin".
const QString NotWrittenFinnish = u"Vihkoa ei tulostettu: tiedostoon \"%1\" ei voitu kirjoittaa."_s;

} // namespace

// The tests climb from plain functions (IsBlankPage, PrintedLines, PrintFailureMessage) through
// PrintLines writing a PDF to the menu commands of a whole window. Qt Test runs the private slots
// in the order declared here and feeds each test the rows of the slot with the same name and _data
// at its end, so the two names must change together.
class PrintingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void isBlankPage_data();
    void isBlankPage();
    void printedLines_data();
    void printedLines();
    void printedLinesEveryPage();

    void printedSheet_data();
    void printedSheet();
    void keepsLeadingSpaces();
    void longPageSpansSheets();
    void cannotStart();
    void failureMessage_data();
    void failureMessage();
    void failureMessageGivesTheReason_data();
    void failureMessageGivesTheReason();

    void printCancelled();
    void printConfirmed_data();
    void printConfirmed();
    void printerSetup_data();
    void printerSetup();
    void noPrinter_data();
    void noPrinter();
    void noPrinterPrintsToFile();
    void chosenPrinterStays();
    void printFailureReported_data();
    void printFailureReported();
    void queueRefusalReported_data();
    void queueRefusalReported();

private:
    // Shared by the tests that call PrintLines directly, so each needs a file name of its own
    // here. Tests with a window use the fixture's folder instead.
    QTemporaryDir m_dir;
};

void PrintingTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A skip in initTestCase skips the whole class, including tests such as isBlankPage that read
    // no PDF.
    if (!havePdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed; the printout cannot be read back");
}

// Only the ordinary space counts as blank. A tab, a no-break space or a single CR or LF makes the
// page one to print, even with spaces around it, so trimming all white space in IsBlankPage would
// break five of these rows.
void PrintingTest::isBlankPage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blank");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("one space") << u" "_s << true;
    QTest::newRow("spaces") << u"     "_s << true;
    QTest::newRow("tab") << u"\t"_s << false;
    QTest::newRow("CR LF") << u"\r\n"_s << false;
    QTest::newRow("lone CR") << u"\r"_s << false;
    QTest::newRow("lone LF") << u"\n"_s << false;
    QTest::newRow("no-break space") << u"\u00a0"_s << false;
    QTest::newRow("text in spaces") << u"  a  "_s << false;
    QTest::newRow("spaces around a break") << u" \r\n "_s << false;
}

void PrintingTest::isBlankPage()
{
    QFETCH(QString, text);
    QFETCH(bool, blank);
    QCOMPARE(IsBlankPage(text), blank);
}

// The expected shape is the title, one empty line, then for each page that isn't blank a separator
// and the page's own lines. The title and the empty line come even when no page has text.
void PrintingTest::printedLines_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("new notebook") << QStringList() << QStringList{Title, u""_s};
    QTest::newRow("pages 3 and 7")
        << QStringList{u""_s, u""_s, u"three"_s, u""_s, u""_s, u""_s, u"seven"_s}
        << QStringList{Title, u""_s, Separator, u"three"_s, Separator, u"seven"_s};
    QTest::newRow("page of spaces skipped")
        << QStringList{u"    "_s, u"two"_s} << QStringList{Title, u""_s, Separator, u"two"_s};
    // Two CR LF pairs split the page into three lines, all empty. The page isn't blank, so its
    // separator is printed too.
    QTest::newRow("page of line breaks")
        << QStringList{u"\r\n\r\n"_s} << QStringList{Title, u""_s, Separator, u""_s, u""_s, u""_s};
    QTest::newRow("page of tabs") << QStringList{u"\t\t"_s}
                                  << QStringList{Title, u""_s, Separator, u"\t\t"_s};
    // A break at the end of a page opens one more, empty line: "a", "b" and "" come before the
    // next separator.
    QTest::newRow("ends in a line break")
        << QStringList{u"a\r\nb\r\n"_s, u"c"_s}
        << QStringList{Title, u""_s, Separator, u"a"_s, u"b"_s, u""_s, Separator, u"c"_s};
    QTest::newRow("spaces kept") << QStringList{u"  x  "_s}
                                 << QStringList{Title, u""_s, Separator, u"  x  "_s};
    QTest::newRow("empty line inside")
        << QStringList{u"a\r\n\r\nb"_s}
        << QStringList{Title, u""_s, Separator, u"a"_s, u""_s, u"b"_s};
    QTest::newRow("lone LF breaks")
        << QStringList{u"a\nb"_s} << QStringList{Title, u""_s, Separator, u"a"_s, u"b"_s};
    QTest::newRow("lone CR breaks")
        << QStringList{u"a\rb"_s} << QStringList{Title, u""_s, Separator, u"a"_s, u"b"_s};
    // CR LF counts as one break but LF CR doesn't: the LF ends "a", the CR ends an empty line, and
    // "b" is the third.
    QTest::newRow("LF CR is two breaks")
        << QStringList{u"a\n\rb"_s} << QStringList{Title, u""_s, Separator, u"a"_s, u""_s, u"b"_s};
    // Nineteen empty strings put the text on page 20, and the printout holds one separator, not
    // twenty.
    QTest::newRow("last page only")
        << QStringList{u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s,
                       u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"20"_s}
        << QStringList{Title, u""_s, Separator, u"20"_s};
}

void PrintingTest::printedLines()
{
    QFETCH(QStringList, pages);
    QFETCH(QStringList, lines);
    QCOMPARE(PrintedLines(notebookOf(pages)), lines);
}

void PrintingTest::printedLinesEveryPage()
{
    QStringList pages;
    QStringList expected{Title, u""_s};
    // The bound is inclusive because pages count from 1. Each page adds a separator and one line,
    // so the whole list is 2 + 2 * PageCount lines long.
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        pages.append(u"page %1"_s.arg(page));
        expected << Separator << pages.last();
    }
    QCOMPARE(PrintedLines(notebookOf(pages)), expected);
}

// These rows give what can be read back from paper, which is less than PrintedLines returns: white
// space leaves no mark, so an empty line shows only as a gap between lines that have text.
void PrintingTest::printedSheet_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QStringList>("sheet");
    // PrintedLines gives a second, empty line here as well, but with no text below it nothing in
    // the PDF can show it.
    QTest::newRow("new notebook") << QStringList() << QStringList{Title};
    QTest::newRow("pages 3 and 7")
        << QStringList{u""_s, u""_s, u"page three"_s, u""_s, u""_s, u""_s, u"page seven"_s}
        << QStringList{Title, u""_s, Separator, u"page three"_s, Separator, u"page seven"_s};
    QTest::newRow("page of spaces skipped")
        << QStringList{u"one"_s, u"      "_s, u"three"_s}
        << QStringList{Title, u""_s, Separator, u"one"_s, Separator, u"three"_s};
    // The page "next" is there so that the three empty lines have text beneath them; at the end of
    // the printout they could not be seen.
    QTest::newRow("page of line breaks printed")
        << QStringList{u"\r\n\r\n"_s, u"next"_s}
        << QStringList{Title, u""_s, Separator, u""_s, u""_s, u""_s, Separator, u"next"_s};
    // The line of tabs is printed but reads back as an empty one, so the separator of "next" has
    // to lie two lines below the first separator.
    QTest::newRow("page of tabs printed")
        << QStringList{u"\t\t\t"_s, u"next"_s}
        << QStringList{Title, u""_s, Separator, u""_s, Separator, u"next"_s};
    QTest::newRow("page ending in a line break")
        << QStringList{u"first\r\nlast\r\n"_s, u"next"_s}
        << QStringList{Title, u""_s, Separator, u"first"_s, u"last"_s, u""_s, Separator, u"next"_s};
    QTest::newRow("tab between words")
        << QStringList{u"left\tright"_s} << QStringList{Title, u""_s, Separator, u"left right"_s};
}

// The printout read back has exactly these lines on one sheet, empty ones included, each a
// whole number of line heights below the title.
void PrintingTest::printedSheet()
{
    QFETCH(QStringList, pages);
    QFETCH(QStringList, sheet);
    // Each row writes a file named after its tag, so a new row needs a tag that is unique and fit
    // to be a file name.
    const QString path = m_dir.filePath(QString::fromUtf8(QTest::currentDataTag()) + u".pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    const PrintResult result =
        PrintLines(pdfPrinter(printer, path), nullptr, PrintedLines(notebookOf(pages)));
    QVERIFY(result.ok);
    QCOMPARE(result.error, PrintResult::Error::None);

    const std::optional<PdfDocument> pdf = readPdf(path);
    QVERIFY(pdf);
    // Starts far above the limit tested below, so the check fails if sheetLines leaves the value
    // unset.
    double slotError = 1;
    QCOMPARE(pdf->sheetLines(&slotError), QList<QStringList>{sheet});
    QVERIFY2(slotError < 0.05, qPrintable(u"lines off the line grid by %1"_s.arg(slotError)));
}

void PrintingTest::keepsLeadingSpaces()
{
    const QString path = m_dir.filePath(u"indent.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    QVERIFY(PrintLines(pdfPrinter(printer, path), nullptr,
                       PrintedLines(notebookOf({u"      indented"_s})))
                .ok);
    const std::optional<PdfDocument> pdf = readPdf(path);
    QVERIFY(pdf);
    // With no sheet at all, value(0) gives an empty one and the size check below fails in the
    // ordinary way, where first() on an empty list would be undefined.
    const QList<PdfLine> lines = pdf->sheets.value(0).lines;
    // The title, the separator and the indented line. The empty line after the title has no text
    // and so isn't in the list.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(2).text, u"indented"_s);
    // The text read back has lost its six spaces, so the indent shows only in the position: the
    // word must start more than 5 points to the right of the separator, which begins at the
    // margin.
    QVERIFY(lines.at(2).left > lines.at(1).left + 5);
}

// Four hundred numbered lines, one line of two thousand numbered words and one word of four
// thousand characters: every line, word and character once, in order, inside the margins, each
// sheet but the last filled to its foot and the next one started at the top.
void PrintingTest::longPageSpansSheets()
{
    QStringList numbered;
    for (int i = 1; i <= 400; ++i)
        numbered.append(u"line %1"_s.arg(i, 4, 10, QChar(u'0')));
    QStringList longLine;
    for (int i = 1; i <= 2000; ++i)
        longLine.append(u"w%1"_s.arg(i, 4, 10, QChar(u'0')));
    // Each piece is an "n" and seven digits, 8 characters, so 500 of them make 4000 with no space
    // to break at. The line printer has to split the word inside.
    QString token;
    for (int i = 1; i <= 500; ++i)
        token += u"n%1"_s.arg(i, 7, 10, QChar(u'0'));

    const QString path = m_dir.filePath(u"long.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    // Left, top, right and bottom in points. All four differ, so a printout that mixed up two
    // sides would fall outside the limits checked below.
    const QMarginsF margins(72, 36, 54, 90);
    QVERIFY(printer.setPageMargins(margins, QPageLayout::Point));
    const Notebook notebook = notebookOf({numbered.join(u"\r\n"_s), longLine.join(u' '), token});
    QVERIFY(PrintLines(pdfPrinter(printer, path), nullptr, PrintedLines(notebook)).ok);

    const std::optional<PdfDocument> pdf = readPdf(path);
    QVERIFY(pdf);
    QVERIFY2(pdf->sheets.size() >= 5, qPrintable(u"%1 sheets"_s.arg(pdf->sheets.size())));

    // Counted in words, since long lines wrap at places the test doesn't foresee. The title gives
    // two words and each numbered line two, so the list comes to 3 + 800 + 1 + 2000 + 1 = 2805
    // words before the long token.
    QStringList expected{u"Vihkura"_s, u"99"_s, Separator};
    for (const QString &line : numbered)
        expected.append(line.split(u' '));
    expected.append(Separator);
    expected.append(longLine);
    expected.append(Separator);
    const QStringList words = pdf->words();
    QCOMPARE(words.mid(0, expected.size()), expected);
    // The token comes back as several words, one for each line it was split over. Joined without
    // spaces they must give it whole, which also proves that nothing follows it.
    QCOMPARE(words.mid(expected.size()).join(QString()), token);

    const double top = pdf->sheets.first().lines.first().top;
    // The second line with text is the first separator, two line heights below the title because
    // of the empty line between, hence the division by 2.
    const double pitch = (pdf->sheets.first().lines.at(1).top - top) / 2;
    for (qsizetype i = 0; i < pdf->sheets.size(); ++i) {
        const PdfSheet &sheet = pdf->sheets.at(i);
        QVERIFY(!sheet.lines.isEmpty());
        QVERIFY(std::abs(sheet.lines.first().top - top) < 0.5);
        for (const PdfLine &line : sheet.lines) {
            QVERIFY(line.left >= margins.left() - 0.5);
            QVERIFY(line.right <= sheet.width - margins.right() + 0.5);
            QVERIFY(line.top >= margins.top() - 0.5);
            QVERIFY(line.bottom <= sheet.height - margins.bottom() + 0.5);
        }
        // The last sheet ends wherever the text does, so it is left out. On the others the last
        // line must end less than two line heights above the bottom margin.
        if (i + 1 < pdf->sheets.size())
            QVERIFY(sheet.lines.last().bottom > sheet.height - margins.bottom() - 2 * pitch);
    }
}

void PrintingTest::cannotStart()
{
    const QString path = m_dir.filePath(u"no such folder/printed.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    // Must come before the call that causes the warning. Qt Test also fails the test if the
    // message doesn't arrive, so this checks that painting was really tried.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const PrintResult result = PrintLines(pdfPrinter(printer, path), nullptr, {Title});
    QVERIFY(!result.ok);
    QCOMPARE(result.error, PrintResult::Error::NotStarted);
    // PrintFailureMessage builds its words from these fields, so a job that never started still
    // has to name its destination and say that it is a file.
    QVERIFY(result.toFile);
    QCOMPARE(result.destination, path);
    QVERIFY(!QFile::exists(path));
}

void PrintingTest::failureMessage_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("toFile");
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<QString>("message");
    // The error travels through the table as an int and failureMessage casts it back.
    const int notStarted = int(PrintResult::Error::NotStarted);
    const int failed = int(PrintResult::Error::Failed);
    const QString file = u"/tmp/x.pdf"_s;
    QTest::newRow("file, usa") << notStarted << file << true << u"usa"_s
                               << NotWrittenEnglish.arg(file);
    QTest::newRow("file, fin") << notStarted << file << true << u"fin"_s
                               << NotWrittenFinnish.arg(file);
    QTest::newRow("file, none") << notStarted << file << true << QString()
                                << NotWrittenFinnish.arg(file);
    // Language codes are matched with their case: "USA" isn't "usa" and falls back to Finnish,
    // just as an empty code does.
    QTest::newRow("file, USA") << notStarted << file << true << u"USA"_s
                               << NotWrittenFinnish.arg(file);
    QTest::newRow("printer, usa")
        << notStarted << u"Office"_s << false << u"usa"_s
        << u"The notebook was not printed: the printer \"Office\" could not start the print job."_s;
    QTest::newRow("printer, fin")
        << notStarted << u"Office"_s << false << u"fin"_s
        << u"Vihkoa ei tulostettu: tulostin \"Office\" ei voinut aloittaa tulostustyötä."_s;
    // An empty destination with toFile false stands for having no printer at all, which gets words
    // of its own instead of a message with an empty name in quotes.
    QTest::newRow("no printer, usa")
        << notStarted << QString() << false << u"usa"_s
        << u"The notebook was not printed: there is no printer to print on."_s;
    QTest::newRow("no printer, fin") << notStarted << QString() << false << u"fin"_s
                                     << u"Vihkoa ei tulostettu: tulostinta ei ole käytettävissä."_s;
    QTest::newRow("printer failed, usa")
        << failed << u"Office"_s << false << u"usa"_s
        << u"Printing on the printer \"Office\" failed; the printout may be incomplete."_s;
    QTest::newRow("printer failed, fin")
        << failed << u"Office"_s << false << u"fin"_s
        << u"Tulostus tulostimelle \"Office\" epäonnistui; tuloste voi olla vajaa."_s;
    QTest::newRow("file failed, usa")
        << failed << file << true << u"usa"_s
        << u"Printing to the file \"/tmp/x.pdf\" failed; the printout may be incomplete."_s;
    QTest::newRow("file failed, fin")
        << failed << file << true << u"fin"_s
        << u"Tulostus tiedostoon \"/tmp/x.pdf\" epäonnistui; tuloste voi olla vajaa."_s;
}

void PrintingTest::failureMessage()
{
    QFETCH(int, error);
    QFETCH(QString, destination);
    QFETCH(bool, toFile);
    QFETCH(QString, languageCode);
    QFETCH(QString, message);
    // The reason is left empty, and the message must then end with its own sentence, with no blank
    // lines after it.
    PrintResult result;
    result.error = PrintResult::Error(error);
    result.destination = destination;
    result.toFile = toFile;
    QCOMPARE(PrintFailureMessage(result, LanguageOf(languageCode)), message);
}

// The reason holds a literal "%1" that must come out untouched. If it were joined to the message
// before the destination is filled in with arg(), the name could land inside the reason too.
void PrintingTest::failureMessageGivesTheReason_data()
{
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("usa")
        << u"usa"_s
        << u"The notebook was not printed: the printer \"Office\" could not start "
           u"the print job.\n\nDestination \"Office\" is not accepting jobs (%1)."_s;
    QTest::newRow("fin")
        << u"fin"_s
        << u"Vihkoa ei tulostettu: tulostin \"Office\" ei voinut aloittaa "
           u"tulostustyötä.\n\nDestination \"Office\" is not accepting jobs (%1)."_s;
}

// The print system's reason follows the message on a paragraph of its own, as it was given.
void PrintingTest::failureMessageGivesTheReason()
{
    QFETCH(QString, languageCode);
    QFETCH(QString, message);
    PrintResult result;
    result.error = PrintResult::Error::NotStarted;
    result.destination = u"Office"_s;
    result.reason = u"Destination \"Office\" is not accepting jobs (%1)."_s;
    QCOMPARE(PrintFailureMessage(result, LanguageOf(languageCode)), message);
}

void PrintingTest::printCancelled()
{
    WindowFixture fixture;
    fixture.showPage(1, u"not to be printed"_s);
    fixture.test.dialogs.queueCancel();
    fixture.window->mnuTulosta_Click();

    // Together with the count of one below, this shows that the command asked once, took the
    // cancel and ended without a message.
    QVERIFY(fixture.test.dialogs.allUsed());
    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, ScriptedDialogs::Shown::Kind::Print);
    QVERIFY(!shown.first().offerRanges);
    QCOMPARE(fixture.window->Cmd().Flags, 12);
    QVERIFY(!QFile::exists(fixture.test.printers.pdfPath()));
}

void PrintingTest::printConfirmed_data()
{
    QTest::addColumn<QString>("languageCode");
    QTest::newRow("fin") << u"fin"_s;
    QTest::newRow("usa") << u"usa"_s;
    QTest::newRow("none") << QString();
}

// The same printout whatever the language; the editor's line breaks reach paper as lines.
void PrintingTest::printConfirmed()
{
    QFETCH(QString, languageCode);
    WindowFixture fixture(settingsWithLanguage(languageCode));
    fixture.showPage(3, u"page three\nsecond line"_s);
    fixture.showPage(7, u"page seven"_s);
    // Page 9 holds spaces alone, so the expected sheet ends with page seven and has no third
    // separator.
    fixture.showPage(9, u"   "_s);
    // The dialogs answer from a script, so the answer has to be queued before the command that
    // opens the dialog.
    fixture.test.dialogs.queueConfirm();
    fixture.window->mnuTulosta_Click();

    QVERIFY(fixture.test.dialogs.allUsed());
    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
    QVERIFY(!fixture.test.dialogs.shown().first().offerRanges);
    QCOMPARE(fixture.window->Cmd().Flags, 12);
    const std::optional<PdfDocument> pdf = readPdf(fixture.test.printers.pdfPath());
    QVERIFY(pdf);
    const QStringList sheet{Title,     u""_s,          Separator, u"page three"_s, u"second line"_s,
                            Separator, u"page seven"_s};
    QCOMPARE(pdf->sheetLines(), QList<QStringList>{sheet});
}

void PrintingTest::printerSetup_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

// Set-up prints nothing either way, and Print afterwards sets its own flags again.
void PrintingTest::printerSetup()
{
    QFETCH(bool, confirm);
    WindowFixture fixture;
    fixture.showPage(1, u"text"_s);
    if (confirm)
        fixture.test.dialogs.queueConfirm();
    else
        fixture.test.dialogs.queueCancel();
    fixture.window->mnuTulostimenAsetukset_Click();

    QVERIFY(fixture.test.dialogs.allUsed());
    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
    QCOMPARE(fixture.test.dialogs.shown().first().kind, ScriptedDialogs::Shown::Kind::PrinterSetup);
    QCOMPARE(fixture.window->Cmd().Flags, 64);
    QVERIFY(!QFile::exists(fixture.test.printers.pdfPath()));

    // The fixture keeps its list of shown dialogs across commands, so the checks from here on look
    // at the last entry. The flags must go from 64 back to 12, since both commands use the same
    // control.
    fixture.test.dialogs.queueCancel();
    fixture.window->mnuTulosta_Click();
    QCOMPARE(fixture.test.dialogs.shown().last().kind, ScriptedDialogs::Shown::Kind::Print);
    QCOMPARE(fixture.window->Cmd().Flags, 12);
}

void PrintingTest::noPrinter_data()
{
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<bool>("setUp");
    QTest::addColumn<QString>("message");
    const QString print = u"Vihkoa ei tulostettu: tulostinta ei ole käytettävissä."_s;
    // Set-up has a message of its own, since no printout was lost; print and set-up each expect
    // the Finnish words when no language is set.
    const QString setUp =
        u"Tulostimen asetuksia ei voi muuttaa: tulostinta ei ole käytettävissä."_s;
    QTest::newRow("print, fin") << u"fin"_s << false << print;
    QTest::newRow("print, usa")
        << u"usa"_s << false << u"The notebook was not printed: there is no printer to print on."_s;
    QTest::newRow("print, no language") << QString() << false << print;
    QTest::newRow("set-up, fin") << u"fin"_s << true << setUp;
    QTest::newRow("set-up, usa")
        << u"usa"_s << true << u"The printer cannot be set up: there is no printer to print on."_s;
    QTest::newRow("set-up, no language") << QString() << true << setUp;
}

// With no printer and a print dialog that cannot stand in for one (Windows' own), each command
// says so in the program's language instead of a dialog that would not open or would offer
// nothing; nothing is drawn, and the flags stay on the control as after the dialog.
void PrintingTest::noPrinter()
{
    QFETCH(QString, languageCode);
    QFETCH(bool, setUp);
    QFETCH(QString, message);
    WindowFixture fixture(settingsWithLanguage(languageCode));
    fixture.showPage(1, u"text"_s);
    // Both switches are needed. With the second left as it was, Print would still show its dialog
    // and write a file, as noPrinterPrintsToFile does.
    fixture.test.printers.printerPresent = false;
    fixture.test.printers.fileWithoutPrinter = false;
    if (setUp)
        fixture.window->mnuTulostimenAsetukset_Click();
    else
        fixture.window->mnuTulosta_Click();

    // No answer was queued, and the one entry must be the message itself: neither command may open
    // its dialog first.
    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(shown.first().caption, u"Vihkura 99"_s);
    QCOMPARE(shown.first().icon, Dialogs::Icon::Warning);
    QCOMPARE(shown.first().text, message);
    QCOMPARE(fixture.window->Cmd().Flags, setUp ? 64 : 12);
    QVERIFY(!fixture.test.printers.made());
    QVERIFY(!QFile::exists(fixture.test.printers.pdfPath()));
}

// Qt's own print dialog writes a file where there is no printer, so Print still offers it and
// prints there; set-up, which has no printer to choose, says there is none.
void PrintingTest::noPrinterPrintsToFile()
{
    WindowFixture fixture;
    fixture.showPage(1, u"to a file"_s);
    fixture.test.printers.printerPresent = false;
    fixture.test.dialogs.queueConfirm();
    fixture.window->mnuTulosta_Click();

    QVERIFY(fixture.test.dialogs.allUsed());
    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
    QCOMPARE(fixture.test.dialogs.shown().first().kind, ScriptedDialogs::Shown::Kind::Print);
    const std::optional<PdfDocument> pdf = readPdf(fixture.test.printers.pdfPath());
    QVERIFY(pdf);
    const QStringList sheet{Title, u""_s, Separator, u"to a file"_s};
    QCOMPARE(pdf->sheetLines(), QList<QStringList>{sheet});

    // Same window, still without a printer: the list grows to two entries, the earlier print
    // dialog and this message. The fixture was given no settings, and the words expected are
    // Finnish.
    fixture.window->mnuTulostimenAsetukset_Click();
    QCOMPARE(fixture.test.dialogs.shown().size(), 2);
    QCOMPARE(fixture.test.dialogs.shown().last().kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(fixture.test.dialogs.shown().last().text,
             u"Tulostimen asetuksia ei voi muuttaa: tulostinta ei ole käytettävissä."_s);
}

// What the user chose in the set-up dialog is where this job and the next one go.
void PrintingTest::chosenPrinterStays()
{
    WindowFixture fixture;
    fixture.showPage(2, u"chosen"_s);
    const QString chosen = fixture.folder.filePath(u"chosen.pdf"_s);
    // Stands in for the user's choice in the dialog by changing the printer when it is confirmed.
    // It holds a reference to chosen, which must live as long as the hook is set.
    fixture.test.dialogs.onPrintConfirmed = [&chosen](QPrinter &printer) {
        printer.setOutputFileName(chosen);
    };
    fixture.test.dialogs.queueConfirm();
    fixture.window->mnuTulostimenAsetukset_Click();
    // Cleared so that the jobs below can't be sent to the chosen file by the hook; they get there
    // only if the printer kept its setting from the set-up.
    fixture.test.dialogs.onPrintConfirmed = nullptr;

    for (int job = 0; job < 2; ++job) {
        // Removes the first job's file, so that the second pass can't read it again and succeed
        // without having printed.
        QFile::remove(chosen);
        fixture.test.dialogs.queueConfirm();
        fixture.window->mnuTulosta_Click();
        const std::optional<PdfDocument> pdf = readPdf(chosen);
        QVERIFY(pdf);
        const QStringList sheet{Title, u""_s, Separator, u"chosen"_s};
        QCOMPARE(pdf->sheetLines(), QList<QStringList>{sheet});
    }
    // The fixture's usual file must not exist, or some job went to the old destination.
    QVERIFY(!QFile::exists(fixture.test.printers.pdfPath()));
}

void PrintingTest::printFailureReported_data()
{
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("fin") << u"fin"_s << NotWrittenFinnish;
    QTest::newRow("usa") << u"usa"_s << NotWrittenEnglish;
    QTest::newRow("none") << QString() << NotWrittenFinnish;
}

// A job that cannot start, here a file in a folder that does not exist, is reported once and
// leaves the notebook as it was.
void PrintingTest::printFailureReported()
{
    QFETCH(QString, languageCode);
    QFETCH(QString, message);
    WindowFixture fixture(settingsWithLanguage(languageCode));
    fixture.showPage(1, u"text"_s);
    const QString missing = fixture.folder.filePath(u"missing/printed.pdf"_s);
    fixture.test.dialogs.onPrintConfirmed = [&missing](QPrinter &printer) {
        printer.setOutputFileName(missing);
    };
    fixture.test.dialogs.queueConfirm();
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    fixture.window->mnuTulosta_Click();

    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    // The print dialog and then one message. A third entry would mean that the same failure was
    // told twice.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(shown.at(1).caption, Title);
    QCOMPARE(shown.at(1).icon, Dialogs::Icon::Warning);
    QCOMPARE(shown.at(1).text, message.arg(missing));
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(fixture.page(1), u"text"_s);
}

void PrintingTest::queueRefusalReported_data()
{
    QTest::addColumn<QString>("languageCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("fin") << u"fin"_s << NotWrittenFinnish;
    QTest::newRow("usa") << u"usa"_s << NotWrittenEnglish;
}

// A print queue that refuses the job, once it was drawn whole, has its reason told after the
// program's own words.
void PrintingTest::queueRefusalReported()
{
    QFETCH(QString, languageCode);
    QFETCH(QString, message);
    WindowFixture fixture(settingsWithLanguage(languageCode));
    fixture.showPage(1, u"text"_s);
    const QString reason = u"The printer is paused."_s;
    // The fixture's printer turns the job down with this text when it is handed over, so the
    // failure comes after drawing and not from QPainter::begin, and no warning is expected here.
    fixture.test.printers.queueRefusal = reason;
    fixture.test.dialogs.queueConfirm();
    fixture.window->mnuTulosta_Click();

    // The job is handed over once and isn't tried again after the refusal.
    QCOMPARE(fixture.test.printers.submitted, 1);
    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(shown.at(1).icon, Dialogs::Icon::Warning);
    // The fixture prints to a PDF path, so the wording for files is expected, followed by an empty
    // line and the reason unchanged.
    QCOMPARE(shown.at(1).text, message.arg(fixture.test.printers.pdfPath()) + u"\n\n"_s + reason);
    QCOMPARE(fixture.page(1), u"text"_s);
}

// Makes the application object that the window tests need and runs the class. The moc file has to
// be included below it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(PrintingTest)
#include "tst_printing.moc"
