/*
 * Keeps at most one About window, created on demand and forgotten once it has deleted itself on
 * closing.
 */
#include "about/aboutbox.h"

#include "about/frmabout.h"
#include "platform/taskbar.h"

AboutBox::AboutBox(Platform &platform, QString settingsPath, QObject *parent)
    : QObject(parent), m_platform(platform), m_settingsPath(std::move(settingsPath))
{}

AboutBox::~AboutBox()
{
    // The QPointer turns null when a closed window deletes itself, so nothing is deleted twice.
    delete m_window.data();
}

void AboutBox::show()
{
    if (!m_window) {
        m_window = new frmAbout(m_platform, m_settingsPath, m_language);
        m_window->Form_Load();
        KeepOffTaskbar(*m_window);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

frmAbout *AboutBox::window() const
{
    return m_window.data();
}
