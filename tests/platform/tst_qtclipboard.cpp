// The system clipboard of the offscreen platform: text goes out with the desk's line ends and
// comes back as another program put it.

#include "platform/qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class QtClipboardTest : public QObject
{
    Q_OBJECT

private slots:
    void textGoesOutWithTheDesksLineEnds_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("desk");
#ifdef Q_OS_WIN
        QTest::newRow("lines") << u"eka\r\ntoka"_s << u"eka\r\ntoka"_s;
        QTest::newRow("empty lines") << u"\r\n\r\na\r\n"_s << u"\r\n\r\na\r\n"_s;
#else
        QTest::newRow("lines") << u"eka\r\ntoka"_s << u"eka\ntoka"_s;
        QTest::newRow("empty lines") << u"\r\n\r\na\r\n"_s << u"\n\na\n"_s;
#endif
        QTest::newRow("one line") << u"eka toka"_s << u"eka toka"_s;
        QTest::newRow("nothing") << QString() << QString();
        QTest::newRow("no-break space and emoji") << u"a\u00A0b 😀"_s << u"a\u00A0b 😀"_s;
    }

    void textGoesOutWithTheDesksLineEnds()
    {
        QFETCH(QString, page);
        QFETCH(QString, desk);
        QtClipboard clipboard;
        QVERIFY(clipboard.clear());
        QVERIFY(clipboard.setText(page));
        QCOMPARE(QGuiApplication::clipboard()->text(), desk);
        QCOMPARE(clipboard.text(), desk);
    }

    // What another program put there is read as it is; the editor turns every kind of line end
    // into the page's own.
    void textComesInAsAnotherProgramPutIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("LF") << u"eka\ntoka"_s;
        QTest::newRow("CR LF") << u"eka\r\ntoka"_s;
    }

    void textComesInAsAnotherProgramPutIt()
    {
        QFETCH(QString, text);
        QGuiApplication::clipboard()->setText(text);
        QCOMPARE(QtClipboard().text(), text);
    }
};

QTEST_MAIN(QtClipboardTest)
#include "tst_qtclipboard.moc"
