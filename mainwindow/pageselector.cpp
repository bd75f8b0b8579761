#include "pageselector.h"

#include <QPainter>
#include <QPen>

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
    painter.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0,
                                             -FrameWidth / 2.0));
}
