#include "TestMain.h"

#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {
// The desktop portal's settings interface, as far as the colour scheme goes. Older
// portals know only Read, which wraps the value in a second variant.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    std::atomic<uint> scheme{0};
    std::atomic<bool> hasReadOne{true};

public slots:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        if (!hasReadOne) {
            message.setDelayedReply(true);
            bus().send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No ReadOne")));
            return {};
        }
        return value(nameSpace, key, message);
    }
    QDBusVariant Read(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        const QDBusVariant inner = value(nameSpace, key, message);
        return QDBusVariant(QVariant::fromValue(inner));
    }

public:
    QString busName;
    QDBusConnection bus() const { return QDBusConnection(busName); }

private:
    QDBusVariant value(const QString& nameSpace, const QString& key, const QDBusMessage& message) {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            message.setDelayedReply(true);
            bus().send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                QStringLiteral("Requested setting not found")));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(uint(scheme)));
    }
};
} // namespace

class tst_AppearancePortal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void portalSchemeDecides_data();
    void portalSchemeDecides();
    void portalSwitchRunsTheAppearanceChange();
    void aPortalNotRunningIsStartedNotWaitedFor();

private:
    QProcess m_daemon;
    QTemporaryDir m_busFiles;
    QString m_address;
    QThread m_portalThread;
    FakePortal* m_portal = nullptr;
};

void tst_AppearancePortal::initTestCase() {
    // A private session bus, so the test neither sees nor disturbs a real desktop. The
    // portal is installed on it: one whose start never ends, which only the fake's
    // registration below stands in for.
    QVERIFY(m_busFiles.isValid());
    QFile service(m_busFiles.filePath(QStringLiteral("org.freedesktop.portal.Desktop.service")));
    QVERIFY(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=org.freedesktop.portal.Desktop\nExec=/bin/sleep 20\n");
    service.close();
    QFile config(m_busFiles.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:tmpdir=%1</listen>"
                                "<servicedir>%1</servicedir><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                "<allow own=\"*\"/></policy></busconfig>")
                     .arg(m_busFiles.path())
                     .toUtf8());
    config.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
    if (!m_daemon.waitForStarted(5000))
        QSKIP("dbus-daemon is not available");
    QVERIFY(m_daemon.waitForReadyRead(5000));
    const QByteArray address = m_daemon.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    m_address = QString::fromLatin1(address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::sessionBus().isConnected());

    // The portal answers from its own thread: the program's question blocks the main one.
    m_portal = new FakePortal;
    m_portal->busName = QStringLiteral("fake-portal");
    QDBusConnection portalBus = QDBusConnection::connectToBus(QString::fromLatin1(address), m_portal->busName);
    QVERIFY(portalBus.isConnected());
    m_portal->moveToThread(&m_portalThread);
    m_portalThread.start();
    QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal,
                                     QDBusConnection::ExportAllSlots));
    QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
}

void tst_AppearancePortal::cleanupTestCase() {
    m_portalThread.quit();
    m_portalThread.wait();
    delete m_portal;
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

void tst_AppearancePortal::init() {
    Appearance::setDarkForTests(std::nullopt);
    Appearance::setPortalColorScheme(std::nullopt);
}

void tst_AppearancePortal::portalSchemeDecides_data() {
    QTest::addColumn<uint>("scheme");
    QTest::addColumn<bool>("hasReadOne");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<bool>("dark");

    const QColor light(236, 236, 236), dark(40, 40, 40);
    QTest::newRow("prefers dark") << 1u << true << light << true;
    QTest::newRow("prefers light") << 2u << true << dark << false;
    QTest::newRow("no preference: palette") << 0u << true << dark << true;
    QTest::newRow("older portal, prefers dark") << 1u << false << light << true;
    QTest::newRow("older portal, prefers light") << 2u << false << dark << false;
}

void tst_AppearancePortal::portalSchemeDecides() {
    QFETCH(uint, scheme);
    QFETCH(bool, hasReadOne);
    QFETCH(QColor, window);
    QFETCH(bool, dark);

    m_portal->scheme = scheme;
    m_portal->hasReadOne = hasReadOne;
    const QPalette before = QApplication::palette();
    QPalette p = before;
    p.setColor(QPalette::Window, window);
    QApplication::setPalette(p);
    QCOMPARE(Appearance::isDark(), dark);
    QApplication::setPalette(before);
}

void tst_AppearancePortal::portalSwitchRunsTheAppearanceChange() {
    m_portal->scheme = 2;
    m_portal->hasReadOne = true;
    QVERIFY(!Appearance::isDark());

    AppearanceWatcher* watcher = AppearanceWatcher::install();
    QSignalSpy changes(watcher, &AppearanceWatcher::appearanceChanged);
    // The watcher subscribes on the program's connection and the portal signals on its
    // own; the bus orders only each connection's messages. One round trip on the
    // program's connection makes sure the subscription is in force before the signal.
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    auto announce = [this](uint scheme) {
        m_portal->scheme = scheme;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(scheme));
        QVERIFY(m_portal->bus().send(signal));
    };

    announce(1);
    QTRY_COMPARE(changes.count(), 1);
    QVERIFY(Appearance::isDark());
    announce(2);
    QTRY_COMPARE(changes.count(), 2);
    QVERIFY(!Appearance::isDark());
}

void tst_AppearancePortal::aPortalNotRunningIsStartedNotWaitedFor() {
    // A portal that is installed but not running takes seconds to start; a question to it
    // would wait as long, at every start of the program. What the program sends on the bus
    // is watched: no question goes to the portal while it isn't running, and the portal is
    // started for later.
    QDBusConnection portalBus = m_portal->bus();
    QVERIFY(portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
    const auto registerAgain =
        qScopeGuard([&] { QTRY_VERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))); });
    QProcess monitor;
    monitor.setProcessChannelMode(QProcess::MergedChannels);
    monitor.start(QStringLiteral("dbus-monitor"),
                  {"--address", m_address, "--monitor",
                   "type='method_call',destination='org.freedesktop.portal.Desktop'",
                   "type='method_call',member='StartServiceByName'", "type='method_call',arg0='corvane.test.marker'"});
    if (!monitor.waitForStarted(5000))
        QSKIP("dbus-monitor is not available (scripts/setup installs it)");
    QByteArray seen;
    const auto seenSoFar = [&] {
        seen += monitor.readAll();
        return seen;
    };
    // The monitor says that it watches by losing its own name.
    QTRY_VERIFY_WITH_TIMEOUT(seenSoFar().contains("NameLost"), 20000);

    QCOMPARE(Appearance::portalPrefersDark(), std::nullopt);
    // A question of its own after the program's: once the monitor saw it, it saw them all.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("corvane.test.marker")));
    QTRY_VERIFY_WITH_TIMEOUT(seenSoFar().contains("corvane.test.marker"), 20000);
    monitor.kill();
    monitor.waitForFinished();
    QVERIFY2(!seen.contains("member=Read"), seen.constData());
    QVERIFY2(seen.contains("member=StartServiceByName") && seen.contains("\"org.freedesktop.portal.Desktop\""),
             seen.constData());
}

CORVANE_GUI_TEST_MAIN(tst_AppearancePortal)
#include "tst_AppearancePortal.moc"
