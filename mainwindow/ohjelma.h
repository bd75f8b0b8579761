#pragma once

#include "commondialog.h"
#include "dialogs.h"
#include "fileidentity.h"
#include "notebook.h"
#include "recoverytiming.h"
#include "settingsfile.h"
#include "texts.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class AboutBox;
struct MenuCommand;
class MenuForm;
class RecoveryKeeper;
struct RecoveryCopy;
class QAction;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollBar;
struct Platform;

// The main window: one page of the notebook in the editor Teksti, the page selector Palkki with
// the page number Numero beside it, and the File, Edit and Help menus. The window owns the
// notebook and the language for the whole run. Each group of commands has a file of its own:
// ohjelma.cpp (layout, start-up, pages), filecommands.cpp, editcommands.cpp,
// languagecommands.cpp, printcommands.cpp and recoverycommands.cpp (the recovery copy of unsaved
// changes, kept in dataFolder when recoveryTiming says).
class Ohjelma : public QMainWindow
{
    Q_OBJECT

public:
    Ohjelma(Platform &platform, QString programFolder, const QString &dataFolder,
            RecoveryTiming recoveryTiming = {}, QWidget *parent = nullptr);
    ~Ohjelma() override;

    // The notebook with the selected page brought up to date with the editor.
    const Notebook &CurrentNotebook();
    const QString &LanguageCode() const { return m_languageCode; }
    ColorValue EditorBackground() const { return m_settings.background; }
    ColorValue EditorForeground() const { return m_settings.foreground; }
    CommonDialog &Cmd() { return m_cmd; }
    // The hidden form that carries the context menu, created on first use.
    MenuForm &Menu();
    AboutBox &About() { return *m_about; }

    // Start-up and pages.
    void Form_Load();
    void Palkki_Change();
    void Teksti_Change();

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
    void StartUp(const QString &file);
    // The recovery copy: asks whether to restore the copy of unsaved changes that an earlier run
    // left, if there is one.
    void offerRecoveryCopy();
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
    bool AskSaveChanges();
    bool startNewNotebook();
    void Teksti_MouseDown(Qt::MouseButton button);
    bool Teksti_Drop(QDropEvent *event);
    void readNotebook(const QString &path);
    // The note that pages with lines too long to edit are shown read-only; empty when there are
    // none.
    QString longLinesNotice(const QString &path) const;
    void tellAboutLongLines(const QString &path);
    void offerUnfinishedSaves();
    void openWhenNoDialog(const QString &path);
    bool Teksti_KeyDown(const QKeyEvent &key);
    void ApplyCaptions(Language language);
    // The language from now on: of the menus, the messages, the names screen readers speak and
    // Qt's own dialogs.
    void useLanguage(const QString &code);
    // The names screen readers speak for the editor and the page selector, in the language and
    // with the page number; the window, the label and the menus speak their own texts.
    void nameControls();
    void applyStartupLanguage();

    enum class SaveOutcome { Cancelled, Saved, Failed };
    SaveOutcome save();
    SaveOutcome saveAs();
    enum class ReplacedNotice { Tell, AlreadyTold };
    bool writeNotebook(const QString &path, ReplacedNotice notice = ReplacedNotice::Tell);
    // True when the file at the current path is no longer the one last read or written here
    // and the user does not want it replaced.
    bool keepFileChangedElsewhere();
    // A text in the menus' language, and a message that tells one.
    QString text(Text text) const { return TextIn(m_language, text); }
    void tell(const QString &text, Dialogs::Icon icon);

    void createMenus();
    void addCommand(QMenu &menu, const QString &name, const QString &caption,
                    const MenuCommand &command);
    void layOutControls();
    void applyEditorColors();
    // Shows the selected page in the editor. The page keeps what it holds, so a page that is
    // only looked at is saved as it was read, and the notebook is not marked modified.
    void showPage();
    QString editorText() const;
    // Stores the editor's text into the page it was typed on, if that is not done yet.
    void syncPendingPage();
    void showPathAsToolTip();
    void writeSettings();
    void endProgram();
    RecoveryCopy recoverySnapshot();
    void restore(const RecoveryCopy &copy);

    Platform &m_platform;
    QString m_programFolder;
    // Where an in-place save keeps its recovery copy.
    QString m_dataFolder;
    Notebook m_notebook;
    QString m_languageCode;
    Language m_language = Language::None;
    Settings m_settings;
    // The page whose text is still only in the editor (0 when the page is up to date).
    int m_pendingPage = 0;
    // True while the program itself puts a page into the editor, which changes nothing to keep.
    bool m_showingPage = false;
    // The file at the current path as it was when the program last read or wrote it.
    FileIdentity m_fileAsLastSeen;
    bool m_ended = false;
    std::unique_ptr<RecoveryKeeper> m_recovery;

    QPlainTextEdit *Teksti = nullptr;
    QScrollBar *Palkki = nullptr;
    QLabel *Numero = nullptr;
    CommonDialog m_cmd;
    std::unique_ptr<MenuForm> m_menu;
    std::unique_ptr<AboutBox> m_about;

    // The menu items that run a command, for the editor's shortcut filter.
    QList<QAction *> m_commands;
};
