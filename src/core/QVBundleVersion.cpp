/*
 * Builds the three version texts either from numbers or from the text of an Info.plist. The plist
 * is not parsed as XML: it is cut at its key tags, and each piece is searched for a name and a
 * string value. FullVersion is put together last, once both version keys have had their chance to
 * fill the other two texts. The file reader only loads the text and hands it to the same scan.
 */
#include "core/QVBundleVersion.h"

#include "BuildInfo.h"

#include <QFile>
#include <QStringList>

QVBundleVersion::QVBundleVersion()
    : QVBundleVersion(BuildInfo::Major, BuildInfo::Minor, BuildInfo::Revision,
                      QString::fromLatin1(BuildInfo::BuildNumber)) {}

QVBundleVersion::QVBundleVersion(int major, int minor, int revision, const QString& build) {
    // A revision of 0 or less is left out: 4, 2, 0 with build 34 gives "4.2 (34)", and 4, 2, 1
    // gives "4.2.1 (34)".
    ShortVersion = QString::number(major) + u'.' + QString::number(minor);
    if (revision > 0)
        ShortVersion += u'.' + QString::number(revision);
    FullVersion = ShortVersion + QStringLiteral(" (") + build + u')';
    NonRelease = build;
}

QVBundleVersion QVBundleVersion::FromInfoPlist(const QString& plistText) {
    QVBundleVersion v{Empty{}};
    // The first piece is what stands before any key, so the loop starts at 1.
    const QStringList pieces = plistText.split(QStringLiteral("<key>"));
    for (qsizetype p = 1; p < pieces.size(); ++p) {
        const QString& piece = pieces[p];
        const qsizetype keyEnd = piece.indexOf(QStringLiteral("</key>"));
        const QString name = keyEnd < 0 ? piece : piece.left(keyEnd);
        QString value;
        if (const qsizetype at = piece.indexOf(QStringLiteral("<string>")); at >= 0) {
            // 8 is the length of the open tag.
            const qsizetype from = at + 8;
            const qsizetype to = piece.indexOf(QStringLiteral("</string>"), from);
            value = to < 0 ? piece.mid(from) : piece.mid(from, to - from);
        }
        if (name == QLatin1String("CFBundleVersion")) {
            const QStringList parts = value.split(u'.');
            if (parts.size() == 4 || parts.size() == 5) {
                v.ShortVersion = (parts[0] + u'.' + parts[1]).trimmed();
                if (parts[2].trimmed().toDouble() > 0)
                    v.ShortVersion += u'.' + parts[2].trimmed();
                v.NonRelease = parts.last().trimmed();
            } else {
                v.NonRelease = value.trimmed();
            }
        } else if (name == QLatin1String("CFBundleShortVersionString")) {
            // Only fills a gap: a CFBundleVersion of four or five parts wins whichever key comes
            // first.
            if (!value.isEmpty() && v.ShortVersion.isEmpty())
                v.ShortVersion = value.trimmed();
        }
    }
    if (!v.ShortVersion.isEmpty()) {
        v.FullVersion = v.ShortVersion + QStringLiteral(" (") + v.NonRelease + u')';
    } else if (!v.NonRelease.isEmpty()) {
        // Reached when only a build text was found: "4.2.34" becomes ShortVersion "4.2" and stays
        // whole as FullVersion.
        const QStringList parts = v.NonRelease.split(u'.');
        v.ShortVersion = parts.value(0) + u'.' + parts.value(1);
        v.FullVersion = v.NonRelease;
    }
    return v;
}

QVBundleVersion QVBundleVersion::FromInfoPlistFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QVBundleVersion{Empty{}};
    return FromInfoPlist(QString::fromUtf8(file.readAll()));
}
