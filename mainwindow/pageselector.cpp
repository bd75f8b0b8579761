#include "mainwindow/pageselector.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QRegion>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a screen reader is told of the page selector. As a scroll bar it is read as a bare number,
// and on request as the percentage of the bar that lies before the thumb; as a spin button whose
// text is the page out of the pages it is read as "2 / 20". The value is the page, from 1 to the
// last page, as the scroll bar's own.
class PageSelectorAccessible : public QAccessibleWidget,
                               public QAccessibleValueInterface,
                               public QAccessibleTextInterface
{
public:
    explicit PageSelectorAccessible(PageSelector *selector)
        : QAccessibleWidget(selector, QAccessible::SpinBox)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        return type == QAccessible::Value ? shown() : QAccessibleWidget::text(type);
    }

    // The value.
    QVariant currentValue() const override { return selector()->value(); }
    void setCurrentValue(const QVariant &value) override { selector()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return selector()->maximum(); }
    QVariant minimumValue() const override { return selector()->minimum(); }
    QVariant minimumStepSize() const override { return selector()->singleStep(); }

    // The text, which is read only and has neither a selection nor a caret of its own.
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    PageSelector *selector() const { return static_cast<PageSelector *>(widget()); }
    QString shown() const { return selector()->pageOfPages(); }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == u"PageSelector"_s && object && object->isWidgetType())
        return new PageSelectorAccessible(static_cast<PageSelector *>(object));
    return nullptr;
}

// Installed with the application, before any page selector is made: the scroll bar's own
// constructor already asks for the accessible object, which is then kept for the widget's life.
void installAccessibleFactory()
{
    QAccessible::installFactory(accessibleFor);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAccessibleFactory)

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

QString PageSelector::pageOfPages() const
{
    return u"%1 / %2"_s.arg(value()).arg(maximum());
}

// QScrollBar inverts its controls so that the wheel scrolls as in a view, which turns a horizontal
// bar's arrow keys around; the right arrow leads to the next page, and so does the up arrow, as
// in the spin button that a screen reader announces.
void PageSelector::keyPressEvent(QKeyEvent *event)
{
    bool next = false;
    switch (event->modifiers() == Qt::NoModifier ? event->key() : Qt::Key_unknown) {
    case Qt::Key_Up:
        next = true;
        break;
    case Qt::Key_Down:
        next = false;
        break;
    case Qt::Key_Right:
        next = !isRightToLeft();
        break;
    case Qt::Key_Left:
        next = isRightToLeft();
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    triggerAction(next ? SliderSingleStepAdd : SliderSingleStepSub);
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
