/*
 * Answers each time query from one replaceable source: the installed function while there is one,
 * otherwise the system's clocks.
 */
#include "core/Clock.h"

#include <QElapsedTimer>

namespace {

std::function<qint64()>& testTime() {
    static std::function<qint64()> f;
    return f;
}

} // namespace

namespace Clock {

qint64 NowMs() {
    return testTime() ? testTime()() : QDateTime::currentMSecsSinceEpoch();
}

qint64 NowSeconds() {
    return testTime() ? testTime()() / 1000 : QDateTime::currentSecsSinceEpoch();
}

QDateTime Now() {
    return QDateTime::fromMSecsSinceEpoch(NowMs());
}

qint64 SteadyMs() {
    if (testTime())
        return testTime()();
    // Started by the first call, which returns about 0, so only the difference between two
    // readings has a meaning.
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void setForTests(std::function<qint64()> msSinceEpoch) {
    testTime() = std::move(msSinceEpoch);
}

} // namespace Clock
