// What a start takes for an in-place save left unfinished, among whatever the data folder holds:
// only a note of the program's own with its backup is offered, only such files are removed, and
// everything the user keeps there stays as it is.

#include "storage/savebackup.h"
#include "storage/unfinishedsaves.h"
#include "support/corefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

const QByteArray Whole = records({"koko vihko"});
const QByteArray Cut = Whole.left(7);

// Every file below folder with its bytes, by its path inside folder.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    for (QDirIterator entries(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         entries.hasNext();) {
        const QString path = entries.next();
        files.insert(root.relativeFilePath(path), fileBytes(path));
    }
    return files;
}

} // namespace

class UnfinishedSavesTest : public QObject
{
    Q_OBJECT

    QString m_folder;
    QString m_data;
    std::optional<QTemporaryDir> m_dir;

    QString inFolder(const QString &name) const { return m_folder + u'/' + name; }
    QString backups() const { return m_data + u'/' + SaveBackupFolder; }

    // The files an in-place save of target leaves when it is cut short after its backup.
    void leaveUnfinishedSave(const QString &target) const
    {
        QVERIFY(putBytes(SaveBackupPath(m_data, target), Whole));
        QVERIFY(putBytes(backups() + u'/' + InPlaceNoteName(target), InPlaceNote(target)));
    }

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path();
        m_data = m_folder + u"/data"_s;
        QVERIFY(QDir().mkpath(backups()));
    }

    void cleanup() { m_dir.reset(); }

    void onlyTheProgramsOwnFilesAreTaken_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QStringList>("removed"); // inside the data folder

        QTest::newRow("a save of a .file notebook") << u"file notebook"_s << 1 << QStringList();
        QTest::newRow("the user's own files in the data folder")
            << u"user's files"_s << 0 << QStringList();
        QTest::newRow("a backup without its note") << u"backup alone"_s << 0 << QStringList();
        QTest::newRow("a note of the user's beside a backup")
            << u"user's note"_s << 0 << QStringList();
        QTest::newRow("the program's note naming report")
            << u"relative note"_s << 0 << QStringList{u"note"_s};
        QTest::newRow("the program's note naming ../x")
            << u"upward note"_s << 0 << QStringList{u"note"_s};
        QTest::newRow("a note whose backup is gone")
            << u"no backup"_s << 0 << QStringList{u"note"_s};
        QTest::newRow("a save whose file is whole")
            << u"file whole"_s << 0 << QStringList{u"note"_s, u"backup"_s};
        QTest::newRow("what an earlier version left") << u"earlier version"_s << 0 << QStringList();
    }

    // Each row puts in the data folder what the case leaves there, beside a notebook file cut
    // short; the start offers what it should, removes only the program's own files it names, and
    // leaves every other file, the notebook's too, byte for byte.
    void onlyTheProgramsOwnFilesAreTaken()
    {
        QFETCH(QString, kind);
        QFETCH(int, offered);
        QFETCH(QStringList, removed);
        const QString target =
            inFolder(kind == u"file notebook" ? u"report.file"_s : u"vihko.vhk"_s);
        QVERIFY(putBytes(target, kind == u"file whole" ? Whole : Cut));
        const QString note = backups() + u'/' + InPlaceNoteName(target);
        const QString backup = SaveBackupPath(m_data, target);
        const QByteArray line = InPlaceNote(target).left(InPlaceNote(target).indexOf('\n') + 1);
        // Beside the working folder, where a relative note would write.
        const QString report = QDir::current().filePath(u"report"_s);
        QVERIFY(!QFile::exists(report));

        if (kind == u"file notebook" || kind == u"file whole") {
            leaveUnfinishedSave(target);
        } else if (kind == u"user's files") {
            QVERIFY(putBytes(m_data + u"/mynotes.file"_s, "my own notes"));
            QVERIFY(putBytes(m_data + u"/x.file"_s, ""));
            QVERIFY(putBytes(m_data + u"/report.file"_s, QFile::encodeName(target)));
            QVERIFY(putBytes(backups() + u"/x.file"_s, ""));
            QVERIFY(putBytes(backups() + u"/note-0123456789abcdef.file"_s, "my notes"));
        } else if (kind == u"backup alone") {
            QVERIFY(putBytes(backup, Whole));
        } else if (kind == u"user's note") {
            QVERIFY(putBytes(backup, Whole));
            QVERIFY(putBytes(note, QFile::encodeName(target)));
        } else if (kind == u"relative note") {
            QVERIFY(putBytes(backup, Whole));
            QVERIFY(putBytes(note, line + "report"));
        } else if (kind == u"upward note") {
            QVERIFY(putBytes(backup, Whole));
            QVERIFY(putBytes(note, line + "../x"));
        } else if (kind == u"no backup") {
            QVERIFY(putBytes(note, InPlaceNote(target)));
        } else if (kind == u"earlier version") {
            QVERIFY(putBytes(m_data + u"/in-place-save-0123456789abcdef.vhk"_s, Whole));
            QVERIFY(putBytes(m_data + u"/in-place-save-0123456789abcdef.vhk.file"_s,
                             QFile::encodeName(target)));
        }
        const QDir data(m_data);
        QMap<QString, QByteArray> expected = filesIn(m_data);
        for (const QString &which : removed)
            expected.remove(data.relativeFilePath(which == u"note" ? note : backup));

        const QList<UnfinishedSave> saves = FindUnfinishedSaves(m_data);

        QCOMPARE(saves.size(), offered);
        if (offered > 0) {
            QCOMPARE(saves.constFirst().file, target);
            QCOMPARE(saves.constFirst().copy, backup);
        }
        QCOMPARE(filesIn(m_data), expected);
        QCOMPARE(fileBytes(target), kind == u"file whole" ? Whole : Cut);
        QVERIFY(!QFile::exists(report));
        QVERIFY(!QFile::exists(m_folder + u"/x"_s));
    }

    // Yes writes the backup into the file and removes both; No removes the note alone, so the
    // backup stays for the user and is not offered again.
    void finishedAndLeftSaves()
    {
        const QString target = inFolder(u"report.file"_s);
        QVERIFY(putBytes(target, Cut));
        leaveUnfinishedSave(target);
        const QList<UnfinishedSave> saves = FindUnfinishedSaves(m_data);
        QCOMPARE(saves.size(), 1);
        QVERIFY(FinishSave(saves.constFirst()).ok);
        QCOMPARE(fileBytes(target), Whole);
        QCOMPARE(filesIn(m_data), (QMap<QString, QByteArray>{}));

        QVERIFY(putBytes(target, Cut));
        leaveUnfinishedSave(target);
        LeaveSave(FindUnfinishedSaves(m_data).constFirst());
        QCOMPARE(fileBytes(target), Cut);
        QCOMPARE(fileBytes(SaveBackupPath(m_data, target)), Whole);
        QVERIFY(FindUnfinishedSaves(m_data).isEmpty());
    }
};

QTEST_GUILESS_MAIN(UnfinishedSavesTest)
#include "tst_unfinishedsaves.moc"
