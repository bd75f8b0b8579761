#pragma once

#include "settingsfile.h"

#include <QString>

class Dialogs;
class Printers;
class QWidget;

// Cmd, the main window's one dialog control: a command sets Flags and CancelError, then calls
// SetAction(), which shows the dialog and returns when the user closes it, and then reads
// ErrorNumber(). Flags left by one command stay for the next dialog. The file dialogs start in
// InitDir, the save dialog with the name in FileName; the colour dialog starts at Color.
class CommonDialog
{
public:
    static constexpr int CancelErrorNumber = 32755;
    enum Action : short { ShowOpen = 1, ShowSave = 2, ShowColor = 3, ShowPrinter = 5 };
    enum Flag : qint32 {
        HideReadOnly = 4,  // file dialogs: no read-only check box
        NoSelection = 4,   // print dialog: no "selection" choice
        NoPageNumbers = 8, // print dialog: no page range
        PrintSetup = 64,   // printer set-up in place of the print dialog
    };

    CommonDialog(Dialogs &dialogs, Printers &printers, QWidget *parent, QString filter);

    qint32 Flags = 0;
    bool CancelError = false;
    QString InitDir;
    QString FileName;
    ColorValue Color = 0;

    // Shows the dialog for action; afterwards ErrorNumber() is CancelErrorNumber when the user
    // cancelled with CancelError set, otherwise 0.
    void SetAction(short action);
    int ErrorNumber() const { return m_errorNumber; }

    // The steps of every command that shows a dialog: Flags set to flags (or left as the last
    // dialog left them), CancelError on, the dialog shown; true unless the user cancelled.
    bool run(Action action, qint32 flags);
    bool run(Action action);

private:
    Dialogs &m_dialogs;
    Printers &m_printers;
    QWidget *m_parent = nullptr;
    QString m_filter;
    int m_errorNumber = 0;
};
