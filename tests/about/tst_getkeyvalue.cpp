// The registry reader over a registry in memory: each case stores one value (or refuses the key),
// reads it into a KeyVal that may already hold text, and checks the result, KeyVal and that the
// key was closed again.

#include "about/getkeyvalue.h"
#include "support/scriptedregistry.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// KeyRead travels through a test data column, which stores its values by metatype.
Q_DECLARE_METATYPE(KeyRead)

namespace {

const std::string Key = "SOFTWARE\\Vihkura\\Test";

// Copies by length, not up to the first zero, so data such as "ab\0\0" reaches the registry with
// its zeros.
std::string bytesOf(const QByteArray &bytes)
{
    return bytes.toStdString();
}

} // namespace

class GetKeyValueTest : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void rootOtherThanLocalMachine();
};

// Rows fill the columns in the order declared here. Type 1 is read as text and type 4 as a number;
// types 3 and 7 stand for the types the reader does not convert. Many rows start with "old" in
// KeyVal to show whether a result replaces, empties or keeps it.
void GetKeyValueTest::read_data()
{
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("valueExists");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("keyValBefore");
    QTest::addColumn<KeyRead>("result");
    QTest::addColumn<QByteArray>("keyValAfter");

    // The length is given because the bytes contain zeros. The low byte comes first, so 1a 00 00
    // 00 is 26.
    const QByteArray dword26("\x1a\0\0\0", 4);
    const QByteArray text1023(1023, 'x');

    QTest::newRow("text with its terminating zero")
        << true << false << true << 1u << "C:\\Tools\\info.exe"_ba + '\0' << QByteArray()
        << KeyRead::Read << "C:\\Tools\\info.exe"_ba;
    QTest::newRow("text without its terminating zero")
        << true << false << true << 1u << "C:\\Tools\\info.exe"_ba << QByteArray() << KeyRead::Read
        << "C:\\Tools\\info.exe"_ba;
    // Four bytes go in and three come out: one zero at the end is dropped, and the zero before it
    // stays part of the text.
    QTest::newRow("text with two zeros loses only the last")
        << true << false << true << 1u << QByteArray("ab\0\0", 4) << QByteArray() << KeyRead::Read
        << QByteArray("ab\0", 3);
    QTest::newRow("text replaces what KeyVal held")
        << true << false << true << 1u << "new"_ba + '\0' << "old"_ba << KeyRead::Read << "new"_ba;
    QTest::newRow("text keeps its 8-bit bytes")
        << true << false << true << 1u << "J\xe4rjestelm\xe4"_ba + '\0' << QByteArray()
        << KeyRead::Read << "J\xe4rjestelm\xe4"_ba;
    QTest::newRow("1023 characters and the zero fill the buffer exactly")
        << true << false << true << 1u << text1023 + '\0' << QByteArray() << KeyRead::Read
        << text1023;
    // Without a zero to drop, the 1024 bytes all count as text. The final 'y' marks the byte that
    // would be lost if the last one were cut unseen.
    QTest::newRow("1024 characters without a zero fill the buffer exactly")
        << true << false << true << 1u << text1023 + 'y' << QByteArray() << KeyRead::Read
        << text1023 + 'y';
    // One byte over the 1024 of the buffer gives Missing rather than Failed, and the old text is
    // emptied instead of being kept.
    QTest::newRow("more than 1024 bytes reads as missing")
        << true << false << true << 1u << QByteArray(1025, 'x') << "old"_ba << KeyRead::Missing
        << QByteArray();
    QTest::newRow("number 26") << true << false << true << 4u << dword26 << QByteArray()
                               << KeyRead::Read << "26"_ba;
    QTest::newRow("number 0") << true << false << true << 4u << QByteArray(4, '\0') << QByteArray()
                              << KeyRead::Read << "0"_ba;
    // The last byte is the highest: 0x1a000000 is 26 * 16777216 = 436207616.
    QTest::newRow("number with a high last byte")
        << true << false << true << 4u << QByteArray("\0\0\0\x1a", 4) << QByteArray()
        << KeyRead::Read << "436207616"_ba;
    QTest::newRow("number with the top bit set reads unsigned")
        << true << false << true << 4u << QByteArray("\0\0\0\x80", 4) << QByteArray()
        << KeyRead::Read << "2147483648"_ba;
    QTest::newRow("all bits set") << true << false << true << 4u << "\xff\xff\xff\xff"_ba
                                  << QByteArray() << KeyRead::Read << "4294967295"_ba;
    // KeyVal is not cleared before a number is read: its old text becomes the leading hexadecimal
    // digits. 16777242 is hexadecimal 100001A, the old "1" followed by 00001A. A caller that wants
    // the plain number must pass an empty KeyVal.
    QTest::newRow("number after hexadecimal digits in KeyVal")
        << true << false << true << 4u << dword26 << "1"_ba << KeyRead::Read << "16777242"_ba;
    // The old "zz" spoils the digits in the same way, so the conversion fails and KeyVal ends up
    // empty.
    QTest::newRow("number after text that is no hexadecimal")
        << true << false << true << 4u << dword26 << "zz"_ba << KeyRead::Failed << QByteArray();
    // Nine bytes of 0x11 make 18 hexadecimal digits, while 64 bits hold 16.
    QTest::newRow("number too long for 64 bits")
        << true << false << true << 4u << QByteArray(9, '\x11') << QByteArray() << KeyRead::Failed
        << QByteArray();
    // Read here does not mean that KeyVal was filled: for a type that is not converted, the text
    // passed in comes back unchanged.
    QTest::newRow("other type keeps KeyVal") << true << false << true << 3u << "\x01\x02\x03"_ba
                                             << "as passed"_ba << KeyRead::Read << "as passed"_ba;
    QTest::newRow("other type with empty KeyVal") << true << false << true << 7u << "a\0b\0\0"_ba
                                                  << QByteArray() << KeyRead::Read << QByteArray();
    // A value that exists but has no data is Failed, not Missing. Compare the single zero byte
    // below, which is Read with an empty text.
    QTest::newRow("empty text value") << true << false << true << 1u << QByteArray() << "old"_ba
                                      << KeyRead::Failed << QByteArray();
    QTest::newRow("empty number value") << true << false << true << 4u << QByteArray()
                                        << QByteArray() << KeyRead::Failed << QByteArray();
    QTest::newRow("only the terminating zero") << true << false << true << 1u << QByteArray(1, '\0')
                                               << "old"_ba << KeyRead::Read << QByteArray();
    // The value is stored, so Missing comes from the refused open alone.
    QTest::newRow("refused open") << true << true << true << 1u << "C:\\x.exe"_ba + '\0' << "old"_ba
                                  << KeyRead::Missing << QByteArray();
    QTest::newRow("missing key") << false << false << false << 1u << QByteArray() << "old"_ba
                                 << KeyRead::Missing << QByteArray();
    QTest::newRow("missing value") << true << false << false << 1u << QByteArray() << "old"_ba
                                   << KeyRead::Missing << QByteArray();
}

// Builds the registry for one row, reads once, then checks the result, the text and the log of
// registry calls. The log checks hold for failing rows too, so they fix the order of calls on
// those paths.
void GetKeyValueTest::read()
{
    QFETCH(bool, keyExists);
    QFETCH(bool, refused);
    QFETCH(bool, valueExists);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, keyValBefore);
    QFETCH(KeyRead, result);
    QFETCH(QByteArray, keyValAfter);

    ScriptedRegistry registry;
    // Storing under "Other" creates the key without the value asked for, which separates a missing
    // value from a missing key.
    if (keyExists)
        registry.setValue(Key, valueExists ? "Value" : "Other", {type, bytesOf(data)});
    if (refused)
        registry.refuse(Key);

    std::string keyVal = bytesOf(keyValBefore);
    QCOMPARE(GetKeyValue(registry, registry::LocalMachine, Key, "Value", keyVal), result);
    QCOMPARE(QByteArray::fromStdString(keyVal), keyValAfter);

    QCOMPARE(registry.openKeys(), 0);
    QCOMPARE(registry.calls().first(), u"open "_s + QString::fromStdString(Key));
    // This also covers the rows where the open fails: the close is still the last call.
    QCOMPARE(registry.calls().last(), u"close"_s);
    // The value is queried exactly when the key could be opened. The "missing value" row therefore
    // expects a query, while a refused or absent key expects none.
    QCOMPARE(registry.calls().contains(u"query Value"_s), keyExists && !refused);
}

void GetKeyValueTest::rootOtherThanLocalMachine()
{
    ScriptedRegistry registry;
    registry.setValue(Key, "Value", {registry::TypeString, "text"});
    std::string keyVal = "old";
    // The path and value name match what was stored, so the differing root is what makes this
    // Missing. The old text is emptied as in the other Missing cases.
    QCOMPARE(GetKeyValue(registry, 0x80000001, Key, "Value", keyVal), KeyRead::Missing);
    QCOMPARE(keyVal, std::string());
    QCOMPARE(registry.openKeys(), 0);
}

QTEST_APPLESS_MAIN(GetKeyValueTest)
#include "tst_getkeyvalue.moc"
