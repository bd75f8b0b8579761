#pragma once

#include "platform/dialogs.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

// Dialogs whose answers a test queues in advance, and which records every dialog it was asked
// to show. A dialog with no queued answer fails the test and answers as a cancel.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        enum class Kind { Open, Save, Color, Print, PrinterSetup, Question, Message, Notice };
        Kind kind = Kind::Message;
        QString caption;
        QString text; // the filter of a file dialog, the text of a question or message
        Icon icon = Icon::None;
        QColor initialColor;
        // Where a file dialog started, and the name the save dialog filled in.
        QString folder;
        QString name;
        bool offerRanges = true;
    };

    // The answers of the next dialogs, in order. A cancel answers any dialog; a question that
    // gets a cancel answers No.
    void queueFileName(const QString &name) { m_replies.push_back({false, name, {}, {}}); }
    void queueColor(const QColor &color) { m_replies.push_back({false, {}, color, {}}); }
    void queueAnswer(Answer answer) { m_replies.push_back({false, {}, {}, answer}); }
    void queueConfirm() { m_replies.push_back({false, {}, {}, {}}); }
    void queueCancel() { m_replies.push_back({true, {}, {}, {}}); }
    bool allUsed() const { return m_replies.empty(); }
    const QList<Shown> &shown() const { return m_shown; }
    void clearShown() { m_shown.clear(); }
    // Run when a print dialog is confirmed, e.g. to change the printer as the user would.
    std::function<void(QPrinter &)> onPrintConfirmed;
    // The language the program last gave the dialogs.
    std::optional<Language> language() const { return m_language; }

    void setLanguage(Language language) override { m_language = language; }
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
    void endNotice() override { m_noticeShown = false; }
    // Whether a notice is shown that nothing has taken away since.
    bool noticeShown() const { return m_noticeShown; }

private:
    struct Reply
    {
        bool cancel = true;
        QString fileName;
        QColor color;
        Answer answer = Answer::No;
    };

    Reply next(Shown shown);

    std::deque<Reply> m_replies;
    QList<Shown> m_shown;
    std::optional<Language> m_language;
    bool m_noticeShown = false;
};
