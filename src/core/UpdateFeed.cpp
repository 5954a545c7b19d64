/*
 * Turns versions into comparable numbers, picks a release from the feed and checks what its fields
 * say. Choose takes the items that Releases decodes, drops those Fits turns down and keeps the
 * highest version; the tests of link, file name and check sum stand apart from it.
 */
#include "core/UpdateFeed.h"

#include "core/LeadingNumber.h"
#include "core/MarkedSections.h"
#include "core/QVCrypto.h"

#include <QUrl>

namespace UpdateFeed {

namespace {

QString twoDigitsAtLeast(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

qint64 AppVersionCode(int major, int minor, int patch) {
    // The padding keeps the order: 4.10.0 gives 41000, below the 50000 of 5.0.0, where bare digits
    // would give 4100 against 500.
    return LeadingNumber::Whole(twoDigitsAtLeast(major) + twoDigitsAtLeast(minor) + twoDigitsAtLeast(patch));
}

qint64 SystemVersionCode(const QString& versionText) {
    const QStringList parts = versionText.split(QLatin1Char('.'));
    QString digits;
    for (int k = 0; k < 3; ++k) {
        // A missing part is read as an empty text and gives "00", so the parts present keep their
        // places.
        const QStringView part = k < parts.size() ? QStringView(parts[k]) : QStringView();
        digits += twoDigitsAtLeast(LeadingNumber::Whole(part)).left(2);
    }
    return LeadingNumber::Whole(digits);
}

QString VersionText(const QString& code) {
    // Padded so that the fixed positions below exist: 4 becomes 000004. Of 1234567 the fifth digit
    // is dropped, giving 12.34.67.
    const QString s = QStringLiteral("%1").arg(LeadingNumber::Whole(code), 6, 10, QLatin1Char('0'));
    const auto number = [](QStringView part) { return QString::number(LeadingNumber::Whole(part)); };
    return number(QStringView(s).mid(0, 2)) + QLatin1Char('.') + number(QStringView(s).mid(2, 2)) + QLatin1Char('.') +
           number(QStringView(s).right(2));
}

QList<QStringList> Releases(const QByteArray& feed) {
    static const QByteArray open("<item>");
    static const QByteArray close("</item>");
    QList<QStringList> releases;
    forEachMarkedSection(feed, open, [&](qsizetype start, qsizetype end) {
        // The closing marker is looked for in the item's own section only: searched for
        // to the end of the feed, every item without one would scan all that follows it.
        const QByteArrayView section = QByteArrayView(feed).sliced(start, end - start);
        const qsizetype closing = section.indexOf(close);
        // An item without a closing marker is decoded to the end of its section.
        const QByteArray record =
            QVCrypto::Decode(section.first(closing >= 0 ? closing : section.size()).toByteArray(), QByteArray());
        // Empty fields are kept, so the unused one still counts towards the eight; a "|" inside
        // the notes would make nine and drop the item.
        const QStringList fields = QString::fromUtf8(record).split(QLatin1Char('|'));
        if (fields.size() == FieldCount)
            releases.append(fields);
    });
    return releases;
}

bool Fits(const QStringList& release, const Target& target) {
    // The size is tested first, as it guards the indexes that follow.
    return release.size() == FieldCount && release[BundleId].compare(target.bundleId, Qt::CaseInsensitive) == 0 &&
           release[Platform].compare(target.platform, Qt::CaseInsensitive) == 0 &&
           LeadingNumber::Whole(release[Version]) > target.appVersion &&
           LeadingNumber::Whole(release[MinSystem]) <= target.systemVersion;
}

std::optional<QStringList> Choose(const QByteArray& feed, const Target& target) {
    std::optional<QStringList> candidate;
    for (const QStringList& release : Releases(feed)) {
        if (!Fits(release, target))
            continue;
        // Strictly greater, so a later release of equal version doesn't replace the earlier one.
        if (!candidate || LeadingNumber::Whole(release[Version]) > LeadingNumber::Whole((*candidate)[Version]))
            candidate = release;
    }
    return candidate;
}

std::optional<QString> InstallerFileName(const QString& link) {
    // Only the address's path names the file: a query or a fragment is no part of the
    // name, and either may hold a "/" of its own.
    QStringView address(link);
    if (const qsizetype fragment = address.indexOf(QLatin1Char('#')); fragment >= 0)
        address.truncate(fragment);
    if (const qsizetype query = address.indexOf(QLatin1Char('?')); query >= 0)
        address.truncate(query);
    // With a host and no path, the text after the last "/" would be the host, taken for a file
    // name.
    if (QUrl(address.toString()).path().isEmpty())
        return std::nullopt;
    // Cut from the link's text, not from the decoded path, so a percent escape stays as written
    // and can't turn into a "/".
    const QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1).toString();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return std::nullopt;
    return name;
}

bool IsSecureLink(const QString& link) {
    // Strict mode makes a malformed link invalid, where the default mode would try to repair it.
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !url.host().isEmpty();
}

bool ChecksumMatches(const QByteArray& fileHash, const QString& expected) {
    // The hash is compared as text: the caller passes it in the written form the check sum has,
    // not as raw digest bytes.
    return !expected.isEmpty() && QString::fromLatin1(fileHash).compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace UpdateFeed
