#include "pageselector.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>

PageSelector::PageSelector(int pageCount, QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
{
    setRange(1, pageCount);
    setSingleStep(1);
    setPageStep(1);
    setValue(1);
    // Only a finished drag changes the page, not every position the thumb passes.
    setTracking(false);
    setFocusPolicy(Qt::TabFocus);
}

// QScrollBar inverts its controls so that the wheel scrolls as in a view, which turns a horizontal
// bar's Left and Right keys around; the right arrow leads to the next page.
void PageSelector::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() != Qt::NoModifier ||
        (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    triggerAction((event->key() == Qt::Key_Right) != isRightToLeft() ? SliderSingleStepAdd
                                                                     : SliderSingleStepSub);
    event->accept();
}

void PageSelector::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    constexpr int FrameWidth = 2;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), FrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRectF(seenPart())
            .adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0, -FrameWidth / 2.0));
}

// The editor covers the top edge and the window ends above the bottom edge, so that a frame
// around the whole bar would lose its top and bottom lines. The part seen is what lies inside the
// parent and under no sibling stacked above; the last children are the topmost.
QRect PageSelector::seenPart() const
{
    QRegion seen = QRegion(rect()) & QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
    const QObjectList &siblings = parentWidget()->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i < siblings.size(); ++i) {
        const auto *sibling = qobject_cast<const QWidget *>(siblings[i]);
        if (sibling && sibling->isVisible())
            seen -= sibling->geometry().translated(-pos());
    }
    return seen.boundingRect();
}
