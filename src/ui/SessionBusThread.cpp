#include "ui/SessionBusThread.h"

#include "core/WorkerThread.h"

#include <QDBusConnection>

namespace SessionBusThread {

bool start() {
    const int before = ThreadsOfThisProcess();
    // Letting go of a connection that was never made starts the thread that serves the
    // bus, and asks nothing of it; the bus itself is only reached by its first real use.
    QDBusConnection::disconnectFromBus(QStringLiteral("corvane-no-connection"));
    // Every other thread of the program is waiting now: one more in the system's list is
    // the bus's. Where the list can't be read, only the bus itself could tell.
    return before <= 0 || ThreadsOfThisProcess() > before;
}

} // namespace SessionBusThread
