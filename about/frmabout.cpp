#include "frmabout.h"

#include "product.h"
#include "settingsfile.h"
#include "sysinfo.h"
#include "texts.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// The layout is kept in twips, 15 to a logical pixel, as the window was drawn.
constexpr int Twips = 15;

QRect TwipRect(int left, int top, int width, int height)
{
    return {left / Twips, top / Twips, width / Twips, height / Twips};
}

struct Captions
{
    QString window;
    QString version;
    QString sysInfo;
};

// "1.0.0": the application's version numbers as plain decimals joined by full stops.
QString VersionText()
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

Captions CaptionsIn(Language language)
{
    return {TextIn(language, Text::AboutCaption).arg(ProductName),
            TextIn(language, Text::AboutVersion).arg(VersionText()),
            TextIn(language, Text::AboutSystem)};
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

void ApplyCaptions(frmAbout &window, const Captions &captions)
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
    setFixedSize(5730 / Twips, 1935 / Twips);
    // The window's own icon is the program's, which main.cpp sets for the whole application.
    picIcon = MakeLabel(this, u"picIcon"_s, TwipRect(240, 240, 480, 480));
    picIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    cmdOK = MakeButton(this, u"cmdOK"_s, TwipRect(1575, 1485, 1260, 345));
    cmdOK->setText(TextIn(Language::None, Text::AboutOK));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    cmdSysInfo = MakeButton(this, u"cmdSysInfo"_s, TwipRect(2910, 1485, 1245, 345));
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    lblTitle = MakeLabel(this, u"lblTitle"_s, TwipRect(1050, 240, 3885, 480));
    lblTitle->setText(ProductName);
    // The title is black whatever the desktop's colours.
    QPalette black = lblTitle->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblTitle->setPalette(black);
    lblVersion = MakeLabel(this, u"lblVersion"_s, TwipRect(1050, 780, 3885, 225));

    // Without a language the window speaks Finnish, the program's own language.
    ApplyCaptions(*this, CaptionsIn(Language::Finnish));
}

void frmAbout::Form_Load()
{
    ReadSettingsLanguage(m_settingsPath, m_language);
    if (LanguageOf(m_language) == Language::English)
        ApplyCaptions(*this, CaptionsIn(Language::English));
    lblTitle->setText(ProductName + u"\r\n"_s + TextIn(Language::None, Text::AboutNotice));
}

void frmAbout::cmdOK_Click()
{
    close();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo(m_platform, this);
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // The etched separator: a white line two pixels high with a grey one over its top row.
    const int y = 1320 / Twips;
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(120 / Twips, y), QPoint(5669 / Twips, y + 1)), Qt::white);
    painter.fillRect(QRect(QPoint(120 / Twips, y), QPoint(5684 / Twips, y)),
                     QColor(0x80, 0x80, 0x80));
}
