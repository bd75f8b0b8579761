// The Edit menu's clipboard commands, the editor's right click and Menu key and the two colour
// commands of the context menu. The clipboard commands work on the editor's selection through a
// QTextCursor, so every change they make goes through the editor's change notification
// (Teksti_Change) into the page. The colours are kept as colour values in m_settings, which
// asetus.ini is written from; applyEditorColors puts the colours they stand for on the editor's
// palette.

#include "ohjelma.h"

#include "clipboard.h"
#include "colorvalue.h"
#include "editortext.h"
#include "menuform.h"
#include "pagecolors.h"
#include "platform.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Clears the clipboard and gives it the selection; false when the clipboard cannot be used. Of
// a page shown read-only with its long lines broken, the clipboard gets the page's own text.
bool copySelection(Clipboard &clipboard, const QPlainTextEdit &editor, const Notebook &notebook,
                   int page)
{
    const QTextCursor cursor = editor.textCursor();
    const QString text = editor.isReadOnly()
                             ? PageTextOfShown(notebook.PageText(page).value_or(QString()),
                                               cursor.selectionStart(), cursor.selectionEnd())
                             : WithCrLfLineBreaks(cursor.selectedText());
    return clipboard.clear() && clipboard.setText(text);
}

void replaceSelection(QPlainTextEdit &editor, const QString &text)
{
    QTextCursor cursor = editor.textCursor();
    cursor.insertText(text);
    editor.setTextCursor(cursor);
}

// A value that stands for no colour can only come from the settings file at start-up, before any
// other colour was applied, so the editor keeps the colour it was created with.
void keepKnownColor(ColorValue &value, ColorValue designValue)
{
    if (!ToQColor(value))
        value = designValue;
}

} // namespace

void Ohjelma::mnuKopioi_Click()
{
    copySelection(m_platform.clipboard, *Teksti, m_notebook, Palkki->value());
}

void Ohjelma::mnuLeikkaa_Click()
{
    // A clipboard that cannot take the text must not lose it from the page either, and a page
    // shown read-only keeps its text.
    if (copySelection(m_platform.clipboard, *Teksti, m_notebook, Palkki->value()) &&
        !Teksti->isReadOnly())
        replaceSelection(*Teksti, QString());
}

void Ohjelma::mnuLiita_Click()
{
    if (Teksti->isReadOnly())
        return;
    if (const std::optional<QString> text = m_platform.clipboard.text())
        replaceSelection(*Teksti, *text);
}

void Ohjelma::Teksti_MouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        Menu().mnuValikko()->exec(QCursor::pos());
}

// The Menu key and Shift+F10 open the same menu by keyboard, at the caret; when the caret lies
// outside the part of the page in view, at the nearest point of the page's edge. Opened by key,
// the menu starts on its first item, so that a screen reader says it at once and Return picks it.
bool Ohjelma::Teksti_KeyDown(const QKeyEvent &key)
{
    const bool menuKey = key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier;
    const bool shiftF10 = key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10)
        return false;
    const QRect page = Teksti->viewport()->rect();
    const QPoint caret = Teksti->cursorRect().bottomLeft();
    const QPoint at(std::clamp(caret.x(), page.left(), page.right()),
                    std::clamp(caret.y(), page.top(), page.bottom()));
    QMenu *menu = Menu().mnuValikko();
    menu->setActiveAction(menu->actions().constFirst());
    menu->exec(Teksti->viewport()->mapToGlobal(at));
    return true;
}

// The colour commands leave Flags as the last dialog command left them.
void Ohjelma::mnuTaustavari_Click()
{
    if (!m_cmd.run(CommonDialog::ShowColor))
        return;
    m_settings.background = m_cmd.Color;
    applyEditorColors();
}

void Ohjelma::mnuTekstinVari_Click()
{
    if (!m_cmd.run(CommonDialog::ShowColor))
        return;
    m_settings.foreground = m_cmd.Color;
    applyEditorColors();
}

// The values stay as they were read or picked, for the settings file; the editor is painted with
// the colours they stand for on this desktop.
void Ohjelma::applyEditorColors()
{
    keepKnownColor(m_settings.background, DesignBackground);
    keepKnownColor(m_settings.foreground, DesignForeground);
    const std::optional<PageColors> colors = ResolvePageColors(
        m_settings.background, m_settings.foreground, QApplication::palette(Teksti));
    if (!colors)
        return;
    QPalette palette = Teksti->palette();
    palette.setColor(QPalette::Base, colors->background);
    palette.setColor(QPalette::Text, colors->text);
    Teksti->setPalette(palette);
}
