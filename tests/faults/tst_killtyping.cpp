// Kills the real main window with SIGKILL at random moments while it is being typed into (the
// typing probe), and after every kill starts the window again on the same folders, answers Yes
// to its question and checks what comes back: everything typed up to about a second before the
// kill (KeptWithinMs), byte for byte and on the page it was typed on, and never more than was
// typed. A torn copy would not be offered, so a missing question after that long fails the run
// as well. Once the restored notebook is settled (No at Exit), nothing of the kill may be left.
// The summary tells how long before its kill the oldest key lost was typed.

#include "dialogs.h"
#include "ohjelma.h"
#include "programfiles.h"
#include "recoverycopy.h"
#include "testplatform.h"
#include "typingscript.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Runs = 200;
// Runs at the same time, each with folders of its own.
constexpr int Lanes = 8;
constexpr qint64 LatestKillMs = 2500;
// How far back from the kill everything typed must be in the copy: "about a second". A copy is
// due half a second after the first change it lacks, and its write syncs the copy, the record
// and their folder; on a loaded machine those syncs alone have taken over half a second, so the
// test allows half a second more than the second it aims at.
constexpr qint64 KeptWithinMs = 1500;

struct Logged
{
    qint64 ms = 0;
    qsizetype typed = 0;
};

QList<Logged> readLog(const QString &path)
{
    QFile file(path);
    QList<Logged> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            lines.append({fields[0].toLongLong(), fields[1].toLongLong()});
    }
    return lines;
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
};

} // namespace

class KillTypingTest : public QObject
{
    Q_OBJECT

private slots:
    void killedTypingComesBack();

private:
    // Starts the next window on the run's folders and checks what it restores.
    void check(Run &run);

    int m_failures = 0;
    int m_restored = 0;
    qint64 m_sent = 0;
    qint64 m_recovered = 0;
    qint64 m_required = 0;
    qint64 m_oldestLoss = 0;
};

void KillTypingTest::check(Run &run)
{
    const QList<Logged> log = readLog(run.logPath());
    const qsizetype typed = log.isEmpty() ? 0 : log.last().typed;
    qsizetype required = 0;
    for (const Logged &line : log) {
        if (line.ms <= run.killedAt - KeptWithinMs)
            required = line.typed;
    }
    m_sent += typed;
    m_required += required;
    const QList<faults::TypedKey> script = faults::typingScript(run.seed, int(typed));

    TestPlatform test(run.folder.filePath(u"printed.pdf"_s));
    const bool kept = RecoveryStore(run.dataFolder(), run.programFolder()).read().has_value();
    if (kept)
        test.dialogs.queueAnswer(Dialogs::Answer::Yes);
    Ohjelma next(test.platform, run.programFolder(), run.dataFolder());
    next.OfferRecoveryCopy();
    const auto fail = [&](const QString &why) {
        ++m_failures;
        qWarning("run %d (seed %u, page %d, %lld keys typed, %lld required): %s", run.number,
                 run.seed, run.page, qlonglong(typed), qlonglong(required), qPrintable(why));
    };

    // Ended normally (with No to saving a restored notebook), the window leaves nothing of the
    // kill behind, not even what a write cut short left.
    const auto settle = [&] {
        if (next.CurrentNotebook().Modified())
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
    ++m_restored;
    const Notebook &notebook = next.CurrentNotebook();
    const QString page = notebook.PageText(run.page).value_or(QString());
    qsizetype recovered = -1;
    for (qsizetype count = typed; count >= 0 && recovered < 0; --count) {
        if (faults::typedText(script, count) == page)
            recovered = count;
    }
    if (recovered < 0) {
        fail(u"the restored page is no beginning of what was typed: %1 characters"_s.arg(
            page.size()));
        return;
    }
    m_recovered += recovered;
    if (recovered < required)
        fail(u"only %1 keys came back"_s.arg(recovered));
    if (recovered < typed) {
        const qint64 lostSince = log[recovered].ms;
        m_oldestLoss = std::max(m_oldestLoss, run.killedAt - lostSince);
    }
    if (next.findChild<QScrollBar *>(u"Palkki"_s)->value() != run.page)
        fail(u"the page typed on is not selected"_s);
    if (!notebook.Modified())
        fail(u"the restored notebook is not modified"_s);
    if (notebook.CurrentPath() != UntitledPath(run.programFolder()))
        fail(u"the restored notebook has the path %1"_s.arg(notebook.CurrentPath()));
    for (int other = 1; other <= Notebook::PageCount; ++other) {
        if (other != run.page && !notebook.PageText(other).value_or(QString()).isEmpty())
            fail(u"page %1 holds text"_s.arg(other));
    }
    settle();
}

void KillTypingTest::killedTypingComesBack()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seeded with %u", seed);
    QRandomGenerator random(seed);

    int kills = 0;
    for (int first = 0; first < Runs; first += Lanes) {
        std::vector<std::unique_ptr<Run>> runs;
        for (int lane = 0; lane < Lanes && first + lane < Runs; ++lane) {
            auto run = std::make_unique<Run>();
            QVERIFY(run->folder.isValid() && QDir().mkpath(run->programFolder()));
            run->number = first + lane;
            run->page = 1 + random.bounded(Notebook::PageCount);
            run->seed = random.generate();
            run->probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run->probe.start(QStringLiteral(TYPING_PROBE),
                             {run->programFolder(), run->dataFolder(), run->logPath(),
                              QString::number(run->page), QString::number(run->seed)});
            QVERIFY2(run->probe.waitForStarted(), qPrintable(run->probe.errorString()));
            runs.push_back(std::move(run));
        }
        // Each kill is timed from the probe's first key.
        for (const auto &run : runs) {
            const bool typing = QTest::qWaitFor(
                [&] {
                    return !readLog(run->logPath()).isEmpty() ||
                           run->probe.state() != QProcess::Running;
                },
                20'000);
            const QList<Logged> log = readLog(run->logPath());
            QVERIFY2(typing && !log.isEmpty(),
                     qPrintable(u"run %1: the probe typed nothing within 20 s"_s.arg(run->number)));
            run->killAt = log.first().ms + random.bounded(LatestKillMs);
        }
        std::vector<Run *> byKill;
        for (const auto &run : runs)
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
        for (const auto &run : runs) {
            QVERIFY2(run->probe.waitForFinished(10'000), "a killed probe did not end in 10 s");
            if (run->probe.exitStatus() == QProcess::CrashExit)
                ++kills;
            check(*run);
        }
    }

    qInfo("%d runs, %d kills: %lld keys sent, %lld required back, %lld came back; %d copies "
          "restored; the oldest key lost was typed %lld ms before its kill; %d failures",
          Runs, kills, qlonglong(m_sent), qlonglong(m_required), qlonglong(m_recovered), m_restored,
          qlonglong(m_oldestLoss), m_failures);
    QCOMPARE(m_failures, 0);
    QCOMPARE(kills, Runs);
}

QTEST_MAIN(KillTypingTest)
#include "tst_killtyping.moc"
