#pragma once

#include "failingclipboard.h"
#include "platform.h"
#include "qtclipboard.h"
#include "recordinglauncher.h"
#include "scripteddialogs.h"
#include "scriptedregistry.h"
#include "testprinters.h"

#include <QString>

// Everything a window test hands the program in place of the system: scripted dialogs, the real
// clipboard of the offscreen platform, a PDF printer, a registry in memory and a launcher that
// only records.
struct TestPlatform
{
    explicit TestPlatform(const QString &pdfPath) : printers(pdfPath) {}

    ScriptedDialogs dialogs;
    QtClipboard clipboard;
    PdfPrinters printers;
    ScriptedRegistry registry;
    RecordingLauncher launcher;
    Platform platform{dialogs, clipboard, printers, registry, launcher};
};
