// The recovery copy against real files in a temporary data folder: what the store writes and
// reads back, which records it refuses, that two program folders keep apart, and when the keeper
// writes, discards and keeps the copy.

#include "encoding/ansicodec.h"
#include "formats/notebookfile.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoverykeeper.h"
#include "storage/fileidentity.h"
#include "support/corefiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace corefiles;

namespace {

RecoveryCopy copyOf(const QString &firstPage, const QString &path = u"/home/a/muistio.vhk"_s,
                    int selectedPage = 1)
{
    RecoveryCopy copy;
    copy.notebook.SetPageText(1, firstPage);
    copy.notebook.SetPageText(20, u"viimeinen sivu"_s);
    copy.notebook.SetCurrentPath(path);
    copy.selectedPage = selectedPage;
    copy.keptAt = QDateTime(QDate(2026, 12, 22), QTime(7, 30, 15, 250), Qt::UTC);
    return copy;
}

// Text typed at the end of page 1 on a notebook of the path the copies here have, handed to the
// keeper as the page editor hands it on.
class Typist
{
public:
    explicit Typist(RecoveryKeeper &keeper) : m_keeper(keeper)
    {
        m_keeper.rebase({Notebook(u"/home/a/muistio.vhk"_s), {}});
    }
    void type(const QString &text)
    {
        m_keeper.noteChange({1, m_typed.size(), 0, text});
        m_typed += text;
    }
    QString typed() const { return m_typed; }

private:
    RecoveryKeeper &m_keeper;
    QString m_typed;
};

// What a store holds on disk: the notebook file its record names, as a file, and the size of
// that notebook's journal. A notebook written anew replaces the file; an entry grows the journal.
struct OnDisk
{
    FileIdentity notebook;
    qint64 journal = 0;
};

OnDisk onDisk(const RecoveryStore &store)
{
    const QJsonObject record = QJsonDocument::fromJson(fileBytes(recordPath(store))).object();
    const QString copy = QDir(store.folder()).filePath(record.value(u"copy"_s).toString());
    QString journal = copy;
    journal.replace(u".copy"_s, u".journal"_s);
    return {IdentityOfFile(copy), QFileInfo(journal).size()};
}

// The keeper's notebook is the one the copies here hold, with first on page 1.
void rebaseOn(RecoveryKeeper &keeper, const QString &first)
{
    keeper.rebase(*based(copyOf(first)).base);
}

// Page 1 of that notebook typed over: it held was, and holds text now.
PageChange firstPageBecomes(const QString &was, const QString &text)
{
    return {1, 0, was.size(), text};
}

// What was typed between the notebook handed to the keeper and its write.
enum class Typing { Small, PageGivenWhole, LargePaste, StoredBetween };

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A keeper a few times quicker than the program's, so that the tests of its waits wait less; the
// typing in these tests comes every TypingMs, well within the pause.
using namespace std::chrono_literals;
constexpr RecoveryTiming Quick{.pause = 60ms, .maximumDelay = 100ms, .retry = 200ms};
constexpr int TypingMs = 10;

} // namespace

class RecoveryCopyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    const QString m_programFolder = u"/opt/vihkura 99/ohjelma"_s;
    RecoveryStore store() const { return RecoveryStore(m_data.path(), m_programFolder); }
    QString unsavedFolder() const { return store().folder(); }

    // Rewrites one field of the store's record, or removes it when value is undefined.
    void changeRecord(const QString &key, const QJsonValue &value)
    {
        const QString path = recordPath(store());
        QJsonObject record = QJsonDocument::fromJson(fileBytes(path)).object();
        if (value.isUndefined())
            record.remove(key);
        else
            record[key] = value;
        QVERIFY(putBytes(path, QJsonDocument(record).toJson()));
    }

    QString recordedCopyPath() const
    {
        const QJsonObject record = QJsonDocument::fromJson(fileBytes(recordPath(store()))).object();
        return QDir(unsavedFolder()).filePath(record.value(u"copy"_s).toString());
    }

private slots:
    void cleanup() { QDir(m_data.filePath(u"unsaved"_s)).removeRecursively(); }

    void readsBackWhatItWrote()
    {
        const RecoveryCopy written =
            copyOf(u"Hyvää päivää\r\nrivi 2 ja € merkki"_s, u"/home/a/My notes %1.vhk"_s, 7);
        QVERIFY(store().write(based(written)));

        const std::optional<RecoveryCopy> read = store().read();
        QVERIFY(read);
        QCOMPARE(read->notebook.Pages(), written.notebook.Pages());
        QCOMPARE(read->notebook.CurrentPath(), written.notebook.CurrentPath());
        QCOMPARE(read->selectedPage, 7);
        QCOMPARE(read->keptAt, written.keptAt);
        QVERIFY(!read->notebook.Modified());
    }

    // The notebook's file as last seen comes back exactly as it went in, whatever its numbers:
    // the times as each system counts them, before 1970 too, and the largest there are.
    void theFileAsLastSeenComesBackExactly_data()
    {
        QTest::addColumn<quint64>("number");
        QTest::addColumn<qint64>("time");
        QTest::newRow("a Windows file time of today")
            << quint64(0x0001'0000'0000'0042) << qint64(134'434'080'001'234'567);
        QTest::newRow("a POSIX time of today")
            << quint64(2049) << qint64(1'798'934'400'123'456'789);
        QTest::newRow("before 1970") << quint64(1) << qint64(-86'400'000'000'001);
        QTest::newRow("the largest")
            << std::numeric_limits<quint64>::max() << std::numeric_limits<qint64>::max();
    }

    void theFileAsLastSeenComesBackExactly()
    {
        QFETCH(quint64, number);
        QFETCH(qint64, time);
        RecoveryCopy written = copyOf(u"text"_s);
        written.fileAsLastSeen = {true, number, number - 1, 12345, time, time - 1, number - 2};
        QVERIFY(store().write(based(written)));

        const std::optional<RecoveryCopy> read = store().read();
        QVERIFY(read);
        QCOMPARE(read->fileAsLastSeen.device, number);
        QCOMPARE(read->fileAsLastSeen.inode, number - 1);
        QCOMPARE(read->fileAsLastSeen.modifiedTime, time);
        QCOMPARE(read->fileAsLastSeen.statusChangedTime, time - 1);
        QCOMPARE(read->fileAsLastSeen.contentHash, std::optional(number - 2));
        QVERIFY(read->fileAsLastSeen == written.fileAsLastSeen);
    }

    // A user who finds the copy can open it as any notebook: it holds exactly what Save writes.
    void theCopyIsANotebookFile()
    {
        const RecoveryCopy written = copyOf(u"abc"_s);
        QVERIFY(store().write(based(written)));
        QCOMPARE(fileBytes(recordedCopyPath()), notebookFileBytes(written.notebook));
        const QJsonObject record = QJsonDocument::fromJson(fileBytes(recordPath(store()))).object();
        QCOMPARE(record.value(u"programFolder"_s).toString(), m_programFolder);
        QCOMPARE(record.value(u"notebook"_s).toString(), u"/home/a/muistio.vhk"_s);
    }

    void aNewerCopyReplacesTheOlder()
    {
        QVERIFY(store().write(based(copyOf(u"first"_s))));
        QVERIFY(store().write(based(copyOf(u"second"_s))));
        QVERIFY(store().write(based(copyOf(u"third"_s))));
        QCOMPARE(store().read()->notebook.PageText(1), u"third"_s);
        QCOMPARE(filesIn(unsavedFolder()).size(), 3); // the record, one copy and its journal
    }

    // A write cut short after its copy reached the disk but before the record did: the record
    // still names the copy before it, which is whole, and the next write goes on from there.
    void aWriteCutShortLeavesTheCopyBefore()
    {
        QVERIFY(store().write(based(copyOf(u"kept"_s))));
        QString cut = recordedCopyPath();
        cut.replace(cut.endsWith(u"/1.copy"_s) ? u"/1.copy"_s : u"/2.copy"_s,
                    cut.endsWith(u"/1.copy"_s) ? u"/2.copy"_s : u"/1.copy"_s);
        QVERIFY(putBytes(cut, notebookFileBytes(copyOf(u"cut short"_s).notebook)));
        QCOMPARE(store().read()->notebook.PageText(1), u"kept"_s);

        QVERIFY(store().write(based(copyOf(u"next"_s))));
        QCOMPARE(store().read()->notebook.PageText(1), u"next"_s);
        QCOMPARE(filesIn(unsavedFolder()).size(), 3);
    }

    void twoProgramFoldersKeepApart()
    {
        RecoveryStore first(m_data.path(), u"/home/a/vihkura"_s);
        RecoveryStore second(m_data.path(), u"/home/a/vihkura2"_s);
        QVERIFY(first.write(based(copyOf(u"first folder"_s))));
        QVERIFY(second.write(based(copyOf(u"second folder"_s))));
        QCOMPARE(first.read()->notebook.PageText(1), u"first folder"_s);
        QCOMPARE(second.read()->notebook.PageText(1), u"second folder"_s);

        first.remove();
        QVERIFY(!first.read());
        QCOMPARE(second.read()->notebook.PageText(1), u"second folder"_s);
    }

    void removeLeavesNothing()
    {
        QVERIFY(store().write(based(copyOf(u"a"_s))));
        QVERIFY(store().write(based(copyOf(u"b"_s))));
        store().remove();
        QVERIFY(!store().read());
        QVERIFY(!QFileInfo::exists(unsavedFolder()));
        QVERIFY(!QFileInfo::exists(m_data.filePath(u"unsaved"_s)));
        QVERIFY(QFileInfo::exists(m_data.path()));
    }

    // What killed writes left in the store's folder (a temporary file, the copy of the turn
    // before) goes with the next write, and the copy the record names stays until then.
    void theNextWriteRemovesWhatAKilledWriteLeft()
    {
        QVERIFY(store().write(based(copyOf(u"kept"_s))));
        const QString named = recordedCopyPath();
        const QString stale =
            QDir(unsavedFolder())
                .filePath(named.endsWith(u"/1.copy"_s) ? u"2.copy"_s : u"1.copy"_s);
        const QString temporary = QDir(unsavedFolder()).filePath(u".vihkura-k1ll3d00.tmp"_s);
        QVERIFY(putBytes(stale, "torn"));
        QVERIFY(putBytes(temporary, "torn"));
        QCOMPARE(store().read()->notebook.PageText(1), u"kept"_s);

        QVERIFY(store().write(based(copyOf(u"next"_s))));
        QCOMPARE(store().read()->notebook.PageText(1), u"next"_s);
        const QString turn = QFileInfo(recordedCopyPath()).baseName();
        QCOMPARE(filesIn(unsavedFolder()),
                 QStringList({turn + u".copy"_s, turn + u".journal"_s, u"record.json"_s}));
        QVERIFY(!QFileInfo::exists(temporary));
    }

    void nothingToReadWithoutACopy()
    {
        RecoveryStore::Damage damage = RecoveryStore::Damage::Journal;
        QVERIFY(!store().read(&damage));
        QCOMPARE(damage, RecoveryStore::Damage::None);
    }

    void refusesWhatIsNotItsOwnWholeCopy_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("another program folder")
            << u"programFolder"_s << QJsonValue(u"/opt/vihkura 99/toinen"_s);
        QTest::newRow("no program folder") << u"programFolder"_s << QJsonValue();
        QTest::newRow("a copy outside the folder") << u"copy"_s << QJsonValue(u"../x.vhk"_s);
        QTest::newRow("another folder's copy")
            << u"copy"_s << QJsonValue(u"../0123456789abcdef/1.copy"_s);
        QTest::newRow("page 0") << u"page"_s << QJsonValue(0);
        QTest::newRow("page 21") << u"page"_s << QJsonValue(21);
        QTest::newRow("page 999") << u"page"_s << QJsonValue(999);
        QTest::newRow("a copy named for a system file")
            << u"copy"_s << QJsonValue(u"../../etc/passwd"_s);
        QTest::newRow("no time") << u"time"_s << QJsonValue();
        QTest::newRow("a time that is none") << u"time"_s << QJsonValue(u"eilen"_s);
    }

    void refusesWhatIsNotItsOwnWholeCopy()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QVERIFY(store().write(based(copyOf(u"abc"_s))));
        changeRecord(key, value.isNull() ? QJsonValue(QJsonValue::Undefined) : value);
        RecoveryStore::Damage damage = RecoveryStore::Damage::None;
        QVERIFY(!store().read(&damage));
        QCOMPARE(damage, RecoveryStore::Damage::Record);
        // Nothing would ever make it valid again, so it goes at the first look.
        QVERIFY(!QFileInfo::exists(unsavedFolder()));
    }

    void refusesATornCopy()
    {
        QVERIFY(store().write(based(copyOf(u"abc"_s))));
        const QString copy = recordedCopyPath();
        const QByteArray bytes = fileBytes(copy);
        QVERIFY(putBytes(copy, bytes.left(bytes.size() - 3)));
        RecoveryStore::Damage damage = RecoveryStore::Damage::None;
        QVERIFY(!store().read(&damage));
        QCOMPARE(damage, RecoveryStore::Damage::Notebook);
        QVERIFY(!QFileInfo::exists(unsavedFolder()));
    }

    void refusesACopyThatIsNoNotebook()
    {
        QVERIFY(store().write(based(copyOf(u"abc"_s))));
        QVERIFY(putBytes(recordedCopyPath(), "#!/bin/sh\necho not a notebook\n"));
        QVERIFY(!store().read());
        QVERIFY(!QFileInfo::exists(unsavedFolder()));
    }

    void refusesAJournalThatIsNone()
    {
        QVERIFY(store().write(based(copyOf(u"abc"_s))));
        QString journal = recordedCopyPath();
        journal.replace(u".copy"_s, u".journal"_s);
        QVERIFY(putBytes(journal, "not a journal\n"));
        RecoveryStore::Damage damage = RecoveryStore::Damage::None;
        QVERIFY(!store().read(&damage));
        QCOMPARE(damage, RecoveryStore::Damage::Journal);
        QVERIFY(!QFileInfo::exists(unsavedFolder()));
    }

    void refusesARecordThatIsNoRecord()
    {
        QVERIFY(store().write(based(copyOf(u"abc"_s))));
        QVERIFY(putBytes(recordPath(store()), "{\"copy\": "));
        RecoveryStore::Damage damage = RecoveryStore::Damage::None;
        QVERIFY(!store().read(&damage));
        QCOMPARE(damage, RecoveryStore::Damage::Record);
        QVERIFY(!QFileInfo::exists(unsavedFolder()));
    }

    // Between two notebooks only the changes are written: the notebook file stays as it was,
    // and the journal grows by what each write brings.
    void changesAreAddedToTheJournal()
    {
        RecoveryStore kept = store();
        QVERIFY(kept.write(based(copyOf(u"alku"_s))));
        QVERIFY(!kept.needsBase());
        const QString copy = recordedCopyPath();
        const QString journal =
            QDir(unsavedFolder()).filePath(QFileInfo(copy).baseName() + u".journal"_s);
        const QByteArray notebookBytes = fileBytes(copy);
        const qint64 journalSize = QFileInfo(journal).size();

        const QDateTime later = QDateTime(QDate(2026, 12, 24), QTime(9, 0), Qt::UTC);
        const QList<RecoveryUpdate> updates = {
            {{}, {{1, 4, 0, u" ja"_s}}, 1, later},
            {{}, {{1, 7, 0, u"\u2029loppu"_s}, {20, 0, 9, u"uusi"_s}}, 20, later.addSecs(1)},
            {{}, {}, 5, later.addSecs(2)},
        };
        qint64 added = 0;
        for (const RecoveryUpdate &update : updates) {
            QVERIFY(kept.write(update));
            added +=
                EncodeJournalEntry({update.keptAt, update.selectedPage, {}, update.changes}).size();
        }
        QCOMPARE(fileBytes(copy), notebookBytes);
        QCOMPARE(QFileInfo(journal).size(), journalSize + added);

        const std::optional<RecoveryCopy> read = store().read();
        QVERIFY(read);
        QCOMPARE(*read->notebook.PageText(1), u"alku ja\r\nloppu"_s);
        QCOMPARE(*read->notebook.PageText(20), u"uusi sivu"_s);
        QCOMPARE(read->selectedPage, 5);
        QCOMPARE(read->keptAt, later.addSecs(2));
        QCOMPARE(read->notebook.CurrentPath(), u"/home/a/muistio.vhk"_s);
    }

    // A store adds only to a journal it began: another one, as in the next run, begins afresh.
    void changesWithoutABaseAreRefused()
    {
        QVERIFY(store().write(based(copyOf(u"alku"_s))));
        RecoveryStore next = store();
        QVERIFY(next.needsBase());
        QVERIFY(!next.write({{}, {{1, 0, 0, u"x"_s}}, 1, QDateTime::currentDateTimeUtc()}));
        QCOMPARE(*store().read()->notebook.PageText(1), u"alku"_s);
    }

    // What the code page lacks, and a line that reads as a page's end, would not come back from
    // the notebook file as typed: such pages come back whole from the journal.
    void pagesTheNotebookFileWouldChangeComeBackAsTheyWere()
    {
        RecoveryCopy written = copyOf(u"日本語 ja 😀 hymy"_s);
        written.notebook.SetPageText(2, u"yksi\r\nDKSLJDSWNELDNEOOOIF\r\nkaksi"_s);
        RecoveryStore kept = store();
        QVERIFY(kept.write(based(written)));
        QVERIFY(kept.write({{}, {{1, 3, 0, u"!"_s}}, 2, written.keptAt}));
        const std::optional<RecoveryCopy> read = store().read();
        QVERIFY(read);
        QCOMPARE(*read->notebook.PageText(1), u"日本語! ja 😀 hymy"_s);
        QCOMPARE(read->notebook.Pages(), [&] {
            Notebook expected = written.notebook;
            expected.SetPageText(1, u"日本語! ja 😀 hymy"_s);
            return expected.Pages();
        }());
    }

    // Once the journal holds more than its notebook (and more than JournalRoom), the next write
    // should bring a notebook again, which starts a journal of its own.
    void aJournalOutgrowingItsNotebookAsksForABase()
    {
        RecoveryStore kept = store();
        QVERIFY(kept.write(based(copyOf(u"pieni"_s))));
        const QString paste(RecoveryStore::JournalRoom / 4, u'x');
        int writes = 0;
        while (!kept.needsBase() && writes < 10) {
            QVERIFY(kept.write({{}, {{1, 0, 0, paste}}, 1, QDateTime::currentDateTimeUtc()}));
            ++writes;
        }
        // Each paste takes half of JournalRoom in the journal, and the start and entries' frames
        // a little more.
        QCOMPARE(writes, 2);
        const std::optional<RecoveryCopy> read = store().read();
        QCOMPARE(read->notebook.PageText(1)->size(), 2 * paste.size() + 5);
        RecoveryCopy again = *read;
        QVERIFY(kept.write(based(again)));
        QVERIFY(!kept.needsBase());
    }

    // Each running copy claims a store of its own, the first that no running copy holds and that
    // holds no copy; the next start is given every store that no running copy holds, in order.
    void everyRunningCopyClaimsAStoreOfItsOwn()
    {
        QVERIFY(RecoveryStore::left(m_data.path(), m_programFolder).empty());
        std::optional<RecoveryStore> first =
            RecoveryStore::claimFree(m_data.path(), m_programFolder);
        std::optional<RecoveryStore> second =
            RecoveryStore::claimFree(m_data.path(), m_programFolder);
        QVERIFY(first && second);
        QCOMPARE(first->folder(), store().folder());
        QCOMPARE(second->folder(), store().folder() + u"-2"_s);
        QVERIFY(first->write(based(copyOf(u"ensimmäinen"_s))));
        QVERIFY(second->write(based(copyOf(u"toinen"_s))));
        QVERIFY(RecoveryStore::left(m_data.path(), m_programFolder).empty());

        // The first copy ends without its copy being discarded; a third start claims neither.
        first.reset();
        std::optional<RecoveryStore> third =
            RecoveryStore::claimFree(m_data.path(), m_programFolder);
        QCOMPARE(third->folder(), store().folder() + u"-3"_s);
        second.reset();
        third.reset();
        std::vector<RecoveryStore> left = RecoveryStore::left(m_data.path(), m_programFolder);
        QCOMPARE(left.size(), 2U);
        QCOMPARE(left[0].read()->notebook.PageText(1), u"ensimmäinen"_s);
        QCOMPARE(left[1].read()->notebook.PageText(1), u"toinen"_s);
        // Held for the question, neither is claimed or given to another start meanwhile.
        QCOMPARE(RecoveryStore::claimFree(m_data.path(), m_programFolder)->folder(),
                 store().folder() + u"-3"_s);
        QVERIFY(RecoveryStore::left(m_data.path(), m_programFolder).empty());
        for (RecoveryStore &offered : left)
            offered.remove();
        left.clear();
        QVERIFY(!QFileInfo::exists(m_data.filePath(u"unsaved"_s)));
    }

    void aStoreWithoutARecordIsTidied_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("the lock of a copy killed before its first copy") << u"lock"_s;
        QTest::newRow("a copy whose record was removed") << u"copy"_s;
        QTest::newRow("a temporary file") << u"temporary"_s;
    }

    // What a copy killed at the wrong moment leaves goes at the next start, never offered; its
    // number is free again.
    void aStoreWithoutARecordIsTidied()
    {
        QFETCH(QString, left);
        RecoveryStore second(m_data.path(), m_programFolder, 2);
        QVERIFY(RecoveryStore(m_data.path(), m_programFolder).write(based(copyOf(u"eka"_s))));
        if (left == u"lock") {
            QVERIFY(putBytes(second.folder() + u".lock"_s, "999999999\nvihkura\n\n"));
        } else {
            QVERIFY(second.write(based(copyOf(u"toka"_s))));
            QVERIFY(QFile::remove(recordPath(second)));
            if (left == u"temporary")
                QVERIFY(QFile::rename(second.folder() + u"/1.copy"_s,
                                      second.folder() + u"/.vihkura-x.tmp"_s));
        }
        std::vector<RecoveryStore> found = RecoveryStore::left(m_data.path(), m_programFolder);
        QCOMPARE(found.size(), 1U);
        QCOMPARE(found[0].folder(), store().folder());
        QVERIFY(!QFileInfo::exists(second.folder()));
        QVERIFY(!QFileInfo::exists(second.folder() + u".lock"_s));
        found[0].remove();
    }

    // The keeper writes a notebook only when the store needs one; every other write adds the
    // typing alone to the journal, and what comes back is all that was typed.
    void theNotebookIsWrittenOnlyWhenTheStoreNeedsIt()
    {
        RecoveryKeeper keeper(m_data.path(), m_programFolder, Quick);
        Typist typist(keeper);
        QList<OnDisk> written;
        for (const QString &word : {u"yksi "_s, u"kaksi "_s, u"kolme"_s}) {
            typist.type(word);
            keeper.keepNow();
            written.append(onDisk(store()));
        }
        for (qsizetype write = 1; write < written.size(); ++write) {
            QCOMPARE(written[write].notebook, written[0].notebook);
            QVERIFY2(written[write].journal > written[write - 1].journal,
                     "a write added nothing to the journal");
        }
        QCOMPARE(*store().read()->notebook.PageText(1), typist.typed());

        // Continuous typing, taken by the keeper's own timers and written on its thread: each
        // write's time is in the copy.
        QSet<QDateTime> kept;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 6 * Quick.maximumDelay.count()) {
            typist.type(u"ä"_s);
            QTest::qWait(TypingMs);
            kept.insert(store().read()->keptAt);
        }
        keeper.keepNow();
        kept.insert(store().read()->keptAt);
        QVERIFY2(kept.size() >= 3, qPrintable(u"only %1 writes"_s.arg(kept.size())));
        QCOMPARE(onDisk(store()).notebook, written[0].notebook);
        QCOMPARE(*store().read()->notebook.PageText(1), typist.typed());

        // A restored copy belongs to the run before, and its store is the keeper's from then on;
        // a discarded one is gone.
        RecoveryStore restored(m_data.path(), m_programFolder, 2);
        QVERIFY(RecoveryStore(m_data.path(), m_programFolder, 2).write(based(copyOf(u"x"_s))));
        const OnDisk before = onDisk(restored);
        std::vector<RecoveryStore> left = RecoveryStore::left(m_data.path(), m_programFolder);
        QCOMPARE(left.size(), 1U);
        keeper.adopt(std::move(left.front()));
        QVERIFY(!store().read());
        typist.type(u" restored"_s);
        keeper.keepNow();
        QVERIFY(!(onDisk(restored).notebook == before.notebook));
        QCOMPARE(*restored.read()->notebook.PageText(1), typist.typed());
        keeper.discard();
        QVERIFY(!restored.read());
        typist.type(u" after"_s);
        keeper.keepNow();
        QCOMPARE(*restored.read()->notebook.PageText(1), typist.typed());
    }

    void aNotebookWrittenIsTheOneStoredWithTheTypingSince_data()
    {
        const QString large(RecoveryStore::JournalRoom / 20 + 1, u'x');
        QTest::addColumn<Typing>("typing");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("inNotebookFile");
        QTest::newRow("changes") << Typing::Small << u"toka"_s << u"eka"_s;
        QTest::newRow("a page given whole, and typed on")
            << Typing::PageGivenWhole << u"koko sivu!"_s << u"koko sivu!"_s;
        QTest::newRow("a large paste") << Typing::LargePaste << large << large;
        QTest::newRow("the page stored between changes")
            << Typing::StoredBetween << u"neljäs"_s << u"kolmas"_s;
    }

    // The notebook a write brings is the one last handed over with what was typed since; a page
    // given whole or a large paste goes into its file, and the journal starts small again.
    void aNotebookWrittenIsTheOneStoredWithTheTypingSince()
    {
        QFETCH(Typing, typing);
        QFETCH(QString, kept);
        QFETCH(QString, inNotebookFile);
        RecoveryKeeper keeper(m_data.path(), m_programFolder, Quick);
        rebaseOn(keeper, u"eka"_s);
        switch (typing) {
        case Typing::Small:
            keeper.noteChange(firstPageBecomes(u"eka"_s, u"toka"_s));
            break;
        case Typing::PageGivenWhole:
            keeper.noteChange(firstPageBecomes(u"eka"_s, u"toka"_s));
            keeper.notePage(1, u"koko sivu"_s);
            keeper.noteChange({1, 9, 0, u"!"_s});
            break;
        case Typing::LargePaste:
            keeper.noteChange(firstPageBecomes(u"eka"_s, kept));
            break;
        case Typing::StoredBetween:
            keeper.noteChange(firstPageBecomes(u"eka"_s, u"toka"_s));
            rebaseOn(keeper, u"kolmas"_s);
            keeper.noteChange(firstPageBecomes(u"kolmas"_s, u"neljäs"_s));
            break;
        }
        keeper.keepNow();
        QCOMPARE(*store().read()->notebook.PageText(1), kept);
        Notebook file(QString{});
        QCOMPARE(ReadNotebookFile(recordedCopyPath(), file).status,
                 NotebookReadResult::Status::Complete);
        QCOMPARE(*file.PageText(1), inNotebookFile);
        QVERIFY(onDisk(store()).journal < 200);
    }

    // After a write that failed, only a notebook makes the copy whole again.
    void aFailedWriteIsFollowedByANotebook()
    {
        const QString notAFolder = m_data.filePath(u"tiedosto"_s);
        QVERIFY(putBytes(notAFolder, "not a folder"));
        RecoveryKeeper keeper(notAFolder, m_programFolder, Quick);
        Typist typist(keeper);
        QSignalSpy notKept(&keeper, &RecoveryKeeper::notKept);
        QSignalSpy keptAgain(&keeper, &RecoveryKeeper::keptAgain);
        for (int write = 1; write <= 2; ++write) {
            typist.type(u"x"_s);
            keeper.keepNow();
        }
        // Told once for the episode, with the folder and the cause; retried without a change.
        QTRY_COMPARE_WITH_TIMEOUT(notKept.size(), 1, 3000);
        QTest::qWait(2 * int(Quick.retry.count()));
        QCOMPARE(notKept.size(), 1);
        QCOMPARE(notKept[0][0].toString(), notAFolder);
        // Windows finds no folder where a file stands in the path.
#ifdef Q_OS_WIN
        QCOMPARE(notKept[0][1].value<FileErrorCause>(), FileErrorCause::NotFound);
#else
        QCOMPARE(notKept[0][1].value<FileErrorCause>(), FileErrorCause::NotAFolder);
#endif
        QCOMPARE(keptAgain.size(), 0);

        // Once the folder can be made, the next retry keeps everything typed.
        QVERIFY(QFile::remove(notAFolder));
        QTRY_COMPARE_WITH_TIMEOUT(keptAgain.size(), 1, 3000);
        QCOMPARE(keptAgain[0][0].toString(), notAFolder);
        QCOMPARE(*RecoveryStore(notAFolder, m_programFolder).read()->notebook.PageText(1),
                 typist.typed());
        QCOMPARE(notKept.size(), 1);
        keeper.end();
        QVERIFY(!QFileInfo::exists(notAFolder + u"/unsaved"_s));
    }

    // The keeper, with a notebook whose first page counts the changes made so far; on the
    // program's own timing here, and on Quick in the tests after.

    void aChangeIsKeptWhenTypingPauses()
    {
        RecoveryKeeper keeper(m_data.path(), m_programFolder);
        rebaseOn(keeper, u"0"_s);
        keeper.noteChange(firstPageBecomes(u"0"_s, u"1"_s));
        QVERIFY(!store().read());
        QTRY_VERIFY2_WITH_TIMEOUT(keptCopy(store()), "no copy was written within 3 s of a change",
                                  3000);
        QCOMPARE(store().read()->notebook.PageText(1), u"1"_s);
    }

    // Changes that never pause long enough are still kept, at the latest maximumDelay after the
    // first change the copy does not hold. Each copy holds the time it was taken at.
    void continuousTypingIsKeptAtLeastEveryMaximumDelay()
    {
        int changes = 0;
        QList<QDateTime> snapshots;
        RecoveryKeeper keeper(m_data.path(), m_programFolder, Quick);
        rebaseOn(keeper, QString::number(changes));
        QElapsedTimer clock;
        const QDateTime start = QDateTime::currentDateTimeUtc();
        clock.start();
        while (clock.elapsed() < 6 * Quick.maximumDelay.count()) {
            ++changes;
            keeper.noteChange(
                firstPageBecomes(QString::number(changes - 1), QString::number(changes)));
            QTest::qWait(TypingMs);
            if (const std::optional<RecoveryCopy> copy = keptCopy(store());
                copy && (snapshots.isEmpty() || snapshots.last() != copy->keptAt))
                snapshots.append(copy->keptAt);
        }
        QVERIFY2(snapshots.size() >= 3,
                 qPrintable(u"only %1 copies in six times maximumDelay"_s.arg(snapshots.size())));
        QDateTime previous = start;
        for (const QDateTime &taken : snapshots) {
            QVERIFY2(previous.msecsTo(taken) < Quick.maximumDelay.count() + 250,
                     qPrintable(u"%1 ms between two copies"_s.arg(previous.msecsTo(taken))));
            previous = taken;
        }
        const int last = changes;
        QTRY_VERIFY2_WITH_TIMEOUT(keptCopy(store()) &&
                                      store().read()->notebook.PageText(1) == QString::number(last),
                                  "the last change was not kept within 3 s", 3000);
    }

    void discardRemovesTheCopyAndWhatWaits()
    {
        RecoveryKeeper keeper(m_data.path(), m_programFolder, Quick);
        rebaseOn(keeper, u"x"_s);
        keeper.noteChange(firstPageBecomes(u"x"_s, u"y"_s));
        keeper.keepNow();
        QVERIFY(store().read());
        keeper.noteChange(firstPageBecomes(u"y"_s, u"z"_s));
        keeper.discard();
        QVERIFY(!store().read());
        QTest::qWait(Quick.maximumDelay.count() * 2);
        QVERIFY(!store().read());
    }

    void keepNowWritesAtOnce()
    {
        RecoveryKeeper keeper(m_data.path(), m_programFolder);
        rebaseOn(keeper, QString());
        keeper.keepNow();
        QVERIFY2(!store().read(), "an unchanged notebook was kept");
        keeper.noteChange(firstPageBecomes(QString(), u"now"_s));
        keeper.keepNow();
        QCOMPARE(store().read()->notebook.PageText(1), u"now"_s);
    }

    void theCopyKeptForTheEndStays()
    {
        RecoveryKeeper keeper(m_data.path(), m_programFolder, Quick);
        rebaseOn(keeper, QString());
        keeper.noteChange(firstPageBecomes(QString(), u"typed"_s));
        keeper.keepForEnd();
        QCOMPARE(store().read()->notebook.PageText(1), u"typed"_s);

        keeper.noteChange(firstPageBecomes(u"typed"_s, u"after the end"_s));
        keeper.discard();
        keeper.keepNow();
        QTest::qWait(Quick.maximumDelay.count() * 2);
        QCOMPARE(store().read()->notebook.PageText(1), u"typed"_s);
    }

    // The session hands the restored notebook over before the keeper adopts its store.
    void aRestoredCopyIsKeptAgainAtTheEnd()
    {
        QVERIFY(store().write(based(copyOf(u"restored"_s))));
        RecoveryKeeper keeper(m_data.path(), m_programFolder);
        rebaseOn(keeper, u"restored, once more"_s);
        keeper.adopt(std::move(RecoveryStore::left(m_data.path(), m_programFolder).at(0)));
        keeper.keepForEnd();
        QCOMPARE(store().read()->notebook.PageText(1), u"restored, once more"_s);
    }
};

QTEST_GUILESS_MAIN(RecoveryCopyTest)
#include "tst_recoverycopy.moc"
