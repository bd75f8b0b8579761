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
#include "recoverykeeper.h"

#include <QDir>
#include <QFileInfo>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// One arg() call for all the numbers: a second call would also fill in a "%2" in the file's name.
QString replacedNotice(const QString &path, qsizetype count, bool english)
{
    const QString number = QString::number(count);
    if (english) {
        return count == 1 ? u"The file %1 was saved, but 1 character could not be stored as it is "
                            u"and became \"?\"."_s.arg(path)
                          : u"The file %1 was saved, but %2 characters could not be stored as they "
                            u"are and became \"?\"."_s.arg(path, number);
    }
    return u"Tiedosto %1 tallennettiin, mutta %2 merkkiä ei voitu tallentaa sellaisenaan: %3 "
           u"korvattiin merkillä \"?\"."_s.arg(path, number, count == 1 ? u"se"_s : u"ne"_s);
}

QString shortFileNotice(const QString &path, int pages, bool english)
{
    const QString number = QString::number(pages);
    if (english) {
        return u"The file %1 ended early: %2 of its 20 pages %3 found."_s.arg(
            path, number, pages == 1 ? u"was"_s : u"were"_s);
    }
    return u"Tiedosto %1 päättyi kesken: siitä löytyi %2 %3 20 sivusta."_s.arg(
        path, number, pages == 1 ? u"sivu"_s : u"sivua"_s);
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
    return save() == SaveOutcome::Saved;
}

void Ohjelma::tell(const QString &finnish, const QString &english, Dialogs::Icon icon)
{
    m_platform.dialogs.message(this, ProductName, m_languageCode == u"usa"_s ? english : finnish,
                               icon);
}

// Writes all pages to path and tells the user what went wrong, and how many characters became
// "?" unless they were already told; true when the file was written.
bool Ohjelma::writeNotebook(const QString &path, ReplacedNotice notice)
{
    const NotebookWriteResult written = WriteNotebookFile(path, CurrentNotebook());
    if (!written.ok) {
        tell(u"Tiedostoa %1 ei voitu tallentaa.\n\n%2"_s.arg(path, written.error),
             u"The file %1 could not be saved.\n\n%2"_s.arg(path, written.error),
             Dialogs::Icon::Critical);
        return false;
    }
    if (written.replaced > 0 && notice == ReplacedNotice::Tell) {
        tell(replacedNotice(path, written.replaced, false),
             replacedNotice(path, written.replaced, true), Dialogs::Icon::Warning);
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
    // Only the selected page reaches the editor: showing it after every page that was read would
    // assign the same text again and again.
    const NotebookReadResult read = ReadNotebookFile(path, m_notebook, [this](int page) {
        if (page == Palkki->value())
            setEditorText(m_notebook.PageText(page).value_or(QString()));
    });
    if (read.status == NotebookReadResult::Status::Unreadable) {
        tell(u"Tiedostoa %1 ei voitu avata.\n\n%2"_s.arg(path, read.error),
             u"The file %1 could not be opened.\n\n%2"_s.arg(path, read.error),
             Dialogs::Icon::Critical);
        return;
    }

    // The old notebook was saved or given up at the question, and its pages are gone now.
    m_recovery->discard();
    m_notebook.SetCurrentPath(path);
    showPathAsToolTip();
    if (read.status == NotebookReadResult::Status::Incomplete) {
        tell(shortFileNotice(path, read.completePages, false),
             shortFileNotice(path, read.completePages, true), Dialogs::Icon::Warning);
    }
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
// file; only a Save As that could not write ends Save, as the user was just told. Save never
// answers Cancelled: the notebook is written somewhere or the write failed.
Ohjelma::SaveOutcome Ohjelma::save()
{
    SaveOutcome savedAs = SaveOutcome::Cancelled;
    if (m_notebook.CurrentPath() == UntitledPath(m_programFolder)) {
        savedAs = saveAs();
        if (savedAs == SaveOutcome::Failed)
            return SaveOutcome::Failed;
    }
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
