#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class frmAbout;
struct Platform;

// Loads, shows and unloads the About window. The window's language value lives here, so it
// outlives an unloaded window; each load reads it again from the settings file.
class AboutBox : public QObject
{
    Q_OBJECT

public:
    AboutBox(Platform &platform, QString settingsPath, QObject *parent = nullptr);
    ~AboutBox() override;

    // Shows the window, loading it first when it is not loaded; an open window is brought
    // forward and keeps its captions.
    void show();
    // The loaded window, or nullptr.
    frmAbout *window() const;
    const QString &languageCode() const { return m_language; }

private:
    Platform &m_platform;
    QString m_settingsPath;
    QString m_language;
    QPointer<frmAbout> m_window;
};
