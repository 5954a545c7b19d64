#include "ui/SessionBusThread.h"

#include "core/WorkerThread.h"

#include <QDBusConnection>

namespace SessionBusThread {

bool start() {
    // Letting go of a connection that was never made starts the thread that serves the
    // bus, and asks nothing of it; the bus itself is only reached by its first real use.
    QDBusConnection::disconnectFromBus(QStringLiteral("corvane-no-connection"));
    // The thread is asked for by the name it gives itself: an input method or the desktop's
    // theme may have started it already while the application was made, and other threads
    // come and go meanwhile. One the system refused never takes that name.
    return ThreadNamedRuns("QDBusConnection", std::chrono::seconds(2));
}

} // namespace SessionBusThread
