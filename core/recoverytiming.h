#pragma once

#include <chrono>

// When the recovery keeper takes the notebook; the program runs on these defaults, and tests
// that wait for the keeper give it shorter ones.
struct RecoveryTiming
{
    // How long typing must pause.
    std::chrono::milliseconds pause{300};
    // The longest wait during continuous typing, for a notebook that is quick to take.
    std::chrono::milliseconds maximumDelay{500};
    // During continuous typing, taking the notebook has at most one part in this of the time.
    int snapshotShare = 50;
    // The longest wait during continuous typing, however slow the notebook is to take.
    std::chrono::milliseconds longestDelay{3000};
};
