// Which pages have a line too long to edit, for a page's text and for its bytes as a file holds
// them: lines end at CR, at LF and at CR LF, and only a line longer than the limit counts.

#include "editortext.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class EditorTextTest : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_APPLESS_MAIN(EditorTextTest)
#include "tst_editortext.moc"
