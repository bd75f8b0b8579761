#pragma once

#include "platform/launcher.h"

#include <QSet>
#include <QStringList>

// A launcher that starts nothing: it knows which files exist, answers a start as told, and
// records every program it was asked to start.
class RecordingLauncher : public Launcher
{
public:
    QSet<QString> existingFiles;
    bool startSucceeds = true;
    QStringList started;

    bool fileExists(const QString &path) override { return existingFiles.contains(path); }
    bool start(const QString &path) override
    {
        started.append(path);
        return startSucceeds && existingFiles.contains(path);
    }
};
