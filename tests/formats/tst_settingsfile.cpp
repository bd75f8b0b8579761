/*
 * Round-trips a three-line settings file (language code, background, foreground) through real
 * files in a temporary folder. The data-driven tests put bytes in place with putBytes, run the
 * reader or writer, and compare both the result and the exact bytes. Every test works on the same
 * path, which init clears first, so no test depends on what an earlier one left. Reading tests
 * start from known values, since much of what they check is which values stay as they were.
 */
#include "formats/settingsfile.h"
#include "support/corefiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <climits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

// asetus.ini with real files: the layout the program writes, what the reader accepts, and which
// values a missing or broken item leaves alone.
class SettingsFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(u"asetus.ini"_s); }

    // The language here is neither empty nor used by any file in the rows, so a language left
    // alone can be told from one read as empty. The colours are the design values, which is why
    // rows with an unusable colour expect bg or fg.
    static Settings before() { return {u"before"_s, DesignBackground, DesignForeground}; }

private slots:
    // Qt Test runs this before every test function and every data row. The tests for a missing
    // file need the path to be free, and so does mkfifo, which fails on an existing name.
    void init() { QFile::remove(path()); }

    void designValues()
    {
        const Settings settings;
        QCOMPARE(settings.languageCode, QString());
        // Written as plain numbers instead of DesignBackground and DesignForeground, so that a
        // changed default fails here even if the constants change along with it.
        QCOMPARE(settings.background, 12648447);
        QCOMPARE(settings.foreground, -2147483640);
    }

    void writesThreeLines_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("foreground");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("example") << u"fin"_s << 12648447 << 0
                                 << QByteArray("fin\r\n12648447\r\n0\r\n");
        // An empty language still takes up its line; without it the background would move up into
        // the language's place.
        QTest::newRow("no language") << QString() << 0 << 0 << QByteArray("\r\n0\r\n0\r\n");
        QTest::newRow("system colours") << u"usa"_s << -2147483643 << -2147483640
                                        << QByteArray("usa\r\n-2147483643\r\n-2147483640\r\n");
        QTest::newRow("extremes") << u"FIN"_s << INT_MIN << INT_MAX
                                  << QByteArray("FIN\r\n-2147483648\r\n2147483647\r\n");
    }

    void writesThreeLines()
    {
        QFETCH(QString, language);
        QFETCH(int, background);
        QFETCH(int, foreground);
        QFETCH(QByteArray, bytes);
        // The older file is 39 bytes, longer than any row's result (the longest is 31), so
        // leftover bytes would show if the writer did not cut the file to its new length.
        QVERIFY(putBytes(path(), "an older file\r\nof four\r\nlines\r\nin all\r\n"));
        const Settings settings{language, background, foreground};
        const FileWriteResult written = WriteSettings(path(), settings);
        QVERIFY(written.ok);
        QCOMPARE(written.error, QString());
        QCOMPARE(fileBytes(path()), bytes);

        // No row writes any of these three values, so a match below can only come from the file.
        Settings back{u"other"_s, 1, 2};
        QVERIFY(ReadSettings(path(), back));
        QCOMPARE(back.languageCode, language);
        QCOMPARE(back.background, background);
        QCOMPARE(back.foreground, foreground);
    }

    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("foreground");
        const int bg = DesignBackground;
        const int fg = DesignForeground;

        QTest::newRow("as written")
            << QByteArray("fin\r\n255\r\n-2147483643\r\n") << u"fin"_s << 255 << -2147483643;
        QTest::newRow("LF only") << QByteArray("usa\n1\n2\n") << u"usa"_s << 1 << 2;
        // A lone CR ends a line, yet CR LF counts as one end: otherwise the 255 in the first row
        // would land on the third line and be taken as the foreground.
        QTest::newRow("CR only") << QByteArray("usa\r1\r2\r") << u"usa"_s << 1 << 2;
        QTest::newRow("no last line end") << QByteArray("fin\r\n1\r\n2") << u"fin"_s << 1 << 2;
        QTest::newRow("blanks around numbers")
            << QByteArray("fin\r\n 16 \r\n\t-5  \r\n") << u"fin"_s << 16 << -5;
        QTest::newRow("extra lines ignored")
            << QByteArray("fin\r\n1\r\n2\r\n3\r\nmore\r\n") << u"fin"_s << 1 << 2;
        QTest::newRow("empty language") << QByteArray("\r\n7\r\n8\r\n") << QString() << 7 << 8;
        // Blanks are dropped around numbers but not around the language, and its case is kept too.
        QTest::newRow("language kept as read")
            << QByteArray("Fin \r\n7\r\n8\r\n") << u"Fin "_s << 7 << 8;
        QTest::newRow("language only") << QByteArray("fin\r\n") << u"fin"_s << bg << fg;
        QTest::newRow("language only, no line end") << QByteArray("fin") << u"fin"_s << bg << fg;
        QTest::newRow("text colour missing") << QByteArray("fin\r\n3\r\n") << u"fin"_s << 3 << fg;
        QTest::newRow("empty colour lines")
            << QByteArray("fin\r\n\r\n\r\n") << u"fin"_s << bg << fg;
        QTest::newRow("blank colour lines")
            << QByteArray("fin\r\n  \r\n \r\n") << u"fin"_s << bg << fg;
        QTest::newRow("limits") << QByteArray("x\r\n2147483647\r\n-2147483648\r\n") << u"x"_s
                                << INT_MAX << INT_MIN;
        QTest::newRow("leading zeros and plus")
            << QByteArray("x\r\n007\r\n+9\r\n") << u"x"_s << 7 << 9;
        // One above INT_MAX, and a value that would become -1 if it wrapped to 32 bits. Both are
        // refused, neither clamped nor wrapped.
        QTest::newRow("above range")
            << QByteArray("x\r\n2147483648\r\n4294967295\r\n") << u"x"_s << bg << fg;
        QTest::newRow("below range")
            << QByteArray("x\r\n-2147483649\r\n-99999999999\r\n") << u"x"_s << bg << fg;
        // A number must fill its whole line: 12abc does not count as 12.
        QTest::newRow("not numbers")
            << QByteArray("x\r\nyellow\r\n12abc\r\n") << u"x"_s << bg << fg;
        QTest::newRow("fraction and exponent")
            << QByteArray("x\r\n12.5\r\n1e3\r\n") << u"x"_s << bg << fg;
        QTest::newRow("comma and hex")
            << QByteArray("x\r\n1,000\r\n0x10\r\n") << u"x"_s << bg << fg;
        QTest::newRow("blank inside") << QByteArray("x\r\n1 2\r\n- 3\r\n") << u"x"_s << bg << fg;
        // Each colour is judged by itself, so a bad background does not stop the 42 after it from
        // being stored.
        QTest::newRow("one bad, one good")
            << QByteArray("x\r\nbad\r\n42\r\n") << u"x"_s << bg << 42;
    }

    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, language);
        QFETCH(int, background);
        QFETCH(int, foreground);
        QVERIFY(putBytes(path(), bytes));
        Settings settings = before();
        QVERIFY(ReadSettings(path(), settings));
        QCOMPARE(settings.languageCode, language);
        QCOMPARE(settings.background, background);
        QCOMPARE(settings.foreground, foreground);

        // The same bytes go straight to the parser, with fresh starting values so that nothing
        // from the file read above can carry over.
        Settings parsed = before();
        ParseSettings(bytes, parsed);
        QCOMPARE(parsed.languageCode, language);
        QCOMPARE(parsed.background, background);
        QCOMPARE(parsed.foreground, foreground);
    }

    // An empty file counts as read, but it has no first line, so the language stays. A file that
    // starts with a line end does have one, and sets the language to empty.
    void emptyFileChangesNothing()
    {
        QVERIFY(putBytes(path(), ""));
        Settings settings = before();
        QVERIFY(ReadSettings(path(), settings));
        QCOMPARE(settings.languageCode, u"before"_s);
        QCOMPARE(settings.background, DesignBackground);
        QCOMPARE(settings.foreground, DesignForeground);
    }

    // After a failed read the settings still hold usable defaults.
    void missingFileKeepsDesignValues()
    {
        Settings settings;
        QVERIFY(!ReadSettings(path(), settings));
        QCOMPARE(settings.languageCode, QString());
        QCOMPARE(settings.background, DesignBackground);
        QCOMPARE(settings.foreground, DesignForeground);
    }

#ifdef Q_OS_UNIX
    // A settings file that is a pipe nobody writes to must not hold the start-up.
    void namedPipeReadsAsMissing()
    {
        QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        Settings settings;
        QVERIFY(!ReadSettings(path(), settings));
        QCOMPARE(settings.background, DesignBackground);
        QString value = u"before"_s;
        QVERIFY(!ReadSettingsLanguage(path(), value));
        QCOMPARE(value, u"before"_s);
    }
#endif

    void readsLanguageAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("language");
        QTest::newRow("whole file") << QByteArray("usa\r\n1\r\n2\r\n") << true << u"usa"_s;
        QTest::newRow("one line") << QByteArray("fin") << true << u"fin"_s;
        QTest::newRow("empty first line") << QByteArray("\r\n1\r\n2\r\n") << true << QString();
        // Here the language reader differs from ReadSettings, which returns true for an empty
        // file: without a first line it returns false and leaves the value alone.
        QTest::newRow("empty file") << QByteArray() << false << u"before"_s;
    }

    void readsLanguageAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QString, language);
        QVERIFY(putBytes(path(), bytes));
        QString value = u"before"_s;
        QCOMPARE(ReadSettingsLanguage(path(), value), read);
        QCOMPARE(value, language);
    }

    void missingFileLeavesLanguage()
    {
        QString value = u"before"_s;
        QVERIFY(!ReadSettingsLanguage(path(), value));
        QCOMPARE(value, u"before"_s);
    }

    void writesWhatTheCodePageHolds()
    {
        const Settings settings{u"fö€"_s, 1, 2};
        QVERIFY(WriteSettings(path(), settings).ok);
        // In Windows-1252 ö is the single byte F6 and € is 80; UTF-8 would take two and three
        // bytes. Reading must use the same code page to give the text back.
        QCOMPARE(fileBytes(path()), QByteArray("f\xf6\x80\r\n1\r\n2\r\n"));
        QString value;
        QVERIFY(ReadSettingsLanguage(path(), value));
        QCOMPARE(value, u"fö€"_s);
    }
};

// The guiless main creates no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "tst_settingsfile.moc"
