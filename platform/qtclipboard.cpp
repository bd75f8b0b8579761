/*
 * Looks up the system clipboard afresh on each call and reports failure when there is none to use.
 */
#include "qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QClipboard *systemClipboard()
{
    // Under a plain QCoreApplication, or before any application object exists, the cast gives
    // null.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

bool QtClipboard::clear()
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return false;
    clipboard->clear();
    return true;
}

bool QtClipboard::setText(const QString &text)
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}

std::optional<QString> QtClipboard::text()
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return std::nullopt;
    // A clipboard without text gives an empty string, not nullopt.
    return clipboard->text();
}
