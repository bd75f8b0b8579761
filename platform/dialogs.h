#pragma once

#include "texts/texts.h"

#include <QColor>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

// The modal dialogs and message boxes the program shows. Window tests script the user's answers
// through their own implementation; QtDialogs shows the real Qt dialogs.
class Dialogs
{
public:
    enum class Icon { None, Question, Information, Warning, Critical };
    enum class Answer { Yes, No };

    virtual ~Dialogs() = default;

    // The language of the dialogs from now on: of the program's own texts in them and of Qt's.
    virtual void setLanguage(Language language) = 0;

    // Each returns std::nullopt (or false) when the user cancels. filter is in Qt's form,
    // e.g. "Vihkurat (*.vhk)". The file dialogs start in folder, the save dialog with name
    // filled in.
    virtual std::optional<QString> openFileName(QWidget *parent, const QString &filter,
                                                const QString &folder) = 0;
    virtual std::optional<QString> saveFileName(QWidget *parent, const QString &filter,
                                                const QString &folder, const QString &name) = 0;
    virtual std::optional<QColor> color(QWidget *parent, const QColor &initial) = 0;
    // The print dialog; offerRanges false hides the selection and page range choices.
    virtual bool print(QWidget *parent, QPrinter &printer, bool offerRanges) = 0;
    virtual bool printerSetup(QWidget *parent, QPrinter &printer) = 0;

    // A Yes/No question, answered only by Yes or No: Escape and closing the box leave it waiting.
    virtual Answer question(QWidget *parent, const QString &caption, const QString &text) = 0;
    // A message with an OK button only; an empty caption leaves the toolkit's default.
    virtual void message(QWidget *parent, const QString &caption, const QString &text,
                         Icon icon) = 0;
    // A message that waits for nothing: shown beside parent's window, clear of what it shows,
    // without taking the keyboard from it, so that typing goes on, and said by screen readers. A
    // later notice takes the place of one still shown.
    virtual void notice(QWidget *parent, const QString &caption, const QString &text,
                        Icon icon) = 0;
    // Takes away the notice still shown, if any, once what it says no longer holds.
    virtual void endNotice() = 0;
};
