#pragma once

#include "notebookfile.h"
#include "ohjelma.h"
#include "testplatform.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <optional>

// The main window started on a program folder of its own, with the asetus.ini a test writes
// beforehand (none when settings is std::nullopt), the test platform's scripted dialogs and
// either the real offscreen clipboard or one that fails every call.
class WindowFixture
{
public:
    enum class ClipboardKind { System, Failing };

    explicit WindowFixture(const std::optional<QByteArray> &settings = std::nullopt,
                           ClipboardKind clipboard = ClipboardKind::System)
        : platform{test.dialogs,
                   clipboard == ClipboardKind::Failing ? static_cast<Clipboard &>(failingClipboard)
                                                       : static_cast<Clipboard &>(test.clipboard),
                   test.printers, test.registry, test.launcher}
    {
        if (settings) {
            QFile file(settingsPath());
            if (!file.open(QIODevice::WriteOnly) || file.write(*settings) != settings->size())
                QTest::qFail("the settings file could not be written", __FILE__, __LINE__);
        }
        window = std::make_unique<Ohjelma>(platform, folder.path());
    }

    QString settingsPath() const { return folder.filePath(QStringLiteral("asetus.ini")); }
    QByteArray settingsFile() const
    {
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QPlainTextEdit &editor() const
    {
        return *window->findChild<QPlainTextEdit *>(QStringLiteral("Teksti"));
    }
    // Opens a notebook whose first page holds text and saves it again, as the user would: the
    // editor then shows the text, the notebook is not modified and no dialog is on record.
    void openFirstPage(const QString &text)
    {
        Notebook notebook(QString{});
        notebook.SetPageText(1, text);
        const QString path = folder.filePath(QStringLiteral("first.vhk"));
        if (!WriteNotebookFile(path, notebook).ok)
            QTest::qFail("the notebook file could not be written", __FILE__, __LINE__);
        test.dialogs.queueFileName(path);
        window->mnuAvaa_Click();
        window->mnuTallenna_Click();
        if (page(1) != text || window->CurrentNotebook().Modified())
            QTest::qFail("the notebook did not open as saved", __FILE__, __LINE__);
        test.dialogs.clearShown();
    }
    QString page(int number) const
    {
        return window->CurrentNotebook().PageText(number).value_or(QString());
    }

    QTemporaryDir folder;
    TestPlatform test{folder.filePath(QStringLiteral("printed.pdf"))};
    FailingClipboard failingClipboard;
    Platform platform;
    std::unique_ptr<Ohjelma> window;
};

inline QScrollBar &palkki(const WindowFixture &f)
{
    return *f.window->findChild<QScrollBar *>(QStringLiteral("Palkki"));
}

// What a tooltip shows once Qt has rendered it.
inline QString shownToolTip(const QWidget &widget)
{
    QTextDocument document;
    document.setHtml(widget.toolTip());
    return document.toPlainText();
}
