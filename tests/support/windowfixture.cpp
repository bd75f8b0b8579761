/*
 * Runs the program's window against a TestPlatform and gives tests short ways to drive and read
 * it. Each constructor ends in the one that takes a Setup, which writes any settings file before
 * it makes the window. The helpers then use the window's own widgets and click handlers, with file
 * names queued in the scripted dialogs.
 */
#include "support/windowfixture.h"

#include "formats/notebookfile.h"
#include "formats/programfiles.h"
#include "formats/settingsfile.h"
#include "support/corefiles.h"

#include <QTextDocument>

using namespace Qt::Literals::StringLiterals;

WindowFixture::WindowFixture() : WindowFixture(Setup{}) {}

WindowFixture::WindowFixture(const std::optional<QByteArray> &settings)
    : WindowFixture(Setup{.settings = settings})
{}

WindowFixture::WindowFixture(const Setup &setup)
    : test(folder.filePath(u"printed.pdf"_s), setup.clipboard, setup.printers),
      programFolder(setup.programFolder.isEmpty() ? folder.path() : setup.programFolder),
      recoveryTiming(setup.recoveryTiming)
{
    // This has to come before the window is made, so that the file is already there when its
    // constructor runs.
    if (setup.settings && !corefiles::putBytes(settingsPath(), *setup.settings))
        QTest::qFail("the settings file could not be written", __FILE__, __LINE__);
    window = std::make_unique<Ohjelma>(test.platform, programFolder, dataFolder(), recoveryTiming);
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::startAgain()
{
    // Assigning alone would build the new window while the old one still lived. The platform and
    // the folder stay, so files carry over.
    window.reset();
    window = std::make_unique<Ohjelma>(test.platform, programFolder, dataFolder(), recoveryTiming);
}

QString WindowFixture::dataFolder() const
{
    return folder.filePath(u"data"_s);
}

QString WindowFixture::settingsPath() const
{
    return SettingsPath(programFolder);
}

QByteArray WindowFixture::settingsFile() const
{
    return corefiles::fileBytes(settingsPath());
}

Settings WindowFixture::settingsWrittenByAbout()
{
    window->mnuTietoja_Click();
    Settings written;
    if (!ReadSettings(settingsPath(), written))
        QTest::qFail("About wrote no settings file that reads back", __FILE__, __LINE__);
    return written;
}

QPlainTextEdit &WindowFixture::editor() const
{
    // The widget is found by its object name, so renaming it in the window breaks this lookup.
    return *window->findChild<QPlainTextEdit *>(u"Teksti"_s);
}

QScrollBar &WindowFixture::palkki() const
{
    return *window->findChild<QScrollBar *>(u"Palkki"_s);
}

void WindowFixture::showPage(int page) const
{
    palkki().setValue(page);
}

void WindowFixture::showPage(int page, const QString &text) const
{
    // The page is turned first, so that the text is set with the scroll bar already at that page.
    showPage(page);
    editor().setPlainText(text);
}

void WindowFixture::openFirstPage(const QString &text)
{
    Notebook notebook(QString{});
    notebook.SetPageText(1, text);
    const QString path = folder.filePath(u"first.vhk"_s);
    if (!WriteNotebookFile(path, notebook).ok)
        QTest::qFail("the notebook file could not be written", __FILE__, __LINE__);
    // The scripted dialog answers at once from its queue, so the name must be there before the
    // click.
    test.dialogs.queueFileName(path);
    window->mnuAvaa_Click();
    window->mnuTallenna_Click();
    if (page(1) != text || window->currentNotebook().Modified())
        QTest::qFail("the notebook did not open as saved", __FILE__, __LINE__);
    // Leaves the record empty, so a test sees only the dialogs that follow.
    test.dialogs.clearShown();
}

QString WindowFixture::page(int number) const
{
    // A page without a value reads as an empty string, the same as an empty page.
    return window->currentNotebook().PageText(number).value_or(QString());
}

int WindowFixture::messagesNaming(const QString &path) const
{
    // Only dialogs of kind Message count; a notice or question with the same path does not.
    int count = 0;
    for (const ScriptedDialogs::Shown &shown : test.dialogs.shown())
        count += shown.kind == ScriptedDialogs::Shown::Kind::Message && shown.text.contains(path);
    return count;
}

QString shownToolTip(const QWidget &widget)
{
    // Passing the tool tip through a document drops its tags and leaves the text a user reads.
    QTextDocument document;
    document.setHtml(widget.toolTip());
    return document.toPlainText();
}
