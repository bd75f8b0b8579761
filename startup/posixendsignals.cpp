/*
 * Carries each ending signal from the handler to readSignal as one byte through a socket pair,
 * kept in file-level state because a plain signal handler has no object to reach.
 */
#include "startup/endsignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array EndingSignals{SIGTERM, SIGHUP, SIGINT};
// The two ends of the socket pair: the handler writes into [0], the notifier reads [1].
std::array<int, 2> pipeEnds{-1, -1};

// Only async-signal-safe calls here: one write, and errno left as it was found.
void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = savedErrno;
}

void handleWith(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : EndingSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

EndSignals::EndSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking on both ends: with a full buffer the handler's write fails instead of hanging.
    // If no pair can be made, the signals keep the handling they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds.data()) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readSignal);
    // Installed last, once both ends exist for the handler to use.
    handleWith(onSignal);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    // The handler goes first and the notifier next, so neither is left using a closed descriptor.
    handleWith(SIG_DFL);
    delete m_notifier;
    for (int &end : pipeEnds)
        ::close(std::exchange(end, -1));
}

void EndSignals::readSignal()
{
    unsigned char number = 0;
    // An empty socket gives -1, which ends the loop without blocking the event loop.
    while (::read(pipeEnds[1], &number, 1) == 1)
        emit received(number);
}
