// Kills the real main window with SIGKILL at random moments while it is being typed into (the
// typing probe), and after every kill starts the window again on the same folders, answers Yes
// to its question and checks what comes back: everything typed up to about a second before the
// kill (KeptWithinMs), byte for byte and on the page it was typed on, and never more than was
// typed. A torn copy would not be offered, so a missing question after that long fails the run
// as well. Once the restored notebook is settled (No at Exit), nothing of the kill may be left.
// The typing goes into an empty page of a new notebook, or into the middle of a page of one or
// ten megabytes of a notebook file that the probe opens first; then the rest of the page and the
// file's other pages must come back as they were, and so must the file's path.
// Each row's summary tells how long before its kill the oldest key lost was typed.

#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "mainwindow/ohjelma.h"
#include "platform/dialogs.h"
#include "recovery/recoverycopy.h"
#include "support/testplatform.h"
#include "typingscript.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs at the same time, each with folders of its own.
constexpr int Lanes = 8;
constexpr qint64 LatestKillMs = 2500;
// How far back from the kill everything typed must be in the copy: "about a second". A copy is
// due half a second after the first change it lacks, and its write syncs the copy, the record
// and their folder; on a loaded machine those syncs alone have taken over half a second, so the
// test allows half a second more than the second it aims at.
constexpr qint64 KeptWithinMs = 1500;

// The line a large page is made of, with letters beyond ASCII that the code page holds.
const QString PageLine = u"Tänään: kauppa, posti ja kirjasto; hinta 5 € ja 20 %.\r\n"_s;

// A page of about size characters, whole lines of PageLine.
QString largePage(qsizetype size)
{
    return PageLine.repeated(size / PageLine.size());
}

// What the notebook file holds on the pages other than the large one: a short note on every
// third page, the others empty.
QString otherPage(int page)
{
    return page % 3 == 0 ? u"Sivu %1: maito, leipä ja 2 €\r\nsoita äidille"_s.arg(page) : QString();
}

struct Logged
{
    qint64 ms = 0;
    qsizetype typed = 0;
};

struct ProbeLog
{
    qsizetype caret = -1; // where the typing went into an opened page; -1 when not logged
    QList<Logged> keys;
};

ProbeLog readLog(const QString &path)
{
    QFile file(path);
    ProbeLog log;
    if (!file.open(QIODevice::ReadOnly))
        return log;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 2)
            continue;
        if (fields[0] == "caret")
            log.caret = fields[1].toLongLong();
        else
            log.keys.append({fields[0].toLongLong(), fields[1].toLongLong()});
    }
    return log;
}

struct Run
{
    int number = 0;
    QTemporaryDir folder;
    QProcess probe;
    int page = 1;
    quint32 seed = 0;
    qint64 killAt = 0; // monotonic ms
    qint64 killedAt = 0;

    QString programFolder() const { return folder.filePath(u"program"_s); }
    QString dataFolder() const { return folder.filePath(u"data"_s); }
    QString logPath() const { return folder.filePath(u"typed.log"_s); }
    // The notebook file the probe opens, for a row with a large page.
    QString notebookPath() const { return folder.filePath(u"kauppa.vhk"_s); }
};

} // namespace

class KillTypingTest : public QObject
{
    Q_OBJECT

private slots:
    void killedTypingComesBack_data();
    void killedTypingComesBack();

private:
    // Starts the next window on the run's folders and checks what it restores.
    void check(Run &run);

    // The page typed into as it was before the typing: empty, or the large page of the file.
    QString m_before;

    struct Tally
    {
        int failures = 0;
        int restored = 0;
        qint64 sent = 0;
        qint64 recovered = 0;
        qint64 required = 0;
        qint64 oldestLoss = 0;
    };
    Tally m_tally;
};

void KillTypingTest::check(Run &run)
{
    const ProbeLog log = readLog(run.logPath());
    const qsizetype typed = log.keys.isEmpty() ? 0 : log.keys.last().typed;
    qsizetype required = 0;
    for (const Logged &line : log.keys) {
        if (line.ms <= run.killedAt - KeptWithinMs)
            required = line.typed;
    }
    m_tally.sent += typed;
    m_tally.required += required;
    const QList<faults::TypedKey> script = faults::typingScript(run.seed, int(typed));
    const auto fail = [&](const QString &why) {
        ++m_tally.failures;
        qWarning("run %d (seed %u, page %d, %lld keys typed, %lld required): %s", run.number,
                 run.seed, run.page, qlonglong(typed), qlonglong(required), qPrintable(why));
    };

    // The typing went in at the start of the line nearest the middle of an opened page.
    const bool opened = !m_before.isEmpty();
    const qsizetype caret = opened ? log.caret : 0;
    if (opened && (caret < 0 || caret % PageLine.size() != 0 ||
                   std::abs(caret - m_before.size() / 2) > PageLine.size())) {
        fail(u"the typing went in at %1, not at the start of the line nearest the middle of %2 "
             "characters"_s.arg(caret)
                 .arg(m_before.size()));
        return;
    }

    TestPlatform test(run.folder.filePath(u"printed.pdf"_s));
    const bool kept = RecoveryStore(run.dataFolder(), run.programFolder()).read().has_value();
    if (kept)
        test.dialogs.queueAnswer(Dialogs::Answer::Yes);
    Ohjelma next(test.platform, run.programFolder(), run.dataFolder());
    next.startUp({});

    // Ended normally (with No to saving a restored notebook), the window leaves nothing of the
    // kill behind, not even what a write cut short left.
    const auto settle = [&] {
        if (next.currentNotebook().Modified())
            test.dialogs.queueAnswer(Dialogs::Answer::No);
        next.mnuLopeta_Click();
        const QString unsaved = QDir(run.dataFolder()).filePath(u"unsaved"_s);
        if (QFileInfo::exists(unsaved)) {
            fail(u"after Exit the recovery folder holds %1"_s.arg(
                QDir(unsaved)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .join(u", "_s)));
        }
    };

    if (test.dialogs.shown().size() != (kept ? 1 : 0))
        fail(u"%1 questions were asked"_s.arg(test.dialogs.shown().size()));
    if (!kept) {
        if (required > 0)
            fail(u"no copy was offered"_s);
        settle();
        return;
    }
    ++m_tally.restored;
    const Notebook &notebook = next.currentNotebook();
    // The page before the caret and after it once, and between them the keys that came back:
    // the one count of them whose text is as long as what lies there, if that is their text.
    const QString page = notebook.PageText(run.page).value_or(QString());
    const QStringView restored(page);
    const QStringView before(m_before);
    const qsizetype typedLength = page.size() - m_before.size();
    qsizetype recovered = -1;
    if (typedLength >= 0 && restored.first(caret) == before.first(caret) &&
        restored.sliced(caret + typedLength) == before.sliced(caret)) {
        qsizetype count = 0;
        qsizetype length = 0;
        while (count < typed && length < typedLength)
            length += faults::asTyped(script[count++]).size();
        if (length == typedLength &&
            restored.sliced(caret, typedLength) == faults::typedText(script, count))
            recovered = count;
    }
    if (recovered < 0) {
        fail(u"the restored page of %1 characters is not the page of %2 with a beginning of what "
             "was typed at %3"_s.arg(page.size())
                 .arg(m_before.size())
                 .arg(caret));
        return;
    }
    m_tally.recovered += recovered;
    if (recovered < typed) {
        const qint64 lostFor = run.killedAt - log.keys[recovered].ms;
        m_tally.oldestLoss = std::max(m_tally.oldestLoss, lostFor);
        if (recovered < required)
            fail(u"only %1 keys came back; the first key lost was typed %2 ms before the kill"_s
                     .arg(recovered)
                     .arg(lostFor));
    }
    if (next.findChild<QScrollBar *>(u"Palkki"_s)->value() != run.page)
        fail(u"the page typed on is not selected"_s);
    if (!notebook.Modified())
        fail(u"the restored notebook is not modified"_s);
    const QString path =
        opened ? QDir::toNativeSeparators(run.notebookPath()) : UntitledPath(run.programFolder());
    if (notebook.CurrentPath() != path)
        fail(u"the restored notebook has the path %1, not %2"_s.arg(notebook.CurrentPath(), path));
    for (int other = 1; other <= Notebook::PageCount; ++other) {
        const QString held = opened ? otherPage(other) : QString();
        if (other != run.page && notebook.PageText(other).value_or(QString()) != held)
            fail(u"page %1 is not as it was"_s.arg(other));
    }
    settle();
}

void KillTypingTest::killedTypingComesBack_data()
{
    QTest::addColumn<int>("runs");
    // The size of the page typed into, which the probe opens from a notebook file; 0 for the
    // empty page of a new notebook.
    QTest::addColumn<qsizetype>("pageSize");
    QTest::newRow("empty page") << 200 << qsizetype(0);
    QTest::newRow("1 MB page") << 40 << qsizetype(1'000'000);
    QTest::newRow("10 MB page") << 40 << qsizetype(10'000'000);
}

void KillTypingTest::killedTypingComesBack()
{
    QFETCH(int, runs);
    QFETCH(qsizetype, pageSize);
    QElapsedTimer took;
    took.start();
    m_before = largePage(pageSize);
    m_tally = {};
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seeded with %u", seed);
    QRandomGenerator random(seed);

    int kills = 0;
    for (int first = 0; first < runs; first += Lanes) {
        std::vector<std::unique_ptr<Run>> lanes;
        for (int lane = 0; lane < Lanes && first + lane < runs; ++lane) {
            auto run = std::make_unique<Run>();
            QVERIFY(run->folder.isValid() && QDir().mkpath(run->programFolder()));
            run->number = first + lane;
            run->page = 1 + random.bounded(Notebook::PageCount);
            run->seed = random.generate();
            QStringList arguments = {run->programFolder(), run->dataFolder(), run->logPath(),
                                     QString::number(run->page), QString::number(run->seed)};
            if (!m_before.isEmpty()) {
                Notebook notebook(UntitledPath(run->programFolder()));
                for (int page = 1; page <= Notebook::PageCount; ++page)
                    notebook.SetPageText(page, page == run->page ? m_before : otherPage(page));
                const NotebookWriteResult written =
                    WriteNotebookFile(run->notebookPath(), notebook);
                QVERIFY2(written.ok && written.replaced == 0, qPrintable(written.error));
                arguments.append(run->notebookPath());
            }
            run->probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run->probe.start(QStringLiteral(TYPING_PROBE), arguments);
            QVERIFY2(run->probe.waitForStarted(), qPrintable(run->probe.errorString()));
            lanes.push_back(std::move(run));
        }
        // Each kill is timed from the probe's first key.
        for (const auto &run : lanes) {
            const bool typing = QTest::qWaitFor(
                [&] {
                    return !readLog(run->logPath()).keys.isEmpty() ||
                           run->probe.state() != QProcess::Running;
                },
                20'000);
            const QList<Logged> keys = readLog(run->logPath()).keys;
            QVERIFY2(typing && !keys.isEmpty(),
                     qPrintable(u"run %1: the probe typed nothing within 20 s"_s.arg(run->number)));
            run->killAt = keys.first().ms + random.bounded(LatestKillMs);
        }
        std::vector<Run *> byKill;
        for (const auto &run : lanes)
            byKill.push_back(run.get());
        std::sort(byKill.begin(), byKill.end(),
                  [](const Run *a, const Run *b) { return a->killAt < b->killAt; });
        for (Run *run : byKill) {
            const qint64 wait = run->killAt - QDeadlineTimer::current().deadline();
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(wait));
            run->killedAt = QDeadlineTimer::current().deadline();
            run->probe.kill();
        }
        for (const auto &run : lanes) {
            QVERIFY2(run->probe.waitForFinished(10'000), "a killed probe did not end in 10 s");
            if (run->probe.exitStatus() == QProcess::CrashExit)
                ++kills;
            check(*run);
        }
    }

    qInfo("%s: %d runs on a page of %lld characters, %d kills: %lld keys sent, %lld required "
          "back, %lld came back; %d copies restored; the oldest key lost was typed %lld ms before "
          "its kill; %d failures; %lld s",
          QTest::currentDataTag(), runs, qlonglong(m_before.size()), kills, qlonglong(m_tally.sent),
          qlonglong(m_tally.required), qlonglong(m_tally.recovered), m_tally.restored,
          qlonglong(m_tally.oldestLoss), m_tally.failures, qlonglong(took.elapsed() / 1000));
    QCOMPARE(m_tally.failures, 0);
    QCOMPARE(kills, runs);
}

QTEST_MAIN(KillTypingTest)
#include "tst_killtyping.moc"
