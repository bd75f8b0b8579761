#pragma once

#include <chrono>

// When the recovery keeper takes what the copy lacks; the program runs on these defaults, and
// tests that wait for the keeper give it shorter ones.
struct RecoveryTiming
{
    // How long typing must pause.
    std::chrono::milliseconds pause{300};
    // The longest wait during continuous typing.
    std::chrono::milliseconds maximumDelay{500};
    // After a write that failed (a full disk), how soon the copy is written again, typing or not.
    std::chrono::milliseconds retry{3000};
};
