/*
 * Writes notebooks to a real file and compares the bytes, or puts chosen bytes there and compares
 * the pages, status and step calls that reading them gives. The layout behind it all is a page's
 * text, a line end and the marker alone on its line, twenty times over. The tests share one path,
 * which is cleared before each run, and they read into notebooks already filled with old text, so
 * a page the reader skipped cannot pass for one it read as empty. A function whose name ends in
 * _data supplies the rows for the test named without it.
 */
#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "notebook/notebook.h"
#include "support/corefiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets a cause be held in a QVariant, which is how a test data column carries its values to
// QFETCH.
Q_DECLARE_METATYPE(FileErrorCause)

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;
using Status = NotebookReadResult::Status;

// The notebook file with real files in a temporary folder: its byte layout, lossless round trips,
// the marker rule, and what a short or unreadable file leaves in the notebook.
class NotebookFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(u"vihko.vhk"_s); }

    // A notebook whose pages all hold text of their own, to see what a read overwrote.
    static Notebook filledNotebook()
    {
        // Page 7 starts as "old 7", for example, so a test can tell a page set to nothing from a
        // page never set.
        Notebook notebook(u"untitled"_s);
        for (int page = 1; page <= Notebook::PageCount; ++page)
            notebook.SetPageText(page, u"old %1"_s.arg(page));
        return notebook;
    }

    // Goes through the file rather than handing the bytes over directly. If the set-up itself
    // fails, the result has -1 complete pages, a count no test here expects from a read.
    NotebookReadResult readBytes(QByteArrayView bytes, Notebook &notebook)
    {
        if (!putBytes(path(), bytes))
            return {Status::Unreadable, -1, u"could not set up the file"_s};
        return ReadNotebookFile(path(), notebook);
    }

private slots:
    // Qt Test runs this before every test function and every data row. Without it a test could
    // pass on the file an earlier one left at the shared path.
    void init() { QFile::remove(path()); }

    void writesTheExampleAs463Bytes()
    {
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, u"abc"_s);
        const NotebookWriteResult result = WriteNotebookFile(path(), notebook);
        QVERIFY(result.ok);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.replaced, 0);

        // Besides its text each page takes 23 bytes: CR LF, the 19 letters of the marker and CR LF
        // again. Twenty pages make 460, and "abc" brings the file to 463.
        QByteArray expected = "abc\r\nDKSLJDSWNELDNEOOOIF\r\n";
        for (int page = 2; page <= 20; ++page)
            expected += "\r\nDKSLJDSWNELDNEOOOIF\r\n";
        const QByteArray bytes = fileBytes(path());
        QCOMPARE(bytes.size(), 463);
        QCOMPARE(bytes, expected);

        Notebook back = filledNotebook();
        const NotebookReadResult read = ReadNotebookFile(path(), back);
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(read.completePages, 20);
        QCOMPARE(back.Pages(), notebook.Pages());
    }

    void writesAnEmptyNotebookAs460Bytes()
    {
        // A file already stands at the path, so the exact comparison below also shows that nothing
        // of its old content stays behind.
        QVERIFY(putBytes(path(), "an older and longer file that is replaced whole"));
        const Notebook notebook(u"untitled"_s);
        QVERIFY(WriteNotebookFile(path(), notebook).ok);
        const QByteArray bytes = fileBytes(path());
        QCOMPARE(bytes.size(), 460);
        QCOMPARE(bytes, QByteArray("\r\nDKSLJDSWNELDNEOOOIF\r\n").repeated(20));
    }

    void writingLeavesTheNotebookAlone()
    {
        Notebook notebook = filledNotebook();
        notebook.SetModified(true);
        notebook.SetCurrentPath(u"/somewhere/else.vhk"_s);
        const auto pages = notebook.Pages();
        QVERIFY(WriteNotebookFile(path(), notebook).ok);
        QCOMPARE(notebook.Pages(), pages);
        // The write does not clear the modified flag or take over the path it wrote to. A caller
        // that wants either after a save has to do it itself.
        QVERIFY(notebook.Modified());
        QCOMPARE(notebook.CurrentPath(), u"/somewhere/else.vhk"_s);
    }

    void roundTrips_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes"); // the page as the file holds it

        QTest::newRow("empty") << 3 << QString() << QByteArray();
        QTest::newRow("finnish") << 1 << u"Hyvää päivää, Åke! Öljyä ja äyriäisiä."_s
                                 << QByteArray(
                                        "Hyv\xe4\xe4 p\xe4iv\xe4\xe4, \xc5ke! \xd6ljy\xe4 ja "
                                        "\xe4yri\xe4isi\xe4.");
        QTest::newRow("euro") << 20 << u"Hinta 5 €"_s << QByteArray("Hinta 5 \x80");
        QTest::newRow("two lines") << 1 << u"x\r\ny"_s << QByteArray("x\r\ny");
        // Only the last CR LF before a marker belongs to the layout. "x" and CR LF is stored as x,
        // CR LF, CR LF, marker, so one break is dropped on reading and the page's own stays.
        QTest::newRow("one trailing break") << 2 << u"x\r\n"_s << QByteArray("x\r\n");
        QTest::newRow("two trailing breaks") << 2 << u"x\r\n\r\n"_s << QByteArray("x\r\n\r\n");
        // Must stay apart from an empty page: this one has two CR LF before its marker, the empty
        // one has one.
        QTest::newRow("only a break") << 9 << u"\r\n"_s << QByteArray("\r\n");
        QTest::newRow("leading break") << 9 << u"\r\nx"_s << QByteArray("\r\nx");
        // The bytes are split into two literals because a hex escape takes every hex digit that
        // follows, so "\xa0b" would be read as one escape.
        QTest::newRow("no-break space") << 4 << u"a\u00a0b"_s
                                        << QByteArray("a\xa0"
                                                      "b");
        // Windows-1252 assigns no character to these five bytes. They map to the control
        // characters of the same number, so nothing is lost either way.
        QTest::newRow("unassigned bytes")
            << 5 << u"\u0081\u008d\u008f\u0090\u009d"_s << QByteArray("\x81\x8d\x8f\x90\x9d");
        QTest::newRow("lone LF") << 6 << u"a\nb\n"_s << QByteArray("a\nb\n");
        QTest::newRow("marker look-alike") << 7 << u"DKSLJDSWNELDNEOOOIF \r\ndksljdswneldneoooif"_s
                                           << QByteArray("DKSLJDSWNELDNEOOOIF \r\n"
                                                         "dksljdswneldneoooif");

        // Every character the code page holds, except CR, which only ever comes as part of CR LF.
        QByteArray all;
        for (int byte = 1; byte < 256; ++byte) {
            // A lone CR would come back from the file as CR LF, so the text read could not equal
            // the text set. NUL is left out by starting at 1; the byte-for-byte test further down
            // covers both.
            if (byte != '\r')
                all += char(byte);
        }
        QTest::newRow("every byte but CR") << 11 << DecodeAnsi(all) << all;
    }

    void roundTrips()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);

        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(page, text);
        QVERIFY(WriteNotebookFile(path(), notebook).ok);
        // The list is just long enough to end with the page under test; records fills up the rest
        // of the twenty with empty pages.
        QList<QByteArray> pages(page);
        pages[page - 1] = bytes;
        QCOMPARE(fileBytes(path()), records(pages));

        Notebook back = filledNotebook();
        const NotebookReadResult read = ReadNotebookFile(path(), back);
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(back.PageText(page), text);
        QCOMPARE(back.Pages(), notebook.Pages());

        // And once more: a second save and load changes nothing.
        QVERIFY(WriteNotebookFile(path(), back).ok);
        // This time the pages written came from a read and not from SetPageText, so the other way
        // a page can get its content is checked too.
        QCOMPARE(fileBytes(path()), records(pages));
    }

    void countsCharactersWrittenAsQuestionMarks()
    {
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, u"a中b"_s);
        // The emoji is two UTF-16 units but one character, so it becomes one "?" and counts once.
        // The euro sign has a byte of its own, 0x80, and is not counted. With the one on page 1
        // that makes 2.
        notebook.SetPageText(20, u"😀 ja €"_s);
        const NotebookWriteResult result = WriteNotebookFile(path(), notebook);
        QVERIFY(result.ok);
        QCOMPARE(result.replaced, 2);
        QCOMPARE(fileBytes(path()), records({"a?b", {}, {}, {}, {}, {}, {}, {}, {}, {},
                                             {},    {}, {}, {}, {}, {}, {}, {}, {}, "? ja \x80"}));
    }

    // A write that starts over on another road reads the content again from its start: each
    // reading gives the whole file, and the count of "?" is of one reading.
    void piecesGiveTheWholeNotebookEachTime()
    {
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, u"a中b"_s);
        notebook.SetPageText(20, u"last"_s);
        qsizetype replaced = 0;
        // The content keeps a pointer to replaced, so the variable has to outlive every reading
        // taken from it.
        const FilePieces content = NotebookFilePieces(notebook, &replaced);
        for (int reading = 1; reading <= 2; ++reading) {
            const PieceSource nextPiece = content();
            QByteArray bytes;
            // Half of the file, as a write cut short would take it.
            for (int piece = 0; piece < Notebook::PageCount && nextPiece(); ++piece) {
            }
            // Each call of content() starts a new source at the first page, whatever was taken
            // from the source before it.
            const PieceSource again = content();
            while (const std::optional<QByteArrayView> piece = again())
                bytes += *piece;
            QCOMPARE(bytes, records({"a?b", {}, {}, {}, {}, {}, {}, {}, {}, {},
                                     {},    {}, {}, {}, {}, {}, {}, {}, {}, "last"}));
            // Four sources are opened over the two rounds, yet the count stays 1. It has to start
            // afresh with each reading; adding up would count the same character again after a
            // retry.
            QCOMPARE(replaced, 1);
        }
        // The object that OnePiece returns is gone after this statement while its source is called
        // below, so a source must hold all it needs by itself.
        const PieceSource once = OnePiece("whole")();
        QCOMPARE(once(), std::optional<QByteArrayView>("whole"));
        QCOMPARE(once(), std::nullopt);
        QCOMPARE(OnePiece("whole")()(), std::optional<QByteArrayView>("whole"));
    }

    void readsLineEnds_data()
    {
        QTest::addColumn<QByteArray>("firstPage"); // what stands before the first marker line
        QTest::addColumn<QString>("text");
        // The file starts with the marker line, without even the line end an empty page is written
        // with. That is still an empty first page.
        QTest::newRow("no lines at all") << QByteArray() << QString();
        QTest::newRow("lone CR joins with CR LF") << QByteArray("a\rb\r\n") << u"a\r\nb"_s;
        // Each CR ends a line, so the lines are "a", an empty one and "b". They are joined with CR
        // LF, and the last line end falls away before the marker.
        QTest::newRow("two lone CRs") << QByteArray("a\r\rb\r") << u"a\r\n\r\nb"_s;
        QTest::newRow("CR then CR LF") << QByteArray("a\r\r\nb\r\n") << u"a\r\n\r\nb"_s;
        // The LF comes before the CR, so it is text at the end of the first line: the lines are
        // "a" with its LF, and "b".
        QTest::newRow("LF CR is not a line end pair") << QByteArray("a\n\rb\r\n") << u"a\n\r\nb"_s;
        QTest::newRow("lone CR before the marker") << QByteArray("a\rb\r") << u"a\r\nb"_s;
    }

    // Lines end at CR; only an LF straight after it belongs to the line end.
    void readsLineEnds()
    {
        QFETCH(QByteArray, firstPage);
        QFETCH(QString, text);
        // firstPage brings its own last line end, so that a row can choose it or leave it out.
        // Nineteen empty records bring the file to twenty markers.
        QByteArray bytes = firstPage + PageMarker + "\r\n" + records({}, 19);
        Notebook notebook = filledNotebook();
        const NotebookReadResult read = readBytes(bytes, notebook);
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(notebook.PageText(1), text);
        QCOMPARE(notebook.PageText(2), QString());
    }

    void markerLinesEndAtAnyLineEnd_data()
    {
        QTest::addColumn<QByteArray>("twoRecords"); // the records of pages 1 and 2
        QTest::addColumn<QString>("second");
        const QByteArray marker = PageMarker;
        QTest::newRow("lone CRs") << "one\r" + marker + "\rtwo\r" + marker + "\r" << u"two"_s;
        // After the marker come CR, CR and LF. The first CR has no LF behind it and ends the
        // marker line alone; the CR LF then ends an empty line, which becomes the first line of
        // page 2.
        QTest::newRow("an empty line after the marker")
            << "one\r\n" + marker + "\r\r\ntwo\r\n" + marker + "\r\n"
            << u"\r\ntwo"_s;
        // No line at all stands between the two markers, so page 2 is empty just as if it had one
        // empty line.
        QTest::newRow("a marker line straight after a marker line")
            << "one\r\n" + marker + "\r" + marker + "\r\n"
            << QString();
        // The LF does not end a line, so "x", LF and the first of these two markers are one line
        // of text. Only the marker after the CR stands alone and closes page 2.
        QTest::newRow("a marker after a lone LF, then one on a line of its own")
            << "one\r\n" + marker + "\r\nx\n" + marker + "\r" + marker + "\r\n"
            << u"x\n"_s + QLatin1StringView(PageMarker);
    }

    void markerLinesEndAtAnyLineEnd()
    {
        QFETCH(QByteArray, twoRecords);
        QFETCH(QString, second);
        Notebook notebook = filledNotebook();
        const NotebookReadResult read = readBytes(twoRecords + records({}, 18), notebook);
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(notebook.PageText(1), u"one"_s);
        QCOMPARE(notebook.PageText(2), second);
        QCOMPARE(notebook.PageText(3), QString());
    }

    void markerLookAlikesAreText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("lower case") << QByteArray("dksljdswneldneoooif");
        QTest::newRow("one letter lower") << QByteArray("DKSLJDSWNELDNEOOOIf");
        QTest::newRow("blank before") << QByteArray(" DKSLJDSWNELDNEOOOIF");
        QTest::newRow("blank after") << QByteArray("DKSLJDSWNELDNEOOOIF ");
        QTest::newRow("tab after") << QByteArray("DKSLJDSWNELDNEOOOIF\t");
        QTest::newRow("letter after") << QByteArray("DKSLJDSWNELDNEOOOIFX");
        QTest::newRow("short") << QByteArray("DKSLJDSWNELDNEOOOI");
        QTest::newRow("after a lone LF") << QByteArray("\nDKSLJDSWNELDNEOOOIF");
        // The LF stands before the CR LF that ends the line, so it counts as part of the line,
        // which is then one byte longer than the marker.
        QTest::newRow("before a lone LF") << QByteArray("DKSLJDSWNELDNEOOOIF\n");
        QTest::newRow("twice") << QByteArray("DKSLJDSWNELDNEOOOIFDKSLJDSWNELDNEOOOIF");
    }

    void markerLookAlikesAreText()
    {
        QFETCH(QByteArray, line);
        // The line gets line ends of its own on both sides, so only its content can keep it from
        // being a marker. A wrong match would end page 1 early and push "two" off page 2.
        const QByteArray page = "before\r\n" + line + "\r\nafter";
        Notebook notebook = filledNotebook();
        const NotebookReadResult read = readBytes(records({page, "two"}), notebook);
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(notebook.PageText(1), DecodeAnsi(page));
        QCOMPARE(notebook.PageText(2), u"two"_s);
        QCOMPARE(notebook.PageText(3), QString());
    }

    void readsNothingAfterTheTwentiethMarker()
    {
        QList<QByteArray> pages;
        for (int page = 1; page <= 25; ++page)
            pages += "page " + QByteArray::number(page);
        // The records of pages 21 to 25 and the tail must neither add to page 20 nor make the file
        // count as incomplete.
        const QByteArray bytes = records(pages, 25) + "and a tail without a marker";
        Notebook notebook = filledNotebook();
        QList<int> steps;
        QVERIFY(putBytes(path(), bytes));
        const NotebookReadResult read =
            ReadNotebookFile(path(), notebook, [&](int page) { steps += page; });
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(read.completePages, 20);
        for (int page = 1; page <= 20; ++page)
            QCOMPARE(notebook.PageText(page), u"page %1"_s.arg(page));
        QCOMPARE(steps.size(), 20);
        QCOMPARE(steps.last(), 20);
    }

    // A file that is mostly what follows the 20th marker line is not kept whole for its pages.
    void keepsNoLongTailAfterTheTwentiethMarker()
    {
        const QByteArray pages = records({"one", "two"});
        // The tail is four times as long as the pages, so only a fifth of the buffer is worth
        // keeping.
        const QByteArray bytes = pages + QByteArray(pages.size() * 4, 'x');
        Notebook notebook = filledNotebook();
        QCOMPARE(ReadNotebookBytes(bytes, notebook).status, Status::Complete);
        // QByteArray shares its buffer between copies. Being detached here means the notebook
        // holds no reference to it, so the pages were copied out and the tail can be freed with
        // bytes.
        QVERIFY(bytes.isDetached());
        QCOMPARE(notebook.PageText(1), u"one"_s);
        QCOMPARE(notebook.PageText(2), u"two"_s);
        QCOMPARE(notebook.PageText(3), QString());
        QCOMPARE(notebookFileBytes(notebook), pages);
    }

    void lastMarkerMayLackItsLineEnd()
    {
        QByteArray bytes = records({"one"});
        // Takes off the final CR LF, so the file ends with the last letter of the twentieth
        // marker. The end of the file ends that line as well.
        bytes.chop(2);
        Notebook notebook = filledNotebook();
        const NotebookReadResult read = readBytes(bytes, notebook);
        QCOMPARE(read.status, Status::Complete);
        QCOMPARE(notebook.PageText(1), u"one"_s);
        QCOMPARE(notebook.PageText(20), QString());
    }

    void loneLfFileIsOneLine()
    {
        QByteArray bytes;
        for (int page = 1; page <= 20; ++page)
            bytes += "text " + QByteArray::number(page) + "\n" + PageMarker + "\n";
        Notebook notebook = filledNotebook();
        const NotebookReadResult read = readBytes(bytes, notebook);
        QCOMPARE(read.status, Status::Incomplete);
        QCOMPARE(read.completePages, 0);
        // Without a single CR the whole file is one line. No marker stands alone in it, and page 1
        // gets everything, markers and last LF included.
        QCOMPARE(notebook.PageText(1), DecodeAnsi(bytes));
        for (int page = 2; page <= 20; ++page)
            QCOMPARE(notebook.PageText(page), QString());
    }

    void incompleteFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("completePages");
        QTest::addColumn<QStringList>("pages"); // the pages that hold text afterwards, in order

        // An empty file can be read, so it is incomplete and not unreadable: all the old pages are
        // emptied.
        QTest::newRow("empty file") << QByteArray() << 0 << QStringList();
        QTest::newRow("one line, no line end") << QByteArray("abc") << 0 << QStringList{u"abc"_s};
        // The line end at the end of the file is dropped just as before a marker, so this reads
        // the same as the row without one.
        QTest::newRow("one line") << QByteArray("abc\r\n") << 0 << QStringList{u"abc"_s};
        QTest::newRow("two lines")
            << QByteArray("abc\r\ndef\r\n") << 0 << QStringList{u"abc\r\ndef"_s};
        // completePages counts the pages closed by a marker, here 3. The text after the third
        // marker is still kept, as page 4.
        QTest::newRow("ends inside page 4")
            << (records({"a", "b", "c"}, 3) + "partial\r\nline two") << 3
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"partial\r\nline two"_s};
        QTest::newRow("ends after 19 markers") << records({"a"}, 19) << 19 << QStringList{u"a"_s};
        QTest::newRow("page 20 without marker")
            << (records({"a"}, 19) + "last\r\n") << 19
            << QStringList{u"a"_s, {}, {}, {}, {}, {}, {}, {}, {}, {},
                           {},     {}, {}, {}, {}, {}, {}, {}, {}, u"last"_s};
        QTest::newRow("marker cut short")
            << QByteArray("x\r\nDKSLJDSWNELD") << 0 << QStringList{u"x\r\nDKSLJDSWNELD"_s};
    }

    void incompleteFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, completePages);
        QFETCH(QStringList, pages);

        Notebook notebook = filledNotebook();
        notebook.SetModified(true);
        QList<int> steps;
        QVERIFY(putBytes(path(), bytes));
        const NotebookReadResult read =
            ReadNotebookFile(path(), notebook, [&](int page) { steps += page; });
        QCOMPARE(read.status, Status::Incomplete);
        QCOMPARE(read.completePages, completePages);
        QCOMPARE(read.error, QString());
        // Past the end of the list value() gives an empty string, so every page the file did not
        // reach must have lost its old text.
        for (int page = 1; page <= 20; ++page)
            QCOMPARE(notebook.PageText(page), pages.value(page - 1));
        // The step runs for all twenty pages even if the file ends on the first, so a caller can
        // rely on the count to show progress.
        QCOMPARE(steps.size(), 20);
        // Reading does not clear the modified flag or set the path; both stay as the caller had
        // them.
        QVERIFY(notebook.Modified());
        QCOMPARE(notebook.CurrentPath(), u"untitled"_s);
    }

    void unreadableFileChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileErrorCause>("cause");
        QTest::newRow("missing") << u"no such file.vhk"_s << FileErrorCause::NotFound;
        QTest::newRow("missing folder") << u"no folder/vihko.vhk"_s << FileErrorCause::NotFound;
        QTest::newRow("folder") << u"."_s << FileErrorCause::IsFolder;
#ifdef Q_OS_UNIX
        // Neither may hold the program: a pipe nobody writes to, a device that never ends.
        QTest::newRow("named pipe") << u"pipe.vhk"_s << FileErrorCause::NotRegularFile;
        QTest::newRow("endless device") << u"/dev/zero"_s << FileErrorCause::NotRegularFile;
#else
        // A device, which the name NUL is in every folder: refused by its name, unopened.
        QTest::newRow("device") << u"NUL"_s << FileErrorCause::DeviceName;
#endif
    }

    void unreadableFileChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(FileErrorCause, cause);
        // An absolute name such as /dev/zero stands for itself.
        const QString file = QDir(m_folder.path()).filePath(name);
#ifdef Q_OS_UNIX
        // init removes only the shared file, so the pipe stays until the temporary folder goes.
        // That is fine, as one row alone makes it.
        if (name == u"pipe.vhk"_s)
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
        Notebook notebook = filledNotebook();
        const auto before = notebook.Pages();
        bool stepped = false;
        const NotebookReadResult read =
            ReadNotebookFile(file, notebook, [&](int) { stepped = true; });
        QCOMPARE(read.status, Status::Unreadable);
        QCOMPARE(read.completePages, 0);
        QVERIFY2(!read.error.isEmpty(), "the result says why");
        QCOMPARE(read.cause, cause);
        // The read must fail before it touches a page or runs a step, so what the user had open is
        // still whole.
        QCOMPARE(notebook.Pages(), before);
        QVERIFY(!stepped);
    }

    // Each page is stored before its step runs, and the next page only after it.
    void storesEachPageBeforeItsStep()
    {
        QList<QByteArray> pages;
        for (int page = 1; page <= 20; ++page)
            pages += "new " + QByteArray::number(page);
        QVERIFY(putBytes(path(), records(pages)));
        Notebook notebook = filledNotebook();
        int expected = 1;
        const NotebookReadResult read = ReadNotebookFile(path(), notebook, [&](int page) {
            // In a lambda a failed QCOMPARE leaves only the lambda. The test has already failed by
            // then, and expected is no longer counted up.
            QCOMPARE(page, expected);
            QCOMPARE(notebook.PageText(page), u"new %1"_s.arg(page));
            // Page 20 has no next page to look at.
            if (page < 20)
                QCOMPARE(notebook.PageText(page + 1), u"old %1"_s.arg(page + 1));
            ++expected;
        });
        QCOMPARE(read.status, Status::Complete);
        // Starts at 1 and goes up once for each step that passed its checks, so twenty steps end
        // at 21.
        QCOMPARE(expected, 21);
    }

    void untouchedPagesAreSavedByteForByte_data()
    {
        QTest::addColumn<QByteArray>("page"); // as the file holds it
        QTest::addColumn<QString>("text");    // as the notebook reads it

        // A lone LF (0x0A 0x0B) and a lone CR (0x0D 0x0E) among them.
        QByteArray every;
        QByteArray backwards;
        for (int byte = 0; byte < 256; ++byte) {
            every += char(byte);
            backwards += char(255 - byte);
        }
        // Adds an LF after every CR, so it is right only for bytes without a CR LF pair. The row
        // with lines of their own therefore converts its two parts apart and joins them with CR
        // LF.
        const auto withCrLf = [](QByteArrayView bytes) {
            return DecodeAnsi(bytes).replace(u"\r"_s, u"\r\n"_s);
        };
        QTest::newRow("every byte") << every << withCrLf(every);
        QTest::newRow("every byte backwards") << backwards << withCrLf(backwards);
        QTest::newRow("every byte on lines of its own")
            << every + "\r\n" + backwards + "\r\n"
            << withCrLf(every) + u"\r\n"_s + withCrLf(backwards) + u"\r\n"_s;
        QTest::newRow("lone LF lines") << QByteArray("a\nb\n") << u"a\nb\n"_s;
        // The record adds CR LF after the page, so the file holds a, CR, b, CR, CR LF, marker.
        // That last CR LF ends an empty third line, which is why the text keeps a break after "b".
        QTest::newRow("lone CR lines") << QByteArray("a\rb\r") << u"a\r\nb\r\n"_s;
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb") << u"a\r\n\r\nb"_s;
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << u"a\n\r\nb"_s;
        // The length is given because the first byte is NUL, where a plain C string would end.
        QTest::newRow("controls") << QByteArray("\0\x1a\x7f\x81", 4)
                                  << (QChar(0) + u"\u001a\u007f\u0081"_s);
    }

    // A page read and saved again without being given a text of its own keeps its bytes, on
    // every page and whatever the bytes are.
    void untouchedPagesAreSavedByteForByte()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, text);
        QList<QByteArray> pages(Notebook::PageCount);
        // The first page, one in the middle and the last, since the start and end of the file are
        // where the bounds of a page could go wrong.
        for (const int number : {1, 10, 20})
            pages[number - 1] = page;
        pages[1] = "two";
        const QByteArray file = records(pages);

        Notebook notebook = filledNotebook();
        QCOMPARE(readBytes(file, notebook).status, Status::Complete);
        for (const int number : {1, 10, 20})
            QCOMPARE(notebook.PageText(number), text);
        QCOMPARE(notebook.PageText(2), u"two"_s);
        // readBytes has left the same bytes at this path. Without removing them the comparison
        // below could pass though nothing was written.
        QVERIFY(QFile::remove(path()));
        QVERIFY(WriteNotebookFile(path(), notebook).ok);
        // The text alone could not give this: "a", CR, "b" reads with CR LF between the letters
        // but must be saved with the lone CR. The notebook has to keep a page's bytes until the
        // page is given a new text.
        QCOMPARE(fileBytes(path()), file);
        QCOMPARE(notebookFileBytes(notebook), file);
    }

    void readsFromBytesAlike()
    {
        // Four closed pages and a fifth without its marker, so the two ways of reading are also
        // compared on a file that ends early.
        const QByteArray bytes = records({"a\r\nb", "c"}, 4) + "d";
        Notebook fromFile = filledNotebook();
        Notebook fromBytes = filledNotebook();
        const NotebookReadResult a = readBytes(bytes, fromFile);
        const NotebookReadResult b = ReadNotebookBytes(bytes, fromBytes);
        QCOMPARE(a.status, b.status);
        QCOMPARE(a.completePages, 4);
        QCOMPARE(b.completePages, 4);
        QCOMPARE(fromFile.Pages(), fromBytes.Pages());
    }
};

// Runs without a GUI application, so these tests need no display.
QTEST_GUILESS_MAIN(NotebookFileTest)
#include "tst_notebookfile.moc"
