/*
 * Shows the dialog an action number selects and keeps the user's answer in public fields.
 * SetAction() hands the fields to Dialogs, writes a choice back only when the user confirms, and
 * turns a cancel into an error number that run() reads as false. The fields persist, so a
 * confirmed name or colour is where the next save or colour dialog starts.
 */
#include "commondialog.h"

#include "colorvalue.h"
#include "dialogs.h"
#include "printers.h"

#include <QDir>
#include <QStringList>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// "Description|pattern|Description|pattern" in Qt's form "Description (pattern);;...". A
// description that already shows its patterns in parentheses is taken as it is.
QString qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Parts are taken in pairs and a last one without a partner is dropped, so an empty filter
    // gives an empty result.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // Qt separates patterns with blanks: "Text|*.txt;*.log" becomes "Text (*.txt *.log)".
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        const QString &description = parts[i];
        filters.append(description.contains(u'(' + patterns + u')')
                           ? description
                           : description + u" ("_s + patterns + u')');
    }
    return filters.join(u";;"_s);
}

} // namespace

CommonDialog::CommonDialog(Dialogs &dialogs, Printers &printers, QWidget *parent, QString filter)
    : m_dialogs(dialogs), m_printers(printers), m_parent(parent), m_filter(std::move(filter))
{}

void CommonDialog::SetAction(short action)
{
    m_errorNumber = 0;
    bool confirmed = true;
    switch (action) {
    case ShowOpen:
    case ShowSave: {
        const std::optional<QString> name =
            action == ShowOpen
                ? m_dialogs.openFileName(m_parent, qtFilter(m_filter), InitDir)
                : m_dialogs.saveFileName(m_parent, qtFilter(m_filter), InitDir, FileName);
        confirmed = name.has_value();
        if (name)
            FileName = QDir::toNativeSeparators(*name);
        break;
    }
    case ShowColor: {
        const std::optional<QColor> chosen =
            m_dialogs.color(m_parent, ToQColor(Color).value_or(QColor(Qt::white)));
        confirmed = chosen.has_value();
        if (chosen)
            Color = FromQColor(*chosen);
        break;
    }
    case ShowPrinter:
        // The set-up bit is tested first and wins: Flags 68 shows the set-up, 4 the print dialog
        // with its last argument false.
        confirmed = (Flags & PrintSetup)
                        ? m_dialogs.printerSetup(m_parent, m_printers.defaultPrinter())
                        : m_dialogs.print(m_parent, m_printers.defaultPrinter(),
                                          (Flags & (NoSelection | NoPageNumbers)) == 0);
        break;
    default:
        break;
    }
    // An unknown action leaves confirmed true, so it counts as no cancel.
    if (!confirmed && CancelError)
        m_errorNumber = CancelErrorNumber;
}

bool CommonDialog::run(Action action, qint32 flags)
{
    Flags = flags;
    return run(action);
}

bool CommonDialog::run(Action action)
{
    // Without this a cancel would leave the error number at 0 and the result would be true.
    CancelError = true;
    SetAction(action);
    return m_errorNumber != CancelErrorNumber;
}
