#include "mainwindow/pageeditor.h"

#include "notebook/editortext.h"
#include "platform/clipboard.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Qt's plain-text layout keeps the number of the widest paragraph even while lines wrap, and
// whenever that paragraph is laid out narrower it measures every paragraph of the page again:
// milliseconds a key on a page of megabytes, and tens of them the first time, when it also gives
// every paragraph a layout of its own. Put in with setPlainText, which empties the document
// first, a page has its first paragraph shown taken for the widest, so that typing at the start
// of a page of short lines measured the page at every other key. The editor gives the layout its
// width as the widest width, which no wrapped paragraph goes beyond; a layout that follows a
// paragraph the page does not have never measures the page again. A new layout follows the
// paragraph it began on, the third of three empty ones once two are put before it; with the third
// gone its number lies past the last paragraph, and it moves on with every paragraph put in before
// it. The page then comes in before the one empty paragraph too many, which goes after it.
void followNoParagraph(QTextDocument &document)
{
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.insertText(u"\n\n"_s);
    cursor.deletePreviousChar();
    document.setUndoRedoEnabled(true);
}

void putPage(QTextDocument &document, const QString &text)
{
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.insertText(text);
    cursor.movePosition(QTextCursor::End);
    cursor.deletePreviousChar();
    document.setUndoRedoEnabled(true);
    document.setModified(false);
}

} // namespace

PageEditor::PageEditor(QPlainTextEdit &teksti, QScrollBar &palkki)
    : m_teksti(teksti), m_palkki(palkki)
{}

int PageEditor::selected() const
{
    return m_palkki.value();
}

void PageEditor::sync(Notebook &notebook)
{
    if (m_pendingPage == 0)
        return;
    // The typing itself already marked the notebook modified; a save may have cleared the flag
    // since, so this store leaves it alone.
    notebook.SetPageText(m_pendingPage, editorText());
    stored();
}

void PageEditor::putTyped(Notebook &notebook) const
{
    if (m_pendingPage != 0)
        notebook.SetPageText(m_pendingPage, editorText());
}

void PageEditor::stored()
{
    m_pendingPage = 0;
}

void PageEditor::show(const Notebook &notebook)
{
    // The page put in is no typing.
    const QScopedValueRollback showing(m_showingPage, true);
    // A page read with a line too long to edit is shown broken and read-only; it keeps its text.
    // A page given its text in this run was edited as it is, and stays editable.
    const int page = selected();
    History &history = m_histories[page];
    history.shownAt = ++m_shows;
    const bool typedOnBefore = history.document != nullptr;
    if (typedOnBefore) {
        // Only an editable page has a history to keep. The editor joins typing to the step of
        // undo before it while its document counts as modified: what is typed after a return to
        // the page is a step of its own.
        history.document->setModified(false);
    } else {
        history.document = newDocument(page);
    }
    m_teksti.setDocument(history.document);
    // The documents beyond the budget go before a page's text comes, so that the memory they
    // held is there for it.
    dropUnshownDocuments();
    if (typedOnBefore) {
        m_teksti.setReadOnly(false);
    } else {
        const QString text = notebook.PageText(page).value_or(QString());
        const std::optional<QString> broken =
            notebook.PageIsAsRead(page) ? BrokenForDisplay(text) : std::nullopt;
        m_teksti.setReadOnly(broken.has_value());
        putPage(*history.document, broken.value_or(text));
        m_teksti.moveCursor(QTextCursor::Start);
        history.characters = history.document->characterCount();
    }
    stored();
    describe();
}

void PageEditor::dropUnshownDocuments()
{
    // The document of a notebook replaced since belongs to no page any more.
    delete std::exchange(m_replaced, nullptr);
    keepHistoriesWithinBudget();
}

QTextDocument *PageEditor::newDocument(int page)
{
    auto *document = new QTextDocument(&m_teksti);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(m_teksti.document()->defaultFont());
    followNoParagraph(*document);
    QObject::connect(document, &QTextDocument::contentsChange, document,
                     [this, page, document](int position, int removed, int added) {
                         noteChange(page, *document, position, removed, added);
                     });
    return document;
}

// Copying the whole editor text on every keystroke costs milliseconds on a large page, so the
// change is only noted here and the page is brought up to date when it is next read.
void PageEditor::noteChange(int page, QTextDocument &document, int position, int removed, int added)
{
    if (m_showingPage || m_teksti.isReadOnly())
        return;
    m_pendingPage = page;
    noteChangeMade(page, document, position, removed, added);
}

// The editor reports a change as it stands afterwards; a report that does not add up to the
// document's new length, as the editor gives when it puts a page in, is not taken as it says.
// The check: the document's length before the change, less what was removed, plus what was
// added, must be its length now; and the text added must end inside the document, before the
// paragraph end that characterCount() counts after the last character. A report that fails
// either says too much or too little to be replayed, so the page is handed on whole instead,
// read from the editor once.
void PageEditor::noteChangeMade(int page, QTextDocument &document, int position, int removed,
                                int added)
{
    int &characters = m_histories[page].characters;
    const int before = std::exchange(characters, document.characterCount());
    if (before - removed + added != characters || position + added >= characters) {
        emit typedUnseen(page, WithCrLfLineBreaks(document.toRawText()));
        return;
    }
    QString text;
    if (added > 0) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    emit typed({page, position, removed, text});
}

// The document in the editor stays there until the next page is shown.
void PageEditor::startAfresh()
{
    for (History &history : m_histories) {
        if (history.document == m_teksti.document()) {
            m_replaced = history.document;
            QObject::disconnect(m_replaced, &QTextDocument::contentsChange, nullptr, nullptr);
        } else {
            delete history.document;
        }
        history = {};
    }
}

void PageEditor::keepHistoriesWithinBudget()
{
    const QTextDocument *const shown = m_teksti.document();
    qsizetype kept = 0;
    std::array<History *, Notebook::PageCount> byAge{};
    qsizetype count = 0;
    for (History &history : m_histories) {
        if (!history.document || history.document == shown)
            continue;
        if (!history.document->isUndoAvailable() && !history.document->isRedoAvailable()) {
            delete history.document;
            history = {};
            continue;
        }
        kept += history.document->characterCount();
        byAge[count++] = &history;
    }
    std::sort(byAge.begin(), byAge.begin() + count,
              [](const History *a, const History *b) { return a->shownAt < b->shownAt; });
    for (qsizetype oldest = 0; oldest < count && kept > HistoryBudget; ++oldest) {
        kept -= byAge[oldest]->document->characterCount();
        delete byAge[oldest]->document;
        *byAge[oldest] = {};
    }
}

// A new selection reaches the window through the selector, which turns the page there; the
// page already selected is turned to here.
void PageEditor::select(int page, const Notebook &notebook)
{
    stored();
    if (m_palkki.value() != page) {
        m_palkki.setValue(page);
        return;
    }
    name(m_language);
    show(notebook);
}

// Qt guesses whether a tooltip is rich text, so a file named like markup would show as markup;
// the path is escaped and kept on one line.
void PageEditor::showPath(const QString &path)
{
    m_teksti.setToolTip(u"<p style='white-space:pre'>"_s + path.toHtmlEscaped() + u"</p>"_s);
    // Screen readers take the tooltip as the description unless there is one of its own, and say
    // the description each time the editor gets the focus: the file's name is enough there.
    m_fileName = QFileInfo(path).fileName();
    describe();
}

void PageEditor::name(Language language)
{
    m_language = language;
    m_teksti.setAccessibleName(TextIn(language, Text::EditorName).arg(selected()));
    // A name set again unchanged still goes out as a change, which a screen reader would say
    // after every page turn.
    const QString selectorName = TextIn(language, Text::PageSelectorName);
    if (m_palkki.accessibleName() != selectorName)
        m_palkki.setAccessibleName(selectorName);
    describe();
}

// The page selector's tooltip is also what a screen reader says of it when it gets the focus.
void PageEditor::describe()
{
    const bool readOnly = m_teksti.isReadOnly();
    const QString description =
        readOnly ? TextIn(m_language, Text::ReadOnlyDescription).arg(m_fileName) : m_fileName;
    if (m_teksti.accessibleDescription() != description)
        m_teksti.setAccessibleDescription(description);
    const QString tip =
        readOnly ? TextIn(m_language, Text::ReadOnlyPage).arg(selected()) : QString();
    if (m_palkki.toolTip() != tip)
        m_palkki.setToolTip(tip);
}

void PageEditor::paint(ColorValue background, ColorValue foreground)
{
    const std::optional<PageColors> colors =
        ResolvePageColors(background, foreground, QApplication::palette(&m_teksti));
    if (!colors)
        return;
    QPalette palette = m_teksti.palette();
    palette.setColor(QPalette::Base, colors->background);
    palette.setColor(QPalette::Text, colors->text);
    m_teksti.setPalette(palette);
}

PageColors PageEditor::painted() const
{
    const QPalette &palette = m_teksti.palette();
    return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
}

bool PageEditor::copy(Clipboard &clipboard, const Notebook &notebook) const
{
    const QTextCursor cursor = m_teksti.textCursor();
    const QString text = m_teksti.isReadOnly()
                             ? PageTextOfShown(notebook.PageText(selected()).value_or(QString()),
                                               cursor.selectionStart(), cursor.selectionEnd())
                             : WithCrLfLineBreaks(cursor.selectedText());
    return clipboard.clear() && clipboard.setText(text);
}

// A clipboard that cannot take the text must not lose it from the page either, and a page
// shown read-only keeps its text.
void PageEditor::cut(Clipboard &clipboard, const Notebook &notebook)
{
    if (copy(clipboard, notebook) && !m_teksti.isReadOnly())
        replaceSelection(QString());
}

void PageEditor::paste(Clipboard &clipboard)
{
    if (m_teksti.isReadOnly())
        return;
    if (const std::optional<QString> text = clipboard.text())
        replaceSelection(*text);
}

// Every change goes through the editor's change notification, so it reaches the page as typing.
void PageEditor::replaceSelection(const QString &text)
{
    QTextCursor cursor = m_teksti.textCursor();
    cursor.insertText(text);
    m_teksti.setTextCursor(cursor);
}

PagePlace PageEditor::searchPlace(FindDirection direction, const Notebook &notebook) const
{
    const QTextCursor cursor = m_teksti.textCursor();
    const qsizetype shown =
        direction == FindDirection::Next ? cursor.selectionEnd() : cursor.selectionStart();
    const int page = selected();
    return {page, m_teksti.isReadOnly()
                      ? PagePosition(notebook.PageText(page).value_or(QString()), shown)
                      : shown};
}

// On a page shown with its long lines broken, the hit is found in the page's own text.
void PageEditor::selectHit(const NotebookHit &hit, const Notebook &notebook)
{
    if (hit.page != selected())
        select(hit.page, notebook);
    qsizetype start = hit.start;
    qsizetype end = hit.start + hit.length;
    if (m_teksti.isReadOnly()) {
        const QString page = notebook.PageText(hit.page).value_or(QString());
        start = ShownPosition(page, start);
        end = ShownPosition(page, end - 1) + 1;
    }
    QTextCursor cursor = m_teksti.textCursor();
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    m_teksti.setTextCursor(cursor);
}

// toPlainText() would turn no-break spaces into plain ones; the raw text keeps them.
QString PageEditor::editorText() const
{
    return WithCrLfLineBreaks(m_teksti.document()->toRawText());
}
