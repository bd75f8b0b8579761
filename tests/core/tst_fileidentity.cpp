// What tells one version of a file from another: the hash of its bytes, however they come in
// pieces, and the versions that differ only in the status-change time, which a change of the
// mode or of the links alone makes, on real files.

#include "corefiles.h"
#include "fileidentity.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

constexpr qsizetype Block = 64 * 1024;

// Bytes that differ from one place to the next, so that a piece put in the wrong place shows.
QByteArray bytesOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xff);
    return bytes;
}

quint64 hashInPieces(QByteArrayView bytes, qsizetype piece)
{
    ContentHash hash;
    while (!bytes.isEmpty()) {
        const qsizetype size = qMin(piece, bytes.size());
        hash.add(bytes.first(size));
        bytes = bytes.sliced(size);
    }
    return hash.value();
}

} // namespace

class FileIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void theSameBytesHashTheSameInAnyPieces_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("piece");
        QTest::newRow("nothing") << qsizetype(0) << qsizetype(1);
        QTest::newRow("a page, byte by byte") << qsizetype(300) << qsizetype(1);
        QTest::newRow("one block, in pieces of 1000") << Block << qsizetype(1000);
        QTest::newRow("a block and a byte, in two") << Block + 1 << Block;
        QTest::newRow("blocks, in pieces across them") << 5 * Block + 17 << Block - 3;
        QTest::newRow("blocks, in pieces of several") << 9 * Block + 5 << 4 * Block + 1;
    }

    void theSameBytesHashTheSameInAnyPieces()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, piece);
        const QByteArray bytes = bytesOf(size);
        QCOMPARE(hashInPieces(bytes, piece), ContentHashOf(bytes));
    }

    void anotherVersionHashesOtherwise_data()
    {
        QTest::addColumn<QByteArray>("one");
        QTest::addColumn<QByteArray>("other");
        const QByteArray bytes = bytesOf(3 * Block + 100);
        const auto changedAt = [&](qsizetype at) {
            QByteArray changed = bytes;
            changed[at] = char(changed[at] ^ 1);
            return changed;
        };
        QTest::newRow("the first byte") << bytes << changedAt(0);
        QTest::newRow("a byte in a middle block") << bytes << changedAt(Block + 5);
        QTest::newRow("the last byte of a block") << bytes << changedAt(Block - 1);
        QTest::newRow("the last byte") << bytes << changedAt(bytes.size() - 1);
        QTest::newRow("a zero byte more") << bytes << bytes + '\0';
        QTest::newRow("a block shorter") << bytes << bytes.left(2 * Block + 100);
        QTest::newRow("empty and a zero byte") << QByteArray() << QByteArray(1, '\0');
        QTest::newRow("two pages swapped")
            << QByteArray("mine\r\nours\r\n") << QByteArray("ours\r\nmine\r\n");
    }

    void anotherVersionHashesOtherwise()
    {
        QFETCH(QByteArray, one);
        QFETCH(QByteArray, other);
        QVERIFY(ContentHashOf(one) != ContentHashOf(other));
    }

    void versionSeen_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("hashKnown");
        QTest::addColumn<bool>("seen");
        QTest::newRow("nothing") << u"nothing"_s << true << true;
#ifdef Q_OS_UNIX
        QTest::newRow("the mode") << u"mode"_s << true << true;
        QTest::newRow("the mode, bytes not known") << u"mode"_s << false << false;
        QTest::newRow("a second name") << u"link"_s << true << true;
        QTest::newRow("the owner, given again") << u"owner"_s << true << true;
#endif
        QTest::newRow("rewritten alike, its time put back") << u"time put back"_s << true << false;
        QTest::newRow("the same bytes written again") << u"written again"_s << true << false;
    }

    // A change of the status alone leaves the version the same when its bytes are; a rewrite of
    // the same size with its modification time put back is another version all the same.
    void versionSeen()
    {
        QFETCH(QString, change);
        QFETCH(bool, hashKnown);
        QFETCH(bool, seen);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"vihko.vhk"_s);
        const QByteArray mine = records({"mine"});
        QVERIFY(putBytes(path, mine));
        FileIdentity before = IdentityOfFile(path);
        if (hashKnown)
            before.contentHash = ContentHashOf(mine);
        // The file system's clock steps as coarsely as the system's tick: a change right away
        // could leave the status-change time as it was.
        const QString probe = folder.filePath(u"probe"_s);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return putBytes(probe, "") &&
                                IdentityOfFile(probe).statusChangedTime != before.statusChangedTime;
                     },
                     5000),
                 "the file system's clock did not move on within 5 s");

        if (change == u"time put back" || change == u"written again") {
            const QByteArray theirs = change == u"written again" ? mine : records({"ours"});
            QCOMPARE(theirs.size(), mine.size());
            const QDateTime modified = QFileInfo(path).lastModified();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(theirs), theirs.size());
            if (change == u"time put back")
                QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
#ifdef Q_OS_UNIX
        } else if (change == u"mode") {
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        } else if (change == u"link") {
            QCOMPARE(::link(QFile::encodeName(path).constData(),
                            QFile::encodeName(folder.filePath(u"toinen.vhk"_s)).constData()),
                     0);
        } else if (change == u"owner") {
            QCOMPARE(::chown(QFile::encodeName(path).constData(), ::geteuid(), ::getegid()), 0);
#endif
        }
        const FileIdentity now = IdentityOfFile(path);
        if (change != u"nothing" && change != u"written again")
            QVERIFY2(now.statusChangedTime != before.statusChangedTime,
                     "the change did not change the status-change time");
        QCOMPARE(IsVersionSeen(now, before, path), seen);
    }
};

QTEST_GUILESS_MAIN(FileIdentityTest)
#include "tst_fileidentity.moc"
