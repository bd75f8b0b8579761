// Which pages have a line too long to edit, for a page's text and for its bytes as a file holds
// them: lines end at CR, at LF and at CR LF, and only a line longer than the limit counts; and
// the places of a page shown with its long lines broken.

#include "notebook/editortext.h"

#include <QTest>
#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

class EditorTextTest : public QObject
{
    Q_OBJECT

private slots:
    // The recovery copy counts a page's places as the editor does: the same line ends become one
    // separator each, and nothing else changes.
    void inEditorLinesIsTheEditorsText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("empty") << QString();
        QTest::newRow("CR LF, CR and LF") << u"a\r\nb\rc\nd\r\r\n\n\re"_s;
        QTest::newRow("line ends at both ends") << u"\r\nkeski\r"_s;
        QTest::newRow("separators") << u"a\u2029b\u2028c\ufdd0d\ufdd1e"_s;
        QTest::newRow("no-break space, tab and beyond 16 bits") << u"a\u00a0b\tc 😀 €"_s;
    }

    void inEditorLinesIsTheEditorsText()
    {
        QFETCH(QString, page);
        QTextDocument document;
        document.setPlainText(page);
        QCOMPARE(InEditorLines(page), document.toRawText());
    }

    void hasLongLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longLine");
        const QString longest(LongestEditableLine, u'x');
        const QString tooLong = longest + u'x';
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("as long as allowed") << longest << false;
        QTest::newRow("one more") << tooLong << true;
        for (const auto &[name, end] :
             {std::pair{"CR LF", u"\r\n"_s}, std::pair{"CR", u"\r"_s}, std::pair{"LF", u"\n"_s}}) {
            QTest::addRow("%s between two full lines", name) << longest + end + longest << false;
            QTest::addRow("%s before a long last line", name) << u"a"_s + end + tooLong << true;
            QTest::addRow("%s after a long first line", name) << tooLong + end + u"a"_s << true;
            QTest::addRow("%s lines of a long page", name)
                << (u"short"_s + end).repeated(3000) + longest << false;
        }
        // CR and LF each end a line; a CR after many LFs is found as well.
        QTest::newRow("LFs, then a long line after a CR")
            << u"a\n"_s.repeated(100) + u"\r"_s + tooLong << true;
        QTest::newRow("a long line split by a lone CR") << longest + u"\r"_s + longest << false;
    }

    void hasLongLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, longLine);
        QCOMPARE(HasLongLine(QStringView(text)), longLine);
        QCOMPARE(HasLongLine(QByteArrayView(text.toLatin1())), longLine);
    }

    // A page's position and the editor's while it shows the page broken for display.
    void shownAndPagePositions_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("shown");
        const QString tooLong(LongestEditableLine + 10, u'x');
        QTest::newRow("no long line, after CR LF") << u"ab\r\ncd"_s << qsizetype(3) << qsizetype(3);
        QTest::newRow("before the break")
            << tooLong << LongestEditableLine - 1 << LongestEditableLine - 1;
        QTest::newRow("after the break")
            << tooLong << LongestEditableLine << LongestEditableLine + 1;
        QTest::newRow("the end") << tooLong << tooLong.size() << tooLong.size() + 1;
        QTest::newRow("the line after a broken one")
            << tooLong + u"\r\nab"_s << tooLong.size() + 1 << tooLong.size() + 2;
        QTest::newRow("two breaks on one line")
            << QString(LongestEditableLine * 2 + 1, u'x') << LongestEditableLine * 2
            << LongestEditableLine * 2 + 2;
    }

    void shownAndPagePositions()
    {
        QFETCH(QString, page);
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, shown);
        QCOMPARE(ShownPosition(page, position), shown);
        QCOMPARE(PagePosition(page, shown), position);
    }

    // The editor's caret on a break stands before the page's next character.
    void aBreakIsThePagePositionAfterIt()
    {
        const QString tooLong(LongestEditableLine + 10, u'x');
        QCOMPARE(PagePosition(tooLong, LongestEditableLine), LongestEditableLine);
        QCOMPARE(PagePosition(tooLong, tooLong.size() + 50), tooLong.size());
    }
};

QTEST_APPLESS_MAIN(EditorTextTest)
#include "tst_editortext.moc"
