#pragma once

#include "recoverycopy.h"
#include "recoverytiming.h"

#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// Keeps the recovery copy up to date while the user types. Each change is noted; once typing
// pauses, and during continuous typing at the latest maximumDelay after the first change that is
// not in the copy yet, the window is asked for the notebook as it stands and the copy is written
// on a thread of its own, so that encoding and syncing a large notebook never holds up a
// keystroke. Only the newest notebook waits to be written: a newer one replaces it. Taking the
// notebook from the editor is the one part on the interface thread, and it grows with the page:
// during continuous typing it is given at most one part in snapshotShare of the time, so a page
// of many megabytes is taken less often, but at least every longestDelay.
//
// Once the copy was kept for the end of the program (keepForEnd), nothing changes it any more:
// whatever the ending program still does, the copy stays for the next start.
class RecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    using Snapshot = std::function<RecoveryCopy()>;
    RecoveryKeeper(RecoveryStore store, Snapshot snapshot, RecoveryTiming timing = {},
                   QObject *parent = nullptr);
    // A copy being written is finished; a notebook still waiting is dropped.
    ~RecoveryKeeper() override;

    const RecoveryStore &store() const { return m_store; }

    // The notebook changed and the copy no longer holds it.
    void noteChange();
    // The copy on disk holds the notebook as it stands (it was just restored from it).
    void noteKept();
    // The notebook was saved or given up: the copy goes, and no write still waiting lands.
    void discard();
    // Writes the copy of a changed notebook at once and waits until it is on disk.
    void keepNow();
    // The same, and the copy is kept from then on.
    void keepForEnd();

private:
    enum class State { Clean, Due, Kept, Final };

    void keepLater();
    void writeWaiting();
    void writeNow(State after);

    RecoveryStore m_store;
    Snapshot m_snapshot;
    RecoveryTiming m_timing;
    State m_state = State::Clean;
    QTimer m_pause;
    QTimer m_deadline;

    // m_queue guards m_waiting and m_stopping; m_disk is held while the store's files change.
    // Both are taken in this order, so a discard waits for a write under way and no write
    // lands after it. They are the standard library's, whose every lock and wait
    // ThreadSanitizer sees: QWaitCondition unlocks and locks a QMutex inside Qt itself.
    std::mutex m_queue;
    std::mutex m_disk;
    std::condition_variable m_wake;
    std::optional<RecoveryCopy> m_waiting;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_writer;
};
