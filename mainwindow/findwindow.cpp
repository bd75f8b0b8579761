#include "mainwindow/findwindow.h"

#include "platform/besideowner.h"
#include "platform/spokennotice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

template<typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A caption's access key mark is no part of what a screen reader says.
QString spoken(const QString &caption)
{
    QString text = caption;
    return text.remove(u'&');
}

} // namespace

FindWindow::FindWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(u"frmEtsi"_s);
    setModal(false);

    m_what = named(new QLabel(this), u"lblEtsittava"_s);
    m_text = named(new QLineEdit(this), u"txtEtsittava"_s);
    m_what->setBuddy(m_text);
    m_matchCase = named(new QCheckBox(this), u"chkKirjainkoko"_s);
    m_findNext = named(new QPushButton(this), u"cmdEtsiSeuraava"_s);
    m_findNext->setDefault(true);
    m_close = named(new QPushButton(this), u"cmdSulje"_s);
    m_status = named(new SpokenNotice(this, SpokenNotice::Look::OnScreen), u"lblTila"_s);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_what, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_findNext, 0, 2);
    grid->addWidget(m_matchCase, 1, 1);
    grid->addWidget(m_close, 1, 2);
    grid->addWidget(m_status, 2, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_findNext, &QPushButton::clicked, this,
            [this] { emit findRequested(FindDirection::Next); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    // A new text is a new search: what was said of the last one no longer holds.
    connect(m_text, &QLineEdit::textEdited, this, [this] { tell({}); });
}

QString FindWindow::text() const
{
    return m_text->text();
}

Qt::CaseSensitivity FindWindow::caseSensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// A status said in the other language goes with it: the next search says where it went.
void FindWindow::name(Language language)
{
    tell({});
    setWindowTitle(TextIn(language, Text::FindCaption));
    m_what->setText(TextIn(language, Text::FindWhat));
    m_matchCase->setText(TextIn(language, Text::FindMatchCase));
    m_findNext->setText(TextIn(language, Text::FindNext));
    m_close->setText(TextIn(language, Text::FindClose));
    m_text->setAccessibleName(spoken(m_what->text()));
    m_matchCase->setAccessibleName(spoken(m_matchCase->text()));
    m_findNext->setAccessibleName(spoken(m_findNext->text()));
    m_close->setAccessibleName(spoken(m_close->text()));
}

void FindWindow::tell(const QString &status)
{
    m_status->say(status);
}

// The window first opens beside its owner rather than over the page, where it would hide the
// hit it selects; from then on it stays where it is, or where the user moved it, for the run.
void FindWindow::bringUp()
{
    if (!isVisible())
        tell({});
    if (!m_placed) {
        m_placed = true;
        create();
        PlaceBesideOwner(*this, sizeHint());
    }
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}
