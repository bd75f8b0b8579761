// The File menu's commands, the closing of the window and the question whether to save. New and
// Open ask about a modified notebook, Yes runs Save, Save runs Save As for an untitled notebook
// and Exit runs New. A file that cannot be written or read is reported, naming the file and the
// reason (in the program's words where it is a common one, else in the system's), and a failed
// save leaves the notebook marked modified. Save asks before it replaces a file that another
// program changed since it was opened or saved here.

#include "ohjelma.h"

#include "dialogs.h"
#include "editortext.h"
#include "notebookfile.h"
#include "platform.h"
#include "product.h"
#include "programfiles.h"
#include "recoverykeeper.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace {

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

// Looked for in the bytes, so that no page is decoded only to be looked at.
bool hasLongLines(const Notebook &notebook)
{
    QByteArray buffer;
    for (int page = 1; page <= Notebook::PageCount; ++page) {
        if (HasLongLine(notebook.PageBytes(page, buffer)->bytes))
            return true;
    }
    return false;
}

} // namespace

// Returns false when the user answered Yes and the save could not be made: the user has just
// been told why, and the command that asked stops rather than throw the work away. It stops too
// when the program was told to end while the question waited: the question was not answered.
bool Ohjelma::AskSaveChanges()
{
    if (m_ended)
        return false;
    const QString question = text(Text::SaveQuestion).arg(m_notebook.CurrentPath());
    if (m_platform.dialogs.question(this, ProductName, question) != Dialogs::Answer::Yes)
        return !m_ended;
    return save() == SaveOutcome::Saved;
}

// Once the program has ended, a command still finishing has no one to tell.
void Ohjelma::tell(const QString &text, Dialogs::Icon icon)
{
    if (!m_ended)
        m_platform.dialogs.message(this, ProductName, text, icon);
}

// Writes all pages to path and tells the user what went wrong, and how many characters became
// "?" unless they were already told; true when the file was written.
bool Ohjelma::writeNotebook(const QString &path, ReplacedNotice notice)
{
    // A dialog that the end of the program cut short answers as if cancelled, and the command
    // that showed it goes on; nothing it goes on to write was asked for.
    if (m_ended)
        return false;
    const NotebookWriteResult written = WriteNotebookFile(path, CurrentNotebook(), m_dataFolder);
    // An in-place write that failed after cutting the file has changed it itself; the next Save
    // has no other program's change to ask about.
    if (written.ok || !written.recoveryCopy.isEmpty())
        m_fileAsLastSeen = IdentityOfFile(path);
    if (!written.ok) {
        const QString reason =
            ReasonIn(m_language, written.cause, written.error, written.failedFolder);
        tell(written.recoveryCopy.isEmpty()
                 ? text(Text::NotSaved).arg(path, reason)
                 : text(Text::NotSavedCopyKept).arg(path, reason, written.recoveryCopy),
             Dialogs::Icon::Critical);
        return false;
    }
    if (written.replaced > 0 && notice == ReplacedNotice::Tell) {
        tell(replacedNotice(m_language, path, written.replaced), Dialogs::Icon::Warning);
    }
    return true;
}

void Ohjelma::mnuUusi_Click()
{
    startNewNotebook();
}

bool Ohjelma::startNewNotebook()
{
    if (m_notebook.Modified() && !AskSaveChanges())
        return false;
    // Twenty empty pages, so that no page of the old notebook goes into the new one; the
    // selected page stays.
    m_notebook = Notebook(UntitledPath(m_programFolder));
    showPage();
    m_fileAsLastSeen = {};
    showPathAsToolTip();
    m_notebook.SetModified(false);
    m_recovery->discard();
    return true;
}

void Ohjelma::mnuAvaa_Click()
{
    if (m_notebook.Modified() && !AskSaveChanges())
        return;
    if (!m_cmd.run(CommonDialog::ShowOpen, CommonDialog::HideReadOnly))
        return;

    readNotebook(m_cmd.FileName);
}

// A relative path is taken from the folder the program was started in, once, so that the
// notebook keeps its file when that folder changes.
void Ohjelma::openFile(const QString &path)
{
    if (m_notebook.Modified() && !AskSaveChanges())
        return;
    readNotebook(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// What Open does with the file it was given: a file that cannot be read is reported and changes
// nothing, and a file that ends early says how many pages it held.
void Ohjelma::readNotebook(const QString &path)
{
    if (m_ended)
        return;
    // Taken before the read, so that a change made while it runs counts as a change elsewhere.
    const FileIdentity seen = IdentityOfFile(path);
    // Only the selected page reaches the editor: showing it after every page that was read would
    // assign the same text again and again.
    const NotebookReadResult read = ReadNotebookFile(path, m_notebook, [this](int page) {
        if (page == Palkki->value())
            showPage();
    });
    if (read.status == NotebookReadResult::Status::Unreadable) {
        tell(text(Text::NotOpened).arg(path, ReasonIn(m_language, read.cause, read.error)),
             Dialogs::Icon::Critical);
        return;
    }

    // The old notebook was saved or given up at the question, and its pages are gone now.
    m_recovery->discard();
    m_notebook.SetCurrentPath(path);
    // A notebook just opened counts as changed, as it always has.
    m_notebook.SetModified(true);
    m_fileAsLastSeen = seen;
    showPathAsToolTip();
    // What the user should know about the file, told in one message.
    QStringList notices;
    if (read.status == NotebookReadResult::Status::Incomplete)
        notices.append(shortFileNotice(m_language, path, read.completePages));
    if (const QString longLines = longLinesNotice(path); !longLines.isEmpty())
        notices.append(longLines);
    if (!notices.isEmpty())
        tell(notices.join(u"\n\n"_s), Dialogs::Icon::Warning);
}

QString Ohjelma::longLinesNotice(const QString &path) const
{
    if (!hasLongLines(m_notebook))
        return {};
    return text(Text::LongLines).arg(path, QString::number(LongestEditableLine));
}

void Ohjelma::tellAboutLongLines(const QString &path)
{
    if (const QString notice = longLinesNotice(path); !notice.isEmpty())
        tell(notice, Dialogs::Icon::Warning);
}

Ohjelma::SaveOutcome Ohjelma::saveAs()
{
    if (!m_cmd.run(CommonDialog::ShowSave, CommonDialog::HideReadOnly))
        return SaveOutcome::Cancelled;
    if (!writeNotebook(m_cmd.FileName))
        return SaveOutcome::Failed;
    m_notebook.SetCurrentPath(m_cmd.FileName);
    showPathAsToolTip();
    m_notebook.SetModified(false);
    m_recovery->discard();
    return SaveOutcome::Saved;
}

void Ohjelma::mnuTallennaNimella_Click()
{
    saveAs();
}

void Ohjelma::mnuTallenna_Click()
{
    save();
}

// A cancelled Save As leaves the notebook untitled, and Save then writes it to the untitled
// file; only a Save As that could not write ends Save, as the user was just told. Save answers
// Cancelled only when the user chose to keep a file that another program changed.
Ohjelma::SaveOutcome Ohjelma::save()
{
    SaveOutcome savedAs = SaveOutcome::Cancelled;
    if (m_notebook.CurrentPath() == UntitledPath(m_programFolder)) {
        savedAs = saveAs();
        if (savedAs == SaveOutcome::Failed)
            return SaveOutcome::Failed;
    }
    if (savedAs != SaveOutcome::Saved && keepFileChangedElsewhere())
        return SaveOutcome::Cancelled;
    // After a Save As the same file is written once more; its "?" were reported already.
    const bool written = writeNotebook(m_notebook.CurrentPath(), savedAs == SaveOutcome::Saved
                                                                     ? ReplacedNotice::AlreadyTold
                                                                     : ReplacedNotice::Tell);
    showPathAsToolTip();
    if (!written)
        return SaveOutcome::Failed;
    m_notebook.SetModified(false);
    m_recovery->discard();
    return SaveOutcome::Saved;
}

bool Ohjelma::keepFileChangedElsewhere()
{
    const QString &path = m_notebook.CurrentPath();
    const FileIdentity now = IdentityOfFile(path);
    if (!m_fileAsLastSeen.exists || !now.exists || now == m_fileAsLastSeen)
        return false;
    return m_platform.dialogs.question(this, ProductName, text(Text::ChangedElsewhere).arg(path)) !=
           Dialogs::Answer::Yes;
}

void Ohjelma::mnuLopeta_Click()
{
    writeSettings();
    if (startNewNotebook())
        endProgram();
}

// Closing the window asks about a modified notebook as Exit does. It is refused only when the
// user asked to save and the save failed, so that the work stays in the window.
bool Ohjelma::Form_Unload()
{
    writeSettings();
    if (m_notebook.Modified() && !AskSaveChanges())
        return false;
    endProgram();
    return true;
}
