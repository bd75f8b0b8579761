#include "startup/programfolder.h"

#include "formats/programfiles.h"
#include "storage/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
extern Q_CORE_EXPORT int qt_ntfs_permission_lookup;
#endif

namespace {

// Whether this user may make files in the folder. On Windows Qt looks at the folder's access
// rights only when asked to, and otherwise at its read-only attribute alone, which a folder under
// Program Files does not have.
bool isWritable(const QString &folder)
{
#ifdef Q_OS_WIN
    ++qt_ntfs_permission_lookup;
    const bool writable = QFileInfo(folder).isWritable();
    --qt_ntfs_permission_lookup;
    return writable;
#else
    return QFileInfo(folder).isWritable();
#endif
}

} // namespace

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
    if (!installed && isWritable(executableFolder))
        return QDir::toNativeSeparators(executableFolder);
    const QString data = UserDataFolder();
    // Made, where it is missing, the user's alone, as is everything the program keeps there.
    const PrivateFolder made(data, {}, true);
    return QDir::toNativeSeparators(data);
}
