#pragma once

#include "formats/settingsfile.h"
#include "notebook/notebook.h"
#include "notebook/notebooksearch.h"
#include "platform/commondialog.h"
#include "recovery/recoverytiming.h"
#include "texts/texts.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class AboutBox;
class FindWindow;
class MenuForm;
class NotebookSession;
class PageEditor;
struct PageChange;
class QAction;
class QDropEvent;
class QLabel;
class QPlainTextEdit;
class QScrollBar;
class SpokenNotice;
struct Platform;

// The main window: one page of the notebook in the editor Teksti, the page selector Palkki with
// the page number Numero beside it, and the File, Edit and Help menus. The notebook and its file
// are the session's (notebooksession.h) and the page on screen is the page editor's
// (pageeditor.h); the window lays them out, runs the menus' commands through them and keeps the
// language for the whole run. Its files: ohjelma.cpp (layout, menus, pages, About),
// filecommands.cpp (the File menu, start-up and end), editcommands.cpp, findcommands.cpp,
// languagecommands.cpp and printcommands.cpp.
class Ohjelma : public QMainWindow
{
    Q_OBJECT

public:
    Ohjelma(Platform &platform, QString programFolder, const QString &dataFolder,
            RecoveryTiming recoveryTiming = {}, QWidget *parent = nullptr);
    ~Ohjelma() override;

    // The notebook with what is typed on the selected page put in; nothing is stored.
    Notebook currentNotebook() const;
    const QString &LanguageCode() const { return m_languageCode; }
    CommonDialog &Cmd() { return m_cmd; }
    // The hidden form that carries the context menu, created on first use.
    MenuForm &Menu();

    // Start-up and pages.
    void Form_Load();
    void Palkki_Change();
    void Teksti_Change(const PageChange &change);

    // File menu.
    void mnuUusi_Click();
    void mnuAvaa_Click();
    void mnuTallenna_Click();
    void mnuTallennaNimella_Click();
    void mnuTulosta_Click();
    void mnuTulostimenAsetukset_Click();
    void mnuLopeta_Click();

    // Edit menu and the context menu.
    void mnuLeikkaa_Click();
    void mnuKopioi_Click();
    void mnuLiita_Click();
    void mnuKieli_Click();
    void mnuTaustavari_Click();
    void mnuTekstinVari_Click();
    void mnuEtsi_Click();

    // Help menu.
    void mnuTietoja_Click();

    // Opens path as Open does once its dialog has named a file, asking first about a modified
    // notebook: a file given on the command line, by a later start of the program or dropped on
    // the editor.
    void openFile(const QString &path);
    // A later start of the program asks for this window: it comes to the front and opens path,
    // unless that is empty, as soon as no dialog of the program waits for an answer.
    void takeHandedFile(const QString &path);

    // The questions of a start, once the window is shown: whether to finish a save that an
    // earlier run left unfinished, and whether to restore the copy of unsaved changes that it
    // left; then file, unless empty, is opened as openFile does.
    void startUp(const QString &file);
    // The session is being saved: the copy is brought up to date at once.
    void keepRecoveryCopy();
    // The program is told to end without asking (a signal, the end of the session): the copy is
    // brought up to date and kept, the settings file is written as at Exit, and the program ends.
    void endSession();

signals:
    // The program has ended (Exit, or the window was closed).
    void ended();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Form_Unload();
    void Teksti_MouseDown(Qt::MouseButton button);
    bool Teksti_Drop(QDropEvent *event);
    bool Teksti_KeyDown(const QKeyEvent &key);
    void ApplyCaptions(Language language);
    // The language from now on: of the menus, the messages, the names screen readers speak and
    // Qt's own dialogs.
    void useLanguage(const QString &code);
    // The Find window and the keys that find on with it shown or not, F3 and Shift+F3; the menus'
    // shortcuts reach the window's commands from it too.
    void createFind();
    // Finds the Find window's text from the editor's place on, or back, and selects the hit.
    void find(FindDirection direction);
    void writeSettings();
    void endProgram();

    Platform &m_platform;
    QString m_programFolder;
    // Where the settings file's writer keeps its backup.
    QString m_dataFolder;
    QString m_languageCode;
    Language m_language = Language::None;
    Settings m_settings;

    QPlainTextEdit *Teksti = nullptr;
    QScrollBar *Palkki = nullptr;
    QLabel *Numero = nullptr;
    CommonDialog m_cmd;
    std::unique_ptr<PageEditor> m_editor;
    std::unique_ptr<NotebookSession> m_session;
    std::unique_ptr<MenuForm> m_menu;
    std::unique_ptr<AboutBox> m_about;
    FindWindow *m_find = nullptr;
    // What screen readers are told that the window shows nowhere else.
    SpokenNotice *m_notice = nullptr;

    // The menu items that run a command, for the editor's shortcut filter.
    QList<QAction *> m_commands;
};
