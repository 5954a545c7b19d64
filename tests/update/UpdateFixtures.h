#pragma once

// Releases and feeds for the update tests, built the way the release tooling builds
// them: eight fields joined by "|", scrambled with an empty key, between item markers.

#include "core/QVCrypto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace UpdateFixtures
