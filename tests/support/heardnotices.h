#pragma once

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include <utility>

// What a screen reader would say of the program's notices while this lives: the text of each
// notification as it is shown, in order. A widget that is shown tells screen readers so, with a
// show event to itself, which is what is heard here, as a test platform without accessibility
// sends no accessibility events.
class HeardNotices : public QObject
{
public:
    HeardNotices() { QApplication::instance()->installEventFilter(this); }
    ~HeardNotices() override { QApplication::instance()->removeEventFilter(this); }
    HeardNotices(const HeardNotices &) = delete;
    HeardNotices &operator=(const HeardNotices &) = delete;

    // Everything said, and taken, so that the next call gives only what is said after it.
    QStringList take() { return std::exchange(m_heard, {}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(watched);
            if (shown != nullptr && shown->role() == QAccessible::Notification)
                m_heard.append(shown->text(QAccessible::Name));
        }
        return false;
    }

private:
    QStringList m_heard;
};
