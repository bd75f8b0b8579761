#pragma once

#include <QString>

// Starts other programs by their full path: no shell, no search of PATH.
class Launcher
{
public:
    virtual ~Launcher() = default;
    // Whether a regular file exists at path (hidden and system files do not count).
    virtual bool fileExists(const QString &path) = 0;
    // Starts the program with a normal, focused window where the platform allows.
    virtual bool start(const QString &path) = 0;
};
