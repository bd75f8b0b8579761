#include "ohjelma.h"

#include "aboutbox.h"
#include "captiontable.h"
#include "editortext.h"
#include "menuform.h"
#include "pageselector.h"
#include "platform.h"
#include "programfiles.h"
#include "recoverykeeper.h"
#include "twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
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
      m_notebook(UntitledPath(m_programFolder)),
      m_recovery(std::make_unique<RecoveryKeeper>(
          RecoveryStore(dataFolder, m_programFolder), [this] { return recoverySnapshot(); },
          recoveryTiming)),
      m_cmd(platform.dialogs, platform.printers, this, text(Text::FileFilter)),
      m_about(std::make_unique<AboutBox>(platform, SettingsPath(m_programFolder)))
{
    setObjectName(u"Ohjelma"_s);
    setWindowTitle(text(Text::WindowCaption));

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

    setTabOrder(Teksti, Palkki);
    createMenus();
    layOutControls();

    connect(Palkki, &QScrollBar::valueChanged, this, &Ohjelma::Palkki_Change);
    connect(Teksti, &QPlainTextEdit::textChanged, this, &Ohjelma::Teksti_Change);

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

void Ohjelma::layOutControls()
{
    const double scale = layoutScale(*Numero, *menuBar());
    centralWidget()->setFixedSize(FromTwips(ClientTwips, scale).size());
    Palkki->setGeometry(FromTwips(PalkkiTwips, scale));
    Teksti->setGeometry(FromTwips(TekstiTwips, scale));
    Numero->setGeometry(FromTwips(NumeroTwips, scale));
}

// The menus from the caption table, in their design captions; the language switch, whose
// caption is the same in every language, ends the Edit menu below a line of its own.
void Ohjelma::createMenus()
{
    QMenu *menu = nullptr;
    for (const CaptionRow &row : CaptionTable) {
        if (row.form != CaptionForm::Ohjelma)
            continue;
        if (row.command.handler)
            addCommand(*menu, row.item.toString(), row.design.toString(), row.command);
        else
            menu = addMenu(menuBar(), row.item.toString(), row.design.toString());
    }
    addCommand(*menuBar()->findChild<QMenu *>(u"mnuMuokkaa"_s), u"mnuKieli"_s,
               text(Text::LanguageSwitchCaption),
               {&Ohjelma::mnuKieli_Click, u"Ctrl+T", u"mnuMuokkaaViiva"});
}

void Ohjelma::addCommand(QMenu &menu, const QString &name, const QString &caption,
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
    connect(action, &QAction::triggered, this, command.handler);
    m_commands.append(action);
}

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
    m_notebook = Notebook(UntitledPath(m_programFolder));
    m_pendingPage = 0;
    showPathAsToolTip();
    m_notebook.SetModified(false);

    ReadSettings(SettingsPath(m_programFolder), m_settings);
    m_languageCode = m_settings.languageCode;
    applyEditorColors();

    applyStartupLanguage();
}

void Ohjelma::Palkki_Change()
{
    syncPendingPage();
    Numero->setText(QString::number(Palkki->value()));
    nameControls();
    showPage();
}

// Copying the whole editor text on every keystroke costs milliseconds on a large page, so the
// change is only noted here and the page is brought up to date when it is next read. A change
// that only shows a page changes nothing: the page keeps what it holds and the notebook is no
// more modified than it was, so reading other pages never makes Exit ask about saving.
void Ohjelma::Teksti_Change()
{
    if (m_showingPage || Teksti->isReadOnly())
        return;
    m_notebook.SetModified(true);
    m_pendingPage = Palkki->value();
    m_recovery->noteChange();
}

const Notebook &Ohjelma::CurrentNotebook()
{
    syncPendingPage();
    return m_notebook;
}

void Ohjelma::syncPendingPage()
{
    if (m_pendingPage == 0)
        return;
    // The change itself already marked the notebook modified; a save may have cleared the flag
    // since, so this store leaves it alone.
    m_notebook.SetPageText(m_pendingPage, editorText());
    m_pendingPage = 0;
}

void Ohjelma::showPage()
{
    // textChanged runs Teksti_Change before setPlainText returns.
    const QScopedValueRollback showing(m_showingPage, true);
    // A page read with a line too long to edit is shown broken and read-only; it keeps its text.
    // A page given its text in this run was edited as it is, and stays editable.
    const int selected = Palkki->value();
    const QString page = m_notebook.PageText(selected).value_or(QString());
    const std::optional<QString> broken =
        m_notebook.PageIsAsRead(selected) ? BrokenForDisplay(page) : std::nullopt;
    Teksti->setReadOnly(broken.has_value());
    Teksti->setPlainText(broken.value_or(page));
    // What the editor shows is now what the page holds.
    m_pendingPage = 0;
}

// toPlainText() would turn no-break spaces into plain ones; the raw text keeps them.
QString Ohjelma::editorText() const
{
    return WithCrLfLineBreaks(Teksti->document()->toRawText());
}

// Qt guesses whether a tooltip is rich text, so a file named like markup would show as markup;
// the path is escaped and kept on one line.
void Ohjelma::showPathAsToolTip()
{
    Teksti->setToolTip(u"<p style='white-space:pre'>"_s + m_notebook.CurrentPath().toHtmlEscaped() +
                       u"</p>"_s);
    // Screen readers take the tooltip as the description unless there is one of its own, and say
    // the description each time the editor gets the focus: the file's name is enough there.
    Teksti->setAccessibleDescription(QFileInfo(m_notebook.CurrentPath()).fileName());
}

void Ohjelma::nameControls()
{
    Teksti->setAccessibleName(text(Text::EditorName).arg(Palkki->value()));
    // A name set again unchanged still goes out as a change, which a screen reader would say
    // after every page turn.
    const QString selectorName = text(Text::PageSelectorName);
    if (Palkki->accessibleName() != selectorName)
        Palkki->setAccessibleName(selectorName);
}

void Ohjelma::writeSettings()
{
    m_settings.languageCode = m_languageCode;
    WriteSettings(SettingsPath(m_programFolder), m_settings, m_dataFolder);
}

void Ohjelma::mnuTietoja_Click()
{
    writeSettings();
    About().Show();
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
        applyEditorColors();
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
        openWhenNoDialog(path);
}

// While a dialog waits for an answer, the command that showed it is not finished; the file waits
// for it rather than change the notebook under that command.
void Ohjelma::openWhenNoDialog(const QString &path)
{
    if (QApplication::activeModalWidget() == nullptr) {
        openFile(path);
        return;
    }
    QTimer::singleShot(DialogPollMilliseconds, this, [this, path] { openWhenNoDialog(path); });
}

void Ohjelma::closeEvent(QCloseEvent *event)
{
    if (m_ended || Form_Unload())
        event->accept();
    else
        event->ignore();
}

void Ohjelma::endProgram()
{
    m_recovery->discard();
    m_ended = true;
    emit ended();
    QCoreApplication::exit(0);
}
