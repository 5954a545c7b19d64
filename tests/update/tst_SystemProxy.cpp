#include "TestMain.h"

#include "update/SystemProxy.h"

#include <QUrl>

// The proxy the update check takes from the environment, as command-line tools do, in
// place of Qt's lookup of the system's settings (whose thread, refused, ends the program).
class tst_SystemProxy : public QObject {
    Q_OBJECT
private slots:
    void init() { clear(); }
    void cleanup() { clear(); }
    void proxyFollowsTheEnvironment_data();
    void proxyFollowsTheEnvironment();
    void namesLookedUpHereAreThoseTheConnectionNeeds_data();
    void namesLookedUpHereAreThoseTheConnectionNeeds();

private:
    static void clear() {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy", "HTTP_PROXY",
                                 "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
};

namespace {
const QString kFeed = QStringLiteral("https://updates.quilorsoftware.example/corvane/releases/updates.xml");
} // namespace

void tst_SystemProxy::proxyFollowsTheEnvironment_data() {
    QTest::addColumn<QString>("address");
    // "name=value;name=value"
    QTest::addColumn<QString>("environment");
    // "none", or "http host:port", "socks5 host:port", "socks5h host:port"
    QTest::addColumn<QString>("proxy");

    QTest::newRow("nothing set") << kFeed << ""
                                 << "none";
    QTest::newRow("https_proxy") << kFeed << "https_proxy=http://proxy.lan:3128"
                                 << "http proxy.lan:3128";
    QTest::newRow("HTTPS_PROXY") << kFeed << "HTTPS_PROXY=http://proxy.lan:3128"
                                 << "http proxy.lan:3128";
    QTest::newRow("https_proxy before all_proxy") << kFeed << "all_proxy=http://b.lan:1;https_proxy=http://a.lan:2"
                                                  << "http a.lan:2";
    QTest::newRow("all_proxy") << kFeed << "all_proxy=socks5h://s.lan"
                               << "socks5h s.lan:1080";
    QTest::newRow("ALL_PROXY, names looked up here") << kFeed << "ALL_PROXY=socks5://s.lan:9050"
                                                     << "socks5 s.lan:9050";
    QTest::newRow("http_proxy as the last resort") << kFeed << "http_proxy=proxy.lan"
                                                   << "http proxy.lan:8080";
    // A web server's scripts get HTTP_PROXY from a request's header.
    QTest::newRow("HTTP_PROXY is not followed") << kFeed << "HTTP_PROXY=http://proxy.lan:3128"
                                                << "none";
    QTest::newRow("with a user") << kFeed << "https_proxy=http://me:pw@proxy.lan:3128"
                                 << "http proxy.lan:3128 me pw";
    QTest::newRow("no_proxy names the host")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=updates.quilorsoftware.example"
        << "none";
    QTest::newRow("no_proxy names the domain")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=intra.lan, .quilorsoftware.example"
        << "none";
    QTest::newRow("no_proxy with a star")
        << kFeed << "https_proxy=http://proxy.lan:3128;NO_PROXY=*.quilorsoftware.example"
        << "none";
    QTest::newRow("no_proxy for everything") << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=*"
                                             << "none";
    QTest::newRow("no_proxy of a name that only ends alike")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=software.example"
        << "http proxy.lan:3128";
    QTest::newRow("no_proxy of an address range") << "https://10.1.2.3/f.xml"
                                                  << "https_proxy=http://proxy.lan:3128;no_proxy=10.0.0.0/8"
                                                  << "none";
    QTest::newRow("an address outside the range") << "https://11.1.2.3/f.xml"
                                                  << "https_proxy=http://proxy.lan:3128;no_proxy=10.0.0.0/8"
                                                  << "http proxy.lan:3128";
    // The machine itself is never reached through a proxy, as Qt's own lookup does.
    QTest::newRow("localhost") << "https://localhost:4443/f.xml"
                               << "https_proxy=http://proxy.lan:3128"
                               << "none";
    QTest::newRow("loopback address") << "https://127.0.0.1:4443/f.xml"
                                      << "https_proxy=http://proxy.lan:3128"
                                      << "none";
}

void tst_SystemProxy::proxyFollowsTheEnvironment() {
    QFETCH(QString, address);
    QFETCH(QString, environment);
    QFETCH(QString, proxy);
    for (const QString& pair : environment.split(u';', Qt::SkipEmptyParts))
        qputenv(pair.section(u'=', 0, 0).toLatin1().constData(), pair.section(u'=', 1).toLocal8Bit());
    const QNetworkProxy found = SystemProxy::For(QUrl(address));
    QString shown = QStringLiteral("none");
    if (found.type() == QNetworkProxy::HttpProxy)
        shown = QStringLiteral("http");
    else if (found.type() == QNetworkProxy::Socks5Proxy)
        shown = found.capabilities() & QNetworkProxy::HostNameLookupCapability ? QStringLiteral("socks5h")
                                                                               : QStringLiteral("socks5");
    if (found.type() != QNetworkProxy::NoProxy) {
        shown += QStringLiteral(" %1:%2").arg(found.hostName()).arg(found.port());
        if (!found.user().isEmpty())
            shown += QStringLiteral(" %1 %2").arg(found.user(), found.password());
        // A proxy that can't carry an encrypted connection would be no proxy at all.
        QVERIFY(found.capabilities() & QNetworkProxy::TunnelingCapability);
    }
    QCOMPARE(shown, proxy);
}

void tst_SystemProxy::namesLookedUpHereAreThoseTheConnectionNeeds_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("direct") << kFeed << "" << QStringList{QStringLiteral("updates.quilorsoftware.example")};
    QTest::newRow("direct to an address") << "https://192.0.2.7/f.xml"
                                          << "" << QStringList();
    QTest::newRow("http proxy looks the name up")
        << kFeed << "https_proxy=http://proxy.lan:3128" << QStringList{QStringLiteral("proxy.lan")};
    QTest::newRow("http proxy at an address") << kFeed << "https_proxy=http://127.0.0.1:3128" << QStringList();
    QTest::newRow("socks5h looks the name up")
        << kFeed << "all_proxy=socks5h://s.lan" << QStringList{QStringLiteral("s.lan")};
    QTest::newRow("socks5 leaves it here")
        << kFeed << "all_proxy=socks5://s.lan"
        << QStringList{QStringLiteral("s.lan"), QStringLiteral("updates.quilorsoftware.example")};
}

void tst_SystemProxy::namesLookedUpHereAreThoseTheConnectionNeeds() {
    QFETCH(QString, address);
    QFETCH(QString, environment);
    QFETCH(QStringList, names);
    for (const QString& pair : environment.split(u';', Qt::SkipEmptyParts))
        qputenv(pair.section(u'=', 0, 0).toLatin1().constData(), pair.section(u'=', 1).toLocal8Bit());
    const QUrl url(address);
    QCOMPARE(SystemProxy::NamesToLookUp(url, SystemProxy::For(url)), names);
}

CORVANE_CORE_TEST_MAIN(tst_SystemProxy)
#include "tst_SystemProxy.moc"
