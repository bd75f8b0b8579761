// File names that are not valid UTF-8 round-trip through the program's strings and name their
// file for every read and write of the core; valid names read as Qt reads them.

#include "encoding/filenames.h"
#include "storage/atomicfile.h"
#include "storage/fileidentity.h"
#include "support/corefiles.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

// The names in folder as the system holds them: Qt's own listing cannot name such a file.
QList<QByteArray> namesIn(const QString &folder)
{
    QList<QByteArray> names;
    DIR *listed = ::opendir(QFile::encodeName(folder).constData());
    while (const dirent *entry = listed ? ::readdir(listed) : nullptr) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    }
    if (listed)
        ::closedir(listed);
    return names;
}

} // namespace

class FileNamesTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("Latin-1 bytes") << QByteArray("/tmp/x\xff\xfe.vhk");
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80z");
        QTest::newRow("an overlong slash") << QByteArray("a\xc0\xafz");
        QTest::newRow("an encoded surrogate") << QByteArray("a\xed\xa0\x80z");
        QTest::newRow("a sequence cut short") << QByteArray("a\xe2\x82");
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("valid and not side by side") << QByteArray("Nimet\xc3\xb6n\xf6.vhk");
        QTest::newRow("a valid four-byte character") << QByteArray("\xf0\x9f\x93\x93.vhk");
    }

    void roundTrips()
    {
        QFETCH(QByteArray, name);
        QCOMPARE(EncodeFileName(DecodeFileName(name)), name);
    }

    void validNamesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("ASCII") << QByteArray("/home/a/notes.vhk");
        QTest::newRow("Finnish") << QByteArray("/home/a/Nimet\xc3\xb6n \xc3\xa4.vhk");
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x93\x93");
    }

    void validNamesReadAsQtReadsThem()
    {
        QFETCH(QByteArray, name);
        QCOMPARE(DecodeFileName(name), QString::fromUtf8(name));
        QCOMPARE(EncodeFileName(QString::fromUtf8(name)), name);
    }

    // The file whose name holds the bytes \xff\xfe is read, its identity known, and written in
    // its own place, with no second file beside it.
    void aNameThatIsNotUtf8NamesItsFile()
    {
        QTemporaryDir folder;
        const QByteArray raw = QFile::encodeName(folder.path()) + "/vihko\xff\xfe.vhk";
        // QTemporaryDir removes only names that are UTF-8.
        const auto removeFile = qScopeGuard([&raw] { ::unlink(raw.constData()); });
        const int made = ::open(raw.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(made >= 0);
        QCOMPARE(::write(made, "old", 3), 3);
        ::close(made);
        const QString name = DecodeFileName(raw);

        const auto read = ReadWholeFile(name);
        QVERIFY(std::holds_alternative<QByteArray>(read));
        QCOMPARE(std::get<QByteArray>(read), QByteArray("old"));
        QVERIFY(IdentityOfFile(name).exists);
        QVERIFY(WriteFileSafely(name, QByteArrayView("new"), {}).ok);
        QCOMPARE(std::get<QByteArray>(ReadWholeFile(name)), QByteArray("new"));
        QCOMPARE(namesIn(folder.path()), QList<QByteArray>{raw.sliced(raw.lastIndexOf('/') + 1)});
    }
};

QTEST_GUILESS_MAIN(FileNamesTest)
#include "tst_filenames.moc"
