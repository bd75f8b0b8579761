/*
 * Stands in for the program's dialogs by recording each request and answering from a queue filled
 * beforehand. Dialogs that need an answer go through next, which takes the front reply, so a test
 * must queue replies in the order the dialogs will open. Messages and notices enter the same
 * record but leave the queue alone.
 */
#include "support/scripteddialogs.h"

#include <QTest>

namespace {

ScriptedDialogs::Shown shownDialog(ScriptedDialogs::Shown::Kind kind, const QString &text = {})
{
    ScriptedDialogs::Shown shown;
    shown.kind = kind;
    shown.text = text;
    return shown;
}

} // namespace

ScriptedDialogs::Reply ScriptedDialogs::next(Shown shown)
{
    // Recorded before the queue is looked at, so an unexpected dialog can still be found in
    // shown().
    m_shown.append(std::move(shown));
    if (m_replies.empty()) {
        QTest::qFail("a dialog was shown that the test did not expect", __FILE__, __LINE__);
        // qFail records the failure without supplying an answer; a default Reply has cancel set.
        return {};
    }
    Reply reply = std::move(m_replies.front());
    m_replies.pop_front();
    return reply;
}

std::optional<QString> ScriptedDialogs::openFileName(QWidget *, const QString &filter,
                                                     const QString &folder)
{
    Shown shown = shownDialog(Shown::Kind::Open, filter);
    shown.folder = folder;
    const Reply reply = next(shown);
    // The reply is not matched to the kind of dialog: a queued colour taken here gives an empty
    // file name, not nullopt.
    return reply.cancel ? std::nullopt : std::optional(reply.fileName);
}

std::optional<QString> ScriptedDialogs::saveFileName(QWidget *, const QString &filter,
                                                     const QString &folder, const QString &name)
{
    Shown shown = shownDialog(Shown::Kind::Save, filter);
    shown.folder = folder;
    shown.name = name;
    const Reply reply = next(shown);
    return reply.cancel ? std::nullopt : std::optional(reply.fileName);
}

std::optional<QColor> ScriptedDialogs::color(QWidget *, const QColor &initial)
{
    Shown shown = shownDialog(Shown::Kind::Color);
    shown.initialColor = initial;
    const Reply reply = next(shown);
    return reply.cancel ? std::nullopt : std::optional(reply.color);
}

bool ScriptedDialogs::print(QWidget *, QPrinter &printer, bool offerRanges)
{
    Shown shown = shownDialog(Shown::Kind::Print);
    shown.offerRanges = offerRanges;
    if (next(shown).cancel)
        return false;
    // The callback gets the caller's own printer, so its changes are in place before the caller
    // learns of the confirmation.
    if (onPrintConfirmed)
        onPrintConfirmed(printer);
    return true;
}

bool ScriptedDialogs::printerSetup(QWidget *, QPrinter &printer)
{
    if (next(shownDialog(Shown::Kind::PrinterSetup)).cancel)
        return false;
    if (onPrintConfirmed)
        onPrintConfirmed(printer);
    return true;
}

Dialogs::Answer ScriptedDialogs::question(QWidget *, const QString &caption, const QString &text)
{
    Shown shown = shownDialog(Shown::Kind::Question, text);
    shown.caption = caption;
    shown.icon = Icon::Question;
    const Reply reply = next(shown);
    // Cancel has to be checked first, since queueCancel fills the answer with the enum's zero
    // value rather than the member's default of No.
    return reply.cancel ? Answer::No : reply.answer;
}

// A notice needs no answer either.
void ScriptedDialogs::notice(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    Shown shown = shownDialog(Shown::Kind::Notice, text);
    shown.caption = caption;
    shown.icon = icon;
    m_shown.append(shown);
    // Stays set until endNotice; clearShown empties the record but leaves this flag.
    m_noticeShown = true;
}

void ScriptedDialogs::message(QWidget *, const QString &caption, const QString &text, Icon icon)
{
    // A message needs no answer and takes none from the queue.
    Shown shown = shownDialog(Shown::Kind::Message, text);
    shown.caption = caption;
    shown.icon = icon;
    m_shown.append(shown);
}
