// Opening a notebook of 20 pages of 1 MB in the real main window until page 1 is shown, and
// turning between two pages of 10 MB, against a bare QPlainTextEdit of the same size and
// settings measured in the same run. The bare editor's open reads the file with a plain QFile
// and shows page 1's bytes through QString::fromLatin1; its page turn is one setPlainText of text
// made beforehand. At the end the resident memory after such an open is measured in fresh
// processes of this program: the main window against the bare editor holding page 1, alone and
// together with the bytes of the whole file, which any notebook that keeps its pages must hold;
// and the main window after every page of the open notebook was edited, each with its history,
// against the bare editor holding page 1 and against it holding the 20 edited texts, the edited
// page shown.

#include "aggregatereporter.h"
#include "formats/notebookfile.h"
#include "mainwindow/ohjelma.h"
#include "notebook/notebook.h"
#include "pagetext.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "platform/systemplatform.h"
#include "startup/guiapplication.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double OpenGoal = 1.3;
constexpr double PageTurnGoal = 1.1;
constexpr double ResidentGoal = 1.3;
constexpr double EditedResidentGoal = 4.5;
constexpr double EditedBareResidentGoal = 1.2;

// A notebook file whose first `pages` pages hold `size` characters each.
QString writeNotebook(const QTemporaryDir &folder, const QString &name, int pages, qsizetype size)
{
    Notebook notebook(u"untitled"_s);
    for (int page = 1; page <= pages; ++page)
        notebook.SetPageText(page, pageText(page, size));
    const QString path = folder.filePath(name);
    WriteNotebookFile(path, notebook);
    return path;
}

// The open dialog picks the file; every question is answered No, so an Open after an Open does
// not save first.
class OpenDialogs : public Dialogs
{
public:
    explicit OpenDialogs(QString path) : m_path(std::move(path)) {}

    void setLanguage(Language) override {}
    std::optional<QString> openFileName(QWidget *, const QString &, const QString &) override
    {
        return m_path;
    }
    std::optional<QString> saveFileName(QWidget *, const QString &, const QString &,
                                        const QString &) override
    {
        return {};
    }
    std::optional<QColor> color(QWidget *, const QColor &) override { return {}; }
    bool print(QWidget *, QPrinter &, bool) override { return false; }
    bool printerSetup(QWidget *, QPrinter &) override { return false; }
    Answer question(QWidget *, const QString &, const QString &) override { return Answer::No; }
    void message(QWidget *, const QString &, const QString &, Icon) override {}
    void notice(QWidget *, const QString &, const QString &, Icon) override {}
    void endNotice() override {}

private:
    QString m_path;
};

// The main window with the real platform but for the dialogs.
class Window
{
public:
    explicit Window(const QString &path)
        : m_dialogs(path), m_platform{m_dialogs, m_system.platform().clipboard,
                                      m_system.platform().printers, m_system.platform().registry,
                                      m_system.platform().launcher},
          m_window(m_platform, m_folder.path(), m_folder.filePath(u"data"_s))
    {
        m_window.show();
    }

    Ohjelma &window() { return m_window; }
    QPlainTextEdit &editor() { return *m_window.findChild<QPlainTextEdit *>(u"Teksti"_s); }
    QScrollBar &selector() { return *m_window.findChild<QScrollBar *>(u"Palkki"_s); }

private:
    QTemporaryDir m_folder;
    SystemPlatform m_system;
    OpenDialogs m_dialogs;
    Platform m_platform;
    Ohjelma m_window;
};

void setUpBareEditor(QPlainTextEdit &editor)
{
    editor.resize(305, 193);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setTabChangesFocus(true);
    editor.show();
}

const QByteArray PageEnd = QByteArray("\r\n") + PageMarker + "\r\n";

// What the bare editor does to open: the file's bytes, and page 1 of them shown.
QByteArray bareOpen(QPlainTextEdit &editor, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    editor.setPlainText(QString::fromLatin1(QByteArrayView(bytes).first(bytes.indexOf(PageEnd))));
    QCoreApplication::processEvents();
    return bytes;
}

void openInWindow(Window &window)
{
    window.window().mnuAvaa_Click();
    QCoreApplication::processEvents();
}

// Turns to every page and types a character at its start, as the user would.
void editEveryPage(Window &window)
{
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        window.selector().setValue(page);
        QTextCursor cursor(window.editor().document());
        cursor.insertText(u"x"_s);
        QCoreApplication::processEvents();
    }
}

// What the bare editor holds once every page was edited as editEveryPage edits them: each page's
// text with the character typed at its start, the last of them shown.
std::vector<QString> bareEditEveryPage(QPlainTextEdit &editor, const QString &path)
{
    const QByteArray file = bareOpen(editor, path);
    std::vector<QString> pages;
    qsizetype from = 0;
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        const qsizetype end = file.indexOf(PageEnd, from);
        if (end < 0)
            return {};
        pages.push_back(u"x"_s +
                        QString::fromLatin1(QByteArrayView(file).sliced(from, end - from)));
        from = end + PageEnd.size();
    }
    editor.setPlainText(pages.back());
    QCoreApplication::processEvents();
    return pages;
}

void openBare(benchmark::State &state, const QString *path)
{
    QPlainTextEdit editor;
    setUpBareEditor(editor);
    QByteArray held; // kept as a notebook keeps its pages
    for (auto _ : state)
        held = bareOpen(editor, *path);
    if (held.isEmpty())
        state.SkipWithError("the bare editor could not read the file");
}

void openWindow(benchmark::State &state, const QString *path)
{
    Window window(*path);
    for (auto _ : state)
        openInWindow(window);
    if (window.editor().document()->characterCount() < (1 << 19))
        state.SkipWithError("page 1 is not in the editor");
}

void turnBare(benchmark::State &state, const QString *)
{
    QPlainTextEdit editor;
    setUpBareEditor(editor);
    const QString pages[] = {pageText(1, 10 << 20), pageText(2, 10 << 20)};
    int shown = 0;
    for (auto _ : state) {
        shown = 1 - shown;
        editor.setPlainText(pages[shown]);
    }
}

void turnWindow(benchmark::State &state, const QString *path)
{
    Window window(*path);
    openInWindow(window);
    QScrollBar &selector = window.selector();
    for (auto _ : state)
        selector.setValue(3 - selector.value());
    if (window.editor().document()->characterCount() < (5 << 20))
        state.SkipWithError("the page is not in the editor");
}

// Resident memory in KiB, as the system counts it.
long residentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The file claims a size of 0, so it is read to its end rather than up to that size.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Run as a fresh process: open the file one way, print the resident memory and end.
int measureResident(const QString &kind, const QString &path)
{
    long resident = 0;
    if (kind == u"window"_s || kind == u"edited"_s) {
        Window window(path);
        openInWindow(window);
        if (kind == u"edited"_s)
            editEveryPage(window);
        resident = residentKiB();
    } else if (kind == u"edited-bare"_s) {
        QPlainTextEdit editor;
        setUpBareEditor(editor);
        const std::vector<QString> pages = bareEditEveryPage(editor, path);
        if (pages.empty())
            return 1;
        resident = residentKiB();
    } else {
        QPlainTextEdit editor;
        setUpBareEditor(editor);
        QByteArray held = bareOpen(editor, path);
        if (kind == u"page"_s)
            held = QByteArray();
        QCoreApplication::processEvents();
        resident = residentKiB();
    }
    std::printf("%ld\n", resident);
    return resident > 0 ? 0 : 1;
}

// The least resident memory of a few fresh processes of each kind, taken in turns.
std::map<QString, double> residentMiB(const QString &path, const QStringList &kinds)
{
    std::map<QString, double> least;
    for (int round = 0; round < 5; ++round) {
        for (const QString &kind : kinds) {
            QProcess process;
            process.start(QCoreApplication::applicationFilePath(), {u"--resident"_s, kind, path});
            if (!process.waitForFinished(60'000) || process.exitCode() != 0)
                continue;
            const double mib = process.readAllStandardOutput().trimmed().toDouble() / 1024;
            if (mib > 0 && (!least.count(kind) || mib < least[kind]))
                least[kind] = mib;
        }
    }
    return least;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Started as the program starts.
    const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
    if (argc == 4 && argv[1] == std::string("--resident"))
        return measureResident(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    initializeInterleaved(argc, argv);

    QTemporaryDir folder;
    const QString twentyPages = writeNotebook(folder, u"sivut.vhk"_s, 20, 1 << 20);
    const QString twoLargePages = writeNotebook(folder, u"suuret.vhk"_s, 2, 10 << 20);

    const struct
    {
        const char *name;
        const QString *path;
        void (*bare)(benchmark::State &, const QString *);
        void (*ours)(benchmark::State &, const QString *);
        double goal;
    } operations[] = {
        {"open of 20 x 1 MB until page 1 is shown", &twentyPages, openBare, openWindow, OpenGoal},
        {"page turn between two pages of 10 MB", &twoLargePages, turnBare, turnWindow,
         PageTurnGoal},
    };
    for (const auto &operation : operations) {
        for (const auto &[kind, body] :
             {std::pair{"bare editor", operation.bare}, std::pair{"main window", operation.ours}}) {
            benchmark::RegisterBenchmark((std::string(operation.name) + ": " + kind).c_str(), body,
                                         operation.path)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3)
                ->Repetitions(7)
                ->ComputeStatistics("best", best)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
        }
    }

    AggregateReporter reporter("best");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto &operation : operations) {
        const std::string prefix = operation.name;
        const double bare = reporter.values[prefix + ": bare editor"];
        const double ours = reporter.values[prefix + ": main window"];
        if (bare > 0 && ours > 0)
            std::printf("%s ratio %.2f (goal %.1f)\n", prefix.c_str(), ours / bare, operation.goal);
    }

    std::map<QString, double> resident = residentMiB(
        twentyPages, {u"page"_s, u"file"_s, u"window"_s, u"edited"_s, u"edited-bare"_s});
    std::printf("resident after open: bare editor holding page 1 %.1f MiB, bare editor holding "
                "page 1 and the file %.1f MiB, main window %.1f MiB\n",
                resident[u"page"_s], resident[u"file"_s], resident[u"window"_s]);
    for (const auto &[floor, name] : {std::pair{u"file"_s, "the bare editor holding the file"},
                                      std::pair{u"page"_s, "the bare editor holding page 1"}}) {
        if (resident[floor] > 0 && resident[u"window"_s] > 0)
            std::printf("resident after open against %s ratio %.2f (goal %.1f)\n", name,
                        resident[u"window"_s] / resident[floor], ResidentGoal);
    }
    if (resident[u"page"_s] > 0 && resident[u"edited"_s] > 0)
        std::printf("resident after open and an edit on every page %.1f MiB: against the bare "
                    "editor holding page 1 ratio %.2f (goal %.1f)\n",
                    resident[u"edited"_s], resident[u"edited"_s] / resident[u"page"_s],
                    EditedResidentGoal);
    if (resident[u"edited-bare"_s] > 0 && resident[u"edited"_s] > 0)
        std::printf("resident after an edit on every page against the bare editor holding the "
                    "edited pages (%.1f MiB) ratio %.2f (goal %.1f)\n",
                    resident[u"edited-bare"_s], resident[u"edited"_s] / resident[u"edited-bare"_s],
                    EditedBareResidentGoal);
    return 0;
}
