#pragma once

#include <QWidget>

class QAction;
class QMenu;

// The hidden form Menu that carries the editor's context menu mnuValikko with the two colour
// commands. It is never shown: the main window creates it on first use, opens mnuValikko on a
// right click in the editor and connects the two items to its colour commands.
class MenuForm : public QWidget
{
    Q_OBJECT

public:
    explicit MenuForm(QWidget *parent = nullptr);

    QMenu *mnuValikko() const { return m_mnuValikko; }
    QAction *mnuTaustavari() const { return m_mnuTaustavari; }
    QAction *mnuTekstinVari() const { return m_mnuTekstinVari; }

private:
    QMenu *m_mnuValikko = nullptr;
    QAction *m_mnuTaustavari = nullptr;
    QAction *m_mnuTekstinVari = nullptr;
};
