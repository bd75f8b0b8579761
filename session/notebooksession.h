#pragma once

#include "notebook/notebook.h"
#include "platform/dialogs.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryjournal.h"
#include "recovery/recoverytiming.h"
#include "storage/fileidentity.h"
#include "texts/texts.h"

#include <QString>

#include <memory>

class CommonDialog;
class RecoveryKeeper;
class QWidget;

// The notebook being worked on and its file: the notebook, the file it is kept in and that file
// as it was last read or written here, the recovery copy of its unsaved changes, and the steps of
// New, Open, Save, Save As and the save question. It asks the user through Dialogs and Cmd, and
// tells what went wrong naming the file and the reason. Once the program was told to end, no step
// asks, writes a notebook or tells anything any more. It reaches the page on screen only through
// Page, so it runs as well without a window.
class NotebookSession
{
public:
    // The page on screen, as the session needs it.
    class Page
    {
    public:
        virtual ~Page() = default;
        // The number of the page the user is on.
        virtual int selected() const = 0;
        // Stores into the notebook what was typed on the page, if that is not done yet.
        virtual void sync(Notebook &notebook) = 0;
        // Puts what was typed on the page and is not stored yet into a notebook of the caller's,
        // and leaves the page as it is.
        virtual void putTyped(Notebook &notebook) const = 0;
        // Shows the selected page of the notebook as it now holds it.
        virtual void show(const Notebook &notebook) = 0;
        // The notebook was replaced: no page keeps the history of its edits.
        virtual void startAfresh() = 0;
        // Selects page and shows it.
        virtual void select(int page, const Notebook &notebook) = 0;
        // The file the notebook is kept in changed, or was named again.
        virtual void showPath(const QString &path) = 0;
    };

    enum class SaveOutcome { Cancelled, Saved, Failed };

    // The untitled file belongs to programFolder; an in-place save keeps its backup in
    // dataFolder, and the recovery copy is kept there too, taken as recoveryTiming says. parent is
    // the window the questions and messages belong to.
    NotebookSession(Dialogs &dialogs, CommonDialog &cmd, QWidget *parent, QString programFolder,
                    const QString &dataFolder, Page &page, RecoveryTiming recoveryTiming = {});
    ~NotebookSession();

    // The notebook as it stands, without what is still only typed on the page.
    Notebook &notebook() { return m_notebook; }
    // The notebook with what is typed on the page put in; the notebook itself stays as it is.
    Notebook upToDate() const;
    // Stores what is typed on the page into the notebook.
    void storePage();
    void setLanguage(Language language) { m_language = language; }

    // The question whether to save a modified notebook, asked before New, Open, Exit and closing;
    // false when the notebook must stay: the user answered Yes and the save failed, or the
    // program was told to end while the question waited.
    bool settle();
    // New: twenty empty pages, so that no page of the old notebook goes into the new one; the
    // selected page stays. False when the question kept the notebook.
    bool startNew();
    // Open, with its file dialog.
    void open();
    // Opens path as Open does once its dialog has named a file; a relative path is taken from
    // the folder the program was started in.
    void openFile(const QString &path);
    SaveOutcome save();
    SaveOutcome saveAs();

    // The notebook was typed in, as change says; notePage: in a way that could not be seen as a
    // change, after which page holds text.
    void noteChange(const PageChange &change);
    void notePage(int page, const QString &text);
    // The questions of a start: whether to finish each save an earlier run left unfinished, and
    // whether to restore each copy of unsaved changes that earlier runs left.
    void offerUnfinishedSaves();
    void offerRecoveryCopy();
    // The copy is brought up to date at once; keepForEnd keeps it from then on.
    void keepNow();
    void keepForEnd();
    // The program ends: the copy goes, unless it was kept for the end, and nothing is asked,
    // written or told any more.
    void end();
    bool ended() const { return m_ended; }

private:
    bool AskSaveChanges();
    enum class ReplacedNotice { Tell, AlreadyTold };
    bool writeNotebook(const QString &path, ReplacedNotice notice = ReplacedNotice::Tell);
    void readNotebook(const QString &path);
    // True when the file at the current path is no longer the one last read or written here
    // and the user does not want it replaced.
    bool keepFileChangedElsewhere();
    // Writes the notebook to path and makes it the notebook's file.
    SaveOutcome saveTo(const QString &path);
    // Save of an untitled notebook whose name dialog was cancelled, when the untitled file is
    // another notebook's: the notebook goes to the first free numbered name, and the user is told.
    bool untitledFileIsAnothers() const;
    SaveOutcome saveBesideTheUntitledFile();
    // The note that pages with lines too long to edit are shown read-only; empty when there are
    // none.
    QString longLinesNotice(const QString &path) const;
    // The notebook becomes the copy kept in store, which keeps it from now on.
    void restore(const RecoveryCopy &copy, RecoveryStore store);
    void tellDamage(const QString &folder, RecoveryStore::Damage damage);
    // The recovery copy's base is the notebook as it now stands, and the page selected now.
    void handOnStored();
    // Keeps the folder of a notebook with a name of its own, for the file dialogs of an untitled
    // notebook after it.
    void noteFolder();
    // The file dialogs start in the notebook's folder, or for an untitled notebook in the folder
    // of the last notebook that had a name, the home folder before any had; the save dialog with
    // the notebook's file name.
    void startFileDialogsHere();
    QString text(Text text) const { return TextIn(m_language, text); }
    void tell(const QString &text, Dialogs::Icon icon);
    void tellCopy(const QString &text, Dialogs::Icon icon);
    void discardCopy();

    Dialogs &m_dialogs;
    CommonDialog &m_cmd;
    QWidget *m_parent;
    Page &m_page;
    QString m_programFolder;
    QString m_dataFolder;
    Language m_language = Language::None;
    Notebook m_notebook;
    // The file at the current path as it was when the program last read or wrote it.
    FileIdentity m_fileAsLastSeen;
    // The folder of the last notebook with a name of its own; empty until there was one.
    QString m_lastFolder;
    // The file at the current path held text but not one page's end when it was last read:
    // saving makes a notebook of it, which Save asks about first.
    bool m_fileHeldNoNotebook = false;
    bool m_ended = false;
    std::unique_ptr<RecoveryKeeper> m_recovery;
};
