#include "about/frmabout.h"

#include "about/sysinfo.h"
#include "appearance/contrast.h"
#include "appearance/twips.h"
#include "formats/settingsfile.h"
#include "texts/product.h"
#include "texts/texts.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The layout in twips (twips.h), as the window was drawn. A larger font grows it in proportion
// and the window keeps a fixed size.
constexpr QRect ClientTwips(0, 0, 5730, 1935);
constexpr QRect IconTwips(240, 240, 480, 480);
constexpr QRect OKTwips(1575, 1485, 1260, 345);
constexpr QRect SysInfoTwips(2910, 1485, 1245, 345);
constexpr QRect TitleTwips(1050, 240, 3885, 480);
constexpr QRect VersionTwips(1050, 780, 3885, 225);
// The etched separator at 1320 twips: a grey line from 120 to 5684 over the top row of a white
// one, two pixels high, from 120 to 5669.
constexpr int SeparatorTopTwips = 1320;
constexpr int SeparatorLeftTwips = 120;
constexpr int GreyRightTwips = 5684;
constexpr int WhiteRightTwips = 5669;

struct Captions
{
    QString window;
    QString version;
    QString sysInfo;
};

// "1.0.0": the application's version numbers as plain decimals joined by full stops.
QString versionText()
{
    QStringList numbers;
    for (const QString &part : QCoreApplication::applicationVersion().split(u'.')) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        numbers.append(QString::number(ok ? number : 0));
    }
    while (numbers.size() < 3)
        numbers.append(u"0"_s);
    return numbers.mid(0, 3).join(u'.');
}

Captions captionsIn(Language language)
{
    return {TextIn(language, Text::AboutCaption).arg(ProductName),
            TextIn(language, Text::AboutVersion).arg(versionText()),
            TextIn(language, Text::AboutSystem)};
}

QLabel *makeLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QPushButton *makeButton(QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

void applyCaptions(frmAbout &window, const Captions &captions)
{
    window.setWindowTitle(captions.window);
    window.lblVersion->setText(captions.version);
    window.cmdSysInfo->setText(captions.sysInfo);
}

} // namespace

frmAbout::frmAbout(Platform &platform, QString settingsPath, QString &language)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_platform(platform), m_settingsPath(std::move(settingsPath)), m_language(language)
{
    setObjectName(u"frmAbout"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // The window's own icon is the program's, which main.cpp sets for the whole application.
    picIcon = makeLabel(this, u"picIcon"_s);
    picIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    cmdOK = makeButton(this, u"cmdOK"_s);
    cmdOK->setText(TextIn(Language::None, Text::AboutOK));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = makeButton(this, u"cmdSysInfo"_s);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    lblTitle = makeLabel(this, u"lblTitle"_s);
    lblTitle->setText(ProductName);
    applyTitleColor();
    lblVersion = makeLabel(this, u"lblVersion"_s);

    // Without a language the window speaks Finnish, the program's own language.
    applyCaptions(*this, captionsIn(Language::Finnish));
    layOut();
}

void frmAbout::Form_Load()
{
    ReadSettingsLanguage(m_settingsPath, m_language);
    if (LanguageOf(m_language) == Language::English)
        applyCaptions(*this, captionsIn(Language::English));
    lblTitle->setText(ProductName + u"\r\n"_s + TextIn(Language::None, Text::AboutNotice));
    // As the window opens, a screen reader reads its labels of three words or more and passes
    // over the version's two; the title says the version for it.
    lblTitle->setAccessibleName(lblTitle->text() + u"\r\n"_s + lblVersion->text());
    layOut();
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(m_platform, this);
}

// The title is black, as the window was drawn, unless black does not read on the desktop's
// window colour: then it takes the desktop's text colour.
void frmAbout::applyTitleColor()
{
    QPalette title = palette();
    if (ContrastRatio(Qt::black, title.color(QPalette::Window)) >= ReadableContrast)
        title.setColor(QPalette::WindowText, Qt::black);
    lblTitle->setPalette(title);
}

// How much the layout grows for the fonts: the title's two lines and the version fit their labels
// and each caption the inside of its button's frame.
double frmAbout::layoutScale() const
{
    double scale = 1;
    const auto fit = [&scale](const QSize &needed, const QRect &room) {
        scale = std::max({scale, double(needed.width()) / room.width(),
                          double(needed.height()) / room.height()});
    };
    fit(lblTitle->sizeHint(), FromTwips(TitleTwips));
    fit(lblVersion->sizeHint(), FromTwips(VersionTwips));
    for (const auto &[button, twips] : {std::pair{cmdOK, OKTwips}, {cmdSysInfo, SysInfoTwips}}) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = FromTwips(twips);
        option.text = button->text();
        fit(button->fontMetrics().size(Qt::TextShowMnemonic, button->text()),
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
    }
    return scale;
}

// The icon keeps the size of its picture.
void frmAbout::layOut()
{
    m_scale = layoutScale();
    setFixedSize(FromTwips(ClientTwips, m_scale).size());
    picIcon->setGeometry(QRect(FromTwips(IconTwips, m_scale).topLeft(), QSize(32, 32)));
    cmdOK->setGeometry(FromTwips(OKTwips, m_scale));
    cmdSysInfo->setGeometry(FromTwips(SysInfoTwips, m_scale));
    lblTitle->setGeometry(FromTwips(TitleTwips, m_scale));
    lblVersion->setGeometry(FromTwips(VersionTwips, m_scale));
}

void frmAbout::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && lblTitle)
        applyTitleColor();
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The etched separator: a white line two pixels high with a grey one over its top row.
    const auto at = [this](int twips) { return int(twips * m_scale / TwipsPerPixel); };
    const int y = at(SeparatorTopTwips);
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(at(SeparatorLeftTwips), y), QPoint(at(WhiteRightTwips), y + 1)),
                     Qt::white);
    painter.fillRect(QRect(QPoint(at(SeparatorLeftTwips), y), QPoint(at(GreyRightTwips), y)),
                     QColor(0x80, 0x80, 0x80));
}
