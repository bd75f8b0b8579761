#include "programfolder.h"

#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder()
{
    return ProgramFolder(QCoreApplication::applicationDirPath());
}

QString ProgramFolder(const QString &executableFolder)
{
    // Root, or a user installing into ~/.local, can write the bin folder, so being writable does
    // not tell an installed copy apart.
    const bool installed =
        QFileInfo::exists(QDir(executableFolder).filePath(QStringLiteral(VIHKURA_INSTALLED_ENTRY)));
    if (!installed && QFileInfo(executableFolder).isWritable())
        return QDir::toNativeSeparators(executableFolder);
    const QString data = UserDataFolder();
    QDir().mkpath(data);
    return QDir::toNativeSeparators(data);
}
