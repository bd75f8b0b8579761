// What single keys cost the disk after a large paste: the real main window, with its recovery
// copy at work on the program's own timing, is given a paste of 600,000 characters on an empty
// page, and then 12 keys, each 0.8 s after the one before, so that each key is a copy's write of
// its own. The bytes the process hands to write() for those keys (wchar of /proc/self/io) are
// compared with the same 12 keys after a paste of 100 characters, in a window of its own in the
// same run: a key should cost what it adds to the journal, whatever was pasted before it.

#include "mainwindow/ohjelma.h"
#include "platform/systemplatform.h"
#include "recovery/recoverycopy.h"
#include "support/processwrites.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype LargePaste = 600'000;
constexpr qsizetype SmallPaste = 100;
constexpr int Keys = 12;
constexpr auto KeyGap = 800ms;
// A key after the large paste may cost a little more than one on a small page (a longer page's
// numbers in its entry), never the page again.
constexpr double PerKeyGoal = 1.5;
// What the 12 keys may write at most, whatever the floor.
constexpr qint64 KeysLimit = 1 << 20;

struct BenchFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Bytes this process has handed to write() so far, on every thread.
qint64 bytesWritten()
{
    if (const std::optional<qint64> written = processBytesWritten())
        return *written;
    throw BenchFailure("cannot read the bytes written from /proc/self/io");
}

void runEventLoopFor(std::chrono::milliseconds time)
{
    QTest::qWait(int(time.count()));
}

// A copy being written on the keeper's thread is counted whole. The event loop writes a few bytes
// now and then to wake itself, which the floor's keys write as well.
constexpr qint64 EventLoopWrites = 64;
void waitUntilWritesStop()
{
    const QDeadlineTimer giveUp(20s);
    qint64 written = bytesWritten();
    for (;;) {
        runEventLoopFor(500ms);
        const qint64 now = bytesWritten();
        if (now - written < EventLoopWrites)
            return;
        if (giveUp.hasExpired())
            throw BenchFailure("the process still wrote 20 s after typing stopped");
        written = now;
    }
}

struct Measured
{
    qint64 paste = 0; // bytes written for the paste
    qint64 keys = 0;  // bytes written for the keys after it
};

// Pastes size characters on the first page of a fresh window, then types the keys; the recovery
// copy on disk must hold the page as the editor shows it at the end.
Measured pasteThenType(qsizetype size)
{
    QTemporaryDir folder;
    SystemPlatform system;
    const QString data = folder.filePath(u"data"_s);
    Ohjelma window(system.platform(), folder.path(), data);
    window.show();
    auto &editor = *window.findChild<QPlainTextEdit *>(u"Teksti"_s);
    editor.setFocus();
    waitUntilWritesStop();

    Measured measured;
    qint64 before = bytesWritten();
    // Lines of 60 characters with their line ends, as a long text pasted from elsewhere has.
    const QString line = u"Tänään: kauppa, posti ja kirjasto; hinta 5 € ja 20 %, ok\n"_s;
    editor.textCursor().insertText(line.repeated(size / line.size()) +
                                   QString(size % line.size(), u'x'));
    waitUntilWritesStop();
    measured.paste = bytesWritten() - before;

    before = bytesWritten();
    for (int key = 0; key < Keys; ++key) {
        QTest::keyClick(&editor, Qt::Key_A);
        runEventLoopFor(KeyGap);
    }
    waitUntilWritesStop();
    measured.keys = bytesWritten() - before;

    const std::optional<RecoveryCopy> copy = RecoveryStore(data, folder.path()).read();
    if (!copy || copy->notebook.PageText(1) != window.currentNotebook().PageText(1))
        throw BenchFailure("the recovery copy does not hold the page as the editor shows it");
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        const Measured floor = pasteThenType(SmallPaste);
        const Measured large = pasteThenType(LargePaste);
        const double floorPerKey = double(floor.keys) / Keys;
        const double perKey = double(large.keys) / Keys;
        const double ratio = perKey / floorPerKey;
        std::printf("after a paste of %lld characters (%lld bytes written for it), %d keys wrote "
                    "%lld bytes: %.0f bytes a key\n",
                    qlonglong(LargePaste), qlonglong(large.paste), Keys, qlonglong(large.keys),
                    perKey);
        std::printf("after a paste of %lld characters, the same keys wrote %.0f bytes a key\n",
                    qlonglong(SmallPaste), floorPerKey);
        std::printf("bytes a key after a large paste: ratio %.2f to a small page (goal %.1f), %s\n",
                    ratio, PerKeyGoal,
                    ratio <= PerKeyGoal && large.keys < KeysLimit ? "met" : "NOT MET");
    } catch (const BenchFailure &failure) {
        std::fprintf(stderr, "bench_paste: %s\n", failure.what());
        return 1;
    }
    return 0;
}
