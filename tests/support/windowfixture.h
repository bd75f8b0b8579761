#pragma once

#include "mainwindow/ohjelma.h"
#include "support/testplatform.h"

#include <QByteArray>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

// Lines written with LF as the clipboard gives them to other programs: with the desk's own line
// ends, CR LF on Windows and LF elsewhere.
inline QString OnTheDesk(const QString &lines)
{
#ifdef Q_OS_WIN
    return QString(lines).replace(u'\n', QStringLiteral("\r\n"));
#else
    return lines;
#endif
}

// The real main window for a test, on a program folder of its own or one the test names (and a
// user's data folder inside the fixture's folder), with the asetus.ini the test writes
// beforehand, the test platform's scripted dialogs, the clipboard and printers the test chooses
// and the recovery keeper's timing.
class WindowFixture
{
public:
    struct Setup
    {
        // The bytes of asetus.ini, written before the window starts; none when std::nullopt.
        std::optional<QByteArray> settings = std::nullopt;
        TestPlatform::ClipboardKind clipboard = TestPlatform::ClipboardKind::System;
        TestPlatform::PrinterKind printers = TestPlatform::PrinterKind::Pdf;
        // Empty for the fixture's own temporary folder.
        QString programFolder = {};
        // When the window keeps its recovery copy, at this start and every start again.
        RecoveryTiming recoveryTiming = {};
    };

    WindowFixture();
    explicit WindowFixture(const std::optional<QByteArray> &settings);
    explicit WindowFixture(const Setup &setup);
    ~WindowFixture();

    // Starts the program again on the same folders, as the next start after the window was lost
    // without ending: nothing of the first window's ending runs.
    void startAgain();

    QString settingsPath() const;
    // The user's data folder of the window, where it keeps the recovery copy.
    QString dataFolder() const;
    QByteArray settingsFile() const;
    // Runs About, which writes asetus.ini as its first step, and reads back what it wrote; the
    // About window stays open. (After Exit, every event loop the test started, a menu's too, would
    // end at once.)
    Settings settingsWrittenByAbout();
    QPlainTextEdit &editor() const;
    QScrollBar &palkki() const;
    // Selects the page through the page selector.
    void showPage(int page) const;
    // Selects the page and gives the editor text, which the page takes as typed.
    void showPage(int page, const QString &text) const;
    // Opens a notebook whose first page holds text and saves it again, as the user would: the
    // editor then shows the text, the notebook is not modified and no dialog is on record.
    void openFirstPage(const QString &text);
    QString page(int number) const;
    // The messages shown so far whose text names path.
    int messagesNaming(const QString &path) const;

    // The test's own files, and the program folder unless the test named another.
    QTemporaryDir folder;
    TestPlatform test;
    const QString programFolder;
    const RecoveryTiming recoveryTiming;
    std::unique_ptr<Ohjelma> window;
};

// What a tooltip shows once Qt has rendered it.
QString shownToolTip(const QWidget &widget);
