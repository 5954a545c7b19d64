#pragma once

#include "windows/main/TabCopyWorkflow.h"

// The workflow's clock while it lives, moved on only by the test.
class ManualClock {
public:
    ManualClock() {
        TabCopyWorkflow::SetClockForTests([this] { return now; });
    }
    ~ManualClock() { TabCopyWorkflow::SetClockForTests({}); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(qint64 ms) { now += ms; }
    qint64 now = 1000;
};
