#include "platform/qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;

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
#ifdef Q_OS_WIN
    clipboard->setText(text);
#else
    // Programs here take a CR for a character of the line, and a terminal runs it: the text goes
    // out with the desk's own line ends.
    clipboard->setText(QString(text).replace(u"\r\n"_s, u"\n"_s));
#endif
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
