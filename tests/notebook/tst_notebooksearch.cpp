/*
 * Runs FindInNotebook on notebooks of twenty pages and compares each result, spelled as a short
 * string, with the string its row expects. A data function lays out rows, QtTest hands them one at
 * a time to the test function of the same name, and made turns a row's page texts into a Notebook
 * by writing a file, reading it back and setting some pages anew. The first two tests repeat their
 * rows for several forms with the same expected string, so how a page came by its text must not
 * change the answer. The tests share only the temporary folder, checked before the first row runs.
 */
#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "notebook/notebook.h"
#include "notebook/notebooksearch.h"
#include "support/corefiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <optional>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

// How the pages of a test's notebook came to be: read from a notebook file, so that they hold
// the bytes they were read as, given their texts as the editor gives them, or every other one
// read.
enum class Form { Read, Given, Alternate };

// Twenty page texts, empty but for the pages named.
QStringList pagesWith(std::initializer_list<std::pair<int, QString>> texts)
{
    // The list starts with an empty string for each page. Pages count from 1 and the list from 0,
    // so page 20 goes to index 19; a number outside 1 to PageCount would index past the list. If a
    // page is named twice, the later text stands.
    QStringList pages(Notebook::PageCount);
    for (const auto &[page, text] : texts)
        pages[page - 1] = text;
    return pages;
}

// A hit as the rows spell it: "page @start+length", with " wrapped" when it went round.
QString described(const std::optional<NotebookHit> &hit)
{
    // A miss gets a spelling of its own, so a row can expect it in the same column as a hit.
    if (!hit)
        return u"none"_s;
    // Page 20, start 6 and length 5 after going round give "20 @6+5 wrapped". Without wrapping, %4
    // becomes an empty string and nothing follows the length.
    return u"%1 @%2+%3%4"_s.arg(hit->page)
        .arg(hit->start)
        .arg(hit->length)
        .arg(hit->wrapped ? u" wrapped"_s : QString());
}

} // namespace

// Finding a text across the notebook's pages, in pages read from a real file and kept as their
// bytes and in pages given their texts: the same rows find the same hits, at the editor's
// positions, in either.
class NotebookSearchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    // The notebook with the pages, those of the form to be read from a file; false when the file
    // did not read back so.
    bool made(Notebook &notebook, const QStringList &pages, Form form)
    {
        // In Alternate the odd pages stay as read and the even ones are given, so a search going
        // from one page to the next changes kind at each step.
        const auto isRead = [form](int page) {
            return form == Form::Read || (form == Form::Alternate && page % 2 == 1);
        };
        // The file takes code page bytes, so a character the code page lacks is lost here. Given
        // pages get the original string further down instead.
        QList<QByteArray> bytes;
        for (const QString &text : pages)
            bytes += EncodeAnsi(text).bytes;
        // The name is the same in each call, so a notebook must be read before the next row writes
        // its own file.
        const QString path = m_folder.filePath(u"vihko.vhk"_s);
        // The write comes first and || stops when it fails, so a file left by an earlier row is
        // not read in its place. Any status but Complete fails too, since the row's positions hold
        // only for exactly these pages.
        if (!putBytes(path, records(bytes)) ||
            ReadNotebookFile(path, notebook).status != NotebookReadResult::Status::Complete)
            return false;
        for (int page = 1; page <= Notebook::PageCount; ++page) {
            // The text the page was read as would leave it as read, so it is given another first.
            if (!isRead(page)) {
                // Empty pages take the detour as well: they become "x", then empty again, and
                // count as given from then on.
                notebook.SetPageText(page, pages[page - 1] + u'x');
                notebook.SetPageText(page, pages[page - 1]);
            }
            // Checked for both kinds, so a row cannot pass on a notebook of another form than its
            // name tells.
            if (notebook.PageIsAsRead(page) != isRead(page))
                return false;
        }
        return true;
    }

    // The order and types here must match what addRow streams, and the names and types must match
    // the QFETCH lines of findsTheHit.
    static void addColumns()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fromPage");
        QTest::addColumn<qsizetype>("fromPosition");
        QTest::addColumn<FindDirection>("direction");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("expected");
    }

    // One row for each form of the notebook.
    static void addRow(const char *name, const QStringList &pages, const QString &text,
                       PagePlace from, FindDirection direction, bool matchCase,
                       const QString &expected)
    {
        // Each case becomes three rows with one expected string, named for instance "no hit,
        // read", "no hit, given" and "no hit, alternate".
        for (const auto &[form, formName] :
             {std::pair{Form::Read, "read"}, std::pair{Form::Given, "given"},
              std::pair{Form::Alternate, "alternate"}}) {
            QTest::addRow("%s, %s", name, formName)
                << form << pages << text << from.page << from.position << direction << matchCase
                << expected;
        }
    }

private slots:
    // QtTest calls this before the other tests and skips them if it fails, so no row tries to
    // write into a folder that was not created.
    void initTestCase() { QVERIFY(m_folder.isValid()); }

    // Positions count a line end as one character, whether it is CR, LF or CR LF. Forwards, a hit
    // may start at the given position; backwards, one starting exactly there is passed over.
    // "wrapped" is expected only when the search has gone past the last or first page.
    void findsTheHit_data()
    {
        addColumns();
        const auto next = FindDirection::Next;
        const auto previous = FindDirection::Previous;
        // The first line has 11 characters and its CR LF counts as one, so the second "kissa"
        // starts at 12 and "nukkuu" at 18. Counted in bytes they would be at 13 and 19.
        const QStringList cats = pagesWith({{1, u"kissa istuu\r\nkissa nukkuu"_s}});
        addRow("first hit on the page", cats, u"kissa"_s, {1, 0}, next, true, u"1 @0+5"_s);
        addRow("after a CR LF", cats, u"kissa"_s, {1, 1}, next, true, u"1 @12+5"_s);
        addRow("starting at the position", cats, u"kissa"_s, {1, 12}, next, true, u"1 @12+5"_s);
        addRow("a page's last word", cats, u"nukkuu"_s, {1, 0}, next, true, u"1 @18+6"_s);

        const QStringList later = pagesWith({{2, u"alku"_s}, {7, u"aa\r\nbb\r\nloppu"_s}});
        addRow("on a later page", later, u"loppu"_s, {2, 0}, next, true, u"7 @6+5"_s);
        addRow("on an earlier page backwards", later, u"alku"_s, {7, 3}, previous, true,
               u"2 @0+4"_s);

        // "koira" is at 2 on page 1 and at 6 on page 20. Starting at 3 or 7 forwards, or at 2 or 6
        // backwards, just misses the hit on the start page and sends the search on.
        const QStringList ends = pagesWith({{1, u"x\r\nkoira"_s}, {20, u"r1\r\nr2 koira\r\n"_s}});
        addRow("on to page 20", ends, u"koira"_s, {1, 3}, next, true, u"20 @6+5"_s);
        addRow("wrapping from page 20 to page 1", ends, u"koira"_s, {20, 7}, next, true,
               u"1 @2+5 wrapped"_s);
        addRow("back to page 1", ends, u"koira"_s, {20, 6}, previous, true, u"1 @2+5"_s);
        addRow("wrapping back from page 1 to page 20", ends, u"koira"_s, {1, 2}, previous, true,
               u"20 @6+5 wrapped"_s);

        // The hits are at 0 and 9. Going round ends on the start page itself, in the part beyond
        // the starting position, so a hit there is still found and counts as wrapped.
        const QStringList twice = pagesWith({{4, u"koira ja koira"_s}});
        addRow("the second on the page", twice, u"koira"_s, {4, 1}, next, true, u"4 @9+5"_s);
        addRow("round to the first on the start page", twice, u"koira"_s, {4, 10}, next, true,
               u"4 @0+5 wrapped"_s);
        addRow("the one before on the page", twice, u"koira"_s, {4, 9}, previous, true,
               u"4 @0+5"_s);
        addRow("round to the last on the start page", twice, u"koira"_s, {4, 0}, previous, true,
               u"4 @9+5 wrapped"_s);
        addRow("the last of several before a position past the end",
               pagesWith({{9, u"ab ab\r\nab"_s}}), u"ab"_s, {9, 100}, previous, true, u"9 @6+2"_s);
        // "aaa" fits at 0 and at 1. Searching on from one place after the first hit must find the
        // second, though the two share characters.
        addRow("overlapping hits one after another", pagesWith({{3, u"aaaa"_s}}), u"aaa"_s, {3, 1},
               next, true, u"3 @1+3"_s);
        // Each "abc" line is five bytes but four positions, so 20,000 of them put "Kissa" at
        // 80000, not 100000. An error in counting line ends would add up here.
        const QStringList deep = pagesWith({{12, u"abc\r\n"_s.repeated(20'000) + u"Kissa"_s}});
        addRow("deep in a long page", deep, u"kISSA"_s, {1, 0}, next, false, u"12 @80000+5"_s);
        addRow("deep in a long page backwards", deep, u"kissa"_s, {13, 0}, previous, false,
               u"12 @80000+5"_s);
        // A negative position acts as the page's start, just as one past the end, 100 above, acts
        // as its end.
        addRow("a position before the page's start", cats, u"kissa"_s, {1, -5}, next, true,
               u"1 @0+5"_s);

        // The line ends are at 8 and 18. "rivi", one line end and "toka" make 4 + 1 + 4 = 9 from
        // position 4, however the sought text spells the line end.
        const QStringList lines = pagesWith({{5, u"eka rivi\r\ntoka rivi\r\n"_s}});
        addRow("across a CR LF", lines, u"rivi\r\ntoka"_s, {1, 0}, next, true, u"5 @4+9"_s);
        addRow("across a line end sought as LF", lines, u"rivi\ntoka"_s, {1, 0}, next, true,
               u"5 @4+9"_s);
        addRow("across a line end sought as CR", lines, u"rivi\rtoka"_s, {1, 0}, next, true,
               u"5 @4+9"_s);
        addRow("across the editor's paragraph separator", lines, u"rivi\u2029toka"_s, {1, 0}, next,
               true, u"5 @4+9"_s);
        addRow("starting with a line end", lines, u"\r\ntoka"_s, {5, 0}, next, true, u"5 @8+5"_s);
        addRow("ending with a line end", lines, u"toka rivi\r\n"_s, {5, 0}, next, true,
               u"5 @9+10"_s);
        addRow("line ends alone", lines, u"\r\n"_s, {5, 9}, next, true, u"5 @18+1"_s);
        // Each CR LF sought stands for one line end, so two of them must not match a single one.
        addRow("two line ends where there is one", lines, u"rivi\r\n\r\ntoka"_s, {1, 0}, next, true,
               u"none"_s);
        addRow("no line end between", lines, u"rivitoka"_s, {1, 0}, next, true, u"none"_s);
        addRow("across a CR alone", pagesWith({{6, u"eka\rtoka"_s}}), u"eka\r\ntoka"_s, {1, 0},
               next, true, u"6 @0+8"_s);
        addRow("across an LF alone", pagesWith({{6, u"eka\ntoka"_s}}), u"eka\r\ntoka"_s, {1, 0},
               next, true, u"6 @0+8"_s);
        addRow("after lone CRs and LFs", pagesWith({{6, u"a\rb\nc\r\nd kissa"_s}}), u"kissa"_s,
               {1, 0}, next, true, u"6 @8+5"_s);

        // The first line takes 12 positions and its line end one, so "Åland" starts at 13 and the
        // small "äiti" at 20. With case, "äiti" must pass over the "ÄITI" at 0.
        const QStringList finnish = pagesWith({{11, u"ÄITI ja Öljy\r\nÅland, äiti"_s}});
        addRow("Ä and Ö without case", finnish, u"äiti JA öljy"_s, {1, 0}, next, false,
               u"11 @0+12"_s);
        addRow("Ä with case", finnish, u"äiti"_s, {11, 0}, next, true, u"11 @20+4"_s);
        addRow("Å without case", finnish, u"ÅLAND"_s, {1, 0}, next, false, u"11 @13+5"_s);
        addRow("Å with case", finnish, u"åland"_s, {1, 0}, next, true, u"none"_s);
        addRow("no hit without case", finnish, u"äidit"_s, {1, 0}, next, false, u"none"_s);
        addRow("a letter is not its accented one", finnish, u"aiti"_s, {1, 0}, next, false,
               u"none"_s);
        const QStringList signs = pagesWith({{2, u"3 × 4, µm"_s}});
        // × is 0xD7 and ÷ is 0xF7, 0x20 apart like À and à, so folding by that distance alone
        // would wrongly match them.
        addRow("× and ÷ are no case pair", signs, u"3 ÷ 4"_s, {1, 0}, next, false, u"none"_s);
        // Neither the capital mu nor the Kelvin sign is in the code page, yet each folds to the
        // same character as one that is. A search without case therefore cannot give up on read
        // pages merely because the sought text does not encode.
        addRow("the Greek capital mu folds as the micro sign", signs, u"\u039cm"_s, {1, 0}, next,
               false, u"2 @7+2"_s);
        addRow("the Kelvin sign folds as k", pagesWith({{2, u"5 kg"_s}}), u"5 \u212ag"_s, {1, 0},
               next, false, u"2 @0+4"_s);

        addRow("no hit", cats, u"koira"_s, {1, 0}, next, false, u"none"_s);
        addRow("no hit backwards", cats, u"koira"_s, {1, 0}, previous, false, u"none"_s);
        // An empty text would match at any position, so it is expected to find nothing rather than
        // a hit of length 0.
        addRow("an empty text", cats, QString(), {1, 0}, next, false, u"none"_s);
        // Unlike positions, page numbers are not brought into range: 0 and 21 give no hit, though
        // "kissa" is on page 1.
        addRow("page 0", cats, u"kissa"_s, {0, 0}, next, false, u"none"_s);
        addRow("page 21", cats, u"kissa"_s, {21, 0}, previous, false, u"none"_s);
    }

    void findsTheHit()
    {
        QFETCH(Form, form);
        QFETCH(QStringList, pages);
        QFETCH(QString, text);
        QFETCH(int, fromPage);
        QFETCH(qsizetype, fromPosition);
        QFETCH(FindDirection, direction);
        QFETCH(bool, matchCase);
        QFETCH(QString, expected);

        // Each row builds its own notebook, so pages given a text in one row do not carry over
        // into the next.
        Notebook notebook(u"untitled"_s);
        QVERIFY(made(notebook, pages, form));
        const auto hit = FindInNotebook(notebook, text, {fromPage, fromPosition}, direction,
                                        matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QCOMPARE(described(hit), expected);
    }

    // Every letter of Windows-1252 with its other case: the Latin letters, those from À to Þ
    // but ×, and the four pairs among the bytes from 0x80 to 0x9F.
    void ignoresCaseOfEveryLetterPair_data()
    {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        // The upper case byte comes first. These four are listed by hand because their distances
        // are 0x10 and, for the last, 0x60, not the 0x20 of the loops below.
        QList<std::pair<uchar, uchar>> pairs = {
            {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
        for (int i = 0; i < 26; ++i)
            pairs.append({uchar('A' + i), uchar('a' + i)});
        // The range stops at 0xDE because 0xDF, ß, has no capital in the code page. It gives 30
        // pairs, which with the 26 Latin and the four above make 60.
        for (int byte = 0xC0; byte <= 0xDE; ++byte) {
            if (byte != 0xD7)
                pairs.append({uchar(byte), uchar(byte + 0x20)});
        }
        for (const auto &[upper, lower] : pairs) {
            const QString upperText = DecodeAnsi(QByteArrayView(&upper, 1));
            const QString lowerText = DecodeAnsi(QByteArrayView(&lower, 1));
            // Alternate would make page 3 read and page 8 given, and these two forms already try
            // both pages each way.
            for (const auto &[form, formName] :
                 {std::pair{Form::Read, "read"}, std::pair{Form::Given, "given"}}) {
                QTest::addRow("%s %s, %s", qPrintable(upperText), qPrintable(lowerText), formName)
                    << form << upperText << lowerText;
            }
        }
    }

    void ignoresCaseOfEveryLetterPair()
    {
        QFETCH(Form, form);
        QFETCH(QString, upper);
        QFETCH(QString, lower);

        // Page 3 has the letter in upper case, page 8 in lower case, each between two others.
        Notebook notebook(u"untitled"_s);
        QVERIFY(made(notebook,
                     pagesWith({{3, u"x_"_s + upper + u"_y"_s}, {8, u"x_"_s + lower + u"_y"_s}}),
                     form));
        // The underscores tie the hit to the letter's own place: "_", the letter and "_" start at
        // 1 and are 3 long on either page.
        const auto find = [&](const QString &text, PagePlace from, Qt::CaseSensitivity cs) {
            return described(
                FindInNotebook(notebook, u"_"_s + text + u"_"_s, from, FindDirection::Next, cs));
        };
        // Without case, each search stops at the first page it meets, which holds the other case.
        // With case it must pass that page by: the lower case goes on from 3 to 8, and the upper
        // case goes from 8 round to 3.
        QCOMPARE(find(lower, {1, 0}, Qt::CaseInsensitive), u"3 @1+3"_s);
        QCOMPARE(find(upper, {4, 0}, Qt::CaseInsensitive), u"8 @1+3"_s);
        QCOMPARE(find(lower, {1, 0}, Qt::CaseSensitive), u"8 @1+3"_s);
        QCOMPARE(find(upper, {4, 0}, Qt::CaseSensitive), u"3 @1+3 wrapped"_s);
    }

    // A page read from a file holds the code page's bytes, so a text with a character the code
    // page cannot hold never finds it there; a page given its text holds any character.
    void findsCharactersOutsideTheCodePageOnlyInGivenPages_data()
    {
        // The search starts on page 5, so it meets page 8 first and page 3 only after wrapping. On
        // page 8 the face starts at 10 and takes two positions, so with the space and "hymy" it is
        // 7 long.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Greek, with case") << u"Ωmega"_s << true << u"8 @3+5"_s;
        QTest::newRow("Greek, without case") << u"ωMEGA"_s << false << u"8 @3+5"_s;
        QTest::newRow("the ? that a save writes") << u"?mega"_s << true << u"3 @3+5 wrapped"_s;
        QTest::newRow("beyond 16 bits") << u"🙂 hymy"_s << false << u"8 @10+7"_s;
        // Ж would turn into ? if the sought text were simply encoded, and would then falsely match
        // "?mega" on page 3.
        QTest::newRow("the lost character nowhere") << u"Жmega"_s << false << u"none"_s;
    }

    void findsCharactersOutsideTheCodePageOnlyInGivenPages()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(QString, expected);

        // Page 3 read from a file that a save of "Ωmega" made, page 8 given the text itself.
        const QStringList pages = pagesWith({{3, u"ja ?mega, 🙂 hymy"_s}});
        Notebook notebook(u"untitled"_s);
        QVERIFY(made(notebook, pages, Form::Read));
        notebook.SetPageText(8, u"ja Ωmega, 🙂 hymy"_s);
        // Setting page 8 must leave page 3 as read; otherwise the rows would no longer try a page
        // held as bytes beside a given one.
        QVERIFY(notebook.PageIsAsRead(3));
        const auto hit = FindInNotebook(notebook, text, {5, 0}, FindDirection::Next,
                                        matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        QCOMPARE(described(hit), expected);
    }
};

// Runs the tests under a QCoreApplication, with no GUI. The moc file is included after the class
// because a class with Q_OBJECT defined in a .cpp needs its generated code in the same unit.
QTEST_GUILESS_MAIN(NotebookSearchTest)
#include "tst_notebooksearch.moc"
