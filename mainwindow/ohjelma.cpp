#include "mainwindow/ohjelma.h"

#include "about/aboutbox.h"
#include "appearance/colorvalue.h"
#include "appearance/twips.h"
#include "formats/programfiles.h"
#include "mainwindow/captiontable.h"
#include "mainwindow/findwindow.h"
#include "mainwindow/menuform.h"
#include "mainwindow/pageeditor.h"
#include "mainwindow/pageselector.h"
#include "platform/platform.h"
#include "platform/spokennotice.h"
#include "session/notebooksession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// The window is laid out in twips (twips.h). A larger font grows the whole layout in proportion,
// and the window keeps a fixed size. The stored rectangles overlap a little
// and are kept so.
namespace {

constexpr int DialogPollMilliseconds = 250;

// A colour value that stands for no colour can only come from the settings file, and becomes the
// design's colour, which the editor was created with; the values stay as they were read or
// picked, for the settings file.
void keepKnownColor(ColorValue &value, ColorValue designValue)
{
    if (!ToQColor(value))
        value = designValue;
}

constexpr QRect ClientTwips(0, 0, 4530, 3120);
constexpr QRect PalkkiTwips(0, 2880, 4095, 255);
constexpr QRect TekstiTwips(0, 0, 4575, 2895);
constexpr QRect NumeroTwips(4110, 2910, 435, 195);

// How much the layout grows for the fonts the controls are shown in. The page label shows the
// number from its top and digits stand on the baseline, so it holds "20" when it is as high as
// the font's ascent and as wide as the two digits; the menu bar holds its menus when it is as wide
// as they are.
double layoutScale(const QLabel &numero, const QMenuBar &bar)
{
    const QFontMetrics digits(numero.font());
    const QRect label = FromTwips(NumeroTwips, 1);
    return std::max({1.0, double(digits.ascent()) / label.height(),
                     double(digits.horizontalAdvance(u"20"_s)) / label.width(),
                     double(bar.sizeHint().width()) / FromTwips(ClientTwips, 1).width()});
}

QMenu *addMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// Adds the item that runs command to menu, with its shortcut and the separator above it, and
// answers its action.
QAction *addCommand(Ohjelma &window, QMenu &menu, const QString &name, const QString &caption,
                    const MenuCommand &command)
{
    auto *action = new QAction(caption, &menu);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(command.shortcut.toString(), QKeySequence::PortableText));
    QAction *above = command.shownAbove.isEmpty()
                         ? nullptr
                         : menu.findChild<QAction *>(command.shownAbove.toString());
    if (!command.separatorAbove.isEmpty())
        menu.insertSeparator(above)->setObjectName(command.separatorAbove.toString());
    menu.insertAction(above, action);
    QObject::connect(action, &QAction::triggered, &window, command.handler);
    return action;
}

// The menus from the caption table, in their design captions; the language switch, whose
// caption is the same in every language, stands below a line of its own above the line of Find,
// which ends the Edit menu. A command
// row belongs to the menu above it, so a command before the first menu has no place.
QList<QAction *> createMenus(Ohjelma &window, QMenuBar &bar, const QString &switchCaption)
{
    QList<QAction *> commands;
    QMenu *menu = nullptr;
    for (const CaptionRow &row : CaptionTable) {
        if (row.form != CaptionForm::Ohjelma)
            continue;
        if (!row.command.handler)
            menu = addMenu(&bar, row.item.toString(), row.design.toString());
        else if (menu)
            commands.append(
                addCommand(window, *menu, row.item.toString(), row.design.toString(), row.command));
    }
    if (auto *edit = bar.findChild<QMenu *>(u"mnuMuokkaa"_s)) {
        commands.append(addCommand(
            window, *edit, u"mnuKieli"_s, switchCaption,
            {&Ohjelma::mnuKieli_Click, u"Ctrl+T", u"mnuMuokkaaViiva", u"mnuMuokkaaViiva2"}));
    }
    return commands;
}

// While a dialog waits for an answer, the command that showed it is not finished; the file waits
// for it rather than change the notebook under that command.
void openWhenNoDialog(Ohjelma &window, const QString &path)
{
    if (QApplication::activeModalWidget() == nullptr) {
        window.openFile(path);
        return;
    }
    QTimer::singleShot(DialogPollMilliseconds, &window,
                       [&window, path] { openWhenNoDialog(window, path); });
}

template<typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

Ohjelma::Ohjelma(Platform &platform, QString programFolder, const QString &dataFolder,
                 RecoveryTiming recoveryTiming, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_platform(platform), m_programFolder(std::move(programFolder)), m_dataFolder(dataFolder),
      m_cmd(platform.dialogs, platform.printers, this, TextIn(m_language, Text::FileFilter)),
      m_about(std::make_unique<AboutBox>(platform, SettingsPath(m_programFolder)))
{
    setObjectName(u"Ohjelma"_s);
    setWindowTitle(TextIn(m_language, Text::WindowCaption));

    auto *client = new QWidget(this);
    setCentralWidget(client);

    Palkki = named(new PageSelector(Notebook::PageCount, client), u"Palkki"_s);

    Teksti = named(new QPlainTextEdit(client), u"Teksti"_s);
    Teksti->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Teksti->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Teksti->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Teksti->setTabChangesFocus(true);
    // A right click (Teksti_MouseDown), the Menu key and Shift+F10 (Teksti_KeyDown) open the
    // notebook's own context menu and no other.
    Teksti->setContextMenuPolicy(Qt::PreventContextMenu);
    Teksti->installEventFilter(this);
    Teksti->viewport()->installEventFilter(this);

    Numero = named(new QLabel(u"1"_s, client), u"Numero"_s);
    Numero->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Numero->setTextFormat(Qt::PlainText);
    m_notice = named(new SpokenNotice(client, SpokenNotice::Look::Unseen), u"lblIlmoitus"_s);

    m_editor = std::make_unique<PageEditor>(*Teksti, *Palkki);
    m_session = std::make_unique<NotebookSession>(platform.dialogs, m_cmd, this, m_programFolder,
                                                  dataFolder, *m_editor, recoveryTiming);

    setTabOrder(Teksti, Palkki);
    m_commands = createMenus(*this, *menuBar(), TextIn(m_language, Text::LanguageSwitchCaption));
    createFind();
    const double scale = layoutScale(*Numero, *menuBar());
    client->setFixedSize(FromTwips(ClientTwips, scale).size());
    Palkki->setGeometry(FromTwips(PalkkiTwips, scale));
    Teksti->setGeometry(FromTwips(TekstiTwips, scale));
    Numero->setGeometry(FromTwips(NumeroTwips, scale));

    connect(Palkki, &QScrollBar::valueChanged, this, &Ohjelma::Palkki_Change);
    connect(m_editor.get(), &PageEditor::typed, this, &Ohjelma::Teksti_Change);
    connect(m_editor.get(), &PageEditor::typedUnseen, this,
            [this](int page, const QString &text) { m_session->notePage(page, text); });

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    Form_Load();

    adjustSize();
    QRect frame(QPoint(), size());
    if (const QScreen *shown = screen())
        frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
    Teksti->setFocus();
}

Ohjelma::~Ohjelma() = default;

MenuForm &Ohjelma::Menu()
{
    if (!m_menu) {
        m_menu = std::make_unique<MenuForm>();
        for (const CaptionRow &row : CaptionTable) {
            if (row.form != CaptionForm::Menu)
                continue;
            if (auto *action = m_menu->findChild<QAction *>(row.item.toString()))
                connect(action, &QAction::triggered, this, row.command.handler);
        }
    }
    return *m_menu;
}

void Ohjelma::Form_Load()
{
    m_editor->show(m_session->notebook());
    m_editor->showPath(m_session->notebook().CurrentPath());

    ReadSettings(SettingsPath(m_programFolder), m_settings);
    m_languageCode = m_settings.languageCode;
    keepKnownColor(m_settings.background, DesignBackground);
    keepKnownColor(m_settings.foreground, DesignForeground);
    m_editor->paint(m_settings.background, m_settings.foreground);

    // Any code but "fin" and "usa" applies no captions, and the menus keep their design captions.
    useLanguage(m_languageCode);
}

void Ohjelma::Palkki_Change()
{
    m_session->storePage();
    Numero->setText(QString::number(Palkki->value()));
    m_editor->name(m_language);
    m_editor->show(m_session->notebook());
}

// Only typing reaches here: a change that only shows a page changes nothing, so reading other
// pages never makes Exit ask about saving.
void Ohjelma::Teksti_Change(const PageChange &change)
{
    m_session->noteChange(change);
}

Notebook Ohjelma::currentNotebook() const
{
    return m_session->upToDate();
}

void Ohjelma::writeSettings()
{
    m_settings.languageCode = m_languageCode;
    WriteSettings(SettingsPath(m_programFolder), m_settings, m_dataFolder);
}

void Ohjelma::mnuTietoja_Click()
{
    writeSettings();
    m_about->show();
}

// QPlainTextEdit claims its own editing keys (Ctrl+C, Ctrl+X, Ctrl+V) before the window's
// shortcuts see them; giving those keys back lets the menu commands run, once each.
bool Ohjelma::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Teksti && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeySequence pressed(key->keyCombination());
        const bool ours = std::any_of(m_commands.cbegin(), m_commands.cend(), [&](QAction *action) {
            return action->isEnabled() && !action->shortcut().isEmpty() &&
                   action->shortcut() == pressed;
        });
        if (ours) {
            event->ignore();
            return true;
        }
    } else if (watched == Teksti && event->type() == QEvent::KeyPress) {
        if (Teksti_KeyDown(*static_cast<QKeyEvent *>(event)))
            return true;
    } else if (watched == Teksti->viewport() && event->type() == QEvent::MouseButtonPress) {
        Teksti_MouseDown(static_cast<QMouseEvent *>(event)->button());
    } else if (watched == Teksti->viewport() &&
               (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                event->type() == QEvent::Drop)) {
        if (Teksti_Drop(static_cast<QDropEvent *>(event)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The desktop's theme changed while the program runs.
void Ohjelma::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && Teksti)
        m_editor->paint(m_settings.background, m_settings.foreground);
    QMainWindow::changeEvent(event);
}

// A file dropped on the editor is opened; anything else, text or a web address, goes into the
// page as the editor would put it there. The file is opened once the drop is over, so that the
// program that it came from is not kept waiting while the program asks about a changed notebook.
bool Ohjelma::Teksti_Drop(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    const auto local =
        std::find_if(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); });
    if (local == urls.cend())
        return false;
    event->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const QString path = local->toLocalFile();
        QMetaObject::invokeMethod(
            this, [this, path] { openFile(path); }, Qt::QueuedConnection);
    }
    return true;
}

void Ohjelma::takeHandedFile(const QString &path)
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    if (!path.isEmpty())
        openWhenNoDialog(*this, path);
}

void Ohjelma::closeEvent(QCloseEvent *event)
{
    if (m_session->ended() || Form_Unload())
        event->accept();
    else
        event->ignore();
}

void Ohjelma::endProgram()
{
    m_session->end();
    emit ended();
    QCoreApplication::exit(0);
}
