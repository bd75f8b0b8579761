#include "recovery/recoverykeeper.h"

#include <QThread>

#include <utility>

RecoveryKeeper::RecoveryKeeper(QString dataFolder, QString programFolder, Take take,
                               RecoveryTiming timing, QObject *parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)),
      m_programFolder(std::move(programFolder)), m_take(std::move(take)), m_timing(timing)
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
    m_pause.start();
    if (!m_deadline.isActive())
        m_deadline.start();
}

// The copy on disk belongs to an earlier run, so the next write begins afresh.
void RecoveryKeeper::adopt(RecoveryStore store)
{
    if (m_state == State::Final)
        return;
    m_pause.stop();
    m_deadline.stop();
    m_state = State::Kept;
    m_needsBase = true;
    const std::scoped_lock queue(m_queue);
    m_waiting.reset();
    const std::scoped_lock disk(m_disk);
    if (m_store)
        m_store->remove();
    m_store = std::move(store);
}

RecoveryUpdate RecoveryKeeper::take()
{
    return m_take(m_needsBase.exchange(false));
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
    RecoveryUpdate update = take();
    {
        const std::scoped_lock queue(m_queue);
        if (m_waiting)
            m_waiting->follow(std::move(update));
        else
            m_waiting = std::move(update);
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
        const RecoveryUpdate update = *std::exchange(m_waiting, std::nullopt);
        std::unique_lock disk(m_disk);
        queue.unlock();
        write(update);
        disk.unlock();
        queue.lock();
    }
}

// A write that failed leaves changes out of the copy, which only a base brings back.
void RecoveryKeeper::write(const RecoveryUpdate &update)
{
    if (!m_store)
        m_store = RecoveryStore::claimFree(m_dataFolder, m_programFolder);
    if (!m_store || !m_store->write(update) || m_store->needsBase())
        m_needsBase = true;
}

void RecoveryKeeper::discard()
{
    if (m_state == State::Final)
        return;
    m_pause.stop();
    m_deadline.stop();
    m_state = State::Clean;
    m_needsBase = true;
    const std::scoped_lock queue(m_queue);
    m_waiting.reset();
    const std::scoped_lock disk(m_disk);
    if (m_store)
        m_store->remove();
}

void RecoveryKeeper::keepNow()
{
    writeNow(State::Kept);
}

void RecoveryKeeper::keepForEnd()
{
    writeNow(State::Final);
}

// An update handed to the writer may still be waiting, or its write may have failed, so
// anything but a clean notebook is written once more: what waits, and what was typed since.
void RecoveryKeeper::writeNow(State after)
{
    if (m_state == State::Final)
        return;
    m_pause.stop();
    m_deadline.stop();
    const bool changed = m_state != State::Clean;
    if (changed || after == State::Final)
        m_state = after;
    const std::scoped_lock queue(m_queue);
    std::optional<RecoveryUpdate> update = std::exchange(m_waiting, std::nullopt);
    const std::scoped_lock disk(m_disk);
    if (!changed)
        return;
    if (update)
        update->follow(take());
    else
        update = take();
    write(*update);
}

void RecoveryKeeper::end()
{
    discard();
    m_state = State::Final;
    const std::scoped_lock queue(m_queue);
    m_waiting.reset();
    const std::scoped_lock disk(m_disk);
    m_store.reset();
}
