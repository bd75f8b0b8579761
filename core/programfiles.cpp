/*
 * Builds the paths of the program's own files by joining names to a given folder, without touching
 * the disk or keeping state.
 */
#include "programfiles.h"

#include "filenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

QString UntitledPath(const QString &programFolder)
{
    return programFolder + QDir::separator() + u"Nimetön.vhk"_s;
}

QString SettingsPath(const QString &programFolder)
{
    return programFolder + QDir::separator() + u"asetus.ini"_s;
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString InPlaceCopyPath(const QString &dataFolder, const QString &target)
{
    // An empty folder would otherwise give a bare name, relative to the working directory.
    if (dataFolder.isEmpty())
        return {};
    const QFileInfo file(target);
    const QByteArray key = QCryptographicHash::hash(EncodeFileName(file.absoluteFilePath()),
                                                    QCryptographicHash::Sha256);
    // Eight hash bytes make 16 hex digits, so the name has at most 14 + 16 + 1 + 16 = 47
    // characters.
    QString name = u"in-place-save-"_s + QString::fromLatin1(key.left(8).toHex());
    if (const QString suffix = file.suffix(); !suffix.isEmpty() && suffix.size() <= 16)
        name += u'.' + suffix;
    return QDir(dataFolder).filePath(name);
}
