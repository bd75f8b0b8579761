#pragma once

#include <QString>

// The two files that live in the program's folder. The folder and the name are joined as they
// are, so a folder that already ends in a separator gives two separators in a row; every caller
// builds the path the same way, so comparisons with it still hold.
QString UntitledPath(const QString &programFolder);
QString SettingsPath(const QString &programFolder);

// The user's own data folder for the program (in ~/.local/share on Linux); it need not exist yet.
QString UserDataFolder();

// Where the safe in-place write of the file at target keeps its complete copy until the file
// itself is whole again (see WriteFileSafely): a name of its own for each target in the data
// folder, short whatever the target's name, and ending in the target's suffix so that the copy
// opens as what it is. Empty when there is no data folder.
QString SaveBackupPath(const QString &dataFolder, const QString &target);
