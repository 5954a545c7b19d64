#include "TestMain.h"
#include "support/WorkerFailures.h"
#include "ui/SessionBusThread.h"

#include <QDBusConnection>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

Q_DECLARE_METATYPE(ThreadLimit)

// The session bus's first use waits for ever when the system refused its thread: the
// start-up starts that thread on its own, and must tell whether it runs.
class tst_SessionBusThread : public QObject {
    Q_OBJECT

private slots:
    void toldWhetherTheThreadRuns_data();
    void toldWhetherTheThreadRuns();
};

namespace {
enum Outcome { Refused = 0, Runs = 1 };
}

void tst_SessionBusThread::toldWhetherTheThreadRuns_data() {
    QTest::addColumn<int>("room");
    QTest::addColumn<ThreadLimit>("limit");
    QTest::addColumn<int>("outcome");
    for (const auto& [limit, name] :
         {std::pair{ThreadLimit::User, "process limit"}, std::pair{ThreadLimit::ControlGroup, "control group"}}) {
        QTest::addRow("%s, no room", name) << 0 << limit << int(Refused);
        QTest::addRow("%s, room for the bus", name) << 1 << limit << int(Runs);
        QTest::addRow("%s, room for more", name) << 4 << limit << int(Runs);
    }
}

void tst_SessionBusThread::toldWhetherTheThreadRuns() {
    QFETCH(int, room);
    QFETCH(ThreadLimit, limit);
    QFETCH(int, outcome);
    const int result = runWithThreadRoom(ThreadRoom{room, limit}, [] {
        // No bus of the machine's: the first use finds none at once, where it finds its thread.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // A use of the bus that waits for ever ends the child.
        ::alarm(20);
        const bool runs = SessionBusThread::start();
        if (!runs)
            return int(Refused);
        // The bus answers, without a bus to reach.
        QDBusConnection::sessionBus().isConnected();
        return int(Runs);
    });
    if (const QString why = whyNoThreadRoom(result); !why.isEmpty())
        QSKIP(qPrintable(why));
    QVERIFY2(result != -1, "the child waited for the session bus's thread");
    QCOMPARE(result, outcome);
}

CORVANE_GUI_TEST_MAIN(tst_SessionBusThread)
#include "tst_SessionBusThread.moc"
