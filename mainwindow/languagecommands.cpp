// The menus' language: the captions of the caption table applied by column, the start-up
// language step and the Finnish/English toggle. Only captions change; shortcuts belong to the
// actions and stay as they are.

#include "ohjelma.h"

#include "captiontable.h"
#include "dialogs.h"
#include "menuform.h"
#include "platform.h"

#include <QAction>
#include <QMenu>

using namespace Qt::Literals::StringLiterals;

namespace {

// The action that shows an item's caption: the item itself, or a menu's own action.
QAction *captionAction(const QObject &form, QStringView item)
{
    const QString name = item.toString();
    if (auto *menu = form.findChild<QMenu *>(name))
        return menu->menuAction();
    return form.findChild<QAction *>(name);
}

} // namespace

void Ohjelma::ApplyCaptions(const QString &column)
{
    for (const CaptionRow &row : CaptionTable) {
        const std::optional<QStringView> caption = row.caption(column);
        if (!caption)
            continue;
        const QObject &form = row.form == CaptionForm::Menu ? static_cast<QObject &>(Menu())
                                                            : static_cast<QObject &>(*this);
        if (QAction *action = captionAction(form, row.item))
            action->setText(caption->toString());
    }
}

void Ohjelma::ApplyStartupLanguage()
{
    if (m_languageCode == u"fin"_s)
        ApplyCaptions(u"fin"_s);
    if (m_languageCode == u"usa"_s)
        ApplyCaptions(u"usa"_s);
    m_platform.dialogs.setLanguage(LanguageOf(m_languageCode));
}

void Ohjelma::mnuKieli_Click()
{
    // Without a language the menus show their Finnish design captions, so the toggle leads to
    // English then too.
    const QString next = m_languageCode == u"usa"_s ? u"fin"_s : u"usa"_s;
    ApplyCaptions(next);
    m_languageCode = next;
    m_platform.dialogs.setLanguage(LanguageOf(m_languageCode));
}
