// The About window through AboutBox, as the About command uses it: captions by the language in
// the settings file of a temporary program folder, the layout, and the load, show and unload
// cycle with the language value that outlives the window.

#include "about/aboutbox.h"
#include "about/frmabout.h"
#include "appearance/contrast.h"
#include "formats/programfiles.h"
#include "support/desktoplook.h"
#include "support/testplatform.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The second line of the title label. check() expects it both in the shown text and in what a
// screen reader hears.
const QString Notice = u"Kaksikymmensivuinen muistivihko."_s;

struct Expected
{
    QString caption;
    QString version;
    QString sysInfo;
};

// Also what is expected when there is no settings file and when its language is empty or not
// known.
const Expected Finnish{u"Tietoja ohjelmasta Vihkura 99"_s, u"Versio 1.0.0"_s, u"Järjestelmä..."_s};
const Expected English{u"About Vihkura 99"_s, u"Version 1.0.0"_s, u"System..."_s};

} // namespace

// Lets a test table hold an Expected and QFETCH take it out again. It has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Expected)

class FrmAboutTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each row of a table, not just around each test, so
    // no row sees the settings file or the window of the one before.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data, which fills the rows;
    // renaming one means renaming both.
    void captions_data();
    void captions();
    void version_data();
    void version();
    void layout();
    void etchedSeparator();
    void titleReadsOnEveryDesktop_data();
    void titleReadsOnEveryDesktop();
    void titleStaysReadableWhenTheDesktopTurnsDark();
    void largeFontFitsEveryText_data();
    void largeFontFitsEveryText();
    void openWindowIsBroughtForwardWithoutReload();
    void okUnloadsAndTheNextShowRereads();
    void unloadedBy_data();
    void unloadedBy();
    void unreadableFileKeepsTheLastLanguage();
    void systemButtonStartsTheTool();
    void systemButtonShowsTheMessage();
    void endsWithItsBox();

private:
    void writeLanguage(const QByteArray &firstLine);
    void check(const Expected &expected);
    void unload();

    // Declared in the order they are made: the box is built from the platform and from a path in
    // the folder, so it must be the first to go.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<TestPlatform> m_test;
    std::unique_ptr<AboutBox> m_box;
};

// The version and the icon are set before any window is made. The icon is plain red so that
// layout() can tell it by a single pixel.
void FrmAboutTest::initTestCase()
{
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(icon));
}

// The folder starts without a settings file; until a test calls writeLanguage(), the box finds
// none.
void FrmAboutTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_test = std::make_unique<TestPlatform>(m_folder->filePath(u"out.pdf"_s));
    m_box = std::make_unique<AboutBox>(m_test->platform, SettingsPath(m_folder->path()));
}

// The box goes first, and an open window with it, while the platform and the folder still exist.
// The version is put back because version() changes it and check() counts on 1.0.0.
void FrmAboutTest::cleanup()
{
    m_box.reset();
    m_test.reset();
    m_folder.reset();
    QCoreApplication::setApplicationVersion(u"1.0.0"_s);
}

// Writes a settings file whose first line is the language; the two lines after it are the same in
// every test. Opening with WriteOnly empties the file, so a second call replaces the language. An
// empty firstLine still gives a file, one that begins with a line end, which is another case than
// no file at all.
void FrmAboutTest::writeLanguage(const QByteArray &firstLine)
{
    QFile file(SettingsPath(m_folder->path()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text reaches the disk when file is destroyed at the end of this function, so a show()
    // after the call reads all of it.
    QVERIFY(file.write(firstLine + "\r\n12648447\r\n-2147483640\r\n") > 0);
}

// Compares every text of the open window, shown and heard, with one language. It needs a window,
// so show() comes first.
void FrmAboutTest::check(const Expected &expected)
{
    frmAbout *window = m_box->window();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), expected.caption);
    QCOMPARE(window->lblVersion->text(), expected.version);
    QCOMPARE(window->cmdSysInfo->text(), expected.sysInfo);
    QCOMPARE(window->lblTitle->text(), u"Vihkura 99\r\n"_s + Notice);
    QCOMPARE(window->cmdOK->text(), u"OK"_s);
    // A screen reader hears the caption and every text and button as they are shown; the title
    // says the version too, as a screen reader passes over a label of two words.
    const auto heard = [](QObject *part) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(part);
        return accessible ? accessible->text(QAccessible::Name) : u"(not accessible)"_s;
    };
    QCOMPARE(heard(window), expected.caption);
    QCOMPARE(heard(window->lblTitle), u"Vihkura 99\r\n"_s + Notice + u"\r\n"_s + expected.version);
    QCOMPARE(heard(window->lblVersion), expected.version);
    QCOMPARE(heard(window->cmdOK), u"OK"_s);
    QCOMPARE(heard(window->cmdSysInfo), expected.sysInfo);
}

// OK deletes the window later, as a closed Qt window is deleted.
void FrmAboutTest::unload()
{
    QVERIFY(m_box->window());
    m_box->window()->cmdOK->click();
    // A deferred delete waits for the event loop, which does not run here, so it is delivered by
    // hand. The null receiver means the events of all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_box->window());
}

// Only the exact text "usa" gives English; another case, a trailing blank or an unknown code falls
// back to Finnish.
void FrmAboutTest::captions_data()
{
    // No value means that no file is written; an empty value means a file whose first line is
    // empty.
    QTest::addColumn<std::optional<QByteArray>>("firstLine");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("fin") << std::optional("fin"_ba) << Finnish;
    QTest::newRow("usa") << std::optional("usa"_ba) << English;
    QTest::newRow("empty language") << std::optional(QByteArray()) << Finnish;
    QTest::newRow("no settings file") << std::optional<QByteArray>() << Finnish;
    QTest::newRow("FIN differs in case") << std::optional("FIN"_ba) << Finnish;
    QTest::newRow("USA differs in case") << std::optional("USA"_ba) << Finnish;
    QTest::newRow("usa with a blank") << std::optional("usa "_ba) << Finnish;
    QTest::newRow("another language") << std::optional("swe"_ba) << Finnish;
}

void FrmAboutTest::captions()
{
    QFETCH(std::optional<QByteArray>, firstLine);
    QFETCH(Expected, expected);
    if (firstLine)
        writeLanguage(*firstLine);

    m_box->show();
    check(expected);
    // The code is kept as it was read, even when the captions fall back: "USA" stays "USA" and
    // "usa " keeps its blank, though both show Finnish. Without a file a new box has an empty
    // code.
    QCOMPARE(m_box->languageCode(), QString::fromLatin1(firstLine.value_or(QByteArray())));
    QVERIFY(m_box->window()->isVisible());
}

// The parts count as numbers, not as text: "01.002.3" is shown as 1.2.3, and the part missing from
// "1.4" becomes 0.
void FrmAboutTest::version_data()
{
    QTest::addColumn<QString>("applicationVersion");
    QTest::addColumn<QString>("shown");

    QTest::newRow("1.0.0") << u"1.0.0"_s << u"1.0.0"_s;
    QTest::newRow("numbers of two digits") << u"2.10.31"_s << u"2.10.31"_s;
    QTest::newRow("leading zeros") << u"01.002.3"_s << u"1.2.3"_s;
    QTest::newRow("missing revision") << u"1.4"_s << u"1.4.0"_s;
}

void FrmAboutTest::version()
{
    QFETCH(QString, applicationVersion);
    QFETCH(QString, shown);
    // Set before show(), since the label is checked as soon as the window is up. The language is
    // "usa" so that the word before the number is known.
    QCoreApplication::setApplicationVersion(applicationVersion);
    writeLanguage("usa");

    m_box->show();
    QCOMPARE(m_box->window()->lblVersion->text(), u"Version "_s + shown);
}

// The measures are pixels in the design font; largeFontFitsEveryText() covers the larger ones.
void FrmAboutTest::layout()
{
    m_box->show();
    frmAbout *window = m_box->window();

    QCOMPARE(window->objectName(), u"frmAbout"_s);
    QCOMPARE(window->parentWidget(), nullptr);
    QVERIFY(!window->isModal());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->size(), QSize(382, 129));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    // The mask leaves the bits for the kind of window and drops the hints, which are checked one
    // by one below.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(window->lblTitle->palette().color(QPalette::WindowText), QColor(Qt::black));

    const QRect screen = window->screen()->availableGeometry();
    // One pixel of leeway, as the centre of an even width or height falls between two pixels.
    QVERIFY(qAbs(window->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window->frameGeometry().center().y() - screen.center().y()) <= 1);

    // The pair of buttons is centred: OK starts at 105, and the system button ends at 194 + 83 =
    // 277, which leaves 382 - 277 = 105 on the right.
    const struct
    {
        QWidget *control;
        QString name;
        QRect geometry;
    } controls[] = {
        {window->picIcon, u"picIcon"_s, {16, 16, 32, 32}},
        {window->cmdOK, u"cmdOK"_s, {105, 99, 84, 23}},
        {window->cmdSysInfo, u"cmdSysInfo"_s, {194, 99, 83, 23}},
        {window->lblTitle, u"lblTitle"_s, {70, 16, 259, 32}},
        {window->lblVersion, u"lblVersion"_s, {70, 52, 259, 15}},
    };
    for (const auto &control : controls) {
        QCOMPARE(control.control->objectName(), control.name);
        QCOMPARE(control.control->geometry(), control.geometry);
    }
    // The title and the notice fit the label's two lines; the version its one.
    QVERIFY(window->lblTitle->sizeHint().width() <= window->lblTitle->width());
    QVERIFY(window->lblVersion->sizeHint().width() <= window->lblVersion->width());
    QCOMPARE(window->lblTitle->textFormat(), Qt::PlainText);
    QCOMPARE(window->lblVersion->textFormat(), Qt::PlainText);
    QVERIFY(window->cmdOK->isDefault());
    QCOMPARE(window->picIcon->pixmap().size(), QSize(32, 32));
    // The middle pixel is red only if the picture is the application's window icon from
    // initTestCase().
    QCOMPARE(window->picIcon->pixmap().toImage().pixelColor(16, 16), QColor(Qt::red));
}

// Looks at the painted pixels: a grey line in row 88 with a white one right below it. The rows on
// either side, 87 and 90, show that each line is one pixel thick.
void FrmAboutTest::etchedSeparator()
{
    m_box->show();
    const QImage image = m_box->window()->grab().toImage();
    const QColor grey(0x80, 0x80, 0x80);
    for (const int x : {8, 200, 377}) {
        QCOMPARE(image.pixelColor(x, 88), grey);
        QCOMPARE(image.pixelColor(x, 89), QColor(Qt::white));
    }
    QCOMPARE(image.pixelColor(378, 88), grey); // the grey line is the longer of the two
    QVERIFY(image.pixelColor(378, 89) != QColor(Qt::white));
    QVERIFY(image.pixelColor(200, 87) != grey);
    QVERIFY(image.pixelColor(200, 90) != QColor(Qt::white));
}

// The title as the window paints it; the top right corner of its label lies beside the short
// first line.
static Painted paintedTitle(frmAbout &window)
{
    // The label's geometry can serve as the part to grab because both are in the window's
    // coordinates.
    const QImage image = window.grab(window.lblTitle->geometry()).toImage();
    return PaintedText(image, QPoint(image.width() - 1, 0));
}

void FrmAboutTest::titleReadsOnEveryDesktop_data()
{
    QTest::addColumn<QPalette>("desktop");
    QTest::addColumn<bool>("black");
    QTest::newRow("light") << LightPalette() << true;
    QTest::newRow("dark") << DarkPalette() << false;
}

void FrmAboutTest::titleReadsOnEveryDesktop()
{
    QFETCH(QPalette, desktop);
    QFETCH(bool, black);
    DesktopLook look;
    // Set before show(), so the window is made under this palette;
    // titleStaysReadableWhenTheDesktopTurnsDark() changes it under an open window.
    QApplication::setPalette(desktop);
    m_box->show();
    frmAbout &window = *m_box->window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const Painted painted = paintedTitle(window);
    QVERIFY2(painted.contrast >= ReadableContrast,
             qPrintable(u"%1 on %2: %3 : 1"_s.arg(painted.text.name(), painted.background.name())
                            .arg(painted.contrast, 0, 'f', 2)));
    // The window keeps the desktop's own background, so the title's colour has to suit that.
    QCOMPARE(painted.background, desktop.color(QPalette::Window));
    // Compares two truths: the light desktop must give exactly black, the dark one anything but
    // black.
    QCOMPARE(painted.text == QColor(Qt::black), black);
}

// The open window must follow the change, and its title must end up in the dark palette's own text
// colour, not just in some colour other than black.
void FrmAboutTest::titleStaysReadableWhenTheDesktopTurnsDark()
{
    DesktopLook look;
    QApplication::setPalette(LightPalette());
    m_box->show();
    frmAbout &window = *m_box->window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(paintedTitle(window).text, QColor(Qt::black));

    QApplication::setPalette(DarkPalette());
    // Qt hands the new palette to the windows through the event loop.
    QTRY_COMPARE(paintedTitle(window).text, DarkPalette().color(QPalette::WindowText));
    QVERIFY(paintedTitle(window).contrast >= ReadableContrast);
}

// Three sizes by three languages make nine rows, named like "12 pt, "usa"". Zero points leaves the
// application's font alone.
void FrmAboutTest::largeFontFitsEveryText_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QByteArray>("language");
    for (const int points : {0, 12, 20}) {
        for (const QByteArray language : {"fin", "usa", ""}) {
            const QString size = points ? u"%1 pt"_s.arg(points) : u"design font"_s;
            QTest::addRow("%s, \"%s\"", qPrintable(size), language.constData())
                << points << language;
        }
    }
}

// Every text within its control, the controls within the fixed window, the separator between the
// labels and the buttons.
void FrmAboutTest::largeFontFitsEveryText()
{
    QFETCH(int, points);
    QFETCH(QByteArray, language);
    DesktopLook look;
    if (points > 0)
        QApplication::setFont(PointFont(points));
    writeLanguage(language);
    m_box->show();
    frmAbout &window = *m_box->window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.size(), window.minimumSize());
    // Only at 20 points must the window have outgrown its design size, and then in both
    // directions.
    if (points == 20)
        QVERIFY(window.width() > 382 && window.height() > 129);
    for (const QLabel *label : {window.lblTitle, window.lblVersion}) {
        QVERIFY2(label->sizeHint().width() <= label->width() &&
                     label->sizeHint().height() <= label->height(),
                 qPrintable(label->objectName()));
    }
    for (QPushButton *button : {window.cmdOK, window.cmdSysInfo}) {
        QStyleOptionButton option;
        option.initFrom(button);
        // The room the style leaves inside the button's border; text that fits the whole button
        // could still run into the border.
        const QRect inside =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // With this flag an ampersand that marks a shortcut letter is not measured as a character.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        QVERIFY2(text.width() <= inside.width() && text.height() <= inside.height(),
                 qPrintable(button->objectName()));
    }
    for (const QWidget *control : window.findChildren<QWidget *>())
        QVERIFY2(window.rect().contains(control->geometry()), qPrintable(control->objectName()));

    const QImage image = window.grab().toImage();
    const QColor grey(0x80, 0x80, 0x80);
    int separator = -1;
    // Goes down the middle column to the first grey pixel with a white one below it. The bound is
    // y + 1 because the row below is read too. In the design font this column, 191, passes between
    // the buttons, which leave 189 to 193 free.
    for (int y = 0; y + 1 < image.height() && separator < 0; ++y) {
        if (image.pixelColor(window.width() / 2, y) == grey &&
            image.pixelColor(window.width() / 2, y + 1) == QColor(Qt::white))
            separator = y;
    }
    QVERIFY2(separator >= 0, "no etched separator");
    QVERIFY(window.lblVersion->geometry().bottom() < separator);
    QVERIFY(window.picIcon->geometry().bottom() < separator);
    // separator + 1 is the white line, so the buttons must start below both lines. With the design
    // measures the version label ends at 66, the lines are 88 and 89, and the buttons start at 99.
    QVERIFY(separator + 1 < window.cmdOK->geometry().top());
}

// Showing a window that still exists does not read the settings again, even when it was hidden:
// the file says "usa" by then, but the code and the captions stay Finnish.
void FrmAboutTest::openWindowIsBroughtForwardWithoutReload()
{
    writeLanguage("fin");
    m_box->show();
    frmAbout *window = m_box->window();
    check(Finnish);

    writeLanguage("usa");
    window->hide();
    m_box->show();
    QCOMPARE(m_box->window(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(m_box->languageCode(), u"fin"_s);
    check(Finnish);
}

// The language code belongs to the box and outlives the window. Only a show() that has to make a
// new window reads the file again.
void FrmAboutTest::okUnloadsAndTheNextShowRereads()
{
    writeLanguage("fin");
    m_box->show();
    unload();
    QCOMPARE(m_box->languageCode(), u"fin"_s);

    writeLanguage("usa");
    m_box->show();
    QCOMPARE(m_box->languageCode(), u"usa"_s);
    check(English);
}

void FrmAboutTest::unloadedBy_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    // Zero is no key; it tells unloadedBy() to close the window directly.
    QTest::newRow("the frame's close button") << 0;
}

void FrmAboutTest::unloadedBy()
{
    QFETCH(int, key);
    m_box->show();
    frmAbout *window = m_box->window();
    if (key == 0)
        QVERIFY(window->close());
    else
        QTest::keyClick(window, Qt::Key(key));
    // Whichever way the window was closed, it is deleted later, so the pending deletion is
    // delivered before looking.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_box->window());
}

// Without a file the box keeps the code it read last. In the "no settings file" row of captions()
// the box is new and has none, hence Finnish there and English here.
void FrmAboutTest::unreadableFileKeepsTheLastLanguage()
{
    writeLanguage("usa");
    m_box->show();
    unload();

    QVERIFY(QFile::remove(SettingsPath(m_folder->path())));
    m_box->show();
    QCOMPARE(m_box->languageCode(), u"usa"_s);
    check(English);
}

void FrmAboutTest::systemButtonStartsTheTool()
{
    const QString tool = m_folder->filePath(u"info"_s);
    // The stored string carries its closing null, as strings in the registry do; the path that is
    // started must come out without it.
    m_test->registry.setValue("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                              {registry::TypeString, tool.toStdString() + '\0'});
    // The launcher is told that the tool exists; the path in the registry alone does not stand for
    // a file.
    m_test->launcher.existingFiles.insert(tool);
    m_box->show();

    m_box->window()->cmdSysInfo->click();
    QCOMPARE(m_test->launcher.started, QStringList{tool});
    QVERIFY(m_test->dialogs.shown().isEmpty());
    QVERIFY(m_box->window());
}

// Neither the registry nor the launcher knows a tool here, so nothing starts and one message
// appears. Its text is Finnish although the window is in English.
void FrmAboutTest::systemButtonShowsTheMessage()
{
    writeLanguage("usa");
    m_box->show();

    m_box->window()->cmdSysInfo->click();
    QVERIFY(m_test->launcher.started.isEmpty());
    QCOMPARE(m_test->dialogs.shown().size(), 1);
    QCOMPARE(m_test->dialogs.shown().first().text,
             u"Järjestelmätietoja ei ole saatavilla tällähetkellä."_s);
    QVERIFY(m_box->window());
}

void FrmAboutTest::endsWithItsBox()
{
    m_box->show();
    // A QPointer turns null when its object is deleted, so it can be asked after the box is gone.
    // No events are delivered in between: the window must go at once with its box.
    const QPointer<frmAbout> window = m_box->window();
    m_box.reset();
    QVERIFY(!window);
}

// Makes the QApplication that widgets need and runs the slots. The moc file is included below
// because the class with Q_OBJECT is declared in this source file, not in a header.
QTEST_MAIN(FrmAboutTest)
#include "tst_frmabout.moc"
