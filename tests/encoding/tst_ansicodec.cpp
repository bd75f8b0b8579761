#include "encoding/ansicodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The 8-bit text of the notebook and settings files: Windows-1252 here, with every byte kept in
// a round trip and "?" for what the code page cannot hold.
class AnsiCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all += char(byte);
        const QString text = DecodeAnsi(all);
        QCOMPARE(text.size(), 256);
        const EncodedText back = EncodeAnsi(text);
        QCOMPARE(back.bytes, all);
        QCOMPARE(back.replaced, 0);
    }

    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("euro") << QByteArray("\x80") << u"€"_s;
        QTest::newRow("finnish") << QByteArray("\xe4\xf6\xe5\xc4\xd6\xc5") << u"äöåÄÖÅ"_s;
        QTest::newRow("no-break space") << QByteArray("\xa0") << u"\u00a0"_s;
        QTest::newRow("quotes and dash") << QByteArray("\x93\x94\x96") << u"\u201c\u201d\u2013"_s;
        // The five bytes the code page leaves unassigned stand for the controls of the same value.
        QTest::newRow("unassigned")
            << QByteArray("\x81\x8d\x8f\x90\x9d") << u"\u0081\u008d\u008f\u0090\u009d"_s;
        QTest::newRow("substitute control") << QByteArray("\x1a") << u"\u001a"_s;
    }

    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeAnsi(bytes), text);
        QCOMPARE(EncodeAnsi(text).bytes, bytes);
    }

    void replacesWhatTheCodePageCannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qsizetype>("replaced");
        QTest::newRow("none") << u"Hyvää yötä €"_s << QByteArray("Hyv\xe4\xe4 y\xf6t\xe4 \x80")
                              << qsizetype(0);
        QTest::newRow("cjk") << u"a中b"_s << QByteArray("a?b") << qsizetype(1);
        QTest::newRow("pair counts once") << u"x😀y"_s << QByteArray("x?y") << qsizetype(1);
        QTest::newRow("real 0x1A kept")
            << u"\u001a中\u001a"_s << QByteArray("\x1a?\x1a") << qsizetype(1);
        QTest::newRow("lone low surrogate")
            << (u"a"_s + QChar(0xdc00) + u"b"_s) << QByteArray("a?b") << qsizetype(1);
        QTest::newRow("high surrogate at end")
            << (u"ä"_s + QChar(0xd800)) << QByteArray("\xe4?") << qsizetype(1);
        QTest::newRow("many") << u"ΑΒΓ äö ЖЗ"_s << QByteArray("??? \xe4\xf6 ??") << qsizetype(5);

        // Long texts are encoded in pieces; nothing may be lost or doubled where they meet.
        const QString longText = QString(200'000, u'ä') + u"€"_s;
        const QByteArray longBytes = QByteArray(200'000, '\xe4') + '\x80';
        QTest::newRow("long") << longText << longBytes << qsizetype(0);
        QString lost = longText;
        lost[150'000] = u'中';
        QByteArray lostBytes = longBytes;
        lostBytes[150'000] = '?';
        QTest::newRow("long, one lost") << lost << lostBytes << qsizetype(1);
        QString pair = QString(65'535, u'a') + u"😀b"_s;
        QTest::newRow("pair where pieces meet")
            << pair << (QByteArray(65'535, 'a') + "?b") << qsizetype(1);
        // Text is encoded a block of characters at a time; surrogates, lone or paired, and
        // letters of the table may stand anywhere in a block.
        const QString mixed = QString(40, u'a') + QChar(0xdc00) + u"€😀"_s + QString(29, u'b') +
                              QChar(0xd800) + u"ä中"_s + QString(40, u'c');
        QTest::newRow("surrogates inside blocks")
            << mixed
            << (QByteArray(40, 'a') + "?\x80?" + QByteArray(29, 'b') + "?\xe4?" +
                QByteArray(40, 'c'))
            << qsizetype(4);
        // Each kind of character at every place in a piece of the text and across its end: a
        // letter of the table, one the code page cannot hold, a pair, a lone surrogate of each
        // half.
        QString everywhere;
        QByteArray everywhereBytes;
        for (int place = 0; place < 40; ++place) {
            everywhere += QString(place, u'a') + u"€"_s + QString(place, u'b') + u"中"_s +
                          QString(place, u'c') + u"😀"_s + QString(place, u'd') + QChar(0xd800) +
                          QString(place + 1, u'e') + QChar(0xdc00);
            everywhereBytes += QByteArray(place, 'a') + '\x80' + QByteArray(place, 'b') + '?' +
                               QByteArray(place, 'c') + '?' + QByteArray(place, 'd') + '?' +
                               QByteArray(place + 1, 'e') + '?';
        }
        QTest::newRow("at every place of a piece")
            << everywhere << everywhereBytes << qsizetype(4 * 40);
    }

    void replacesWhatTheCodePageCannotHold()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(qsizetype, replaced);
        const EncodedText encoded = EncodeAnsi(text);
        QCOMPARE(encoded.bytes, bytes);
        QCOMPARE(encoded.replaced, replaced);
    }

#ifndef Q_OS_WIN
    // The converter's own table is the reference: every byte decodes as it decodes it.
    void decodesEveryByteAsTheLibrary()
    {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all += char(byte);
        QStringDecoder library("windows-1252");
        QVERIFY(library.isValid());
        const QString expected = library.decode(all);
        QVERIFY(!library.hasError());
        const QString decoded = DecodeAnsi(all);
        for (int byte = 0; byte < 256; ++byte)
            QVERIFY2(decoded[byte] == expected[byte], qPrintable(QString::number(byte, 16)));
        // The same bytes in the middle of a long text, where they are decoded a block at a time.
        const QByteArray runs = QByteArray(100, 'a') + all + all + QByteArray(7, '\x80');
        QCOMPARE(DecodeAnsi(runs), library.decode(runs));
    }

    // Every character of the Basic Multilingual Plane but the surrogates, and a sample above
    // it, becomes the byte the converter makes of it, or "?" where the converter has none.
    void encodesEveryCharacterAsTheLibrary()
    {
        QString text;
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            if (!QChar::isSurrogate(c))
                text += QChar(char16_t(c));
        }
        for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x1F3) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        }
        const EncodedText encoded = EncodeAnsi(text);

        QStringEncoder library("windows-1252", QStringConverter::Flag::Stateless);
        QVERIFY(library.isValid());
        qsizetype lost = 0;
        qsizetype at = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
            const QStringView character = QStringView(text).sliced(i, length);
            i += length - 1;
            QByteArray expected = library.encode(character);
            // The converter writes its substitute byte for a character it cannot hold.
            if (expected.isEmpty() || (expected == "\x1a" && character != u"\u001a"_s)) {
                expected = "?";
                ++lost;
            }
            QCOMPARE(expected.size(), 1);
            QVERIFY2(encoded.bytes.at(at++) == expected[0],
                     qPrintable(QString::number(character.toUcs4().at(0), 16)));
        }
        QCOMPARE(at, encoded.bytes.size());
        QCOMPARE(encoded.replaced, lost);
        // 224 characters are their own byte, 27 letters and 5 controls take the other 32.
        QCOMPARE(encoded.bytes.size() - lost, 256);
    }
#endif

    void appendsAfterWhatIsThere()
    {
        QByteArray bytes("head:");
        QCOMPARE(AppendAnsi(bytes, u"ä中"_s), 1);
        QCOMPARE(AppendAnsi(bytes, u"ö"_s), 0);
        QCOMPARE(bytes, QByteArray("head:\xe4?\xf6"));
    }
};

QTEST_GUILESS_MAIN(AnsiCodecTest)
#include "tst_ansicodec.moc"
