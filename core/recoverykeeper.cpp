/*
 * Turns change notes from the interface thread into writes on a worker thread. A change starts two
 * timers; whichever fires first takes a snapshot into the single waiting slot, and the worker
 * writes it from there. Discarding and immediate writes bypass the worker: they empty the slot and
 * touch the store themselves under both mutexes. m_state has no lock, so the public calls belong
 * on the object's own thread.
 */
#include "recoverykeeper.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <utility>

RecoveryKeeper::RecoveryKeeper(RecoveryStore store, Snapshot snapshot, RecoveryTiming timing,
                               QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_snapshot(std::move(snapshot)), m_timing(timing)
{
    for (QTimer *timer : {&m_pause, &m_deadline}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &RecoveryKeeper::keepLater);
    }
    m_pause.setInterval(m_timing.pause);
    m_deadline.setInterval(m_timing.maximumDelay);
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (!m_writer)
        return;
    {
        const std::scoped_lock queue(m_queue);
        m_stopping = true;
        m_waiting.reset();
    }
    m_wake.notify_one();
    m_writer->wait();
}

void RecoveryKeeper::noteChange()
{
    if (m_state == State::Final)
        return;
    m_state = State::Due;
    // Each change restarts the pause but not a running deadline: with 300 and 500 ms, typing every
    // 100 ms is still kept 500 ms after the first change.
    m_pause.start();
    if (!m_deadline.isActive())
        m_deadline.start();
}

void RecoveryKeeper::noteKept()
{
    if (m_state != State::Final)
        m_state = State::Kept;
}

void RecoveryKeeper::keepLater()
{
    m_pause.stop();
    m_deadline.stop();
    if (m_state != State::Due)
        return;
    m_state = State::Kept;
    if (!m_writer) {
        m_writer.reset(QThread::create([this] { writeWaiting(); }));
        m_writer->start(QThread::LowPriority);
    }
    QElapsedTimer taking;
    taking.start();
    RecoveryCopy copy = m_snapshot();
    const std::chrono::milliseconds took(taking.elapsed());
    // With a share of 10 and a maximumDelay of 500 ms, a 20 ms snapshot gives 200, raised to 500;
    // an 80 ms one gives 800, if longestDelay allows.
    m_deadline.setInterval(
        std::clamp(took * m_timing.snapshotShare, m_timing.maximumDelay, m_timing.longestDelay));
    {
        const std::scoped_lock queue(m_queue);
        m_waiting = std::move(copy);
    }
    m_wake.notify_one();
}

void RecoveryKeeper::writeWaiting()
{
    std::unique_lock queue(m_queue);
    for (;;) {
        m_wake.wait(queue, [this] { return m_waiting || m_stopping; });
        if (m_stopping)
            return;
        const RecoveryCopy copy = *std::exchange(m_waiting, std::nullopt);
        // Taken before m_queue is released, so discard() cannot slip in between and have this copy
        // land after its removal.
        std::unique_lock disk(m_disk);
        queue.unlock();
        m_store.write(copy);
        // Released before m_queue is taken again: discard() and writeNow() hold m_queue while they
        // wait for m_disk, and the opposite order would deadlock.
        disk.unlock();
        queue.lock();
    }
}

void RecoveryKeeper::discard()
{
    if (m_state == State::Final)
        return;
    m_pause.stop();
    m_deadline.stop();
    m_state = State::Clean;
    const std::scoped_lock queue(m_queue);
    m_waiting.reset();
    const std::scoped_lock disk(m_disk);
    m_store.remove();
}

void RecoveryKeeper::keepNow()
{
    writeNow(State::Kept);
}

void RecoveryKeeper::keepForEnd()
{
    writeNow(State::Final);
}

void RecoveryKeeper::writeNow(State after)
{
    if (m_state == State::Final)
        return;
    m_pause.stop();
    m_deadline.stop();
    // A copy handed to the writer may still be waiting, or its write may have failed, so
    // anything but a clean notebook is written once more.
    const bool changed = m_state != State::Clean;
    // A clean notebook stays Clean after keepNow(), but keepForEnd() makes it Final even with
    // nothing to write.
    if (changed || after == State::Final)
        m_state = after;
    const std::scoped_lock queue(m_queue);
    m_waiting.reset();
    const std::scoped_lock disk(m_disk);
    // The snapshot runs with both mutexes held, so it must not call discard() or keepNow().
    if (changed)
        m_store.write(m_snapshot());
}
