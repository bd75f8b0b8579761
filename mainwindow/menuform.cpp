/*
 * Builds the context menu once, in the constructor, and names its parts so that the main window
 * can find them.
 */
#include "mainwindow/menuform.h"

#include "mainwindow/captiontable.h"
#include "texts/texts.h"

#include <QAction>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

QAction *addItem(QMenu *menu, const QString &name)
{
    // The name is also the key to the caption, so it must match the item in the caption table.
    QAction *action = menu->addAction(DesignCaption(name));
    action->setObjectName(name);
    return action;
}

} // namespace

MenuForm::MenuForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Menu"_s);
    setWindowTitle(TextIn(Language::None, Text::MenuFormCaption));
    // 4680 x 3195 twips at 15 twips a pixel.
    resize(312, 213);

    m_mnuValikko = new QMenu(this);
    m_mnuValikko->setObjectName(u"mnuValikko"_s);
    m_mnuTaustavari = addItem(m_mnuValikko, u"mnuTaustavari"_s);
    m_mnuTekstinVari = addItem(m_mnuValikko, u"mnuTekstinVari"_s);
}
