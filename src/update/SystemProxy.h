#pragma once

#include <QNetworkProxy>
#include <QStringList>

class QUrl;

// The proxy the user's environment names for an address, read here rather than through
// Qt's system proxy lookup, which runs on a thread of its own and ends the program when
// that thread can't start. It follows the variables every command-line tool follows:
// https_proxy (or HTTPS_PROXY), then all_proxy (or ALL_PROXY), then http_proxy, with
// the hosts of no_proxy (or NO_PROXY) reached directly, as is the machine itself.
namespace SystemProxy {

// NoProxy where the address is reached directly.
QNetworkProxy For(const QUrl& address);

// The host names a connection to address through proxy looks up on this machine: the
// proxy's, and the address's own unless the proxy looks names up itself. Addresses
// written as numbers need no lookup and are left out.
QStringList NamesToLookUp(const QUrl& address, const QNetworkProxy& proxy);

} // namespace SystemProxy
