#pragma once

// Releases and feeds for the update tests, built the way the release tooling builds
// them: eight fields joined by "|", scrambled with an empty key, between item markers.

#include "core/QVCrypto.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <QTcpServer>

namespace UpdateFixtures {

inline const QString kBundle = QStringLiteral("com.quilorsoftware.corvane");

inline QStringList release(const QString& version, const QString& link = QStringLiteral("https://dl.example/c.deb"),
                           const QString& checksum = QStringLiteral("AB"),
                           const QString& notes = QStringLiteral("Fix A\nFix B")) {
    return {kBundle, QStringLiteral("Linux"), version, QStringLiteral("0"), QString(), notes, link, checksum};
}

inline QByteArray feed(const QList<QStringList>& releases) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss><channel>\n";
    for (const QStringList& r : releases)
        out += "<item>" + QVCrypto::Encode(r.join(QLatin1Char('|')).toUtf8(), QByteArray()) + "</item>\n";
    return out + "</channel></rss>\n";
}

// A feed address on a local port that nothing listens on, so that a check made there
// starts and then fails at once; empty when no port could be found.
inline QString feedOnClosedPort(const QString& path = QStringLiteral("/releases/updates.xml")) {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(path);
}

} // namespace UpdateFixtures
