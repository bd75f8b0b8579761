#pragma once

#include "platform/platform.h"
#include "platform/qtclipboard.h"
#include "platform/qtprinters.h"
#include "support/failingclipboard.h"
#include "support/recordinglauncher.h"
#include "support/scripteddialogs.h"
#include "support/scriptedregistry.h"
#include "support/testprinters.h"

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
