#include "mainwindow/findwindow.h"

#include "platform/spokennotice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <array>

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

// Where a window of the size given, frame and all, goes beside the owner's frame: below it, else
// to its right, above or to its left, the first side the screen has room for, slid along the
// owner's edge as far as the screen needs. With room on no side, the place that covers least of
// the owner.
QPoint besideOwner(const QRect &owner, const QSize &size, const QRect &screen)
{
    const auto onScreen = [&](QPoint at) {
        at.setX(std::clamp(at.x(), screen.left(),
                           std::max(screen.left(), screen.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height())));
        return QRect(at, size);
    };
    const std::array candidates{
        onScreen({owner.left(), owner.bottom() + 1}),
        onScreen({owner.right() + 1, owner.top()}),
        onScreen({owner.left(), owner.top() - size.height()}),
        onScreen({owner.left() - size.width(), owner.top()}),
    };
    const auto covered = [&](const QRect &place) {
        const QRect overlap = place.intersected(owner);
        return qint64(overlap.width()) * overlap.height();
    };
    return std::ranges::min(candidates, {}, covered).topLeft();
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
// Before it is first shown its frame is taken to be as large as the owner's. A move gives the
// frame's place where the window system has told the frame already; where it has not yet (X11
// before the window is first shown), the place of what lies inside the frame.
void FindWindow::bringUp()
{
    if (!isVisible())
        tell({});
    if (!m_placed) {
        m_placed = true;
        const QWidget *owner = parentWidget()->window();
        const QRect frame = owner->frameGeometry();
        const QRect inside = owner->geometry();
        const QPoint place = besideOwner(frame, sizeHint() + frame.size() - inside.size(),
                                         owner->screen()->availableGeometry());
        create();
        const bool framed = frameGeometry() != geometry();
        move(framed ? place : place + inside.topLeft() - frame.topLeft());
    }
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}
