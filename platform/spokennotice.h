#pragma once

#include <QLabel>

// A line that screen readers say as soon as it appears. Its accessible role is a notification,
// which a screen reader speaks each time it is shown; a changed accessible name or description
// is not spoken at all. So say() hides the line and shows it again with its new text, and an
// empty line stays hidden, so that nothing is said of it.
class SpokenNotice : public QLabel
{
    Q_OBJECT

public:
    enum class Look { OnScreen, Unseen };

    // An Unseen notice takes no room and is heard only; an OnScreen one keeps its room in the
    // layout while it is hidden.
    SpokenNotice(QWidget *parent, Look look);

    // Shows text, or hides the line when it is empty, and has it said.
    void say(const QString &text);
};
