#pragma once

#include "core/Clock.h"

// The program's clock while it lives, moved on only by the test.
class ManualClock {
public:
    ManualClock() {
        Clock::setForTests([this] { return now; });
    }
    ~ManualClock() { Clock::setForTests({}); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(qint64 ms) { now += ms; }
    // A fixed working day, so dates read from it look like any other.
    qint64 now = 1765540000000;
};
