#pragma once

#include <QNetworkProxy>
#include <QStringList>

#include <optional>

class QUrl;

// The proxy the user's environment names for an address, read here rather than through
// Qt's system proxy lookup, which runs on a thread of its own and ends the program when
// that thread can't start. It follows curl's rules: for an https address https_proxy
// (or HTTPS_PROXY), then all_proxy (or ALL_PROXY), never http_proxy; for an http address
// http_proxy, then all_proxy (or ALL_PROXY). The lower-case name wins over the upper-case
// one. The hosts of no_proxy (or NO_PROXY) are reached directly, as is the machine itself
// (localhost and the loopback addresses).
namespace SystemProxy {

// NoProxy where the address is reached directly; nothing where the environment names a
// proxy that can't be used: one written so that no proxy can be read from it (no host, a
// port out of range, a host no name server could hold), or of a kind this program can't
// speak (https://, socks4://, socks4a://, any other than http://, socks5:// and
// socks5h://). Such a proxy fails the connection: it is never gone around, nor spoken to
// as another kind.
std::optional<QNetworkProxy> For(const QUrl& address);

// The host names a connection to address through proxy looks up on this machine: the
// proxy's, and the address's own unless the proxy looks names up itself. Addresses
// written as numbers need no lookup and are left out.
QStringList NamesToLookUp(const QUrl& address, const QNetworkProxy& proxy);

} // namespace SystemProxy
