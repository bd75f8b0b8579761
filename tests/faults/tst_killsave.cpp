// Kills a program that saves a large notebook over and over, at random moments, and checks after
// every kill that the notebook file is one whole notebook: the one that was there before, or one
// of the two that the program writes in turn; once the program has reported a completed save, the
// old one no longer counts. A torn, short or missing file is a failure, and so is a leftover
// temporary file that would stand beside the notebook as a notebook of its own. A file with two
// names is written in place: a kill may cut it short, and then the save's whole copy is found and
// put back.

#include "faultfiles.h"
#include "formats/notebookfile.h"
#include "notebook/notebook.h"
#include "storage/savebackup.h"
#include "storage/unfinishedsaves.h"
#include "support/corefiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The kill delays, from a seed the log names, so that a failing run can be repeated.
QRandomGenerator seededDelays()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill delays seeded with %u", seed);
    return QRandomGenerator(seed);
}

} // namespace

class KillSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedSavesLeaveAWholeNotebook();
    void killedInPlaceSavesAreFoundAndFinished();

private:
    // The notebook `seed` describes, written to path; returns what the writer program will write
    // after loading it.
    QByteArray prepareNotebook(const QString &path, quint32 seed, qsizetype pageSize);

    QTemporaryDir m_dir;
    QString m_notebookA;
    QString m_notebookB;
    QByteArray m_initial;
    QByteArray m_savedA;
    QByteArray m_savedB;
    qint64 m_saveMicroseconds = 0;
};

QByteArray KillSaveTest::prepareNotebook(const QString &path, quint32 seed, qsizetype pageSize)
{
    QRandomGenerator random(seed);
    Notebook notebook(path);
    for (int page = 1; page <= Notebook::PageCount; ++page)
        notebook.SetPageText(page, faults::pageText(random, page, pageSize));
    if (!WriteNotebookFile(path, notebook).ok)
        return {};
    Notebook loaded(path);
    ReadNotebookFile(path, loaded);
    const QString expected = m_dir.filePath(u"expected.vhk"_s);
    WriteNotebookFile(expected, loaded);
    return corefiles::fileBytes(expected);
}

void KillSaveTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_notebookA = m_dir.filePath(u"a.vhk"_s);
    m_notebookB = m_dir.filePath(u"b.vhk"_s);
    m_savedA = prepareNotebook(m_notebookA, 1, 150'000);
    m_savedB = prepareNotebook(m_notebookB, 2, 120'000);
    m_initial = prepareNotebook(m_dir.filePath(u"initial.vhk"_s), 3, 90'000);
    QVERIFY(!m_savedA.isEmpty() && !m_savedB.isEmpty());
    QVERIFY(m_savedA != m_savedB && m_initial != m_savedA && m_initial != m_savedB);

    // The delays are scaled to what one save takes on this machine, so that the kills spread
    // over the writing, the flush and the rename of several saves.
    Notebook loaded(m_notebookA);
    ReadNotebookFile(m_notebookA, loaded);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(WriteNotebookFile(m_dir.filePath(u"timing.vhk"_s), loaded).ok);
    m_saveMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QFile::remove(m_dir.filePath(u"timing.vhk"_s));
    QFile::remove(m_dir.filePath(u"expected.vhk"_s));
    qInfo("notebooks: %lld and %lld bytes, one save takes about %lld us",
          qlonglong(m_savedA.size()), qlonglong(m_savedB.size()), qlonglong(m_saveMicroseconds));
}

void KillSaveTest::killedSavesLeaveAWholeNotebook()
{
    constexpr int Runs = 200;
    QRandomGenerator random = seededDelays();

    QTemporaryDir saveDir;
    QVERIFY(saveDir.isValid());
    const QString target = saveDir.filePath(u"notebook.vhk"_s);

    int kills = 0;
    int checked = 0;
    int failures = 0;
    int leftovers = 0;
    qint64 compared = 0;
    int foundInitial = 0, foundA = 0, foundB = 0;
    for (int run = 0; run < Runs; ++run) {
        QVERIFY(corefiles::putBytes(target, m_initial));
        QProcess writer;
        writer.start(QStringLiteral(SAVE_WRITER), {target, m_notebookA, m_notebookB});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // The writer's next line; nothing when it ends or says nothing for 10 s.
        const auto nextLine = [&writer] {
            const QDeadlineTimer deadline(10'000);
            while (!writer.canReadLine() && writer.state() == QProcess::Running &&
                   !deadline.hasExpired())
                writer.waitForReadyRead(int(deadline.remainingTime()));
            return writer.readLine();
        };
        QCOMPARE(nextLine(), "ready\n");

        // Every other run waits for a save to complete first: the old file must then be gone.
        const bool afterSave = run % 2 == 1;
        if (afterSave)
            QVERIFY2(nextLine().startsWith("saved "), "the writer reported no save within 10 s");
        const auto delay = random.bounded(qint64(4 * m_saveMicroseconds));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        writer.kill();
        QVERIFY(writer.waitForFinished(10'000));
        if (writer.exitStatus() == QProcess::CrashExit)
            ++kills;

        const QByteArray found = corefiles::fileBytes(target);
        ++checked;
        compared += found.size();
        if (found == m_initial && !afterSave)
            ++foundInitial;
        else if (found == m_savedA)
            ++foundA;
        else if (found == m_savedB)
            ++foundB;
        else {
            ++failures;
            qWarning("run %d, %lld us%s: the file holds %lld bytes of neither notebook", run,
                     qlonglong(delay), afterSave ? " after a completed save" : "",
                     qlonglong(found.size()));
        }

        // Whatever the kill left beside the notebook: it must not pose as a notebook.
        const QStringList others =
            QDir(saveDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : others) {
            if (name == u"notebook.vhk"_s)
                continue;
            ++leftovers;
            qInfo("run %d: the kill left %s behind", run, qPrintable(name));
            if (name.endsWith(u".vhk"_s, Qt::CaseInsensitive)) {
                ++failures;
                qWarning("run %d: a leftover %s stands beside the notebook", run, qPrintable(name));
            }
            QFile::remove(saveDir.filePath(name));
        }
        if (!QFileInfo(target).isFile()) {
            ++failures;
            qWarning("run %d: the notebook is gone", run);
        }
    }

    qInfo("faults: %d kills, %d files checked, %.1f MB compared, %d failures", kills, checked,
          double(compared) / 1e6, failures);
    qInfo("found after the kill: %d the old file, %d notebook A, %d notebook B; %d leftover files",
          foundInitial, foundA, foundB, leftovers);
    QCOMPARE(failures, 0);
    QCOMPARE(kills, Runs);
}

// After every kill, either the file is a whole notebook and no unfinished save is left, or the
// save is found unfinished with a whole copy of what it was writing, and finishing it makes the
// file, under both its names, that notebook.
void KillSaveTest::killedInPlaceSavesAreFoundAndFinished()
{
    constexpr int Runs = 40;
    QRandomGenerator random = seededDelays();

    QTemporaryDir saveDir;
    QVERIFY(saveDir.isValid());
    const QString target = saveDir.filePath(u"notebook.vhk"_s);
    const QString otherName = saveDir.filePath(u"link.vhk"_s);
    const QString data = saveDir.filePath(u"data"_s);
    QVERIFY(QDir().mkpath(data));

    int unfinished = 0;
    int whole = 0;
    for (int run = 0; run < Runs; ++run) {
        QFile::remove(otherName);
        QVERIFY(corefiles::putBytes(target, m_initial));
        QCOMPARE(
            ::link(QFile::encodeName(target).constData(), QFile::encodeName(otherName).constData()),
            0);
        QProcess writer;
        writer.start(QStringLiteral(SAVE_WRITER), {target, m_notebookA, m_notebookB, data});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        QVERIFY(writer.waitForReadyRead(10'000));
        QCOMPARE(writer.readLine(), "ready\n");
        // An in-place save writes the notebook twice and syncs both.
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.bounded(qint64(8 * m_saveMicroseconds))));
        writer.kill();
        QVERIFY(writer.waitForFinished(10'000));

        const QList<UnfinishedSave> saves = FindUnfinishedSaves(data);
        const QByteArray found = corefiles::fileBytes(target);
        const bool isWhole = found == m_initial || found == m_savedA || found == m_savedB;
        if (saves.isEmpty()) {
            ++whole;
            QVERIFY2(isWhole, qPrintable(u"run %1: the file holds %2 bytes of no notebook, and no "
                                         u"unfinished save was found"_s.arg(run)
                                             .arg(found.size())));
            continue;
        }
        ++unfinished;
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves.constFirst().file, target);
        const QByteArray copy = corefiles::fileBytes(saves.constFirst().copy);
        QVERIFY2(copy == m_savedA || copy == m_savedB,
                 qPrintable(u"run %1: the copy is no whole notebook"_s.arg(run)));
        QVERIFY(FinishSave(saves.constFirst()).ok);
        QCOMPARE(corefiles::fileBytes(target), copy);
        QCOMPARE(corefiles::fileBytes(otherName), copy);
        QVERIFY(FindUnfinishedSaves(data).isEmpty());
        QCOMPARE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{SaveBackupFolder});
        QVERIFY2(QDir(data + u'/' + SaveBackupFolder).isEmpty(),
                 "the finished save left files in the folder of in-place saves");
    }
    qInfo("after the kills: %d saves found unfinished and finished, %d files whole", unfinished,
          whole);
}

QTEST_GUILESS_MAIN(KillSaveTest)
#include "tst_killsave.moc"
