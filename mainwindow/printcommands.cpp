// The File menu's two print commands; the work is in printing.cpp, whose free functions
// share the names of the menu items and so are called with ::.
#include "ohjelma.h"
#include "platform.h"
#include "printing.h"

void Ohjelma::mnuTulosta_Click()
{
    ::mnuTulosta(Cmd(), m_platform.printers, m_platform.dialogs, this, CurrentNotebook(),
                 LanguageCode());
}

void Ohjelma::mnuTulostimenAsetukset_Click()
{
    ::mnuTulostimenAsetukset(Cmd());
}
