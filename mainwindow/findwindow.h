#pragma once

#include "notebook/notebooksearch.h"
#include "texts/texts.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SpokenNotice;

// The modeless Find window: the text to find, whether case must match, Find Next and Close, and
// a line that says where the last search went. It finds nothing itself: Find Next and Return ask
// the window's owner for the next hit.
class FindWindow : public QDialog
{
    Q_OBJECT

public:
    explicit FindWindow(QWidget *owner);

    QString text() const;
    Qt::CaseSensitivity caseSensitivity() const;
    // Captions and the names screen readers speak, in the language; no status of a search made
    // in another.
    void name(Language language);
    // What the last search came to, said as it appears, every time: empty for a plain hit on the
    // page the search started from. Nothing can be said while the window is hidden.
    void tell(const QString &status);
    // Shows the window in front, or brings it there, with the text selected for typing over; the
    // first time beside the owner, where the screen has room, never over it. Shown afresh, it
    // says nothing of a search made before.
    void bringUp();

signals:
    void findRequested(FindDirection direction);

private:
    QLineEdit *m_text = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QPushButton *m_findNext = nullptr;
    QPushButton *m_close = nullptr;
    QLabel *m_what = nullptr;
    SpokenNotice *m_status = nullptr;
    bool m_placed = false;
};
