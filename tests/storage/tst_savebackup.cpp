// The names of an in-place save's backup and note, and the note's header: what the program takes
// for a note of its own, whatever the file it saved is called.

#include "encoding/filenames.h"
#include "storage/savebackup.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = InPlaceNoteReading::Kind;

// An absolute path on the system the test runs on.
QString absolute(const QString &path)
{
    // The root is "/" on Unix and a drive such as "C:/" on Windows, so callers pass the path
    // without a leading slash: "home/u/a.vhk" becomes "/home/u/a.vhk".
    return QDir::rootPath() + path;
}

// Cuts the first five characters without checking that they are "note-", so the name must have
// been matched against the full pattern before the result means anything.
QString keyOf(const QString &noteName)
{
    return noteName.mid(QStringLiteral("note-").size());
}

} // namespace

// The slots work on names and bytes held in memory and create no files, so the paths in the rows
// need not exist.
class SaveBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("suffix"); // of the backup's name, empty for none
        QTest::newRow("a notebook") << absolute(u"home/u/vihko.vhk"_s) << u".vhk"_s;
        QTest::newRow("a notebook named like a note")
            << absolute(u"home/u/report.file"_s) << u".file"_s;
        QTest::newRow("the suffix note") << absolute(u"home/u/x.note"_s) << u".note"_s;
        QTest::newRow("the settings") << absolute(u"opt/v/asetus.ini"_s) << u".ini"_s;
        QTest::newRow("no suffix") << absolute(u"home/u/muistio"_s) << QString();
        // The letters a to q make 17, and the row expects the suffix to be dropped whole, not cut
        // to a shorter one.
        QTest::newRow("a suffix of 17 letters")
            << absolute(u"home/u/x.abcdefghijklmnopq"_s) << QString();
        QTest::newRow("a suffix with a blank") << absolute(u"home/u/x.a b"_s) << QString();
        QTest::newRow("a suffix beyond ASCII") << absolute(u"home/u/x.vihkö"_s) << QString();
        // The bytes ff and fe never occur in UTF-8. They stand before the dot, so the suffix is
        // still plain and is kept.
        QTest::newRow("a name that is not UTF-8")
            << absolute(DecodeFileName("home/u/\xff\xfe.vhk")) << u".vhk"_s;
    }

    // The note's name is the same for every file name and never that of a backup, so that no
    // notebook's backup is ever taken for a note; the backup keeps a plain suffix of its file.
    void names()
    {
        QFETCH(QString, target);
        QFETCH(QString, suffix);
        const QString note = InPlaceNoteName(target);
        const QString backup = SaveBackupName(target);
        // Checked before keyOf is used below, which relies on the prefix being there.
        QVERIFY2(QRegularExpression(u"^note-[0-9a-f]{16}$"_s).match(note).hasMatch(),
                 qPrintable(note));
        // Note and backup share one key: if the note is note-0123456789abcdef, the backup of
        // vihko.vhk is copy-0123456789abcdef.vhk, and that of muistio ends after the key.
        QCOMPARE(backup, u"copy-"_s + keyOf(note) + suffix);
        QVERIFY(IsInPlaceNoteName(note));
        QVERIFY(!IsInPlaceNoteName(backup));
        QCOMPARE(SaveBackupPath(u"/data"_s, target),
                 u"/data/"_s + SaveBackupFolder + u'/' + backup);
    }

    void everyFileHasNamesOfItsOwn()
    {
        const QString one = absolute(u"home/u/a.vhk"_s);
        const QString other = absolute(u"home/u/b.vhk"_s);
        QVERIFY(InPlaceNoteName(one) != InPlaceNoteName(other));
        QVERIFY(SaveBackupName(one) != SaveBackupName(other));
        // Without a data folder the path must be empty; plain joining would give a path that
        // starts at the root of the file system.
        QCOMPARE(SaveBackupPath(QString(), one), QString());
    }

    void readNote_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file"); // named when Whole

        const QString target = absolute(u"home/u/report.file"_s);
        const QString name = InPlaceNoteName(target);
        const QByteArray note = InPlaceNote(target);
        // The header up to and including its line end. The rows below put paths of their own after
        // it, so that only the path is wrong in them.
        const QByteArray line = note.left(note.indexOf('\n') + 1);
        QTest::newRow("the program's note") << name << note << int(Kind::Whole) << target;
        // The path itself holds a line end, so only the first one in the note may separate the
        // header from the path.
        const QString odd = absolute(DecodeFileName("home/u/\xff\n.vhk"));
        QTest::newRow("a path that is not UTF-8, with a line end")
            << InPlaceNoteName(odd) << InPlaceNote(odd) << int(Kind::Whole) << odd;

        // Not the program's: left alone.
        QTest::newRow("a backup's name")
            << SaveBackupName(target) << note << int(Kind::Foreign) << QString();
        QTest::newRow("the user's mynotes.file")
            << u"mynotes.file"_s << QByteArray("shopping list") << int(Kind::Foreign) << QString();
        QTest::newRow("an empty x.file")
            << u"x.file"_s << QByteArray() << int(Kind::Foreign) << QString();
        // Name and path are both right here, so the missing header alone makes the note Foreign.
        QTest::newRow("a path alone, without the line")
            << name << QFile::encodeName(target) << int(Kind::Foreign) << QString();
        QTest::newRow("a notebook under a note's name")
            << name << QByteArray("page one\r\nDKSLJDSWNELDNEOOOIF\r\n") << int(Kind::Foreign)
            << QString();
        // toUpper also changes the prefix, which is put back so that only the hex digits differ.
        // The row needs a key with at least one letter from a to f.
        QTest::newRow("capital hex digits") << name.toUpper().replace(u"NOTE-"_s, u"note-"_s)
                                            << note << int(Kind::Foreign) << QString();
        QTest::newRow("a digit short")
            << name.chopped(1) << note << int(Kind::Foreign) << QString();
        QTest::newRow("a suffix after the name")
            << name + u".file"_s << note << int(Kind::Foreign) << QString();

        // The program's own, naming no file: removed, never written through.
        QTest::newRow("a relative name")
            << name << line + "report" << int(Kind::Damaged) << QString();
        QTest::newRow("a path up and out")
            << name << line + "../x" << int(Kind::Damaged) << QString();
        QTest::newRow("a notebook beside the working folder")
            << name << line + "x.vhk" << int(Kind::Damaged) << QString();
        QTest::newRow("no path") << name << line << int(Kind::Damaged) << QString();
        // The note is well formed and its path absolute; only the key in the name, made from
        // report.file, disagrees with it.
        QTest::newRow("another file than the name's")
            << name << InPlaceNote(absolute(u"home/u/other.vhk"_s)) << int(Kind::Damaged)
            << QString();
        // The length 5 counts the zero byte and "/etc". Without it the array would end at the zero
        // byte, and the row would hold the undamaged note.
        QTest::newRow("a zero byte in the path")
            << name << note + QByteArray("\0/etc", 5) << int(Kind::Damaged) << QString();
        // What is left is still an absolute path, so its form does not show the loss, but it no
        // longer fits the key in the name.
        QTest::newRow("a path cut short")
            << name << note.chopped(3) << int(Kind::Damaged) << QString();
    }

    void readNote()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, kind);
        QFETCH(QString, file);
        const InPlaceNoteReading read = ReadInPlaceNote(name, bytes);
        QCOMPARE(int(read.kind), kind);
        // Empty for Foreign and Damaged, so a path read from a rejected note must not be handed
        // on.
        QCOMPARE(read.file, file);
    }
};

QTEST_GUILESS_MAIN(SaveBackupTest)
#include "tst_savebackup.moc"
