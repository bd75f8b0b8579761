#pragma once

#include <QScrollBar>

// The page selector Palkki: a horizontal scroll bar from page 1 to the last page that Tab reaches
// but a click does not take the focus to, so that typing after a page turn with the mouse goes
// on in the editor. While it has the keyboard focus it draws a frame, in the palette's highlight
// colour that every desktop theme keeps visible, around the part of itself that is seen; its
// arrow keys, Page Up, Page Down, Home and End turn the pages. A screen reader hears it as a spin
// button whose text is the page out of the pages, "2 / 20".
class PageSelector : public QScrollBar
{
    Q_OBJECT

public:
    PageSelector(int pageCount, QWidget *parent);

    // The page out of the pages, as a screen reader says it.
    QString pageOfPages() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect seenPart() const;
};
