#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM, SIGHUP when the terminal goes away,
// SIGINT from Ctrl+C) into the Qt signal received, delivered in the event loop where the program
// may do anything. The handler itself only writes the signal's number into one end of a socket
// pair; a QSocketNotifier on the other end reads it. One instance at a time; where the system has
// no such signals, received is never emitted.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    // Gives the signals their default handling back.
    ~EndSignals() override;

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
