// The recovery copy of unsaved changes. The editor's changes are noted by Teksti_Change and
// written by the RecoveryKeeper shortly after typing pauses; saves, New, Open and a normal end
// discard the copy (filecommands.cpp). What is left after a crash, a kill or the end of the
// session is offered at the next start, and a signal or the session manager ends the program
// through endSession, which keeps the copy.

#include "ohjelma.h"

#include "dialogs.h"
#include "platform.h"
#include "product.h"
#include "recoverykeeper.h"
#include "unfinishedsaves.h"

#include <QLocale>
#include <QScrollBar>

namespace {

QString restoreQuestion(Language language, const QString &path, const QDateTime &keptAt)
{
    const QLocale locale = language == Language::English
                               ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale(QLocale::Finnish, QLocale::Finland);
    const QString time = locale.toString(keptAt.toLocalTime(), QLocale::ShortFormat);
    return TextIn(language, Text::RestoreQuestion).arg(path, time);
}

} // namespace

void Ohjelma::StartUp(const QString &file)
{
    offerUnfinishedSaves();
    offerRecoveryCopy();
    if (!file.isEmpty())
        openFile(file);
}

// A question cut short by the end of the program was not answered: nothing is done about it.
void Ohjelma::offerUnfinishedSaves()
{
    for (const UnfinishedSave &save : FindUnfinishedSaves(m_dataFolder)) {
        const Dialogs::Answer answer = m_platform.dialogs.question(
            this, ProductName, text(Text::UnfinishedSave).arg(save.file, save.copy));
        if (m_ended)
            return;
        if (answer == Dialogs::Answer::No) {
            LeaveSave(save);
            continue;
        }
        if (const FileWriteResult written = FinishSave(save); !written.ok) {
            const QString reason = ReasonIn(m_language, written.cause, written.error);
            tell(text(Text::NotSavedCopyKept).arg(save.file, reason, save.copy),
                 Dialogs::Icon::Critical);
        }
    }
}

void Ohjelma::offerRecoveryCopy()
{
    const std::optional<RecoveryCopy> copy = m_recovery->store().read();
    if (!copy || m_ended)
        return;
    const QString text = restoreQuestion(m_language, copy->notebook.CurrentPath(), copy->keptAt);
    const Dialogs::Answer answer = m_platform.dialogs.question(this, ProductName, text);
    if (m_ended)
        return;
    if (answer == Dialogs::Answer::Yes)
        restore(*copy);
    else
        m_recovery->discard();
}

// The copy stays until the restored notebook is saved or given up; it is modified, so the next
// Save writes it where it belongs.
void Ohjelma::restore(const RecoveryCopy &copy)
{
    m_notebook = copy.notebook;
    m_fileAsLastSeen = copy.fileAsLastSeen;
    m_pendingPage = 0;
    showPathAsToolTip();
    if (Palkki->value() != copy.selectedPage)
        Palkki->setValue(copy.selectedPage);
    else
        Palkki_Change();
    m_notebook.SetModified(true);
    m_recovery->noteKept();
    tellAboutLongLines(m_notebook.CurrentPath());
}

RecoveryCopy Ohjelma::recoverySnapshot()
{
    return {CurrentNotebook(), Palkki->value(), QDateTime::currentDateTimeUtc(), m_fileAsLastSeen};
}

void Ohjelma::keepRecoveryCopy()
{
    m_recovery->keepNow();
}

// The kept copy no longer changes, so the discard of a normal end leaves it, and so does any
// command that a modal dialog, cut short by the end, still lets run to its end.
void Ohjelma::endSession()
{
    if (m_ended)
        return;
    m_recovery->keepForEnd();
    writeSettings();
    endProgram();
}
