#pragma once

#include "ohjelma.h"
#include "testplatform.h"

#include <QDir>
#include <QString>

#include <memory>

// The real main window on a program folder the test chooses, with scripted dialogs; the fault
// tests put that folder, or the notebook, where the fault is.
struct FaultWindow
{
    explicit FaultWindow(const QString &programFolder)
        : test(QDir(programFolder).filePath(QStringLiteral("print.pdf"))),
          window(std::make_unique<Ohjelma>(test.platform, programFolder))
    {}

    // The messages shown so far whose text names path.
    int messagesNaming(const QString &path) const
    {
        int count = 0;
        for (const ScriptedDialogs::Shown &shown : test.dialogs.shown())
            count +=
                shown.kind == ScriptedDialogs::Shown::Kind::Message && shown.text.contains(path);
        return count;
    }

    TestPlatform test;
    std::unique_ptr<Ohjelma> window;
};
