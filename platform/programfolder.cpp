#include "programfolder.h"

#include "atomicfile.h"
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
    // Made, where it is missing, the user's alone, as is everything the program keeps there.
    const PrivateFolder made(data, {}, true);
    return QDir::toNativeSeparators(data);
}
