// New and Open ask about a modified notebook, Yes runs Save, Save runs Save As for an untitled
// notebook. A file that cannot be written or read is reported, naming the file and the reason
// (in the program's words where it is a common one, else in the system's), and a failed save
// leaves the notebook marked modified. Save asks before it replaces a file that another program
// changed since it was opened or saved here, and before it turns a file of text that held no
// notebook into one. An untitled notebook never replaces an untitled file it did not come from.
//
// The recovery copy of unsaved changes is written by the RecoveryKeeper shortly after typing
// pauses, from what the session hands it: each change as it is typed, and the notebook as stored
// whenever that changes. Saves, New, Open and a normal end discard it. What is left after a
// crash, a kill or the end of the session is offered at the next start.

#include "session/notebooksession.h"

#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "notebook/editortext.h"
#include "platform/commondialog.h"
#include "recovery/recoverykeeper.h"
#include "storage/savesunderway.h"
#include "storage/unfinishedsaves.h"
#include "texts/product.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The name Save As offers for a file: its own when it is a notebook file by name, otherwise the
// same name as a notebook file, so that a file dialog that keeps the name as given never offers
// to write the notebook over a text file the notebook was read from.
QString asNotebookName(const QFileInfo &file)
{
    if (file.suffix().compare(u"vhk"_s, Qt::CaseInsensitive) == 0)
        return file.fileName();
    const QString base = file.completeBaseName();
    return (base.isEmpty() ? file.fileName() : base) + u".vhk"_s;
}

// One arg() call for all the blanks: a second call would also fill in a "%2" in the file's name.
QString replacedNotice(Language language, const QString &path, qsizetype count)
{
    return count == 1 ? TextIn(language, Text::ReplacedOne).arg(path)
                      : TextIn(language, Text::ReplacedMany).arg(path, QString::number(count));
}

QString shortFileNotice(Language language, const QString &path, int pages)
{
    return pages == 1 ? TextIn(language, Text::EndedEarlyOnePage).arg(path)
                      : TextIn(language, Text::EndedEarlyPages).arg(path, QString::number(pages));
}

// The first line that holds text on the page the user was on, or else on the first page that
// holds any, cut to a few words: what tells two copies of one untitled notebook apart.
QString whatCopyShows(Language language, const RecoveryCopy &copy)
{
    constexpr qsizetype Longest = 40;
    QList<int> pages{copy.selectedPage};
    for (int page = 1; page <= Notebook::PageCount; ++page)
        pages.append(page);
    for (const int page : std::as_const(pages)) {
        const QString text = copy.notebook.PageText(page).value_or(QString());
        for (QStringView line : QStringView(text).tokenize(u'\n')) {
            const QString shown = line.toString().simplified();
            if (shown.isEmpty())
                continue;
            const QString cut =
                shown.size() > Longest ? shown.left(Longest).trimmed() + u'…' : shown;
            return TextIn(language, Text::RestoreShows).arg(QString::number(page), cut);
        }
    }
    return TextIn(language, Text::RestoreAllEmpty);
}

QString restoreQuestion(Language language, const RecoveryCopy &copy)
{
    const QLocale locale = language == Language::English
                               ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale(QLocale::Finnish, QLocale::Finland);
    const QString time = locale.toString(copy.keptAt.toLocalTime(), QLocale::ShortFormat);
    return TextIn(language, Text::RestoreQuestion)
        .arg(copy.notebook.CurrentPath(), time, whatCopyShows(language, copy));
}

// Text that is not a notebook: the file held something, but not one page's end.
bool heldNoNotebook(const NotebookReadResult &read, qint64 size)
{
    return read.status == NotebookReadResult::Status::Incomplete && read.completePages == 0 &&
           size > 0;
}

// What the file at path holds now, as Open would read it.
bool fileHeldNoNotebook(const QString &path)
{
    Notebook scratch{QString()};
    return heldNoNotebook(ReadNotebookFile(path, scratch), IdentityOfFile(path).size);
}

// Anything is at path: a file, a folder, or a link, even one that names nothing.
bool isTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The pages with a line too long to edit, looked for in the bytes, so that no page is decoded
// only to be looked at.
QStringList pagesWithLongLines(const Notebook &notebook)
{
    QStringList pages;
    QByteArray buffer;
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        if (HasLongLine(notebook.PageBytes(page, buffer)->bytes))
            pages.append(QString::number(page));
    }
    return pages;
}

} // namespace

NotebookSession::NotebookSession(Dialogs &dialogs, CommonDialog &cmd, QWidget *parent,
                                 QString programFolder, const QString &dataFolder, Page &page,
                                 RecoveryTiming recoveryTiming)
    : m_dialogs(dialogs), m_cmd(cmd), m_parent(parent), m_page(page),
      m_programFolder(std::move(programFolder)), m_dataFolder(dataFolder),
      m_notebook(UntitledPath(m_programFolder)),
      m_recovery(std::make_unique<RecoveryKeeper>(dataFolder, m_programFolder, recoveryTiming))
{
    m_notebook.SetModified(false);
    handOnStored();
    // The keeper tells on the window's thread, whatever thread its write ran on.
    QObject::connect(m_recovery.get(), &RecoveryKeeper::notKept, m_recovery.get(),
                     [this](const QString &folder, FileErrorCause cause, const QString &reason) {
                         tellCopy(text(Text::CopyNotKept)
                                      .arg(QDir::toNativeSeparators(folder),
                                           ReasonIn(m_language, cause, reason)),
                                  Dialogs::Icon::Warning);
                     });
    QObject::connect(m_recovery.get(), &RecoveryKeeper::keptAgain, m_recovery.get(),
                     [this](const QString &folder) {
                         tellCopy(text(Text::CopyKeptAgain).arg(QDir::toNativeSeparators(folder)),
                                  Dialogs::Icon::Information);
                     });
}

NotebookSession::~NotebookSession() = default;

void NotebookSession::storePage()
{
    m_page.sync(m_notebook);
    handOnStored();
}

Notebook NotebookSession::upToDate() const
{
    Notebook current = m_notebook;
    m_page.putTyped(current);
    return current;
}

bool NotebookSession::settle()
{
    return !m_notebook.Modified() || AskSaveChanges();
}

// Returns false when the user answered Yes and the save could not be made: the user has just
// been told why, and the command that asked stops rather than throw the work away. It stops too
// when the program was told to end while the question waited: the question was not answered.
bool NotebookSession::AskSaveChanges()
{
    if (m_ended)
        return false;
    const QString question = text(Text::SaveQuestion).arg(m_notebook.CurrentPath());
    if (m_dialogs.question(m_parent, ProductName, question) != Dialogs::Answer::Yes)
        return !m_ended;
    return save() == SaveOutcome::Saved;
}

// Once the program has ended, a command still finishing has no one to tell.
void NotebookSession::tell(const QString &text, Dialogs::Icon icon)
{
    if (!m_ended)
        m_dialogs.message(m_parent, ProductName, text, icon);
}

// How the recovery copy fares is told beside the window, so that typing goes on.
void NotebookSession::tellCopy(const QString &text, Dialogs::Icon icon)
{
    if (!m_ended)
        m_dialogs.notice(m_parent, ProductName, text, icon);
}

// The notebook was saved or given up: no copy of it is needed any more, and what the user was
// told of how the copy fared no longer holds.
void NotebookSession::discardCopy()
{
    m_recovery->discard();
    m_dialogs.endNotice();
}

// Writes all pages to path and tells the user what went wrong, and how many characters became
// "?" unless they were already told; true when the file was written.
bool NotebookSession::writeNotebook(const QString &path, ReplacedNotice notice)
{
    // A dialog that the end of the program cut short answers as if cancelled, and the command
    // that showed it goes on; nothing it goes on to write was asked for.
    if (m_ended)
        return false;
    storePage();
    const NotebookWriteResult written = WriteNotebookFile(path, m_notebook, m_dataFolder);
    // An in-place write that failed after cutting the file has changed it itself; the next Save
    // has no other program's change to ask about.
    if (written.ok || !written.saveBackup.isEmpty()) {
        m_fileAsLastSeen = IdentityOfFile(path);
        m_fileAsLastSeen.contentHash = written.contentHash;
        handOnStored();
    }
    if (written.ok)
        m_fileHeldNoNotebook = false;
    if (!written.ok) {
        const QString reason =
            ReasonIn(m_language, written.cause, written.error, written.failedFolder);
        tell(written.saveBackup.isEmpty()
                 ? text(Text::NotSaved).arg(path, reason)
                 : text(Text::NotSavedBackupKept).arg(path, reason, written.saveBackup),
             Dialogs::Icon::Critical);
        return false;
    }
    if (written.replaced > 0 && notice == ReplacedNotice::Tell) {
        tell(replacedNotice(m_language, path, written.replaced), Dialogs::Icon::Warning);
    }
    return true;
}

bool NotebookSession::startNew()
{
    if (!settle())
        return false;
    noteFolder();
    m_notebook = Notebook(UntitledPath(m_programFolder));
    m_page.startAfresh();
    m_page.show(m_notebook);
    m_fileAsLastSeen = {};
    m_fileHeldNoNotebook = false;
    m_page.showPath(m_notebook.CurrentPath());
    m_notebook.SetModified(false);
    handOnStored();
    discardCopy();
    return true;
}

void NotebookSession::open()
{
    if (!settle())
        return;
    startFileDialogsHere();
    if (!m_cmd.run(CommonDialog::ShowOpen, CommonDialog::HideReadOnly))
        return;

    readNotebook(m_cmd.FileName);
}

// The path is made absolute once, so that the notebook keeps its file when the program's folder
// changes.
void NotebookSession::openFile(const QString &path)
{
    if (!settle())
        return;
    readNotebook(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// What Open does with the file it was given: a file that cannot be read is reported and changes
// nothing, and a file that ends early says how many pages it held.
void NotebookSession::readNotebook(const QString &path)
{
    if (m_ended)
        return;
    // Taken before the read, so that a change made while it runs counts as a change elsewhere.
    const FileIdentity seen = IdentityOfFile(path);
    // Only the selected page reaches the editor: showing it after every page that was read would
    // assign the same text again and again. The pages' histories go once the file's pages come.
    const NotebookReadResult read = ReadNotebookFile(path, m_notebook, [this](int page) {
        if (page == 1)
            m_page.startAfresh();
        if (page == m_page.selected())
            m_page.show(m_notebook);
    });
    if (read.status == NotebookReadResult::Status::Unreadable) {
        tell(text(Text::NotOpened).arg(path, ReasonIn(m_language, read.cause, read.error)),
             Dialogs::Icon::Critical);
        return;
    }

    // The old notebook was saved or given up at the question, and its pages are gone now.
    discardCopy();
    m_notebook.SetCurrentPath(path);
    // A notebook just opened counts as changed, as it always has.
    m_notebook.SetModified(true);
    m_fileAsLastSeen = seen;
    m_fileAsLastSeen.contentHash = read.contentHash;
    handOnStored();
    m_fileHeldNoNotebook = heldNoNotebook(read, seen.size);
    m_page.showPath(path);
    // What the user should know about the file, told in one message.
    QStringList notices;
    if (read.status == NotebookReadResult::Status::Incomplete)
        notices.append(shortFileNotice(m_language, path, read.completePages));
    if (const QString longLines = longLinesNotice(path); !longLines.isEmpty())
        notices.append(longLines);
    if (!notices.isEmpty())
        tell(notices.join(u"\n\n"_s), Dialogs::Icon::Warning);
}

void NotebookSession::noteFolder()
{
    const QString &path = m_notebook.CurrentPath();
    if (path != UntitledPath(m_programFolder))
        m_lastFolder = QFileInfo(path).absolutePath();
}

void NotebookSession::startFileDialogsHere()
{
    noteFolder();
    m_cmd.InitDir = m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
    m_cmd.FileName = asNotebookName(QFileInfo(m_notebook.CurrentPath()));
}

QString NotebookSession::longLinesNotice(const QString &path) const
{
    const QStringList pages = pagesWithLongLines(m_notebook);
    if (pages.isEmpty())
        return {};
    return text(pages.size() == 1 ? Text::LongLinesOnePage : Text::LongLines)
        .arg(path, QString::number(LongestEditableLine), pages.join(u", "_s));
}

NotebookSession::SaveOutcome NotebookSession::saveTo(const QString &path)
{
    if (!writeNotebook(path))
        return SaveOutcome::Failed;
    m_notebook.SetCurrentPath(path);
    handOnStored();
    m_page.showPath(m_notebook.CurrentPath());
    m_notebook.SetModified(false);
    discardCopy();
    return SaveOutcome::Saved;
}

NotebookSession::SaveOutcome NotebookSession::saveAs()
{
    startFileDialogsHere();
    if (!m_cmd.run(CommonDialog::ShowSave, CommonDialog::HideReadOnly))
        return SaveOutcome::Cancelled;
    return saveTo(m_cmd.FileName);
}

// The notebook came from the untitled file when it was last read from it or written to it.
bool NotebookSession::untitledFileIsAnothers() const
{
    return !m_fileAsLastSeen.exists && isTaken(m_notebook.CurrentPath());
}

NotebookSession::SaveOutcome NotebookSession::saveBesideTheUntitledFile()
{
    const QString untitled = m_notebook.CurrentPath();
    QString path;
    for (int number = 2; path.isEmpty() || isTaken(path); ++number)
        path = NumberedUntitledPath(m_programFolder, number);
    const SaveOutcome saved = saveTo(path);
    if (saved == SaveOutcome::Saved)
        tell(text(Text::UntitledTaken).arg(untitled, path), Dialogs::Icon::Information);
    return saved;
}

// A cancelled Save As leaves the notebook untitled, and Save then writes it to the untitled
// file, or beside it when that is another notebook's; only a Save As that could not write ends
// Save, as the user was just told. Save answers Cancelled when the user chose to keep a file that
// another program changed; a file that held no notebook is made one only when the user says so,
// and otherwise saved as another file.
NotebookSession::SaveOutcome NotebookSession::save()
{
    SaveOutcome savedAs = SaveOutcome::Cancelled;
    if (m_notebook.CurrentPath() == UntitledPath(m_programFolder)) {
        savedAs = saveAs();
        if (savedAs == SaveOutcome::Failed)
            return SaveOutcome::Failed;
        if (savedAs == SaveOutcome::Cancelled && untitledFileIsAnothers())
            return saveBesideTheUntitledFile();
    }
    if (savedAs != SaveOutcome::Saved && keepFileChangedElsewhere())
        return SaveOutcome::Cancelled;
    if (savedAs != SaveOutcome::Saved && m_fileHeldNoNotebook) {
        const Dialogs::Answer answer = m_dialogs.question(
            m_parent, ProductName, text(Text::NotANotebookYet).arg(m_notebook.CurrentPath()));
        if (m_ended)
            return SaveOutcome::Cancelled;
        if (answer != Dialogs::Answer::Yes)
            return saveAs();
    }
    // After a Save As the same file is written once more; its "?" were reported already.
    const bool written = writeNotebook(m_notebook.CurrentPath(), savedAs == SaveOutcome::Saved
                                                                     ? ReplacedNotice::AlreadyTold
                                                                     : ReplacedNotice::Tell);
    m_page.showPath(m_notebook.CurrentPath());
    if (!written)
        return SaveOutcome::Failed;
    m_notebook.SetModified(false);
    discardCopy();
    return SaveOutcome::Saved;
}

bool NotebookSession::keepFileChangedElsewhere()
{
    const QString &path = m_notebook.CurrentPath();
    const FileIdentity now = IdentityOfFile(path);
    if (!m_fileAsLastSeen.exists || !now.exists || IsVersionSeen(now, m_fileAsLastSeen, path))
        return false;
    return m_dialogs.question(m_parent, ProductName, text(Text::ChangedElsewhere).arg(path)) !=
           Dialogs::Answer::Yes;
}

// A change that only shows a page changes nothing, so the page tells only of typing: the
// notebook is modified from now on and the copy no longer holds it.
void NotebookSession::noteChange(const PageChange &change)
{
    m_notebook.SetModified(true);
    m_recovery->noteChange(change);
}

void NotebookSession::notePage(int page, const QString &text)
{
    m_notebook.SetModified(true);
    m_recovery->notePage(page, text);
}

// What a killed save left beside its file goes first, without a question: it is the program's
// own, and the file is whole. A question cut short by the end of the program was not answered:
// nothing is done about it.
void NotebookSession::offerUnfinishedSaves()
{
    TidyKilledSaves(m_dataFolder);
    for (const UnfinishedSave &save : FindUnfinishedSaves(m_dataFolder)) {
        const Dialogs::Answer answer = m_dialogs.question(
            m_parent, ProductName, text(Text::UnfinishedSave).arg(save.file, save.copy));
        if (m_ended)
            return;
        if (answer == Dialogs::Answer::No) {
            LeaveSave(save);
            continue;
        }
        if (const FileWriteResult written = FinishSave(save); !written.ok) {
            const QString reason = ReasonIn(m_language, written.cause, written.error);
            tell(text(Text::NotSavedBackupKept).arg(save.file, reason, save.copy),
                 Dialogs::Icon::Critical);
        }
    }
}

// Every copy that no running copy of the program holds is offered, one after another: two copies
// ran on this folder at once. A notebook restored before the next one is settled first, as Open
// would settle it; when it must stay, the copies not yet offered wait for the next start.
void NotebookSession::offerRecoveryCopy()
{
    for (RecoveryStore &store : RecoveryStore::left(m_dataFolder, m_programFolder)) {
        if (m_ended)
            return;
        RecoveryStore::Damage damage = RecoveryStore::Damage::None;
        const std::optional<RecoveryCopy> copy = store.read(&damage);
        if (!copy) {
            tellDamage(store.folder(), damage);
            continue;
        }
        const QString text = restoreQuestion(m_language, *copy);
        const Dialogs::Answer answer = m_dialogs.question(m_parent, ProductName, text);
        if (m_ended)
            return;
        if (answer != Dialogs::Answer::Yes) {
            store.remove();
            continue;
        }
        if (!settle())
            return;
        restore(*copy, std::move(store));
    }
}

// A copy that could not be read is gone, except for want of memory; either way the user hears
// of the changes it held.
void NotebookSession::tellDamage(const QString &folder, RecoveryStore::Damage damage)
{
    const QString shown = QDir::toNativeSeparators(folder);
    Text why = Text::CopyJournalDamaged;
    switch (damage) {
    case RecoveryStore::Damage::None:
        return;
    case RecoveryStore::Damage::NoMemory:
        tell(text(Text::CopyNoMemory).arg(shown), Dialogs::Icon::Warning);
        return;
    case RecoveryStore::Damage::Record:
        why = Text::CopyRecordDamaged;
        break;
    case RecoveryStore::Damage::Notebook:
        why = Text::CopyNotebookDamaged;
        break;
    case RecoveryStore::Damage::Journal:
        break;
    }
    tell(text(Text::CopyDropped).arg(shown, text(why)), Dialogs::Icon::Warning);
}

// The copy stays until the restored notebook is saved or given up; it is modified, so the next
// Save writes it where it belongs.
void NotebookSession::restore(const RecoveryCopy &copy, RecoveryStore store)
{
    m_notebook = copy.notebook;
    m_page.startAfresh();
    m_fileAsLastSeen = copy.fileAsLastSeen;
    m_fileHeldNoNotebook = fileHeldNoNotebook(m_notebook.CurrentPath());
    m_page.showPath(m_notebook.CurrentPath());
    m_page.select(copy.selectedPage, m_notebook);
    m_notebook.SetModified(true);
    handOnStored();
    m_recovery->adopt(std::move(store));
    if (const QString notice = longLinesNotice(m_notebook.CurrentPath()); !notice.isEmpty())
        tell(notice, Dialogs::Icon::Warning);
}

// The keeper's base is the notebook as stored here; it is shared, not copied.
void NotebookSession::handOnStored()
{
    m_recovery->rebase({m_notebook, m_fileAsLastSeen});
    m_recovery->select(m_page.selected());
}

void NotebookSession::keepNow()
{
    m_recovery->keepNow();
}

// The kept copy no longer changes, so the discard of a normal end leaves it, and so does any
// command that a modal dialog, cut short by the end, still lets run to its end.
void NotebookSession::keepForEnd()
{
    m_recovery->keepForEnd();
}

void NotebookSession::end()
{
    m_recovery->end();
    m_ended = true;
}
