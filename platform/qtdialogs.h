#pragma once

#include "platform/dialogs.h"
#include "platform/qttranslations.h"

#include <QPointer>

class QMessageBox;

// The real Qt dialogs. File names and messages are shown as plain text: Qt would otherwise guess
// rich text and show a file named like markup as markup.
class QtDialogs : public Dialogs
{
public:
    // translations is the folder of Qt's translations, by default QtTranslations' own.
    explicit QtDialogs(QString translations = {});

    void setLanguage(Language language) override;
    std::optional<QString> openFileName(QWidget *parent, const QString &filter,
                                        const QString &folder) override;
    std::optional<QString> saveFileName(QWidget *parent, const QString &filter,
                                        const QString &folder, const QString &name) override;
    std::optional<QColor> color(QWidget *parent, const QColor &initial) override;
    bool print(QWidget *parent, QPrinter &printer, bool offerRanges) override;
    bool printerSetup(QWidget *parent, QPrinter &printer) override;
    Answer question(QWidget *parent, const QString &caption, const QString &text) override;
    void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    void notice(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    void endNotice() override;

private:
    Language m_language = Language::None;
    // The notice shown, until it is closed; a later one takes its place.
    QPointer<QMessageBox> m_notice;
    QtTranslations m_qtTexts;
};
