// The File menu's commands, the closing of the window and the question whether to save. New and
// Open ask about a modified notebook, Yes runs Save, Save runs Save As for an untitled notebook
// and Exit runs New. A file that cannot be written or read is reported, naming the file and the
// system's reason, and a failed save leaves the notebook marked modified.

#include "ohjelma.h"

#include "dialogs.h"
#include "notebookfile.h"
#include "platform.h"
#include "product.h"
#include "programfiles.h"

#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace {

QString characters(qsizetype count, bool english)
{
    if (english)
        return count == 1 ? u"1 character"_s : u"%1 characters"_s.arg(count);
    return count == 1 ? u"1 merkki"_s : u"%1 merkkiä"_s.arg(count);
}

} // namespace

// The menus show Finnish until English is chosen, so everything but "usa" asks in Finnish.
// Returns false when the user answered Yes and the save could not be made: the user has just
// been told why, and the command that asked stops rather than throw the work away.
bool Ohjelma::AskSaveChanges()
{
    const QString &path = m_notebook.CurrentPath();
    const QString text =
        m_languageCode == u"usa"_s
            ? u"File "_s + path + u" has changed. Do you want save it?"_s
            : u"Tiedostoa "_s + path + u" on muutettu. Haluatko tallentaa muutokset?"_s;
    if (m_platform.dialogs.question(this, ProductName, text) != Dialogs::Answer::Yes)
        return true;
    mnuTallenna_Click();
    return !m_notebook.Modified();
}

void Ohjelma::tell(const QString &finnish, const QString &english, bool failure)
{
    m_platform.dialogs.message(this, ProductName, m_languageCode == u"usa"_s ? english : finnish,
                               failure ? Dialogs::Icon::Critical : Dialogs::Icon::Warning);
}

// Writes all pages to path and tells the user what went wrong; true when the file was written.
bool Ohjelma::writeNotebook(const QString &path)
{
    const NotebookWriteResult written = WriteNotebookFile(path, CurrentNotebook());
    if (!written.ok) {
        tell(u"Tiedostoa %1 ei voitu tallentaa.\n\n%2"_s.arg(path, written.error),
             u"The file %1 could not be saved.\n\n%2"_s.arg(path, written.error), true);
        return false;
    }
    if (written.replaced > 0) {
        tell(u"Tiedosto %1 tallennettiin, mutta %2 ei voitu tallentaa sellaisenaan: ne "
             u"korvattiin merkillä \"?\"."_s.arg(path, characters(written.replaced, false)),
             u"The file %1 was saved, but %2 could not be stored as they are and became \"?\"."_s
                 .arg(path, characters(written.replaced, true)),
             false);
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
    setEditorText(QString());
    m_notebook.SetCurrentPath(UntitledPath(m_programFolder));
    showPathAsToolTip();
    m_notebook.SetModified(false);
    return true;
}

void Ohjelma::mnuAvaa_Click()
{
    if (m_notebook.Modified() && !AskSaveChanges())
        return;
    m_cmd.Flags = CommonDialog::HideReadOnly;
    m_cmd.CancelError = true;
    m_cmd.SetAction(CommonDialog::ShowOpen);
    if (m_cmd.ErrorNumber() == CommonDialog::CancelErrorNumber)
        return;

    const QString path = m_cmd.FileName;
    // Only the selected page reaches the editor: showing it after every page that was read would
    // assign the same text again and again.
    const NotebookReadResult read = ReadNotebookFile(path, m_notebook, [this](int page) {
        if (page == Palkki->value())
            setEditorText(m_notebook.PageText(page).value_or(QString()));
    });
    if (read.status == NotebookReadResult::Status::Unreadable) {
        tell(u"Tiedostoa %1 ei voitu avata.\n\n%2"_s.arg(path, read.error),
             u"The file %1 could not be opened.\n\n%2"_s.arg(path, read.error), true);
        return;
    }

    m_notebook.SetCurrentPath(m_cmd.FileName);
    showPathAsToolTip();
    if (read.status == NotebookReadResult::Status::Incomplete) {
        const QString found = QString::number(read.completePages);
        tell(u"Tiedosto %1 päättyi kesken: siitä löytyi %2 sivua 20 sivusta."_s.arg(path, found),
             u"The file %1 ended early: %2 of its 20 pages were found."_s.arg(path, found), false);
    }
}

Ohjelma::SaveOutcome Ohjelma::saveAs()
{
    m_cmd.Flags = CommonDialog::HideReadOnly;
    m_cmd.CancelError = true;
    m_cmd.SetAction(CommonDialog::ShowSave);
    if (m_cmd.ErrorNumber() == CommonDialog::CancelErrorNumber)
        return SaveOutcome::Cancelled;
    if (!writeNotebook(m_cmd.FileName))
        return SaveOutcome::Failed;
    m_notebook.SetCurrentPath(m_cmd.FileName);
    showPathAsToolTip();
    m_notebook.SetModified(false);
    return SaveOutcome::Saved;
}

void Ohjelma::mnuTallennaNimella_Click()
{
    saveAs();
}

// A cancelled Save As leaves the notebook untitled, and Save then writes it to the untitled
// file; only a Save As that could not write ends Save, as the user was just told.
void Ohjelma::mnuTallenna_Click()
{
    if (m_notebook.CurrentPath() == UntitledPath(m_programFolder) &&
        saveAs() == SaveOutcome::Failed)
        return;
    const bool written = writeNotebook(m_notebook.CurrentPath());
    showPathAsToolTip();
    if (written)
        m_notebook.SetModified(false);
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
