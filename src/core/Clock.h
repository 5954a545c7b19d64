#pragma once

#include <QDateTime>

#include <functional>

// The time that every time-driven rule reads: the wait of the tab-copy workflow, the
// list's double click, the weekly update check, the dates stamped on records and on
// the printed report. Tests set it once and every rule follows.
namespace Clock {

// Milliseconds since the epoch.
qint64 NowMs();
qint64 NowSeconds();
// Local date and time.
QDateTime Now();

// Milliseconds that only ever move forward, for measuring waits: a change of the
// system's date neither shortens nor stretches them.
qint64 SteadyMs();

// Replaces the time by msSinceEpoch, which then also drives SteadyMs; an empty
// function gives the system's clocks back.
void setForTests(std::function<qint64()> msSinceEpoch);

} // namespace Clock
