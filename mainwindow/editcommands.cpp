// The Edit menu's clipboard commands, run by the page editor, the editor's right click and Menu
// key and the two colour commands of the context menu. The colours are kept as colour values in
// m_settings, which asetus.ini is written from; the page editor paints the editor with the
// colours they stand for.

#include "ohjelma.h"

#include "colorvalue.h"
#include "menuform.h"
#include "notebooksession.h"
#include "pageeditor.h"
#include "platform.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

void Ohjelma::mnuKopioi_Click()
{
    m_editor->copy(m_platform.clipboard, m_session->notebook());
}

void Ohjelma::mnuLeikkaa_Click()
{
    m_editor->cut(m_platform.clipboard, m_session->notebook());
}

void Ohjelma::mnuLiita_Click()
{
    m_editor->paste(m_platform.clipboard);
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

// The colour commands leave Flags as the last dialog command left them. Each dialog starts at the
// colour the page is painted in now of what it sets, not at the one last chosen: after a dark
// text colour, OK in the background's dialog would otherwise make the page unreadable.
void Ohjelma::mnuTaustavari_Click()
{
    m_cmd.Color = FromQColor(m_editor->painted().background);
    if (!m_cmd.run(CommonDialog::ShowColor))
        return;
    m_settings.background = m_cmd.Color;
    m_editor->paint(m_settings.background, m_settings.foreground);
}

void Ohjelma::mnuTekstinVari_Click()
{
    m_cmd.Color = FromQColor(m_editor->painted().text);
    if (!m_cmd.run(CommonDialog::ShowColor))
        return;
    m_settings.foreground = m_cmd.Color;
    m_editor->paint(m_settings.background, m_settings.foreground);
}
