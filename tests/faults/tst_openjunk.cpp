// Opens files that are not notebooks through the real main window's Open command: empty, binary
// junk, NUL bytes, one line of 50 MB, nothing but marker lines, a folder, and every file of the
// fuzzers' corpora. The window runs in a program of its own (openprobe), so that a crash or a
// hang is caught and blamed on the file that caused it. For each file the user must be told
// what the reader found: nothing for a whole notebook, how many pages for a short one, why for
// one that cannot be read, which then leaves the current path as it was.

#include "formats/notebookfile.h"
#include "notebook/notebook.h"
#include "support/corefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Status = NotebookReadResult::Status;

struct Opened
{
    QString path;
    Status status = Status::Unreadable;
    int completePages = 0;
};

// A notebook file's marker line with its line end.
QByteArray markerLine()
{
    return QByteArray(PageMarker) + "\r\n";
}

} // namespace

class OpenJunkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFileOpensAndIsReported();

private:
    void add(const QString &name, const QByteArray &bytes, Status status, int completePages);

    QTemporaryDir m_dir;
    QList<Opened> m_files;
    qint64 m_bytes = 0;
};

void OpenJunkTest::add(const QString &name, const QByteArray &bytes, Status status,
                       int completePages)
{
    const QString path = m_dir.filePath(name);
    QVERIFY(corefiles::putBytes(path, bytes));
    m_files.append({path, status, completePages});
    m_bytes += bytes.size();
}

void OpenJunkTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QRandomGenerator random(20261222);
    QByteArray junk(1 << 20, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(junk.data()), junk.size() / 4);

    add(u"empty.vhk"_s, {}, Status::Incomplete, 0);
    add(u"junk.vhk"_s, junk, Status::Incomplete, 0);
    add(u"nul.vhk"_s, QByteArray(1 << 20, '\0'), Status::Incomplete, 0);
    add(u"one-line.vhk"_s, QByteArray(50 << 20, 'a'), Status::Incomplete, 0);
    add(u"markers.vhk"_s, markerLine().repeated(1000), Status::Complete, Notebook::PageCount);
    add(u"markers-lf.vhk"_s, (QByteArray(PageMarker) + '\n').repeated(40), Status::Incomplete, 0);
    add(u"nineteen.vhk"_s, (u"x\r\n"_s.toLatin1() + markerLine()).repeated(19), Status::Incomplete,
        19);
    add(u"marker-junk.vhk"_s, markerLine() + junk + "\r\n" + markerLine(), Status::Incomplete, 2);
    const QString folder = m_dir.filePath(u"folder.vhk"_s);
    QVERIFY(QDir().mkpath(folder));
    m_files.append({folder, Status::Unreadable, 0});

    // The corpora hold what the fuzzers found interesting; the core's own reader says what each
    // one is, and the window must agree with it.
    QDirIterator corpus(QStringLiteral(FUZZ_CORPUS), QDir::Files, QDirIterator::Subdirectories);
    int fromCorpus = 0;
    while (corpus.hasNext()) {
        const QString path = corpus.next();
        Notebook notebook(path);
        const NotebookReadResult read = ReadNotebookFile(path, notebook);
        m_files.append({path, read.status, read.completePages});
        m_bytes += QFileInfo(path).size();
        ++fromCorpus;
    }
    qInfo("%lld files to open, %d of them from the fuzz corpora", qlonglong(m_files.size()),
          fromCorpus);
}

void OpenJunkTest::everyFileOpensAndIsReported()
{
    // Far beyond what any of these takes; only a hang gets near it.
    constexpr int LimitPerFile = 120'000;

    QStringList paths;
    for (const Opened &file : std::as_const(m_files))
        paths.append(file.path);
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStringLiteral(OPEN_PROBE), paths);
    QVERIFY2(probe.waitForStarted(), qPrintable(probe.errorString()));

    auto nextLine = [&]() -> QByteArray {
        while (!probe.canReadLine()) {
            if (probe.state() != QProcess::Running || !probe.waitForReadyRead(LimitPerFile))
                return {};
        }
        return probe.readLine().trimmed();
    };

    int opened = 0;
    int failures = 0;
    for (qsizetype index = 0; index < m_files.size(); ++index) {
        const Opened &file = m_files[index];
        QElapsedTimer timer;
        timer.start();
        const QByteArray started = nextLine();
        const QList<QByteArray> done = nextLine().split(' ');
        if (started != "open " + QByteArray::number(index) || done.size() < 5 ||
            done[1] != QByteArray::number(index)) {
            probe.kill();
            probe.waitForFinished();
            QFAIL(qPrintable(u"the window crashed or hung on %1"_s.arg(file.path)));
        }
        ++opened;
        if (timer.elapsed() > 1000)
            qInfo("%s took %.1f s", qPrintable(QFileInfo(file.path).fileName()),
                  double(timer.elapsed()) / 1000);
        const bool pathTaken = done[3] == "1";
        const int messages = done[4].toInt();
        const QString message = done.size() > 5
                                    ? QString::fromUtf8(QByteArray::fromPercentEncoding(done[5]))
                                    : QString();

        bool ok = true;
        switch (file.status) {
        case Status::Complete:
            ok = pathTaken && messages == 0;
            break;
        case Status::Incomplete: {
            // The message names the file and how many of the pages were found.
            QString rest = message;
            rest.remove(file.path);
            ok = pathTaken && messages == 1 && message.contains(file.path) &&
                 rest.contains(u" %1 "_s.arg(file.completePages));
            break;
        }
        case Status::Unreadable:
            ok = !pathTaken && messages == 1 && message.contains(file.path);
            break;
        }
        if (file.path.endsWith(u"markers.vhk"_s))
            ok = ok && done[2] == "0";
        if (!ok) {
            ++failures;
            qWarning("%s: %s", qPrintable(file.path), done.join(' ').constData());
        }
    }
    QVERIFY(probe.waitForFinished(LimitPerFile));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);

    qInfo("non-notebooks: %d files opened, %.1f MB read, 0 crashes, 0 hangs, %d failures", opened,
          double(m_bytes) / 1e6, failures);
    QCOMPARE(failures, 0);
}

QTEST_GUILESS_MAIN(OpenJunkTest)
#include "tst_openjunk.moc"
