#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Answers the next modal dialog that opens with act, from inside the dialog's own event loop, as
// a user would answer it: once the window system has made it the active window, since shortcuts
// such as a button's access key reach only the active window.
class WhenShown : public QObject
{
public:
    explicit WhenShown(std::function<void(QWidget *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (dialog && dialog->isActiveWindow()) {
                m_timer.stop();
                m_seen = true;
                m_act(dialog);
            }
        });
        m_timer.start(5);
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
    bool m_seen = false;
};
