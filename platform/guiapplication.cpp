/*
 * Swaps in a message handler while QApplication is constructed, queues what Qt logs meanwhile,
 * then restores the earlier handler and replays the queue through it in order.
 */
#include "guiapplication.h"

#include "memoryuse.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace {

struct HeldMessage
{
    QtMsgType type;
    // A copy, since the context's pointer need only last for the handler's call.
    QByteArray category;
    QString text;
};

QtMessageHandler passOn = nullptr;
QList<HeldMessage> held;

void holdWhileStarting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // Qt aborts once this returns; the process is in no state to run its exit handlers.
        std::fputs("vihkura: no display could be reached, so the window cannot be shown\n", stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    held.append({type, QByteArray(context.category), text});
}

} // namespace

std::unique_ptr<QApplication> StartApplication(int &argc, char **argv)
{
    ReturnLargeBuffersWhenFreed();
    passOn = qInstallMessageHandler(holdWhileStarting);
    auto application = std::make_unique<QApplication>(argc, argv);
    // Restored before the replay, so that a message logged during it goes straight out and not
    // into the list being walked.
    qInstallMessageHandler(passOn);
    for (const HeldMessage &message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        passOn(message.type, context, message.text);
    }
    held.clear();
    return application;
}
