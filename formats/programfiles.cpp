/*
 * Builds paths as plain strings, without creating or looking for anything on disk.
 */
#include "formats/programfiles.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

QString UntitledPath(const QString &programFolder)
{
    return programFolder + QDir::separator() + u"Nimetön.vhk"_s;
}

QString NumberedUntitledPath(const QString &programFolder, int number)
{
    return programFolder + QDir::separator() + u"Nimetön %1.vhk"_s.arg(number);
}

QString SettingsPath(const QString &programFolder)
{
    return programFolder + QDir::separator() + u"asetus.ini"_s;
}

QString UserDataFolder()
{
    // Qt puts the application's name into this path, so the name must be set before the call.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
