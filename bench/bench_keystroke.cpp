// The time from a key press to the editor's repaint while typing into the main window's editor on
// a page of 100 KB, 1 MB and 10 MB in its middle, and of a page of short lines of 10 MB at its
// start, with the recovery copy at work on its default timing, against a bare QPlainTextEdit of the
// same size and settings without any handler, measured in the same run. The main window opens the
// page from a notebook file, as a user does, and the bare editor is given it: the first key is the
// first change after an open, which sets the recovery copy going with a whole notebook, and is
// timed as every other. The keys come as a quick typist's do, 20 to 35 ms apart with one pause
// longer than the copy's, alternating one letter and Backspace, so the page keeps its size; between
// them the event loop runs, the copy's timers among it. A key's time runs from the moment it is due
// until the event loop has handled it and the editor's viewport has painted: a key that falls due
// while the interface thread is busy waits, as it would in the user's hands. Rounds of the bare
// editor and of the main window take turns. The tail of the times (p99 and max), where a stall
// shows, is compared over all keys of all rounds: a stall in any round is one the user feels.
//
// For the main window the bytes the process handed to write() while typing (wchar of
// /proc/self/io), beyond what the bare editor's event loop writes to wake itself, are compared
// with the bytes typed (a letter's UTF-8 bytes, one for Backspace): they should follow the
// typing, not the page. The first round, whose first change writes the whole notebook once, is
// given apart.
// After each of its rounds the recovery copy on disk must hold the page as the editor shows it.

#include "formats/notebookfile.h"
#include "mainwindow/ohjelma.h"
#include "notebook/notebook.h"
#include "pagetext.h"
#include "platform/systemplatform.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoverytiming.h"
#include "startup/guiapplication.h"
#include "support/processwrites.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Place { Start, Middle };

struct Row
{
    qsizetype size;
    Place place;
};

constexpr Row Rows[] = {{100 << 10, Place::Middle},
                        {1 << 20, Place::Middle},
                        {10 << 20, Place::Middle},
                        {10 << 20, Place::Start}};
constexpr int RoundsEach = 3;
constexpr int KeysPerRound = 300;
constexpr double P99Goal = 1.5;
constexpr double MaxGoal = 2.0;
// Bytes handed to write() for each byte typed: a few times the typing, and a fixed cost for each
// of the copies made about twice a second.
constexpr double WrittenPerTypedGoal = 20;

const QString Letter = u"ä"_s;

// Thrown when the measure cannot be trusted; the run ends with its message.
struct BenchFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// In the middle a page of lines as long as the editor is wide; at the start one of short lines,
// a shopping list's, which the editor does not wrap: there the bare editor's layout takes the
// page's first line for its widest and measures the whole page again each time typing makes it
// narrower.
QString pageText(const Row &row)
{
    return repeatedTo(row.place == Place::Middle
                          ? u"Tänään: kauppa, posti ja kirjasto; hinta 5 € ja 20 %.\r\n"_s
                          : u"Maito, leipä ja kahvi.\r\n"_s,
                      row.size);
}

std::string label(qsizetype size)
{
    return size >= (1 << 20) ? std::to_string(size >> 20) + " MB"
                             : std::to_string(size >> 10) + " KB";
}

// How a row is named: by its page's size for the middle, which the rows began with.
std::string label(const Row &row)
{
    return row.place == Place::Middle ? "in " + label(row.size)
                                      : "at the start of a " + label(row.size) + " page";
}

// When each key of a round falls due, from the round's start; the same in every round.
std::vector<std::chrono::nanoseconds> keyTimes()
{
    QRandomGenerator gaps(22);
    std::vector<std::chrono::nanoseconds> times;
    std::chrono::nanoseconds due{0};
    for (int key = 0; key < KeysPerRound; ++key) {
        due += std::chrono::milliseconds(gaps.bounded(20, 36));
        // Half-way the typist stops for longer than the copy's pause.
        if (key == KeysPerRound / 2)
            due += RecoveryTiming{}.pause + 100ms;
        times.push_back(due);
    }
    return times;
}

// Counts the paint events that reach the editor's viewport.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QPlainTextEdit &editor) { editor.viewport()->installEventFilter(this); }
    int paints() const { return m_paints; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

// Bytes this process has handed to write() so far, on every thread.
qint64 bytesWritten()
{
    if (const std::optional<qint64> written = processBytesWritten())
        return *written;
    throw BenchFailure("cannot read the bytes written from /proc/self/io");
}

// Runs the event loop until the clock reaches due: waiting for events until just before, then
// handling them as they come until the moment itself, so that the key is sent when it falls due.
void runEventLoopUntil(const QElapsedTimer &clock, std::chrono::nanoseconds due)
{
    constexpr std::chrono::nanoseconds WakeEarly = 2ms;
    const std::chrono::nanoseconds left = due - std::chrono::nanoseconds(clock.nsecsElapsed());
    if (left > WakeEarly) {
        QTimer wake;
        wake.setTimerType(Qt::PreciseTimer);
        wake.setSingleShot(true);
        wake.start(std::chrono::duration_cast<std::chrono::milliseconds>(left - WakeEarly));
        while (wake.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    while (std::chrono::nanoseconds(clock.nsecsElapsed()) < due)
        QCoreApplication::processEvents();
}

void runEventLoopFor(std::chrono::milliseconds time)
{
    QElapsedTimer clock;
    clock.start();
    runEventLoopUntil(clock, time);
}

void putCaret(QPlainTextEdit &editor, Place place)
{
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(place == Place::Start ? 0 : editor.document()->characterCount() / 2);
    editor.setTextCursor(cursor);
    if (!editor.viewport()->rect().intersects(editor.cursorRect()))
        throw BenchFailure("the caret is not in view");
}

void bringToFront(QPlainTextEdit &editor)
{
    QWidget &window = *editor.window();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        throw BenchFailure("the editor's window did not become active");
    editor.setFocus();
}

struct Round
{
    std::vector<double> milliseconds; // of each key
    qint64 typedBytes = 0;
    qint64 writtenBytes = 0;
    std::chrono::nanoseconds lasted{0};
};

// Types one round into the editor, which must be in front with its caret in place.
Round typeRound(QPlainTextEdit &editor, const PaintCounter &counter,
                const std::vector<std::chrono::nanoseconds> &times)
{
    Round round;
    const int characters = editor.document()->characterCount();
    QElapsedTimer clock;
    clock.start();
    for (std::size_t key = 0; key < times.size(); ++key) {
        const bool letter = key % 2 == 0;
        runEventLoopUntil(clock, times[key]);
        const int paintsBefore = counter.paints();
        if (letter)
            QTest::sendKeyEvent(QTest::Press, &editor, Qt::Key_Adiaeresis, Letter, Qt::NoModifier);
        else
            QTest::keyPress(&editor, Qt::Key_Backspace);
        const QDeadlineTimer giveUp(5s);
        while (counter.paints() == paintsBefore && !giveUp.hasExpired())
            QCoreApplication::processEvents();
        if (counter.paints() == paintsBefore)
            throw BenchFailure("the editor's viewport was not painted within 5 s of a key");
        round.milliseconds.push_back(double(clock.nsecsElapsed() - times[key].count()) / 1e6);
        if (letter)
            QTest::sendKeyEvent(QTest::Release, &editor, Qt::Key_Adiaeresis, Letter,
                                Qt::NoModifier);
        else
            QTest::keyRelease(&editor, Qt::Key_Backspace);
        if (editor.document()->characterCount() != characters + (letter ? 1 : 0))
            throw BenchFailure("a key did not change the editor's text as typed");
        round.typedBytes += letter ? Letter.toUtf8().size() : 1;
    }
    return round;
}

// The round that typing makes, with the bytes written and the time it took.
template<typename Typing> Round countingWrites(Typing typing)
{
    const qint64 writtenBefore = bytesWritten();
    QElapsedTimer clock;
    clock.start();
    Round round = typing();
    round.writtenBytes = bytesWritten() - writtenBefore;
    round.lasted = std::chrono::nanoseconds(clock.nsecsElapsed());
    return round;
}

// The page as the editor shows it, with the line breaks the notebook keeps.
QString shownPage(const QPlainTextEdit &editor)
{
    return editor.toPlainText().replace(u'\n', u"\r\n"_s);
}

// The main window on a temporary program folder and data folder, with a notebook file whose page 1
// is the page opened, as the user opens one, and the caret placed.
class Window
{
public:
    Window(const QString &page, Place place)
        : m_window(m_system.platform(), m_folder.path(), m_folder.filePath(u"data"_s))
    {
        m_window.show();
        m_editor = m_window.findChild<QPlainTextEdit *>(u"Teksti"_s);
        Notebook notebook(u"untitled"_s);
        notebook.SetPageText(1, page);
        const QString path = m_folder.filePath(u"sivu.vhk"_s);
        if (!WriteNotebookFile(path, notebook).ok)
            throw BenchFailure("the notebook file could not be written");
        m_window.openFile(path);
        if (shownPage(*m_editor) != page)
            throw BenchFailure("the page opened is not in the editor");
        putCaret(*m_editor, place);
        m_counter = std::make_unique<PaintCounter>(*m_editor);
    }

    QPlainTextEdit &editor() { return *m_editor; }

    // Types a round, and lets the copy of its last keys be made and written, as a pause would.
    Round type(const std::vector<std::chrono::nanoseconds> &times)
    {
        bringToFront(*m_editor);
        const Round round = countingWrites([&] {
            Round typed = typeRound(*m_editor, *m_counter, times);
            runEventLoopFor(RecoveryTiming{}.maximumDelay + 300ms);
            waitUntilWritesStop();
            return typed;
        });
        checkRecoveryCopy();
        return round;
    }

private:
    // A copy being written on the keeper's thread is counted whole.
    static void waitUntilWritesStop()
    {
        const QDeadlineTimer giveUp(20s);
        qint64 written = bytesWritten();
        for (;;) {
            runEventLoopFor(200ms);
            const qint64 now = bytesWritten();
            if (now == written)
                return;
            if (giveUp.hasExpired())
                throw BenchFailure("the process still wrote 20 s after typing stopped");
            written = now;
        }
    }

    void checkRecoveryCopy()
    {
        m_window.keepRecoveryCopy();
        const QString page = shownPage(*m_editor);
        RecoveryStore store(m_folder.filePath(u"data"_s), m_folder.path());
        const QDeadlineTimer giveUp(5s);
        std::optional<RecoveryCopy> copy;
        for (;;) {
            copy = store.read();
            if (copy && copy->selectedPage == 1 && copy->notebook.PageText(1) == page)
                return;
            if (giveUp.hasExpired())
                break;
            runEventLoopFor(50ms);
        }
        if (!copy)
            throw BenchFailure("5 s after typing there is no recovery copy on disk");
        throw BenchFailure("5 s after typing the recovery copy (selected page " +
                           std::to_string(copy->selectedPage) + ", page 1 of " +
                           std::to_string(copy->notebook.PageText(1).value_or(QString()).size()) +
                           " characters) does not hold page 1 as the editor shows it (" +
                           std::to_string(page.size()) + " characters)");
    }

    QTemporaryDir m_folder;
    SystemPlatform m_system;
    Ohjelma m_window;
    QPlainTextEdit *m_editor = nullptr;
    std::unique_ptr<PaintCounter> m_counter;
};

// The bare editor of the main window's size and settings, with the same page.
class BareEditor
{
public:
    BareEditor(const QPlainTextEdit &like, const QString &page, Place place)
    {
        m_editor.resize(like.size());
        m_editor.setFont(like.font());
        m_editor.setPalette(like.palette());
        m_editor.setLineWrapMode(like.lineWrapMode());
        m_editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_editor.setTabChangesFocus(true);
        m_editor.show();
        m_editor.setPlainText(page);
        putCaret(m_editor, place);
    }

    Round type(const std::vector<std::chrono::nanoseconds> &times)
    {
        bringToFront(m_editor);
        return countingWrites([&] { return typeRound(m_editor, m_counter, times); });
    }

private:
    QPlainTextEdit m_editor;
    PaintCounter m_counter{m_editor};
};

struct Tail
{
    double p50 = 0;
    double p99 = 0;
    double max = 0;
};

Tail tailOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const auto rank = [&](double share) {
        return times[std::size_t(std::ceil(share * double(times.size()))) - 1];
    };
    return {rank(0.50), rank(0.99), times.back()};
}

struct Typed
{
    std::vector<Round> rounds;

    Tail allKeys() const
    {
        std::vector<double> times;
        for (const Round &round : rounds)
            times.insert(times.end(), round.milliseconds.begin(), round.milliseconds.end());
        return tailOf(times);
    }

    std::size_t keys() const { return rounds.size() * rounds.front().milliseconds.size(); }

    // The sum over the rounds from `from` on.
    qint64 total(qint64 Round::*bytes, std::size_t from = 0) const
    {
        qint64 sum = 0;
        for (std::size_t round = from; round < rounds.size(); ++round)
            sum += rounds[round].*bytes;
        return sum;
    }

    // So many bytes in the time the rounds from `from` on took, made a minute's worth.
    double perMinute(double bytes, std::size_t from = 0) const
    {
        std::chrono::nanoseconds lasted{0};
        for (std::size_t round = from; round < rounds.size(); ++round)
            lasted += rounds[round].lasted;
        return bytes * 60e9 / double(lasted.count());
    }
};

std::string amount(double bytes)
{
    char text[32];
    if (bytes >= 1 << 20)
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%.1f KB", bytes / (1 << 10));
    return text;
}

void report(const Row &row, const Typed &bare, const Typed &ours)
{
    const std::string prefix = "keystroke " + label(row);
    for (const auto &[kind, typed] :
         {std::pair{"bare editor", &bare}, std::pair{"main window", &ours}}) {
        const Tail all = typed->allKeys();
        std::printf("%s, %s: p50 %.3f ms, p99 %.3f ms, max %.3f ms over %zu keys, the first "
                    "%.3f ms; wrote %s a minute\n",
                    prefix.c_str(), kind, all.p50, all.p99, all.max, typed->keys(),
                    typed->rounds.front().milliseconds.front(),
                    amount(typed->perMinute(double(typed->total(&Round::writtenBytes)))).c_str());
    }
    const Tail floor = bare.allKeys();
    const Tail window = ours.allKeys();
    std::printf("%s: p99 ratio %.2f (goal %.1f), over all keys of %d rounds each\n", prefix.c_str(),
                window.p99 / floor.p99, P99Goal, RoundsEach);
    std::printf("%s: max ratio %.2f (goal %.1f), over all keys of %d rounds each\n", prefix.c_str(),
                window.max / floor.max, MaxGoal, RoundsEach);
    // The bare editor's writes are the event loop's own wake-ups, as many for as many keys, which
    // the main window makes too. The first round writes the whole notebook once besides.
    const auto beyond = [&](std::size_t from) {
        return ours.total(&Round::writtenBytes, from) - bare.total(&Round::writtenBytes, from);
    };
    std::printf("first round %s after the open: main window wrote %s beyond the bare editor, "
                "the whole notebook once and then what was typed\n",
                label(row).c_str(), amount(double(beyond(0) - beyond(1))).c_str());
    const double written = ours.perMinute(double(beyond(1)), 1);
    const double typed = ours.perMinute(double(ours.total(&Round::typedBytes, 1)), 1);
    std::printf("disk writes while typing %s: main window wrote %s a minute beyond the bare "
                "editor for %s typed: written per typed byte ratio %.1f (goal %.0f, the same "
                "for every page size), after the first round\n",
                label(row).c_str(), amount(written).c_str(), amount(typed).c_str(),
                double(beyond(1)) / double(ours.total(&Round::typedBytes, 1)), WrittenPerTypedGoal);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Started as the program starts.
    const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
    const std::vector<std::chrono::nanoseconds> times = keyTimes();
    try {
        for (const Row &row : Rows) {
            const QString page = pageText(row);
            Window window(page, row.place);
            BareEditor bare(window.editor(), page, row.place);
            Typed floor;
            Typed ours;
            for (int round = 0; round < RoundsEach; ++round) {
                floor.rounds.push_back(bare.type(times));
                ours.rounds.push_back(window.type(times));
            }
            report(row, floor, ours);
        }
    } catch (const BenchFailure &failure) {
        std::fprintf(stderr, "bench_keystroke: %s\n", failure.what());
        return 1;
    }
    return 0;
}
