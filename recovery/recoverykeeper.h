#pragma once

#include "recovery/recoverycopy.h"
#include "recovery/recoverytiming.h"
#include "storage/atomicfile.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

// Keeps the recovery copy up to date while the user types. Each change typed is handed to the
// keeper as it happens; once typing pauses, and during continuous typing at the latest
// maximumDelay after the first change that is not in the copy yet, what the copy lacks is written
// on a thread of its own, so that encoding and syncing never hold up a keystroke. What is written
// is the changes typed since the last write, which cost what was typed; only when the store needs
// a base (at the first change after a save, New, Open or a restore, after a failed write, or once
// the journal outgrew its notebook) is a notebook written too: the notebook as last stored, which
// the session hands over whenever it changes (rebase), with the changes typed since. Updates that
// wait to be written are joined, so none is lost.
//
// A write that fails (the data folder full, or not writable) begins an episode: the first failure
// is told (notKept) and the copy is written again every few seconds, typing or not, as a whole
// notebook that holds everything typed meanwhile, until a write succeeds, which is told too
// (keptAgain). A journal's entry is never added after one that failed.
//
// The keeper writes into a store of this running copy's own, which it claims at its first write
// and holds until it is destroyed (see RecoveryStore::claimFree), or into the store that the
// notebook was restored from (adopt).
//
// Once the copy was kept for the end of the program (keepForEnd), nothing changes it any more:
// whatever the ending program still does, the copy stays for the next start.
class RecoveryKeeper : public QObject
{
    Q_OBJECT

public:
    // The copy is kept among the stores of programFolder in dataFolder.
    RecoveryKeeper(QString dataFolder, QString programFolder, RecoveryTiming timing = {},
                   QObject *parent = nullptr);
    // An update being written is finished; one still waiting is dropped.
    ~RecoveryKeeper() override;

    // The notebook as stored changed (it was begun anew, read, saved or restored, or a page typed
    // on was stored into it): a base is this notebook, with the changes noted after it.
    void rebase(RecoveryUpdate::Base base);
    // The page the user is on.
    void select(int page);
    // A change was typed, and the copy no longer holds the notebook.
    void noteChange(PageChange change);
    // A change was typed that could not be seen as one: page holds text now.
    void notePage(int page, QString text);
    // The notebook was just restored from the copy in store, which holds it as it stands: from
    // now on the copy is kept there, and the store this keeper wrote before goes.
    void adopt(RecoveryStore store);
    // The notebook was saved or given up: the copy goes, and no write still waiting lands.
    void discard();
    // Writes what the copy of a changed notebook lacks at once and waits until it is on disk.
    void keepNow();
    // The same, and the copy is kept from then on.
    void keepForEnd();
    // The program ends: the copy goes unless it was kept for the end, nothing is written any
    // more, and the store is let go.
    void end();

signals:
    // The first write of an episode failed: the copy could not be kept in dataFolder, for the
    // cause and the system's reason given.
    void notKept(const QString &dataFolder, FileErrorCause cause, const QString &reason);
    // A write succeeded after the episode's failures.
    void keptAgain(const QString &dataFolder);

private:
    enum class State { Clean, Due, Kept, Final };

    void keepLater();
    // A write failed: the first of an episode is told, and the copy is written again soon.
    void failed(bool first, const FileWriteResult &failure);
    void retry();
    void writeWaiting();
    void writeNow(State after);
    // The copy no longer holds the notebook.
    void due();
    // What the copy lacks: the changes since the last take, or a base with the changes since it.
    RecoveryUpdate take();
    // Writes the update; m_disk is held.
    void write(const RecoveryUpdate &update);

    QString m_dataFolder;
    QString m_programFolder;
    // Claimed at the first write.
    std::optional<RecoveryStore> m_store;
    // Whether the writes fail, since the last one that succeeded or the last discard; m_disk is
    // held while it changes.
    bool m_failing = false;
    RecoveryTiming m_timing;
    State m_state = State::Clean;
    QTimer m_pause;
    QTimer m_deadline;
    QTimer m_retry;
    // Whether the next take must bring a base; the writer sets it when the store wants one.
    std::atomic<bool> m_needsBase = true;
    // The changes typed, kept twice over because two writes start from different places.
    // m_sinceTaken holds those since the last take, which the next journal entry adds to the
    // copy; a change that could not be seen leaves it incomplete, and only a base makes that
    // good. m_sinceBase holds what was typed since m_base was handed over, pages given whole
    // first: a base is m_base with these, so no page is read from the editor, which would cost
    // what the page holds; they are kept as a journal entry is, whose pages given whole come
    // before its changes. Takes are frequent and bases seldom, so neither list can stand in for
    // the other.
    RecoveryUpdate::Base m_base;
    JournalEntry m_sinceBase;
    QList<PageChange> m_sinceTaken;
    bool m_allSeen = true;
    int m_selectedPage = 1;

    // m_queue guards m_waiting and m_stopping; m_disk is held while the store changes. Both are
    // taken in this order, so a discard waits for a write under way and no write lands after
    // it. They are the standard library's, whose every lock and wait ThreadSanitizer sees:
    // QWaitCondition unlocks and locks a QMutex inside Qt itself.
    std::mutex m_queue;
    std::mutex m_disk;
    std::condition_variable m_wake;
    std::optional<RecoveryUpdate> m_waiting;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_writer;
};
