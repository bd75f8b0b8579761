#pragma once

#include "appearance/colorvalue.h"
#include "appearance/pagecolors.h"
#include "notebook/notebooksearch.h"
#include "session/notebooksession.h"
#include "texts/texts.h"

#include <QObject>

#include <array>

class Clipboard;
class QPlainTextEdit;
class QScrollBar;
class QTextDocument;

// The page in the editor Teksti, selected by the page selector Palkki. A page is shown as it is
// held; one read with a line too long to edit is shown broken for display and read-only, and
// keeps its text. What is typed stays in the editor until the page is read (sync): the page with
// typing not yet stored is the pending page. The editor separates lines its own way, and the page
// gets them as CR LF. The clipboard commands work on the editor's selection.
//
// Every change typed is handed on as it happens, as the editor reports it, for the recovery copy:
// what was added is read from the editor, which costs what was typed, not what the page holds. A
// change the program makes itself, showing a page, is no typing, and a page shown read-only
// takes none.
//
// Each page edited in this run keeps its own document, and with it its undo and redo history,
// until the notebook is replaced; a page without history keeps no document once it is left.
// Histories of pages not shown beyond HistoryBudget characters in all are dropped, the page
// shown longest ago first.
class PageEditor : public QObject, public NotebookSession::Page
{
    Q_OBJECT

public:
    static constexpr qsizetype HistoryBudget = 3 * 1024 * 1024;

    PageEditor(QPlainTextEdit &teksti, QScrollBar &palkki);

    int selected() const override;
    void sync(Notebook &notebook) override;
    void putTyped(Notebook &notebook) const override;
    void show(const Notebook &notebook) override;
    void startAfresh() override;
    // A page typed on before is left as it is. The page is shown, and named, as a page turn does,
    // also when it is the one selected already.
    void select(int page, const Notebook &notebook) override;
    // As a tooltip, and the file's name as the editor's description.
    void showPath(const QString &path) override;

    // The names screen readers speak for the editor and the page selector, in the language and
    // with the page number; the window, the label and the menus speak their own texts. A page
    // shown read-only says so in the editor's description and the page selector's tooltip.
    void name(Language language);
    // Paints the editor in the colours that the values stand for on this desktop; with a value
    // that stands for no colour, the editor keeps its colours.
    void paint(ColorValue background, ColorValue foreground);
    // The colours the page is painted in now.
    PageColors painted() const;

    // Copy gives the clipboard the selection; of a page shown read-only with its long lines
    // broken, the page's own text. False when the clipboard cannot be used. Cut copies, then
    // removes the selection from an editable page; paste replaces it on an editable page.
    bool copy(Clipboard &clipboard, const Notebook &notebook) const;
    void cut(Clipboard &clipboard, const Notebook &notebook);
    void paste(Clipboard &clipboard);

    // Where a search from the editor starts, in the page's positions: on from the selection's
    // end, or back from its start. The notebook holds the selected page as the editor shows it.
    PagePlace searchPlace(FindDirection direction, const Notebook &notebook) const;
    // Turns to the hit's page as a page turn does, unless it is the selected page, and selects
    // the hit in the editor.
    void selectHit(const NotebookHit &hit, const Notebook &notebook);

signals:
    // The page was typed on, as change says: it is the pending page from now on. typedUnseen: in
    // a way the editor's report did not tell, after which the page holds text.
    void typed(const PageChange &change);
    void typedUnseen(int page, const QString &text);

private:
    QString editorText() const;
    QTextDocument *newDocument(int page);
    void noteChange(int page, QTextDocument &document, int position, int removed, int added);
    void noteChangeMade(int page, QTextDocument &document, int position, int removed, int added);
    // The editor shows what the page holds.
    void stored();
    void replaceSelection(const QString &text);
    void describe();
    // Drops the documents of pages not shown that keep no history, or too much of it.
    void keepHistoriesWithinBudget();
    // And the document of a notebook replaced.
    void dropUnshownDocuments();

    struct History
    {
        QTextDocument *document = nullptr; // a child of the editor
        quint64 shownAt = 0;
        // The document's characterCount() after its last change.
        int characters = 0;
    };

    QPlainTextEdit &m_teksti;
    QScrollBar &m_palkki;
    // The page whose text is still only in the editor (0 when the page is up to date).
    int m_pendingPage = 0;
    // True while the program itself puts a page into the editor, which changes nothing to keep.
    bool m_showingPage = false;
    // By page number; index 0 is unused.
    std::array<History, Notebook::PageCount + 1> m_histories{};
    quint64 m_shows = 0;
    // The document left in the editor when the notebook was replaced, until the next page is shown.
    QTextDocument *m_replaced = nullptr;
    // The language the controls were last named in.
    Language m_language = Language::None;
    // The notebook file's name, which describes the editor.
    QString m_fileName;
};
