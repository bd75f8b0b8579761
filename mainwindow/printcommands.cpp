// The File menu's two print commands; the work is in printing.cpp.
#include "mainwindow/ohjelma.h"
#include "mainwindow/printing.h"
#include "platform/platform.h"

void Ohjelma::mnuTulosta_Click()
{
    PrintNotebook(m_cmd, m_platform.printers, m_platform.dialogs, this, currentNotebook(),
                  m_language);
}

void Ohjelma::mnuTulostimenAsetukset_Click()
{
    SetUpPrinter(m_cmd, m_platform.printers, m_platform.dialogs, this, m_language);
}
