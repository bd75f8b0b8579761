// Find: the Edit menu's item opens the Find window, and F3 and Shift+F3 find on from the editor's
// place, with the window shown or not, through the notebook's search. The window says when the
// search went on past the last page or the first, the page of a hit on another page and when
// nothing was found; with the window hidden, the main window has it said. The menus' shortcuts
// work from the Find window as well, but for Cut, Copy and Paste, which edit the text to find.

#include "mainwindow/ohjelma.h"

#include "mainwindow/findwindow.h"
#include "mainwindow/pageeditor.h"
#include "platform/spokennotice.h"
#include "session/notebooksession.h"

#include <QAction>
#include <QKeySequence>

#include <functional>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// A key that finds in the main window and in the Find window alike.
void addFindKey(Ohjelma &window, FindWindow &find, const QString &name, const QKeySequence &key,
                std::function<void()> run)
{
    auto *action = new QAction(&window);
    action->setObjectName(name);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, &window, std::move(run));
    window.addAction(action);
    find.addAction(action);
}

// Cut, Copy and Paste, whose keys the text to find has of its own.
bool editsText(const QKeySequence &key)
{
    const auto bound = [&](QKeySequence::StandardKey command) {
        return QKeySequence::keyBindings(command).contains(key);
    };
    return bound(QKeySequence::Cut) || bound(QKeySequence::Copy) || bound(QKeySequence::Paste);
}

} // namespace

// The window's shortcuts work from the Find window too, as from the main window, but for the
// keys that edit the text to find there.
void Ohjelma::createFind()
{
    m_find = new FindWindow(this);
    connect(m_find, &FindWindow::findRequested, this, &Ohjelma::find);
    addFindKey(*this, *m_find, u"actEtsiSeuraava"_s, QKeySequence(Qt::Key_F3),
               [this] { find(FindDirection::Next); });
    addFindKey(*this, *m_find, u"actEtsiEdellinen"_s, QKeySequence(Qt::SHIFT | Qt::Key_F3),
               [this] { find(FindDirection::Previous); });
    for (QAction *command : std::as_const(m_commands)) {
        if (!command->shortcut().isEmpty() && !editsText(command->shortcut()))
            m_find->addAction(command);
    }
}

void Ohjelma::mnuEtsi_Click()
{
    m_find->bringUp();
}

// With no text to find yet, the window is brought up for one; so is it when nothing is found,
// to say so.
void Ohjelma::find(FindDirection direction)
{
    if (m_find->text().isEmpty()) {
        m_find->bringUp();
        return;
    }
    // A hit on another page turns to it, and the page left is stored first.
    m_session->storePage();
    const Notebook &notebook = m_session->notebook();
    const std::optional<NotebookHit> hit =
        FindInNotebook(notebook, m_find->text(), m_editor->searchPlace(direction, notebook),
                       direction, m_find->caseSensitivity());
    if (!hit) {
        m_find->bringUp();
        m_find->tell(TextIn(m_language, Text::FindNoHit));
        return;
    }
    const bool turned = hit->page != m_editor->selected();
    m_editor->selectHit(*hit, notebook);
    QStringList said;
    if (hit->wrapped) {
        said.append(TextIn(m_language, direction == FindDirection::Next ? Text::FindWrappedToFirst
                                                                        : Text::FindWrappedToLast));
    }
    // Only the selection is heard of the page turned to, as a screen reader says no change of
    // the editor's name.
    if (turned)
        said.append(TextIn(m_language, Text::FindHitPage).arg(hit->page));
    const QString status = said.join(u' ');
    m_find->tell(status);
    if (!m_find->isVisible())
        m_notice->say(status);
}
