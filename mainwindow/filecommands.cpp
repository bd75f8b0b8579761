// The File menu's commands, the start-up questions and the ends of the program, run through the
// notebook's session (notebooksession.cpp). Exit runs New; closing the window asks about a
// modified notebook as Exit does. A signal or the session manager ends the program through
// endSession, which keeps the recovery copy for the next start.

#include "mainwindow/ohjelma.h"
#include "session/notebooksession.h"

void Ohjelma::mnuUusi_Click()
{
    m_session->startNew();
}

void Ohjelma::mnuAvaa_Click()
{
    m_session->open();
}

void Ohjelma::mnuTallenna_Click()
{
    m_session->save();
}

void Ohjelma::mnuTallennaNimella_Click()
{
    m_session->saveAs();
}

void Ohjelma::mnuLopeta_Click()
{
    writeSettings();
    if (m_session->startNew())
        endProgram();
}

// Refused only when the user asked to save and the save failed, so that the work stays in the
// window.
bool Ohjelma::Form_Unload()
{
    writeSettings();
    if (!m_session->settle())
        return false;
    endProgram();
    return true;
}

void Ohjelma::openFile(const QString &path)
{
    m_session->openFile(path);
}

void Ohjelma::startUp(const QString &file)
{
    m_session->offerUnfinishedSaves();
    m_session->offerRecoveryCopy();
    if (!file.isEmpty())
        m_session->openFile(file);
}

void Ohjelma::keepRecoveryCopy()
{
    m_session->keepNow();
}

void Ohjelma::endSession()
{
    if (m_session->ended())
        return;
    m_session->keepForEnd();
    writeSettings();
    endProgram();
}
