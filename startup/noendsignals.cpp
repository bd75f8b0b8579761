// Without POSIX signals nothing asks the program to end but its windows and the session.
#include "startup/endsignals.h"

EndSignals::EndSignals(QObject *parent) : QObject(parent) {}

EndSignals::~EndSignals() = default;

void EndSignals::readSignal() {}
