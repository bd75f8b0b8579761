#pragma once

#include "platform/platform.h"

#include <memory>

class ProcessLauncher;
class QtClipboard;
class QtDialogs;
class QtPrinters;
class SystemRegistry;

// The real dialogs, clipboard, printer, registry and launcher, owned for the whole run and
// handed to the windows as one Platform.
class SystemPlatform
{
public:
    SystemPlatform();
    ~SystemPlatform();
    SystemPlatform(const SystemPlatform &) = delete;
    SystemPlatform &operator=(const SystemPlatform &) = delete;

    Platform &platform() { return m_platform; }

private:
    std::unique_ptr<QtDialogs> m_dialogs;
    std::unique_ptr<QtClipboard> m_clipboard;
    std::unique_ptr<QtPrinters> m_printers;
    std::unique_ptr<SystemRegistry> m_registry;
    std::unique_ptr<ProcessLauncher> m_launcher;
    Platform m_platform;
};
