#include "recovery/recoverykeeper.h"

#include <QThread>

#include <utility>

namespace {

// More characters than this typed on a page since it was stored go into a new base of the
// recovery copy rather than into its journal, where they would take a tenth of its room.
constexpr qsizetype LargestPendingChanges = RecoveryStore::JournalRoom / 20;

// The characters that changes add.
qsizetype addedSize(const QList<PageChange> &changes)
{
    qsizetype size = 0;
    for (const PageChange &change : changes)
        size += change.added.size();
    return size;
}

} // namespace

RecoveryKeeper::RecoveryKeeper(QString dataFolder, QString programFolder, RecoveryTiming timing,
                               QObject *parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)),
      m_programFolder(std::move(programFolder)), m_timing(timing)
{
    for (QTimer *timer : {&m_pause, &m_deadline}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &RecoveryKeeper::keepLater);
    }
    m_pause.setInterval(m_timing.pause);
    m_deadline.setInterval(m_timing.maximumDelay);
    m_retry.setSingleShot(true);
    m_retry.setInterval(m_timing.retry);
    connect(&m_retry, &QTimer::timeout, this, &RecoveryKeeper::retry);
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

void RecoveryKeeper::rebase(RecoveryUpdate::Base base)
{
    m_base = std::move(base);
    m_sinceBase = {};
}

void RecoveryKeeper::select(int page)
{
    m_selectedPage = page;
}

void RecoveryKeeper::noteChange(PageChange change)
{
    AppendChange(m_sinceBase.changes, change);
    AppendChange(m_sinceTaken, std::move(change));
    due();
}

// The text holds every change typed on the page before it.
void RecoveryKeeper::notePage(int page, QString text)
{
    QList<PageChange> &changes = m_sinceBase.changes;
    changes.removeIf([page](const PageChange &change) { return change.page == page; });
    QList<std::pair<int, QString>> &texts = m_sinceBase.pageTexts;
    texts.removeIf([page](const auto &given) { return given.first == page; });
    texts.append({page, std::move(text)});
    m_sinceTaken.clear();
    m_allSeen = false;
    due();
}

void RecoveryKeeper::due()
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

// Neither costs what the pages hold: the notebook is shared, not copied, and a page is put
// together from its changes only when what was typed on it since it was stored is large.
RecoveryUpdate RecoveryKeeper::take()
{
    RecoveryUpdate update;
    update.selectedPage = m_selectedPage;
    update.keptAt = QDateTime::currentDateTimeUtc();
    QList<PageChange> changes = std::exchange(m_sinceTaken, {});
    const bool allSeen = std::exchange(m_allSeen, true);
    if (m_needsBase.exchange(false) || !allSeen) {
        // A page given whole, or changes that would begin the journal large (a paste since the
        // page was last stored), go into the base: the changes are put into the notebook, and the
        // journal starts small again.
        if ((!m_sinceBase.pageTexts.isEmpty() ||
             addedSize(m_sinceBase.changes) > LargestPendingChanges) &&
            ApplyJournalEntry(m_sinceBase, m_base.notebook))
            m_sinceBase = {};
        update.changes = m_sinceBase.changes;
        update.base = m_base;
    } else {
        update.changes = std::move(changes);
    }
    return update;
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

// A write that failed leaves changes out of the copy, which only a base brings back. What the
// window is told, it is told on its own thread, once this write is over.
void RecoveryKeeper::write(const RecoveryUpdate &update)
{
    FileWriteResult failure;
    if (!m_store)
        m_store = RecoveryStore::claimFree(m_dataFolder, m_programFolder, &failure);
    const bool written = m_store && m_store->write(update, &failure);
    if (!written || m_store->needsBase())
        m_needsBase = true;
    if (!written) {
        const bool first = !std::exchange(m_failing, true);
        QMetaObject::invokeMethod(
            this, [this, first, failure] { failed(first, failure); }, Qt::QueuedConnection);
    } else if (std::exchange(m_failing, false)) {
        QMetaObject::invokeMethod(
            this, [this] { emit keptAgain(m_dataFolder); }, Qt::QueuedConnection);
    }
}

void RecoveryKeeper::failed(bool first, const FileWriteResult &failure)
{
    if (m_state == State::Clean || m_state == State::Final)
        return;
    if (first)
        emit notKept(m_dataFolder, failure.cause, failure.error);
    m_retry.start();
}

// The copy on disk lacks what was typed since the write that failed, so it is written again
// whole, whether or not anything was typed since.
void RecoveryKeeper::retry()
{
    if (m_state == State::Clean || m_state == State::Final)
        return;
    m_state = State::Due;
    keepLater();
}

void RecoveryKeeper::discard()
{
    if (m_state == State::Final)
        return;
    m_pause.stop();
    m_deadline.stop();
    m_retry.stop();
    m_state = State::Clean;
    m_needsBase = true;
    const std::scoped_lock queue(m_queue);
    m_waiting.reset();
    const std::scoped_lock disk(m_disk);
    // Nothing is left to keep: a failure after this one begins an episode of its own.
    m_failing = false;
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
