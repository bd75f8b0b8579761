/*
 * Checks the notebook's pages through what goes in and what comes back, and at the end how two
 * file paths are joined from a folder. A page is filled either with text or with a range of a
 * file's bytes, and is read back both as text and as encoded bytes, so that each way in is
 * compared with each way out. Qt Test runs a slot once for every row its namesake ending in _data
 * adds. The tests share no state: each builds the objects it needs, so they can run alone or in
 * any order.
 */
#include "notebook.h"
#include "programfiles.h"

#include <QTest>

#include <climits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// The notebook model on its own: what a new notebook holds, which page numbers it takes and how
// storing a page and recording an edit differ.
class NotebookTest : public QObject
{
    Q_OBJECT

private slots:
    void createdEmptyAndUntitled()
    {
        const Notebook notebook(u"/opt/v/Nimetön.vhk"_s);
        // The literal 20 pins the number of pages; the other tests rely on it with page numbers
        // such as 20 and 21.
        QCOMPARE(Notebook::PageCount, 20);
        QCOMPARE(notebook.Pages().size(), std::size_t(20));
        // PageText gives an optional, so an empty page must come back as an empty string; a
        // missing value would fail the comparison.
        for (int page = 1; page <= Notebook::PageCount; ++page)
            QCOMPARE(notebook.PageText(page), QString());
        QCOMPARE(notebook.CurrentPath(), u"/opt/v/Nimetön.vhk"_s);
        QVERIFY(!notebook.Modified());
    }

    void storesTextExactly_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::newRow("first page") << 1 << u"abc"_s;
        QTest::newRow("last page") << 20 << u"x\r\ny\r\n"_s;
        QTest::newRow("lone CR and LF kept") << 7 << u"a\rb\nc"_s;
        QTest::newRow("large") << 13 << QString(3'000'000, u'ä');
    }

    void storesTextExactly()
    {
        QFETCH(int, page);
        QFETCH(QString, text);
        Notebook notebook(u"untitled"_s);
        QVERIFY(notebook.SetPageText(page, text));
        QCOMPARE(notebook.PageText(page), text);
        // Pages() counts from 0 while page numbers start from 1, so page 20 is found at index 19.
        QCOMPARE(notebook.Pages()[page - 1], text);
        QVERIFY(!notebook.Modified());
        // The neighbours are checked too, so a text stored on the wrong page or on several pages
        // shows.
        for (int other = 1; other <= Notebook::PageCount; ++other) {
            if (other != page)
                QCOMPARE(notebook.PageText(other), QString());
        }
    }

    // 0 and 21 lie just outside 1 to 20. The extremes catch a check that calculates with the
    // number first: INT_MIN - 1 overflows an int.
    void refusesPageNumbersOutsideRange_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("0") << 0;
        QTest::newRow("21") << 21;
        QTest::newRow("-1") << -1;
        QTest::newRow("INT_MIN") << INT_MIN;
        QTest::newRow("INT_MAX") << INT_MAX;
    }

    void refusesPageNumbersOutsideRange()
    {
        QFETCH(int, page);
        Notebook notebook(u"untitled"_s);
        // Both end pages hold text, so a refused number that was clamped or wrapped into the range
        // would change the pages compared below.
        notebook.SetPageText(1, u"one"_s);
        notebook.SetPageText(20, u"twenty"_s);
        const auto before = notebook.Pages();

        // A refused page gives no value at all, which keeps it apart from an empty page.
        QCOMPARE(notebook.PageText(page), std::nullopt);
        QVERIFY(!notebook.SetPageText(page, u"lost"_s));
        QVERIFY(!notebook.Modified());
        QCOMPARE(notebook.Pages(), before);

        // An edit of a refused page still marks the notebook modified.
        QVERIFY(!notebook.RecordEdit(page, u"lost"_s));
        QVERIFY(notebook.Modified());
        QCOMPARE(notebook.Pages(), before);

        const QByteArray file("read");
        // The last two arguments are the whole file and the part of it that makes the page; here
        // the page is all of the file.
        QVERIFY(!notebook.SetPageBytes(page, file, file));
        QByteArray buffer;
        QCOMPARE(notebook.PageBytes(page, buffer).has_value(), false);
        QCOMPARE(notebook.Pages(), before);
    }

    void holdsAPageAsTheBytesItWasReadAs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("code page letters") << QByteArray("\xe4\x80\x93") << u"ä€“"_s;
        QTest::newRow("CR LF between lines") << QByteArray("a\r\nb") << u"a\r\nb"_s;
        QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r") << u"a\r\nb\r\n"_s;
        // The first CR is followed by another CR, so it is a line break by itself; the CR LF after
        // it is a second one. The text thus has two breaks, not three.
        QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb") << u"a\r\n\r\nb"_s;
        // The LF characters pass through unchanged, and only the final CR becomes CR LF.
        QTest::newRow("lone LF is a character") << QByteArray("a\nb\n\r") << u"a\nb\n\r\n"_s;
    }

    // The page keeps a share of the file's bytes, so they outlive the caller's copy and the
    // notebook they were read into.
    void holdsAPageAsTheBytesItWasReadAs()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        std::optional<Notebook> notebook(std::in_place, u"untitled"_s);
        {
            // The page starts at 6, the length of "before". The text on both sides makes a wrong
            // offset or length show, and the block's end drops the caller's copy.
            const QByteArray file = "before" + bytes + "after";
            QVERIFY(notebook->SetPageBytes(4, file, QByteArrayView(file).sliced(6, bytes.size())));
        }
        const Notebook copy = *notebook;
        notebook.reset();

        QCOMPARE(copy.PageText(4), text);
        QCOMPARE(copy.Pages()[3], text);
        QVERIFY(!copy.Modified());
        // A page still as read gives back its own bytes without encoding, so the buffer passed in
        // must keep this content.
        QByteArray buffer("untouched");
        const std::optional<Notebook::EncodedPage> encoded = copy.PageBytes(4, buffer);
        QVERIFY(encoded);
        QCOMPARE(encoded->bytes, bytes);
        QCOMPARE(encoded->replaced, 0);
        QCOMPARE(buffer, "untouched");
    }

    void aPageGivenTextIsEncodedAgain()
    {
        Notebook notebook(u"untitled"_s);
        const QByteArray file("a\nb");
        notebook.SetPageBytes(2, file, file);
        QVERIFY(notebook.SetPageText(2, u"a\r\nb 中"_s));
        QByteArray buffer;
        const std::optional<Notebook::EncodedPage> encoded = notebook.PageBytes(2, buffer);
        QVERIFY(encoded);
        // The character outside the code page is written as one question mark and counted in
        // replaced, while PageText still gives the original character.
        QCOMPARE(encoded->bytes, "a\r\nb ?");
        QCOMPARE(encoded->replaced, 1);
        QCOMPARE(notebook.PageText(2), u"a\r\nb 中"_s);
        // An empty page is encoded too, to nothing.
        QCOMPARE(notebook.PageBytes(3, buffer)->bytes, QByteArray());
    }

    // Given the text it was read as, a page stays as read only if that text is written as the
    // same bytes.
    void aTextOfTheSameBytesLeavesThePageAsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asRead");
        QTest::newRow("the same bytes") << QByteArray("one\r\ntwo") << u"one\r\ntwo"_s << true;
        // Both sides read as the same text, but encoding that text writes CR LF where the file has
        // a lone CR, so the bytes differ.
        QTest::newRow("a line ended by CR alone")
            << QByteArray("one\rtwo") << u"one\r\ntwo"_s << false;
        QTest::newRow("another text") << QByteArray("one") << u"two"_s << false;
        // The text would also be written as "a?", but only by replacing a character. Were the page
        // left as read, its text would come back with a question mark.
        QTest::newRow("a character outside the code page") << QByteArray("a?") << u"a中"_s << false;
    }

    void aTextOfTheSameBytesLeavesThePageAsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(bool, asRead);
        Notebook notebook(u"untitled"_s);
        notebook.SetPageBytes(2, file, file);
        QVERIFY(notebook.SetPageText(2, text));
        QCOMPARE(notebook.PageIsAsRead(2), asRead);
        QCOMPARE(notebook.PageText(2), text);
    }

    // Once most pages read from a file hold texts of their own, the rest copy their bytes out
    // and the file's bytes are no longer held; until then they stay shared.
    void pagesLetGoOfTheFileOnceMostHoldTextsOfTheirOwn()
    {
        QByteArray file;
        // Each page is 1000 bytes of one letter of its own, "b" for page 1 up to "u" for page 20,
        // so bytes taken from another page show.
        for (int page = 1; page <= Notebook::PageCount; ++page)
            file += QByteArray(1000, char('a' + page));
        Notebook notebook(u"untitled"_s);
        for (int page = 1; page <= Notebook::PageCount; ++page)
            notebook.SetPageBytes(page, file, QByteArrayView(file).sliced((page - 1) * 1000, 1000));
        const auto textOf = [](int page) { return QString(1000, QChar(u'a' + page)); };
        // 20 / 2 + 1 = 11, the smallest number of pages that is more than half.
        const int given = Notebook::PageCount / 2 + 1;
        for (int page = 1; page <= given; ++page) {
            // Checked before each change, so the last check comes with 10 pages changed and 10
            // still as read: half is not yet enough to let go.
            QVERIFY(!file.isDetached());
            notebook.SetPageText(page, textOf(page) + u"ä中"_s);
        }
        // A QByteArray is detached when nothing else shares its data, so this holds only once the
        // notebook has given up its last share, after page 11.
        QVERIFY(file.isDetached());
        for (int page = given + 1; page <= Notebook::PageCount; ++page) {
            // Copying the bytes out does not count as a change: pages 12 to 20 are still as read,
            // with the same text and bytes.
            QVERIFY(notebook.PageIsAsRead(page));
            QCOMPARE(notebook.PageText(page), textOf(page));
            QByteArray buffer;
            QCOMPARE(notebook.PageBytes(page, buffer)->bytes, file.sliced((page - 1) * 1000, 1000));
        }
    }

    // Whichever way a text is held, it is given back and encoded as it was given.
    void aTextOfItsOwnComesBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("replaced");
        QTest::newRow("code page letters")
            << u"ä€“ ja\r\nrivi"_s << QByteArray("\xe4\x80\x93 ja\r\nrivi") << qsizetype(0);
        // Unlike a lone CR read from a file, which becomes CR LF in the text, one given as text
        // must survive both ways.
        QTest::newRow("lone CR stays alone") << u"a\rb"_s << QByteArray("a\rb") << qsizetype(0);
        QTest::newRow("outside the code page") << u"a中b"_s << QByteArray("a?b") << qsizetype(1);
    }

    void aTextOfItsOwnComesBackExactly()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, replaced);
        Notebook notebook(u"untitled"_s);
        QVERIFY(notebook.SetPageText(6, text));
        // The page never came from a file, so it is not as read, even when its text encodes
        // without loss.
        QVERIFY(!notebook.PageIsAsRead(6));
        QCOMPARE(notebook.PageText(6), text);
        QByteArray buffer;
        const std::optional<Notebook::EncodedPage> encoded = notebook.PageBytes(6, buffer);
        QCOMPARE(encoded->bytes, bytes);
        QCOMPARE(encoded->replaced, replaced);
    }

    void recordEditStoresAndMarksModified()
    {
        Notebook notebook(u"untitled"_s);
        QVERIFY(notebook.RecordEdit(5, u"five"_s));
        QCOMPARE(notebook.PageText(5), u"five"_s);
        QVERIFY(notebook.Modified());
        // The mark left by RecordEdit is cleared first; otherwise the last check could not tell
        // whether SetPageText leaves the notebook unmodified.
        notebook.SetModified(false);
        QVERIFY(notebook.SetPageText(5, u"again"_s));
        QVERIFY(!notebook.Modified());
    }

    void programFilesJoinFolderAndName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("untitled");
        QTest::addColumn<QString>("settings");
#ifdef Q_OS_WIN
        // The program folder is given in the system's own separators.
        QTest::newRow("plain") << u"C:\\Vihkura"_s << u"C:\\Vihkura\\Nimetön.vhk"_s
                               << u"C:\\Vihkura\\asetus.ini"_s;
        // The folder's own separator is kept and another is added, which gives two in a row.
        QTest::newRow("trailing separator") << u"C:\\Vihkura\\"_s << u"C:\\Vihkura\\\\Nimetön.vhk"_s
                                            << u"C:\\Vihkura\\\\asetus.ini"_s;
#else
        QTest::newRow("plain") << u"/opt/vihkura"_s << u"/opt/vihkura/Nimetön.vhk"_s
                               << u"/opt/vihkura/asetus.ini"_s;
        // Joined as it is, also when the folder already ends in a separator.
        QTest::newRow("trailing separator") << u"/opt/vihkura/"_s << u"/opt/vihkura//Nimetön.vhk"_s
                                            << u"/opt/vihkura//asetus.ini"_s;
        QTest::newRow("root") << u"/"_s << u"//Nimetön.vhk"_s << u"//asetus.ini"_s;
#endif
    }

    void programFilesJoinFolderAndName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, untitled);
        QFETCH(QString, settings);
        // The paths are compared as plain strings, so a join that tidied doubled separators would
        // fail here.
        QCOMPARE(UntitledPath(folder), untitled);
        QCOMPARE(SettingsPath(folder), settings);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(NotebookTest)
#include "tst_notebook.moc"
