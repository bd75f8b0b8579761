#include "platform/besideowner.h"

#include <QApplication>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>

namespace {

qint64 coveredArea(const QRect &place, const QRect &window)
{
    const QRect overlap = place.intersected(window);
    return qint64(overlap.width()) * overlap.height();
}

// Where a window of the size given, frame and all, goes beside the owner's frame and clear of
// the others.
QPoint besideOwner(const QRect &owner, const QSize &size, const QRect &screen,
                   const QList<QRect> &others)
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
        qint64 ofOthers = 0;
        for (const QRect &other : others)
            ofOthers += coveredArea(place, other);
        return std::pair(coveredArea(place, owner), ofOthers);
    };
    return std::ranges::min(candidates, {}, covered).topLeft();
}

} // namespace

// A move gives the frame's place where the window system has told the frame already; where it
// has not yet (X11 before the window is first shown), the place of what lies inside the frame.
// Before the window is first shown its frame is taken to be as large as the owner's.
void PlaceBesideOwner(QWidget &window, const QSize &size)
{
    const QWidget *owner = window.parentWidget()->window();
    const QRect frame = owner->frameGeometry();
    const QRect inside = owner->geometry();
    QList<QRect> others;
    for (const QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown != &window && shown != owner && shown->isVisible() &&
            shown->windowType() != Qt::Popup && shown->windowType() != Qt::ToolTip)
            others.append(shown->frameGeometry());
    }
    const QPoint place = besideOwner(frame, size + frame.size() - inside.size(),
                                     owner->screen()->availableGeometry(), others);
    const bool framed = window.frameGeometry() != window.geometry();
    window.move(framed ? place : place + inside.topLeft() - frame.topLeft());
}
