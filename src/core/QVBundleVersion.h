#pragma once

#include <QString>

// The program's version as three texts, worked out once at start-up.
class QVBundleVersion {
public:
    // From the build's own numbers (project version and build number).
    QVBundleVersion();
    // From explicit numbers, as a build without a bundle supplies them.
    QVBundleVersion(int major, int minor, int revision, const QString& build);

    // From the text of a bundle's Info.plist; all three texts stay empty when the
    // text names no version.
    static QVBundleVersion FromInfoPlist(const QString& plistText);
    // From an Info.plist file; all empty when it can't be read.
    static QVBundleVersion FromInfoPlistFile(const QString& path);

    QString ShortVersion; // "4.2" or "4.2.1"
    QString FullVersion;  // "4.2 (34)": what the user is shown
    QString NonRelease;   // the build number

private:
    struct Empty {};
    explicit QVBundleVersion(Empty) {}
};
