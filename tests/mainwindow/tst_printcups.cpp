// The Print command through a real print system, as a user's job goes: the program's own
// printer (QtPrinters) finds the default queue through Qt's CUPS support. The test runs a CUPS
// scheduler of its own on a socket in a temporary folder, with a cups-pdf queue as its default
// printer, and reads the PDF that cups-pdf writes back with pdftotext. Before the scheduler
// runs there is no printer at all, which is the path of the failure message.
#include "mainwindow/printing.h"
#include "platform/commondialog.h"
#include "platform/printqueue.h"
#include "platform/qtdialogs.h"
#include "support/corefiles.h"
#include "support/pdftext.h"
#include "support/whenshown.h"
#include "support/windowfixture.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString QueueName = u"VihkuraPDF"_s;
const QString OtherQueueName = u"VihkuraOther"_s;
const QString CupsPdfBackend = u"/usr/lib/cups/backend/cups-pdf"_s;
const QString CupsPdfPpd = u"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"_s;
const QString CupsPdfConf = u"/etc/cups/cups-pdf.conf"_s;
const QStringList AdminPaths{u"/usr/sbin"_s, u"/sbin"_s, u"/usr/bin"_s, u"/bin"_s};

// Runs a CUPS command line tool against the test's scheduler, in the C locale so that its words
// can be read; the standard error on failure.
std::optional<QString> runTool(const QString &program, const QStringList &arguments,
                               QString *output = nullptr)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return u"%1 did not finish within 30 s"_s.arg(program);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return std::nullopt;
}

// Where cups-pdf puts a job of this user: the Out setting of its configuration, with the user's
// name and home folder filled in from the password file, as the backend does.
QString cupsPdfOutputFolder()
{
    QString out = u"/var/spool/cups-pdf/${USER}"_s;
    QFile conf(CupsPdfConf);
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromLocal8Bit(conf.readAll()).split(u'\n')) {
            const QString setting = line.trimmed();
            if (setting.startsWith(u"Out "_s) || setting.startsWith(u"Out\t"_s))
                out = setting.mid(4).trimmed();
        }
    }
    const passwd *user = getpwuid(geteuid());
    if (!user)
        return {};
    return out.replace(u"${HOME}"_s, QString::fromLocal8Bit(user->pw_dir))
        .replace(u"${USER}"_s, QString::fromLocal8Bit(user->pw_name));
}

// cups-pdf starts the file's name with the job's title and adds to it as it sees fit.
QSet<QString> pdfFilesIn(const QString &folder, const QString &title)
{
    const QStringList names = QDir(folder).entryList({title + u"*.pdf"_s}, QDir::Files);
    return QSet<QString>(names.cbegin(), names.cend());
}

// The job's title names cups-pdf's file; another run of this test at the same moment (from
// another build folder) writes to the same folder under a title of its own.
QString jobTitle(const QString &name)
{
    return u"vihkura-%1-test-%2"_s.arg(name).arg(QCoreApplication::applicationPid());
}

// The main window on the program's real printer, with scripted answers to its dialogs.
const WindowFixture::Setup SystemPrinter{.printers = TestPlatform::PrinterKind::System};

} // namespace

class PrintCupsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSchedulerNoPrinter();
    void noSchedulerNothingToSetUp();
    void printsThroughCups();
    void refusedJobIsReported();
    void queuedJobComesOutAsQtPrintsIt_data();
    void queuedJobComesOutAsQtPrintsIt();
    void setUpChoosesTheQueue();
    void cleanupTestCase();

private:
    // Why the scheduler cannot run here, or std::nullopt when it can.
    std::optional<QString> missingForScheduler() const;
    bool startScheduler(QString &why);
    // Waits until the queue is empty again and cups-pdf has left one new file of the title,
    // then reads and removes it.
    void collectPdf(const QString &title, const QSet<QString> &before,
                    std::optional<PdfDocument> &pdf);
    // Prints through the window's Print command with the dialog confirmed, as a job whose title
    // holds name, and reads back the PDF it left.
    void printThroughWindow(WindowFixture &fixture, const QString &name,
                            std::optional<PdfDocument> &pdf);

    QTemporaryDir m_cups;
    QString m_cupsd;
    QString m_lpadmin;
    QString m_lpstat;
    QString m_cupsreject;
    QString m_cupsaccept;
    QString m_outFolder;
    bool m_outFolderExisted = false;
    QProcess m_scheduler;
    bool m_queueAdded = false;
    bool m_otherQueueAdded = false;
};

void PrintCupsTest::initTestCase()
{
    QVERIFY(m_cups.isValid());
    // libcups reads the server once, at its first call, so this must come before any printer
    // is made; the socket exists only while the test's own scheduler runs.
    qputenv("CUPS_SERVER", m_cups.filePath(u"cups.sock"_s).toLocal8Bit());
    m_cupsd = QStandardPaths::findExecutable(u"cupsd"_s, AdminPaths);
    m_lpadmin = QStandardPaths::findExecutable(u"lpadmin"_s, AdminPaths);
    m_lpstat = QStandardPaths::findExecutable(u"lpstat"_s, AdminPaths);
    m_cupsreject = QStandardPaths::findExecutable(u"cupsreject"_s, AdminPaths);
    m_cupsaccept = QStandardPaths::findExecutable(u"cupsaccept"_s, AdminPaths);
    m_outFolder = cupsPdfOutputFolder();
    m_outFolderExisted = QDir(m_outFolder).exists();
}

// With no scheduler to ask there is no printer: the job cannot start and the user is told.
void PrintCupsTest::noSchedulerNoPrinter()
{
    WindowFixture fixture(SystemPrinter);
    QVERIFY(fixture.folder.isValid());
    fixture.showPage(1, u"text"_s);
    fixture.test.dialogs.queueConfirm();
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    fixture.window->mnuTulosta_Click();

    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).kind, ScriptedDialogs::Shown::Kind::Print);
    QCOMPARE(shown.at(1).kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(shown.at(1).caption, u"Vihkura 99"_s);
    QCOMPARE(shown.at(1).icon, Dialogs::Icon::Warning);
    QCOMPARE(shown.at(1).text, u"Vihkoa ei tulostettu: tulostinta ei ole käytettävissä."_s);
}

// With no scheduler there is no printer to set up either, and the user is told so rather than
// shown a dialog with an empty printer list.
void PrintCupsTest::noSchedulerNothingToSetUp()
{
    WindowFixture fixture(SystemPrinter);
    QVERIFY(fixture.folder.isValid());
    fixture.window->mnuTulostimenAsetukset_Click();

    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(shown.at(0).icon, Dialogs::Icon::Warning);
    QCOMPARE(shown.at(0).text,
             u"Tulostimen asetuksia ei voi muuttaa: tulostinta ei ole käytettävissä."_s);
}

std::optional<QString> PrintCupsTest::missingForScheduler() const
{
    if (m_cupsd.isEmpty() || m_lpadmin.isEmpty() || m_lpstat.isEmpty() || m_cupsreject.isEmpty() ||
        m_cupsaccept.isEmpty())
        return u"cupsd or its tools are not installed (packages cups, cups-client)"_s;
    if (m_outFolder.isEmpty())
        return u"the user has no entry in the password file for cups-pdf's folder"_s;
    if (!QFile::exists(CupsPdfBackend) || !QFile::exists(CupsPdfPpd))
        return u"the cups-pdf backend is not installed (package printer-driver-cups-pdf)"_s;
    if (geteuid() != 0)
        return u"the scheduler must run as root to start the cups-pdf backend"_s;
    if (!havePdfToText())
        return u"pdftotext (poppler-utils) is not installed"_s;
    return std::nullopt;
}

// A scheduler that listens on the test's socket alone and keeps its configuration, spool and
// logs in the test's folder. Filters run as the user lp and need to reach the folder.
bool PrintCupsTest::startScheduler(QString &why)
{
    const QString root = m_cups.path();
    for (const QString &sub : {u"conf"_s, u"spool"_s, u"cache"_s, u"state"_s, u"log"_s, u"tmp"_s})
        QDir(root).mkpath(sub);
    if (chmod(QFile::encodeName(root).constData(), 0755) != 0 ||
        chmod(QFile::encodeName(root + u"/tmp"_s).constData(), 01777) != 0) {
        why = u"the scheduler's temporary folder could not be opened to the filters"_s;
        return false;
    }
    const QString conf = root + u"/conf/cupsd.conf"_s;
    const QString files = root + u"/conf/cups-files.conf"_s;
    const QString confText =
        u"Listen %1/cups.sock\nBrowsing No\nWebInterface No\nLogLevel warn\n"
        u"<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        u"<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"_s.arg(root);
    const QString filesText = u"ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                              u"StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                              u"ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"_s.arg(root);
    const bool written = corefiles::putBytes(conf, confText.toUtf8()) &&
                         corefiles::putBytes(files, filesText.toUtf8());
    if (!written) {
        why = u"the scheduler's configuration could not be written"_s;
        return false;
    }

    m_scheduler.setProcessChannelMode(QProcess::MergedChannels);
    m_scheduler.start(m_cupsd, {u"-f"_s, u"-c"_s, conf, u"-s"_s, files});
    if (!m_scheduler.waitForStarted(10000)) {
        why = u"cupsd could not be started: %1"_s.arg(m_scheduler.errorString());
        return false;
    }
    // Ready when it answers on its socket; lpstat -r succeeds either way and says which. A cold
    // first start, with empty caches, takes a few seconds.
    const QDeadlineTimer deadline(20000);
    for (;;) {
        QString state;
        const std::optional<QString> failed = runTool(m_lpstat, {u"-r"_s}, &state);
        if (!failed && state.trimmed() == u"scheduler is running"_s)
            return true;
        if (m_scheduler.state() != QProcess::Running) {
            why = u"cupsd ended before it answered on its socket: %1"_s.arg(
                QString::fromLocal8Bit(m_scheduler.readAll()).trimmed());
            return false;
        }
        if (deadline.hasExpired()) {
            why = u"cupsd did not answer on %1 within 20 s (lpstat -r: %2)"_s.arg(
                m_cups.filePath(u"cups.sock"_s), failed.value_or(state).trimmed());
            return false;
        }
        QThread::msleep(50);
    }
}

void PrintCupsTest::printsThroughCups()
{
    if (const std::optional<QString> missing = missingForScheduler())
        QSKIP(qPrintable(u"no print system to print through: "_s + *missing));
    QString why;
    if (!startScheduler(why))
        QSKIP(qPrintable(u"no print system to print through: "_s + why));

    // Without the cairo renderer the queue's PDF carries glyphs that pdftotext cannot read.
    const std::optional<QString> added =
        runTool(m_lpadmin, {u"-p"_s, QueueName, u"-E"_s, u"-v"_s, u"cups-pdf:/"_s, u"-P"_s,
                            CupsPdfPpd, u"-o"_s, u"pdftops-renderer-default=pdftocairo"_s});
    QVERIFY2(!added, qPrintable(added.value_or(QString())));
    m_queueAdded = true;
    const std::optional<QString> madeDefault = runTool(m_lpadmin, {u"-d"_s, QueueName});
    QVERIFY2(!madeDefault, qPrintable(madeDefault.value_or(QString())));

    WindowFixture fixture(SystemPrinter);
    QVERIFY(fixture.folder.isValid());
    fixture.showPage(3, u"page three\nsecond line"_s);
    fixture.showPage(7, u"page seven"_s);
    std::optional<PdfDocument> pdf;
    printThroughWindow(fixture, u"print"_s, pdf);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(fixture.test.systemPrinters.defaultPrinter().printerName(), QueueName);
    const QStringList sheet{u"Vihkura 99"_s,  u""_s,      u"-----"_s,     u"page three"_s,
                            u"second line"_s, u"-----"_s, u"page seven"_s};
    QCOMPARE(pdf->sheetLines(), QList<QStringList>{sheet});
}

void PrintCupsTest::collectPdf(const QString &title, const QSet<QString> &before,
                               std::optional<PdfDocument> &pdf)
{
    QSet<QString> newFiles;
    const QDeadlineTimer deadline(60000);
    for (;;) {
        QString pending;
        const bool asked = !runTool(m_lpstat, {u"-o"_s, QueueName}, &pending);
        newFiles = pdfFilesIn(m_outFolder, title) - before;
        if (asked && pending.trimmed().isEmpty() && !newFiles.isEmpty())
            break;
        QVERIFY2(!deadline.hasExpired(), "cups-pdf wrote no PDF within a minute");
        QThread::msleep(100);
    }
    QCOMPARE(newFiles.size(), 1);
    const QString pdfPath = QDir(m_outFolder).filePath(*newFiles.cbegin());
    pdf = readPdf(pdfPath);
    QFile::remove(pdfPath);
    QVERIFY(pdf);
}

void PrintCupsTest::printThroughWindow(WindowFixture &fixture, const QString &name,
                                       std::optional<PdfDocument> &pdf)
{
    const QString title = jobTitle(name);
    const QSet<QString> before = pdfFilesIn(m_outFolder, title);
    fixture.test.dialogs.clearShown();
    fixture.test.dialogs.onPrintConfirmed = [title](QPrinter &printer) {
        printer.setDocName(title);
    };
    fixture.test.dialogs.queueConfirm();
    fixture.window->mnuTulosta_Click();
    QCOMPARE(fixture.test.dialogs.shown().size(), 1);
    collectPdf(title, before, pdf);
}

// A queue that does not accept jobs refuses this one at once: the user is told, in the prompt's
// language, with the print system's reason. Accepting again, the next job prints.
void PrintCupsTest::refusedJobIsReported()
{
    if (!m_queueAdded)
        QSKIP("no queue to refuse the job: the print system did not come up");
    const std::optional<QString> rejected = runTool(m_cupsreject, {QueueName});
    QVERIFY2(!rejected, qPrintable(rejected.value_or(QString())));

    WindowFixture fixture(SystemPrinter);
    QVERIFY(fixture.folder.isValid());
    fixture.showPage(1, u"refused"_s);
    fixture.test.dialogs.queueConfirm();
    fixture.window->mnuTulosta_Click();
    const QList<ScriptedDialogs::Shown> shown = fixture.test.dialogs.shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).kind, ScriptedDialogs::Shown::Kind::Message);
    QCOMPARE(shown.at(1).caption, u"Vihkura 99"_s);
    QCOMPARE(shown.at(1).icon, Dialogs::Icon::Warning);
    const QString told =
        u"Vihkoa ei tulostettu: tulostin \"%1\" ei voinut aloittaa tulostustyötä.\n\n"_s.arg(
            QueueName);
    QVERIFY2(shown.at(1).text.startsWith(told), qPrintable(shown.at(1).text));
    QVERIFY2(shown.at(1).text.size() > told.size(), "the print system's reason is missing");
    QString pending;
    QVERIFY(!runTool(m_lpstat, {u"-o"_s, QueueName}, &pending));
    QCOMPARE(pending.trimmed(), QString());

    const std::optional<QString> accepted = runTool(m_cupsaccept, {QueueName});
    QVERIFY2(!accepted, qPrintable(accepted.value_or(QString())));
    std::optional<PdfDocument> pdf;
    printThroughWindow(fixture, u"accepted"_s, pdf);
    if (QTest::currentTestFailed())
        return;
    const QStringList sheet{u"Vihkura 99"_s, u""_s, u"-----"_s, u"refused"_s};
    QCOMPARE(pdf->sheetLines(), QList<QStringList>{sheet});
}

void PrintCupsTest::queuedJobComesOutAsQtPrintsIt_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("copies");
    QTest::newRow("portrait") << int(QPageLayout::Portrait) << 1;
    QTest::newRow("landscape") << int(QPageLayout::Landscape) << 1;
    QTest::newRow("two copies") << int(QPageLayout::Portrait) << 2;
}

// The program hands a queue the job itself; the sheets come out as those of a job that Qt's own
// print engine sends the queue: the same paper, way up, number of sheets and text position.
void PrintCupsTest::queuedJobComesOutAsQtPrintsIt()
{
    QFETCH(int, orientation);
    QFETCH(int, copies);
    if (!m_queueAdded)
        QSKIP("no queue to print on: the print system did not come up");
    const QString text = u"Vihkura 99"_s;
    std::optional<PdfDocument> printouts[2];
    for (const bool ours : {true, false}) {
        QtPrinters printers;
        QPrinter &printer = printers.defaultPrinter();
        QCOMPARE(printer.printerName(), QueueName);
        printer.setPageOrientation(QPageLayout::Orientation(orientation));
        printer.setCopyCount(copies);
        const QString title = jobTitle(ours ? u"ours"_s : u"qts"_s);
        printer.setDocName(title);
        const QSet<QString> before = pdfFilesIn(m_outFolder, title);
        if (ours) {
            QVERIFY(PrintLines(printer, printers.queueJob(printer).get(), {text}).ok);
        } else {
            QPainter painter;
            QVERIFY(painter.begin(&printer));
            painter.drawText(QPointF(0, QFontMetricsF(painter.font(), &printer).ascent()), text);
            QVERIFY(painter.end());
        }
        collectPdf(title, before, printouts[ours ? 0 : 1]);
        if (QTest::currentTestFailed())
            return;
    }
    const QList<PdfSheet> &ours = printouts[0]->sheets;
    const QList<PdfSheet> &qts = printouts[1]->sheets;
    QCOMPARE(ours.size(), qts.size());
    QCOMPARE(ours.size(), copies);
    for (qsizetype i = 0; i < ours.size(); ++i) {
        QCOMPARE(ours[i].width, qts[i].width);
        QCOMPARE(ours[i].height, qts[i].height);
        // A sheet turned on its side comes back from pdftotext as a word a line.
        QCOMPARE(ours[i].lines.size(), qts[i].lines.size());
        for (qsizetype j = 0; j < ours[i].lines.size(); ++j) {
            QCOMPARE(ours[i].lines[j].text, qts[i].lines[j].text);
            QVERIFY(qAbs(ours[i].lines[j].left - qts[i].lines[j].left) < 1);
            QVERIFY(qAbs(ours[i].lines[j].top - qts[i].lines[j].top) < 1);
        }
    }
    QStringList words = printouts[0]->words();
    words.sort();
    QStringList expected;
    for (int copy = 0; copy < copies; ++copy)
        expected << u"99"_s << u"Vihkura"_s;
    expected.sort();
    QCOMPARE(words, expected);
}

// Printer set-up on the real dialog picks the test's queue over the default one, which refuses
// every job; the Print command then prints there. A printer that wrote a file is turned to the
// queue as well.
void PrintCupsTest::setUpChoosesTheQueue()
{
    if (!m_queueAdded)
        QSKIP("no queue to choose: the print system did not come up");
    for (const QStringList &arguments : {QStringList{u"-p"_s, OtherQueueName, u"-E"_s, u"-v"_s,
                                                     u"cups-pdf:/"_s, u"-P"_s, CupsPdfPpd},
                                         QStringList{u"-d"_s, OtherQueueName}}) {
        const std::optional<QString> failed = runTool(m_lpadmin, arguments);
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        m_otherQueueAdded = true;
    }
    const std::optional<QString> rejected = runTool(m_cupsreject, {OtherQueueName});
    QVERIFY2(!rejected, qPrintable(rejected.value_or(QString())));

    // Picks the queue in the set-up dialog and confirms it; the list shows where jobs went.
    QString preselected;
    QStringList listed;
    const auto chooseQueue = [&](QWidget *dialog) {
        auto *list = dialog->findChild<QComboBox *>(u"printerList"_s);
        if (!list) {
            dialog->close();
            QFAIL("the set-up dialog has no printer list");
        }
        preselected = list->currentText();
        listed.clear();
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->itemText(i));
        list->setCurrentIndex(list->findText(QueueName));
        dialog->findChild<QDialogButtonBox *>(u"buttons"_s)->button(QDialogButtonBox::Ok)->click();
    };

    QtDialogs realDialogs;
    WindowFixture fixture(SystemPrinter);
    QVERIFY(fixture.folder.isValid());
    CommonDialog setUp(realDialogs, fixture.test.systemPrinters, nullptr,
                       u"Vihkurat (*.vhk)|*.vhk"_s);
    setUp.Flags = CommonDialog::PrintSetup;
    setUp.CancelError = true;
    {
        WhenShown answer(chooseQueue);
        setUp.SetAction(CommonDialog::ShowPrinter);
        QVERIFY(answer.seen());
    }
    QCOMPARE(setUp.ErrorNumber(), 0);
    QCOMPARE(preselected, OtherQueueName);
    QVERIFY2(listed.contains(QueueName), qPrintable(listed.join(u", "_s)));
    QCOMPARE(fixture.test.systemPrinters.defaultPrinter().printerName(), QueueName);

    fixture.showPage(2, u"chosen queue"_s);
    std::optional<PdfDocument> pdf;
    printThroughWindow(fixture, u"set-up"_s, pdf);
    if (QTest::currentTestFailed())
        return;
    const QStringList sheet{u"Vihkura 99"_s, u""_s, u"-----"_s, u"chosen queue"_s};
    QCOMPARE(pdf->sheetLines(), QList<QStringList>{sheet});

    PdfPrinters toFile(fixture.folder.filePath(u"file.pdf"_s));
    {
        WhenShown answer(chooseQueue);
        QVERIFY(realDialogs.printerSetup(nullptr, toFile.defaultPrinter()));
        QVERIFY(answer.seen());
    }
    QCOMPARE(preselected, QString());
    QCOMPARE(toFile.defaultPrinter().outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(toFile.defaultPrinter().outputFileName(), QString());
    QCOMPARE(toFile.defaultPrinter().printerName(), QueueName);
}

void PrintCupsTest::cleanupTestCase()
{
    if (!m_outFolderExisted && !m_outFolder.isEmpty())
        QDir().rmdir(m_outFolder);
    if (m_queueAdded)
        runTool(m_lpadmin, {u"-x"_s, QueueName});
    if (m_otherQueueAdded)
        runTool(m_lpadmin, {u"-x"_s, OtherQueueName});
    if (m_scheduler.state() != QProcess::NotRunning) {
        m_scheduler.terminate();
        if (!m_scheduler.waitForFinished(10000)) {
            m_scheduler.kill();
            m_scheduler.waitForFinished();
        }
    }
}

QTEST_MAIN(PrintCupsTest)
#include "tst_printcups.moc"
