#include "update/SystemProxy.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace SystemProxy {
namespace {

QByteArray firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QByteArray value = qgetenv(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The machine itself: its name, with or without the root's dot, and the loopback
// addresses. A name under it, such as localhost.example.net, is any other host.
bool isLoopback(const QString& host) {
    QHostAddress address;
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.compare(QLatin1String("localhost."), Qt::CaseInsensitive) == 0 ||
           (address.setAddress(host) && address.isLoopback());
}

// Whether one entry of no_proxy covers host: "*" covers all; an address, or an address
// range written as address/bits, covers the addresses in it; a name covers itself and
// the names under it ("example.org", ".example.org" and "*.example.org" alike).
bool covers(QString entry, const QString& host) {
    if (entry == QLatin1String("*"))
        return true;
    QHostAddress address;
    if (address.setAddress(host)) {
        if (entry.startsWith(QLatin1Char('[')) && entry.endsWith(QLatin1Char(']')))
            entry = entry.mid(1, entry.size() - 2);
        QHostAddress listed;
        if (listed.setAddress(entry))
            return listed.isEqual(address);
        const std::pair<QHostAddress, int> range = QHostAddress::parseSubnet(entry);
        return range.second >= 0 && address.isInSubnet(range);
    }
    if (entry.startsWith(QLatin1String("*.")))
        entry = entry.mid(2);
    else if (entry.startsWith(QLatin1Char('.')))
        entry = entry.mid(1);
    if (entry.endsWith(QLatin1Char('.')))
        entry.chop(1);
    if (entry.isEmpty())
        return false;
    return host.compare(entry, Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1Char('.') + entry, Qt::CaseInsensitive);
}

bool reachedDirectly(const QString& host) {
    if (isLoopback(host))
        return true;
    const QString noProxy = QString::fromLocal8Bit(firstSet({"no_proxy", "NO_PROXY"}));
    const QStringList entries = noProxy.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) { return covers(entry, host); });
}

// Whether host can name a machine: a name no longer than a name server can hold, in
// labels no longer than it can hold, or an address.
bool isHostName(const QString& host) {
    if (host.isEmpty())
        return false;
    QHostAddress address;
    if (address.setAddress(host))
        return true;
    constexpr qsizetype kLongestName = 253;
    constexpr qsizetype kLongestLabel = 63;
    const QString ascii = QUrl::toAce(host).isEmpty() ? host : QString::fromLatin1(QUrl::toAce(host));
    if (ascii.size() > kLongestName)
        return false;
    const QStringList labels = ascii.split(QLatin1Char('.'));
    return std::none_of(labels.begin(), labels.end(),
                        [](const QString& label) { return label.size() > kLongestLabel; });
}

} // namespace

std::optional<QNetworkProxy> For(const QUrl& address) {
    const QString host = address.host();
    if (reachedDirectly(host))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    // Upper-case HTTP_PROXY is left out, as curl leaves it out: a web server's scripts
    // get it from a request's header. An https address never falls back to http_proxy.
    const QByteArray named = address.scheme() == QLatin1String("https")
                                 ? firstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
                                 : firstSet({"http_proxy", "all_proxy", "ALL_PROXY"});
    if (named.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QString written = QString::fromLocal8Bit(named);
    if (!written.contains(QLatin1String("://")))
        written.prepend(QLatin1String("http://"));
    const QUrl proxy(written);
    // Port 1080 where none is written, as curl takes.
    const int port = proxy.port(1080);
    if (!proxy.isValid() || !isHostName(proxy.host()) || port <= 0 || port > 65535)
        return std::nullopt;
    const QString scheme = proxy.scheme().toLower();
    const QString user = proxy.userName(QUrl::FullyDecoded);
    const QString password = proxy.password(QUrl::FullyDecoded);
    if (scheme == QLatin1String("http"))
        return QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), quint16(port), user, password);
    if (scheme == QLatin1String("socks5") || scheme == QLatin1String("socks5h")) {
        QNetworkProxy socks(QNetworkProxy::Socks5Proxy, proxy.host(), quint16(port), user, password);
        // socks5h leaves the lookup of names to the proxy; socks5 looks them up here.
        socks.setCapabilities(scheme == QLatin1String("socks5h")
                                  ? QNetworkProxy::TunnelingCapability | QNetworkProxy::HostNameLookupCapability
                                  : QNetworkProxy::TunnelingCapability);
        return socks;
    }
    // Qt speaks neither TLS to a proxy (https://) nor SOCKS 4 (socks4://, socks4a://):
    // spoken to as plain HTTP, such a proxy would see the request in the clear, or
    // nothing it understands.
    return std::nullopt;
}

QStringList NamesToLookUp(const QUrl& address, const QNetworkProxy& proxy) {
    QStringList names;
    if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy)
        names << proxy.hostName();
    if (!(proxy.capabilities() & QNetworkProxy::HostNameLookupCapability) || proxy.type() == QNetworkProxy::NoProxy)
        names << address.host();
    QStringList wanted;
    for (const QString& name : std::as_const(names)) {
        QHostAddress number;
        if (!name.isEmpty() && !number.setAddress(name) && !wanted.contains(name))
            wanted << name;
    }
    return wanted;
}

} // namespace SystemProxy
