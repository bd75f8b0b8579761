#pragma once

#include "platform/launcher.h"

// The launcher of real use: starts a program detached from ours, by its absolute path, without a
// shell and without searching PATH.
class ProcessLauncher : public Launcher
{
public:
    bool fileExists(const QString &path) override;
    // Refuses a path that is not absolute or does not name an executable file.
    bool start(const QString &path) override;
};
