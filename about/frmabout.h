#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
struct Platform;

// The About window: the program's icon, title and version over an etched line, with OK and the
// button that starts the system information program. AboutBox creates it without an owner,
// runs Form_Load and shows it modeless; OK, Esc and the frame's close button unload it (it
// deletes itself). The language value belongs to AboutBox, so it outlives the window.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    frmAbout(Platform &platform, QString settingsPath, QString &language);

    // Reads the language from the settings file and sets the captions by it.
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    QLabel *picIcon = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTitleColor();
    double layoutScale() const;
    void layOut();

    Platform &m_platform;
    QString m_settingsPath;
    QString &m_language;
    // How much the layout has grown for the font.
    double m_scale = 1;
};
