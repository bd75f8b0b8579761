// The cost of one keystroke typed into the main window's editor on a page of 100 KB, 1 MB and
// 10 MB, against a bare QPlainTextEdit of the same size and settings without any handler,
// measured in the same run. Each iteration types one letter or takes it back with Backspace in
// the middle of the page, so the page keeps its size, and lets the event loop run. Each run
// types for a few seconds, so that the main window writes its recovery copy of the page several
// times while it is measured.

#include "aggregatereporter.h"
#include "ohjelma.h"
#include "pagetext.h"
#include "recoverycopy.h"
#include "recoverytiming.h"
#include "systemplatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace {

const std::map<qsizetype, double> Goals = {{100 << 10, 1.5}, {1 << 20, 1.5}, {10 << 20, 2.0}};

QString pageText(qsizetype size)
{
    return repeatedTo(u"Tänään: kauppa, posti ja kirjasto; hinta 5 € ja 20 %.\r\n"_s, size);
}

void putCaretInTheMiddle(QPlainTextEdit &editor)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
}

void typeKeys(benchmark::State &state, QPlainTextEdit &editor)
{
    bool typed = false;
    for (auto _ : state) {
        QTest::keyClick(&editor, typed ? Qt::Key_Backspace : Qt::Key_X);
        typed = !typed;
        // What the event loop does between two keys, the recovery copy's timers among it.
        QCoreApplication::processEvents();
    }
}

void bareEditor(benchmark::State &state, qsizetype size)
{
    QPlainTextEdit editor;
    editor.resize(305, 193);
    editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor.setTabChangesFocus(true);
    editor.show();
    editor.setPlainText(pageText(size));
    putCaretInTheMiddle(editor);
    typeKeys(state, editor);
}

void mainWindow(benchmark::State &state, qsizetype size)
{
    QTemporaryDir folder;
    SystemPlatform system;
    const QString dataFolder = folder.filePath(u"data"_s);
    Ohjelma window(system.platform(), folder.path(), dataFolder);
    window.show();
    auto &editor = *window.findChild<QPlainTextEdit *>(u"Teksti"_s);
    editor.setPlainText(pageText(size));
    putCaretInTheMiddle(editor);
    QElapsedTimer typing;
    typing.start();
    typeKeys(state, editor);
    if (window.CurrentNotebook().PageText(1) != editor.toPlainText().replace(u'\n', u"\r\n"_s))
        state.SkipWithError("the page does not hold the editor's text");
    // The short runs that size the measured ones end before any copy is due.
    if (typing.elapsed() > 2 * RecoveryTiming{}.maximumDelay.count() &&
        !RecoveryStore(dataFolder, folder.path()).read())
        state.SkipWithError("no recovery copy was written while typing");
}

std::string label(qsizetype size)
{
    return size >= (1 << 20) ? std::to_string(size >> 20) + " MB"
                             : std::to_string(size >> 10) + " KB";
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);

    for (const auto &[size, goal] : Goals) {
        for (const auto &[kind, body] :
             {std::pair{"bare editor", &bareEditor}, std::pair{"main window", &mainWindow}}) {
            benchmark::RegisterBenchmark(("keystroke in " + label(size) + ": " + kind).c_str(),
                                         body, size)
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(2.0)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true)
                ->UseRealTime();
        }
    }

    AggregateReporter reporter("median");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto &[size, goal] : Goals) {
        const std::string prefix = "keystroke in " + label(size);
        const double bare = reporter.values[prefix + ": bare editor"];
        const double ours = reporter.values[prefix + ": main window"];
        if (bare > 0 && ours > 0)
            std::printf("%s ratio %.2f (goal %.1f)\n", prefix.c_str(), ours / bare, goal);
    }
    return 0;
}
