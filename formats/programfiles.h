#pragma once

#include <QString>

// The two files that live in the program's folder. The folder and the name are joined as they
// are, so a folder that already ends in a separator gives two separators in a row; every caller
// builds the path the same way, so comparisons with it still hold.
QString UntitledPath(const QString &programFolder);
// The untitled file's name with a number from 2 on ("Nimetön 2.vhk"), for an untitled notebook
// that finds the untitled file taken by another.
QString NumberedUntitledPath(const QString &programFolder, int number);
QString SettingsPath(const QString &programFolder);

// The user's own data folder for the program (in ~/.local/share on Linux); it need not exist yet.
QString UserDataFolder();
