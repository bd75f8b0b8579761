// The journal of a recovery copy on its own: entries encoded and replayed over a notebook, each
// whole or not at all, against the same changes made with plain QString::replace; entries cut
// short or damaged; changes that do not fit; typing and Backspace joined into one change.

#include "editorlines.h"
#include "notebook.h"
#include "recoveryjournal.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime Time(QDate(2026, 12, 24), QTime(18, 0, 0, 125), Qt::UTC);

Notebook notebookWith(const QString &firstPage)
{
    Notebook notebook(u"/home/a/muistio.vhk"_s);
    notebook.SetPageText(1, firstPage);
    return notebook;
}

QByteArray journalOf(const QList<JournalEntry> &entries)
{
    QByteArray journal = JournalStart();
    for (const JournalEntry &entry : entries)
        journal += EncodeJournalEntry(entry);
    return journal;
}

// An entry made by hand around payload, with its length and a checksum that holds.
QByteArray framed(const QByteArray &payload)
{
    QByteArray entry;
    QDataStream(&entry, QIODevice::WriteOnly) << quint32(payload.size());
    entry += QCryptographicHash::hash(payload, QCryptographicHash::Sha256).left(8);
    return entry + payload;
}

// The process's address space is held to what it takes now and a little more, for as long as
// this lives: a read that asks for hundreds of megabytes fails, where it would pass unnoticed.
// Windows has no such limit, and the reads there run as they are.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit([[maybe_unused]] qint64 room)
    {
#ifdef Q_OS_UNIX
        ::getrlimit(RLIMIT_AS, &m_before);
        QFile status(u"/proc/self/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:")) {
                const qint64 used = line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
                rlimit limited = m_before;
                limited.rlim_cur = rlim_t(used + room);
                m_set = ::setrlimit(RLIMIT_AS, &limited) == 0;
            }
        }
#endif
    }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;
    ~AddressSpaceLimit()
    {
#ifdef Q_OS_UNIX
        if (m_set)
            ::setrlimit(RLIMIT_AS, &m_before);
#endif
    }
    bool isSet() const
    {
        return m_set;
    }

private:
#ifdef Q_OS_UNIX
    rlimit m_before = {};
#endif
    bool m_set = false;
};

} // namespace

class RecoveryJournalTest : public QObject
{
    Q_OBJECT

private slots:
    // Random changes over a few pages, some entries of many, typed about as a user types and now
    // and then far from the change before: what the journal gives back is what the same changes
    // give made one at a time on the page's text as the editor holds it.
    void replayMakesTheChangesOnTheirPages()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        const QStringList pieces = {u"ä"_s, u"€"_s,    u"\u2029"_s, u"\u2028"_s,
                                    u"x"_s, u"abc "_s, u"😀"_s,      u"rivi\u2029toinen"_s};
        Notebook start(u"/home/a/muistio.vhk"_s);
        start.SetPageText(1, u"eka\r\ntoka\rkolmas\nneljäs"_s.repeated(50));
        start.SetPageText(7, u"seitsemäs"_s);
        std::array<QString, Notebook::PageCount + 1> expected;
        for (int page = 1; page <= Notebook::PageCount; ++page)
            expected[page] = InEditorLines(start.PageText(page).value_or(QString()));

        QList<JournalEntry> entries;
        qsizetype position = 0;
        for (int entry = 0; entry < 60; ++entry) {
            JournalEntry made{Time.addSecs(entry), 1 + int(random.bounded(20)), {}, {}};
            for (int change = int(random.bounded(6)); change >= 0; --change) {
                const int page = std::array{1, 1, 1, 7, 12}[random.bounded(5)];
                QString &text = expected[page];
                position = random.bounded(4) == 0 ? random.bounded(text.size() + 1)
                                                  : std::min(position, text.size());
                const qsizetype removed = random.bounded(std::min<qsizetype>(
                    text.size() - position + 1, random.bounded(3) == 0 ? 40 : 2));
                const QString added =
                    random.bounded(3) == 0 ? QString() : pieces[random.bounded(int(pieces.size()))];
                text.replace(position, removed, added);
                made.changes.append({page, position, removed, added});
                position += added.size();
            }
            entries.append(made);
        }

        Notebook notebook = start;
        const std::optional<ReplayedJournal> replayed = ReplayJournal(journalOf(entries), notebook);
        QVERIFY2(replayed, qPrintable(u"seed %1"_s.arg(seed)));
        QCOMPARE(replayed->keptAt, entries.last().keptAt);
        QCOMPARE(replayed->selectedPage, entries.last().selectedPage);
        for (const int page : {1, 7, 12}) {
            QVERIFY2(notebook.PageText(page) == WithCrLfLineBreaks(expected[page]),
                     qPrintable(u"page %1, seed %2"_s.arg(page).arg(seed)));
        }
        // A page no change reached stays exactly as it was.
        QCOMPARE(*notebook.PageText(20), *start.PageText(20));
    }

    // A page given whole comes back exactly, with the changes after it made on it.
    void pagesGivenWholeComeBackAsTheyWere()
    {
        Notebook notebook = notebookWith(u"vanha"_s);
        const QString whole = u"日本語 😀\r\nDKSLJDSWNELDNEOOOIF\r\nloppu"_s;
        const std::optional<ReplayedJournal> replayed = ReplayJournal(
            journalOf({{Time, 3, {{3, whole}}, {}},
                       {Time.addSecs(1), 3, {}, {{3, 0, 0, u"alku "_s}, {1, 5, 0, u"!"_s}}}}),
            notebook);
        QVERIFY(replayed);
        QCOMPARE(*notebook.PageText(3), u"alku "_s + whole);
        QCOMPARE(*notebook.PageText(1), u"vanha!"_s);
    }

    // What a kill leaves of the last entry, or a disk gives back wrong, ends the replay there:
    // every entry before it still counts.
    void aDamagedEntryEndsTheReplay_data()
    {
        QTest::addColumn<int>("cutFromEnd");
        QTest::addColumn<int>("changedFromEnd");
        QTest::addColumn<QByteArray>("appended");
        QTest::newRow("the last entry's last byte missing") << 1 << 0 << QByteArray();
        QTest::newRow("cut inside its payload") << 9 << 0 << QByteArray();
        QTest::newRow("cut inside its checksum") << 0 << 0 << QByteArray();
        QTest::newRow("a byte of its text changed") << 0 << 2 << QByteArray();
        QTest::newRow("zeros after it") << -1 << 0 << QByteArray(4096, '\0');
        QTest::newRow("a length larger than the file") << -1 << 0 << QByteArray("\x7f\xff\xff\xff");
    }

    void aDamagedEntryEndsTheReplay()
    {
        QFETCH(int, cutFromEnd);
        QFETCH(int, changedFromEnd);
        QFETCH(QByteArray, appended);
        const QByteArray whole =
            journalOf({{Time, 2, {}, {{1, 5, 0, u" ja"_s}}}, {Time.addSecs(1), 4, {}, {}}});
        const JournalEntry last{Time.addSecs(2), 9, {}, {{1, 0, 5, u"UUSI"_s}}};
        const QByteArray lastBytes = EncodeJournalEntry(last);
        QByteArray journal = whole + lastBytes;
        if (cutFromEnd > 0)
            journal.chop(cutFromEnd);
        if (cutFromEnd == 0 && changedFromEnd == 0)
            journal.chop(lastBytes.size() - 6);
        if (changedFromEnd > 0)
            journal[journal.size() - changedFromEnd] = 'Z';
        if (cutFromEnd < 0)
            journal += appended;
        Notebook notebook = notebookWith(u"vihko"_s);
        const std::optional<ReplayedJournal> replayed = ReplayJournal(journal, notebook);
        QVERIFY(replayed);
        if (cutFromEnd < 0) {
            // The damage follows the last entry, which is whole.
            QCOMPARE(*notebook.PageText(1), u"UUSI ja"_s);
            QCOMPARE(replayed->selectedPage, 9);
        } else {
            QCOMPARE(*notebook.PageText(1), u"vihko ja"_s);
            QCOMPARE(replayed->selectedPage, 4);
            QCOMPARE(replayed->keptAt, Time.addSecs(1));
        }
    }

    // Lengths and counts that claim more than their entry holds, with a checksum that holds
    // nonetheless (as a disk that gives back another file's bytes might): the entry is refused
    // before anything is made for what it claims, under an address space far smaller than the
    // claim, and the entries before it still count.
    void lengthsBeyondTheEntryAskForNothing_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<quint32>("count");
        const auto item = [](quint8 kind, const auto &...numbers) {
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream << kind << quint8(1);
            (stream << ... << numbers);
            return bytes;
        };
        QTest::newRow("a page's text of 256 M characters")
            << item(1, quint32(1) << 28) << quint32(1);
        QTest::newRow("a page's text of 2 G characters")
            << item(1, quint32(0x7fffffff)) << quint32(1);
        QTest::newRow("a page's text of 4 G characters")
            << item(1, quint32(0xffffffff)) << quint32(1);
        QTest::newRow("added text of 256 M characters")
            << item(2, quint32(0), quint32(0), quint32(1) << 28) << quint32(1);
        QTest::newRow("a text one character longer than the entry")
            << item(1, quint32(2)) + QByteArray("a\0", 2) << quint32(1);
        QTest::newRow("4 G items in an entry of none") << QByteArray() << quint32(0xffffffff);
        QTest::newRow("a removal of 4 G characters")
            << item(2, quint32(0), quint32(0xffffffff), quint32(0)) << quint32(1);
        QTest::newRow("a position of 4 G characters")
            << item(2, quint32(0xffffffff), quint32(0), quint32(0)) << quint32(1);
    }

    void lengthsBeyondTheEntryAskForNothing()
    {
        QFETCH(QByteArray, items);
        QFETCH(quint32, count);
        QByteArray payload;
        QDataStream(&payload, QIODevice::WriteOnly)
            << qint64(Time.toMSecsSinceEpoch()) << quint8(5) << count;
        const QByteArray journal =
            journalOf({{Time, 2, {}, {{1, 5, 0, u" ja"_s}}}}) + framed(payload + items);
        Notebook notebook = notebookWith(u"vihko"_s);
        std::optional<ReplayedJournal> replayed;
        {
            const AddressSpaceLimit limit(qint64(96) << 20);
#ifdef Q_OS_UNIX
            QVERIFY2(limit.isSet(), "the address space could not be limited");
#endif
            replayed = ReplayJournal(journal, notebook);
        }
        QVERIFY(replayed);
        QCOMPARE(replayed->selectedPage, 2);
        QCOMPARE(*notebook.PageText(1), u"vihko ja"_s);
    }

    // An entry whose change reaches beyond its page is none of this page's: neither it nor any
    // part of it is made, and nothing after it.
    void aChangeThatDoesNotFitEndsTheReplay_data()
    {
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("removed");
        // The page holds "bavihko" when the change comes.
        QTest::newRow("after the end") << qsizetype(8) << qsizetype(0);
        QTest::newRow("removing past the end") << qsizetype(3) << qsizetype(5);
    }

    void aChangeThatDoesNotFitEndsTheReplay()
    {
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, removed);
        Notebook notebook = notebookWith(u"vihko"_s);
        const std::optional<ReplayedJournal> replayed = ReplayJournal(
            journalOf({{Time, 2, {}, {{1, 0, 0, u"a"_s}}},
                       {Time.addSecs(1), 3, {}, {{1, 0, 0, u"b"_s}, {1, position, removed, {}}}},
                       {Time.addSecs(2), 4, {}, {{1, 0, 0, u"c"_s}}}}),
            notebook);
        QVERIFY(replayed);
        QCOMPARE(*notebook.PageText(1), u"avihko"_s);
        QCOMPARE(replayed->selectedPage, 2);
    }

    void whatIsNoJournalIsRefused()
    {
        Notebook notebook = notebookWith(u"vihko"_s);
        QVERIFY(!ReplayJournal("DKSLJDSWNELDNEOOOIF\r\n", notebook));
        QVERIFY(!ReplayJournal({}, notebook));
        QCOMPARE(*notebook.PageText(1), u"vihko"_s);
        const std::optional<ReplayedJournal> empty = ReplayJournal(JournalStart(), notebook);
        QVERIFY(empty);
        QCOMPARE(empty->selectedPage, 0);
        QCOMPARE(*notebook.PageText(1), u"vihko"_s);
    }

    // Letters typed one after another, and Backspace over them, make one change; anything else
    // is a change of its own.
    void typingIsJoinedIntoOneChange_data()
    {
        QTest::addColumn<QList<PageChange>>("typed");
        QTest::addColumn<QList<PageChange>>("joined");
        const PageChange a{1, 10, 0, u"a"_s};
        QTest::newRow("letters in a row")
            << QList<PageChange>{a, {1, 11, 0, u"b"_s}, {1, 12, 0, u"c"_s}}
            << QList<PageChange>{{1, 10, 0, u"abc"_s}};
        QTest::newRow("typed, then Backspace")
            << QList<PageChange>{a, {1, 11, 0, u"b"_s}, {1, 11, 1, {}}} << QList<PageChange>{a};
        QTest::newRow("Backspace beyond the typing")
            << QList<PageChange>{a, {1, 9, 2, {}}} << QList<PageChange>{a, {1, 9, 2, {}}};
        QTest::newRow("elsewhere on the page")
            << QList<PageChange>{a, {1, 3, 0, u"b"_s}} << QList<PageChange>{a, {1, 3, 0, u"b"_s}};
        QTest::newRow("the same place on another page")
            << QList<PageChange>{a, {2, 11, 0, u"b"_s}} << QList<PageChange>{a, {2, 11, 0, u"b"_s}};
        QTest::newRow("a selection typed over")
            << QList<PageChange>{a, {1, 11, 4, u"b"_s}} << QList<PageChange>{a, {1, 11, 4, u"b"_s}};
    }

    void typingIsJoinedIntoOneChange()
    {
        QFETCH(QList<PageChange>, typed);
        QFETCH(QList<PageChange>, joined);
        QList<PageChange> changes;
        for (const PageChange &change : typed)
            AppendChange(changes, change);
        QCOMPARE(changes.size(), joined.size());
        for (qsizetype i = 0; i < changes.size(); ++i) {
            QCOMPARE(changes[i].page, joined[i].page);
            QCOMPARE(changes[i].position, joined[i].position);
            QCOMPARE(changes[i].removed, joined[i].removed);
            QCOMPARE(changes[i].added, joined[i].added);
        }
    }
};

QTEST_GUILESS_MAIN(RecoveryJournalTest)
#include "tst_recoveryjournal.moc"
