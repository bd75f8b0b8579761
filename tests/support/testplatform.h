#pragma once

#include "failingclipboard.h"
#include "platform.h"
#include "qtclipboard.h"
#include "qtprinters.h"
#include "recordinglauncher.h"
#include "scripteddialogs.h"
#include "scriptedregistry.h"
#include "testprinters.h"

#include <QString>

// Everything a window test hands the program in place of the system: scripted dialogs, a
// registry in memory and a launcher that only records, with the real clipboard of the offscreen
// platform or one that fails every call, and a PDF printer or the system's own.
struct TestPlatform
{
    enum class ClipboardKind { System, Failing };
    enum class PrinterKind { Pdf, System };

    explicit TestPlatform(const QString &pdfPath,
                          ClipboardKind clipboardKind = ClipboardKind::System,
                          PrinterKind printerKind = PrinterKind::Pdf)
        : printers(pdfPath), platform{dialogs,
                                      clipboardKind == ClipboardKind::Failing
                                          ? static_cast<Clipboard &>(failingClipboard)
                                          : static_cast<Clipboard &>(clipboard),
                                      printerKind == PrinterKind::System
                                          ? static_cast<Printers &>(systemPrinters)
                                          : static_cast<Printers &>(printers),
                                      registry, launcher}
    {}

    ScriptedDialogs dialogs;
    QtClipboard clipboard;
    FailingClipboard failingClipboard;
    PdfPrinters printers;
    QtPrinters systemPrinters;
    ScriptedRegistry registry;
    RecordingLauncher launcher;
    Platform platform;
};
