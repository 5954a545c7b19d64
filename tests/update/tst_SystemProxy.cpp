/*
 * Checks, row by row, which proxy SystemProxy::For picks for an address from the variables in the
 * environment, and which host names SystemProxy::NamesToLookUp then gives for that address and
 * proxy. A row holds an address and a text of settings; the test function splits the text, puts
 * the settings into the environment, asks SystemProxy and compares. Proxies are compared as short
 * texts made by describe, so a failing row shows both in readable form. The environment belongs to
 * the whole process, so the proxy variables are cleared before and after every row, and none
 * carries over to the next.
 */
#include "TestMain.h"

#include "update/SystemProxy.h"

#include <QUrl>

#include <optional>

// The proxy the update check takes from the environment, as command-line tools do, in
// place of Qt's lookup of the system's settings (whose thread, refused, ends the program).
class tst_SystemProxy : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row, so a proxy set in the shell that starts the tests
    // can't change a result: "nothing set" really starts with none of the variables.
    void init() { clear(); }
    // Runs after a row that failed too, where the test function has returned early and could not
    // tidy up itself.
    void cleanup() { clear(); }
    // Qt Test finds a test's rows by name, the test's own plus "_data"; rename the two together,
    // or the test runs without rows and its QFETCH fails.
    void proxyFollowsTheEnvironment_data();
    void proxyFollowsTheEnvironment();
    void namesLookedUpHereAreThoseTheConnectionNeeds_data();
    void namesLookedUpHereAreThoseTheConnectionNeeds();

private:
    // Both spellings of the four variables are removed. A row that sets any other variable needs
    // its name added here, or the setting stays for the rows after it.
    static void clear() {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "http_proxy", "HTTP_PROXY",
                                 "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
};

namespace {

// "none", "refused", or the kind, host:port, and user and password if any.
QString describe(const QNetworkProxy& found) {
    QString shown = QStringLiteral("none");
    // Qt has one type for both kinds of SOCKS5 proxy. What tells them apart is who looks up the
    // target's name: with the capability set the proxy does (socks5h), without it this machine
    // does (socks5).
    if (found.type() == QNetworkProxy::HttpProxy)
        shown = QStringLiteral("http");
    else if (found.type() == QNetworkProxy::Socks5Proxy)
        shown = found.capabilities() & QNetworkProxy::HostNameLookupCapability ? QStringLiteral("socks5h")
                                                                               : QStringLiteral("socks5");
    // Tested apart from the kinds above, so that a proxy of some other type, such as DefaultProxy,
    // gets a host and port after "none" and can't pass for the plain "none" of NoProxy.
    if (found.type() != QNetworkProxy::NoProxy) {
        shown += QStringLiteral(" %1:%2").arg(found.hostName()).arg(found.port());
        if (!found.user().isEmpty())
            shown += QStringLiteral(" %1 %2").arg(found.user(), found.password());
        // A proxy that can't carry an encrypted connection would be no proxy at all.
        if (!(found.capabilities() & QNetworkProxy::TunnelingCapability))
            shown += QStringLiteral(" without tunnels");
    }
    return shown;
}
// An empty optional and one that holds NoProxy are different answers: the first means the
// connection must fail ("refused"), the second that it goes out directly ("none").
QString describe(const std::optional<QNetworkProxy>& found) {
    return found ? describe(*found) : QStringLiteral("refused");
}

// An https address, so http_proxy must not apply to it; its host name is the one the no_proxy rows
// match against.
const QString kFeed = QStringLiteral("https://updates.quilorsoftware.example/corvane/releases/updates.xml");
} // namespace

void tst_SystemProxy::proxyFollowsTheEnvironment_data() {
    QTest::addColumn<QString>("address");
    // "name=value;name=value"
    QTest::addColumn<QString>("environment");
    // "none", "refused" or "http host:port", "socks5 host:port", "socks5h host:port"
    QTest::addColumn<QString>("proxy");

    // The empty text splits into no pairs at all, so no variable is set.
    QTest::newRow("nothing set") << kFeed << ""
                                 << "none";
    QTest::newRow("https_proxy") << kFeed << "https_proxy=http://proxy.lan:3128"
                                 << "http proxy.lan:3128";
    QTest::newRow("HTTPS_PROXY") << kFeed << "HTTPS_PROXY=http://proxy.lan:3128"
                                 << "http proxy.lan:3128";
    // The setting that must lose is written first, and the two differ in host and port, so the
    // result shows which was taken and that being set first does not count.
    QTest::newRow("https_proxy before all_proxy") << kFeed << "all_proxy=http://b.lan:1;https_proxy=http://a.lan:2"
                                                  << "http a.lan:2";
    // No port is given here either, and the SOCKS proxy gets 1080.
    QTest::newRow("all_proxy") << kFeed << "all_proxy=socks5h://s.lan"
                               << "socks5h s.lan:1080";
    QTest::newRow("ALL_PROXY, names looked up here") << kFeed << "ALL_PROXY=socks5://s.lan:9050"
                                                     << "socks5 s.lan:9050";
    // curl's rule: an https address never takes http_proxy, whatever else is set.
    QTest::newRow("http_proxy is not for an https address") << kFeed << "http_proxy=http://proxy.lan:3128"
                                                            << "none";
    QTest::newRow("all_proxy before http_proxy") << kFeed << "http_proxy=http://h.lan:1;all_proxy=socks5h://s.lan"
                                                 << "socks5h s.lan:1080";
    QTest::newRow("an http address: http_proxy before all_proxy")
        << "http://updates.quilorsoftware.example/f.xml"
        << "all_proxy=socks5h://s.lan;http_proxy=http://h.lan:1"
        << "http h.lan:1";
    // Where variable names are case-sensitive, both can be set at once, and the lower case one
    // wins.
    QTest::newRow("https_proxy before HTTPS_PROXY")
        << kFeed << "HTTPS_PROXY=http://upper.lan:2;https_proxy=http://lower.lan:1"
        << "http lower.lan:1";
    // The kind is missing as well as the port: a bare host name counts as an HTTP proxy.
    QTest::newRow("no port: 1080, as curl takes") << kFeed << "https_proxy=proxy.lan"
                                                  << "http proxy.lan:1080";
    // A web server's scripts get HTTP_PROXY from a request's header.
    QTest::newRow("HTTP_PROXY is not followed") << kFeed << "HTTP_PROXY=http://proxy.lan:3128"
                                                << "none";
    QTest::newRow("with a user") << kFeed << "https_proxy=http://me:pw@proxy.lan:3128"
                                 << "http proxy.lan:3128 me pw";
    QTest::newRow("no_proxy names the host")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=updates.quilorsoftware.example"
        << "none";
    // Entries are separated by commas, with spaces around them ignored. The leading dot stands for
    // the domain's hosts, so ".quilorsoftware.example" covers "updates.quilorsoftware.example".
    QTest::newRow("no_proxy names the domain")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=intra.lan, .quilorsoftware.example"
        << "none";
    // The upper case NO_PROXY is followed, unlike HTTP_PROXY.
    QTest::newRow("no_proxy with a star")
        << kFeed << "https_proxy=http://proxy.lan:3128;NO_PROXY=*.quilorsoftware.example"
        << "none";
    QTest::newRow("no_proxy for everything") << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=*"
                                             << "none";
    // "software.example" is the end of "quilorsoftware.example" as text, but does not begin at a
    // dot. A plain comparison of endings would wrongly leave the proxy out.
    QTest::newRow("no_proxy of a name that only ends alike")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=software.example"
        << "http proxy.lan:3128";
    QTest::newRow("no_proxy of an address range") << "https://10.1.2.3/f.xml"
                                                  << "https_proxy=http://proxy.lan:3128;no_proxy=10.0.0.0/8"
                                                  << "none";
    QTest::newRow("an address outside the range") << "https://11.1.2.3/f.xml"
                                                  << "https_proxy=http://proxy.lan:3128;no_proxy=10.0.0.0/8"
                                                  << "http proxy.lan:3128";
    // The two lists are not joined: NO_PROXY names this very host, yet the proxy is used because
    // no_proxy is set and does not.
    QTest::newRow("no_proxy before NO_PROXY")
        << kFeed << "https_proxy=http://proxy.lan:3128;NO_PROXY=updates.quilorsoftware.example;no_proxy=other.lan"
        << "http proxy.lan:3128";
    QTest::newRow("no_proxy of the exact address") << "https://192.0.2.7/f.xml"
                                                   << "https_proxy=http://proxy.lan:3128;no_proxy=192.0.2.7"
                                                   << "none";
    QTest::newRow("no_proxy of another address") << "https://192.0.2.7/f.xml"
                                                 << "https_proxy=http://proxy.lan:3128;no_proxy=192.0.2.70"
                                                 << "http proxy.lan:3128";
    // QUrl::host() gives an IPv6 address without its brackets, while the entry here has them; the
    // two must still match.
    QTest::newRow("no_proxy of a bracketed address") << "https://[2001:db8::7]/f.xml"
                                                     << "https_proxy=http://proxy.lan:3128;no_proxy=[2001:db8::7]"
                                                     << "none";
    // The entry has a dot at its end and none at its start: a bare domain covers the hosts under
    // it too.
    QTest::newRow("no_proxy with the root's dot")
        << kFeed << "https_proxy=http://proxy.lan:3128;no_proxy=quilorsoftware.example."
        << "none";
    // The machine itself is never reached through a proxy, as Qt's own lookup does.
    QTest::newRow("localhost") << "https://localhost:4443/f.xml"
                               << "https_proxy=http://proxy.lan:3128"
                               << "none";
    QTest::newRow("localhost with the root's dot") << "https://localhost.:4443/f.xml"
                                                   << "https_proxy=http://proxy.lan:3128"
                                                   << "none";
    QTest::newRow("loopback address") << "https://127.0.0.1:4443/f.xml"
                                      << "https_proxy=http://proxy.lan:3128"
                                      << "none";
    QTest::newRow("IPv6 loopback address") << "https://[::1]:4443/f.xml"
                                           << "https_proxy=http://proxy.lan:3128"
                                           << "none";
    // A public name that only starts like the machine's is any other host.
    QTest::newRow("a name under localhost") << "https://localhost.example.net/f.xml"
                                            << "https_proxy=http://proxy.lan:3128"
                                            << "http proxy.lan:3128";

    // A proxy that is named and can't be used fails the connection: it is neither gone
    // around nor spoken to as another kind, as curl refuses it.
    QTest::newRow("no host") << kFeed << "https_proxy=http://"
                             << "refused";
    // A port can be 65535 at most, and the empty user and password must not be taken for a host.
    QTest::newRow("no host, an empty user and a port out of range") << kFeed << "https_proxy=http://:@:99999"
                                                                    << "refused";
    // A port of 0 is not the same as no port: it is refused, not replaced by 1080.
    QTest::newRow("port 0") << kFeed << "https_proxy=http://proxy.lan:0"
                            << "refused";
    // DNS allows 253 characters in a name and, for the next row, 63 in one label, so neither host
    // could ever be looked up.
    QTest::newRow("a host of 300 characters") << kFeed << "https_proxy=http://" + QString(300, u'p') + ":3128"
                                              << "refused";
    QTest::newRow("a label of 64 characters") << kFeed << "https_proxy=http://" + QString(64, u'p') + ".lan:3128"
                                              << "refused";
    QTest::newRow("socks5h with a port and no host") << kFeed << "all_proxy=socks5h://:44185"
                                                     << "refused";
    // QNetworkProxy has no type for a proxy reached over TLS, nor for the SOCKS4 kinds below;
    // taking one for its nearest relative would speak the wrong protocol to it.
    QTest::newRow("an https proxy") << kFeed << "https_proxy=https://proxy.lan:3128"
                                    << "refused";
    QTest::newRow("socks4") << kFeed << "all_proxy=socks4://s.lan:1080"
                            << "refused";
    QTest::newRow("socks4a") << kFeed << "all_proxy=socks4a://s.lan:1080"
                             << "refused";
    QTest::newRow("a kind no one speaks") << kFeed << "https_proxy=ftp://proxy.lan:21"
                                          << "refused";
    // The one that wins decides, even where another variable names a usable one.
    QTest::newRow("unusable https_proxy before a usable all_proxy")
        << kFeed << "https_proxy=http://;all_proxy=socks5h://s.lan"
        << "refused";
}

void tst_SystemProxy::proxyFollowsTheEnvironment() {
    QFETCH(QString, address);
    QFETCH(QString, environment);
    QFETCH(QString, proxy);
    for (const QString& pair : environment.split(u';', Qt::SkipEmptyParts))
        qputenv(pair.section(u'=', 0, 0).toLatin1().constData(), pair.section(u'=', 1).toLocal8Bit());
    // Asked only once the variables are in place. An answer remembered from an earlier row would
    // fail here.
    QCOMPARE(describe(SystemProxy::For(QUrl(address))), proxy);
}

// The last column lists the names this machine must look up itself before it can connect, in the
// order expected.
void tst_SystemProxy::namesLookedUpHereAreThoseTheConnectionNeeds_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("direct") << kFeed << "" << QStringList{QStringLiteral("updates.quilorsoftware.example")};
    // An address needs no lookup, so the list is empty.
    QTest::newRow("direct to an address") << "https://192.0.2.7/f.xml"
                                          << "" << QStringList();
    // An HTTP proxy is sent the target's name and looks it up itself, which leaves only the
    // proxy's own name for this machine.
    QTest::newRow("http proxy looks the name up")
        << kFeed << "https_proxy=http://proxy.lan:3128" << QStringList{QStringLiteral("proxy.lan")};
    QTest::newRow("http proxy at an address") << kFeed << "https_proxy=http://127.0.0.1:3128" << QStringList();
    QTest::newRow("socks5h looks the name up")
        << kFeed << "all_proxy=socks5h://s.lan" << QStringList{QStringLiteral("s.lan")};
    // Plain socks5 needs both names, the proxy's first; the lists are compared in order, so
    // swapping them fails the row.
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
    const std::optional<QNetworkProxy> proxy = SystemProxy::For(url);
    // A failed QVERIFY returns from the function, so the optional is not dereferenced below when
    // it is empty.
    QVERIFY(proxy);
    QCOMPARE(SystemProxy::NamesToLookUp(url, *proxy), names);
}

// The class has Q_OBJECT and is defined in a .cpp, so its moc output is included below, after the
// definition it needs.
CORVANE_CORE_TEST_MAIN(tst_SystemProxy)
#include "tst_SystemProxy.moc"
