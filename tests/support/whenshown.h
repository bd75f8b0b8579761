#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Answers the next modal dialog that opens with act, from inside the dialog's own event loop, as
// a user would answer it.
class WhenShown : public QObject
{
public:
    explicit WhenShown(std::function<void(QWidget *)> act) : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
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
