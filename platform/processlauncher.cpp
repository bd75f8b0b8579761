/*
 * Checks a path with QFileInfo and starts the program detached, without arguments.
 */
#include "platform/processlauncher.h"

#include <QFileInfo>
#include <QProcess>

bool ProcessLauncher::fileExists(const QString &path)
{
    const QFileInfo file(path);
    // On Unix a leading dot hides a file; start() does not check this.
    return file.isFile() && !file.isHidden();
}

bool ProcessLauncher::start(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return false;
    return QProcess::startDetached(file.absoluteFilePath(), {});
}
