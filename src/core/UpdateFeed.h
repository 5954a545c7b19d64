#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reading the update feed and choosing the release to offer. Pure functions over the
// bytes the server sent: no file, network or window is touched here.
//
// The feed holds one release per "<item>" ... "</item>" chunk, each chunk an element
// scrambled with an empty key (QVCrypto::Encode) whose text is eight fields joined by
// "|": bundle identifier, platform, version code, lowest system version code, (unused),
// release notes one per line, installer address, installer check sum.
namespace UpdateFeed {

// Indexes of the fields of a release.
enum Field { BundleId = 0, Platform = 1, Version = 2, MinSystem = 3, Notes = 5, Link = 6, Checksum = 7 };
inline constexpr int FieldCount = 8;

// The version code of a program version: each number written with at least two
// digits, run together and read as one number (4.2.0 gives 40200, 4.1.2 gives 40102).
qint64 AppVersionCode(int major, int minor, int patch);

// The version code of the operating system from the version text it reports: each of
// the first three dot-separated parts becomes exactly two characters (its leading
// number written with at least two digits, cut to the first two), run together
// ("10.13.6" gives 101306, "11.2" 110200, "10.100.1" 101001, a text without numbers 0).
qint64 SystemVersionCode(const QString& versionText);

// A version code as dotted text: 040300 gives "4.3.0", 4 gives "0.0.4"; a code of more
// than six digits keeps its first four and last two digits.
QString VersionText(const QString& code);

// What a release must fit.
struct Target {
    QString bundleId;
    QString platform;
    qint64 appVersion = 0;
    qint64 systemVersion = 0;
};

// The eight fields of every item of the feed that unscrambles to exactly eight
// fields, in the order of the file; items that don't are left out.
QList<QStringList> Releases(const QByteArray& feed);

// True when release (eight fields) is for this program and platform (ignoring letter
// case), newer than the running version and runs on this system version.
bool Fits(const QStringList& release, const Target& target);

// The release to offer: of the fitting ones the newest, the first in the file on a
// tie; nothing when none fits.
std::optional<QStringList> Choose(const QByteArray& feed, const Target& target);

// The name under which the installer at link is stored: the last segment of the
// link's path, unchanged (a query or a fragment is left out). Nothing when that would
// not name a plain file of the download folder (no path, empty, ".", "..", a
// backslash or a NUL character in it).
std::optional<QString> InstallerFileName(const QString& link);

// True when link is a well-formed https address with a host.
bool IsSecureLink(const QString& link);

// True when the hash of the downloaded file equals the release's check sum, ignoring
// letter case. An empty check sum never matches.
bool ChecksumMatches(const QByteArray& fileHash, const QString& expected);

} // namespace UpdateFeed
