// The program's language: the captions of the caption table applied by language, the start-up
// language step and the Finnish/English toggle, which also carry the language to the messages,
// the names screen readers speak and Qt's own dialogs. Shortcuts belong to the actions and stay
// as they are.

#include "ohjelma.h"

#include "captiontable.h"
#include "dialogs.h"
#include "findwindow.h"
#include "menuform.h"
#include "notebooksession.h"
#include "pageeditor.h"
#include "platform.h"
#include "spokennotice.h"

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

void Ohjelma::ApplyCaptions(Language language)
{
    for (const CaptionRow &row : CaptionTable) {
        const std::optional<QStringView> caption = row.caption(language);
        if (!caption)
            continue;
        const QObject &form = row.form == CaptionForm::Menu ? static_cast<QObject &>(Menu())
                                                            : static_cast<QObject &>(*this);
        if (QAction *action = captionAction(form, row.item))
            action->setText(caption->toString());
    }
}

void Ohjelma::mnuKieli_Click()
{
    // Without a language the menus show their Finnish design captions, so the toggle leads to
    // English then too.
    useLanguage(m_language == Language::English ? u"fin"_s : u"usa"_s);
    // Captions that change are not heard, so the language is said.
    m_notice->say(TextIn(m_language, Text::LanguageName));
}

// The captions are all set before the code changes.
void Ohjelma::useLanguage(const QString &code)
{
    const Language language = LanguageOf(code);
    ApplyCaptions(language);
    m_languageCode = code;
    m_language = language;
    m_platform.dialogs.setLanguage(language);
    m_session->setLanguage(language);
    m_editor->name(language);
    m_find->name(language);
}
