/*
 * Checks how QVBundleVersion turns version numbers into its three texts, ShortVersion, NonRelease
 * and FullVersion. The numbers come from the text of an Info.plist, from a file path or from the
 * constructor. The plist helper builds the text for the data rows, and FullVersion is expected as
 * the short version with the build in brackets, unless the two are the same.
 */
#include "TestMain.h"
#include "core/QVBundleVersion.h"

class tst_QVBundleVersion : public QObject {
    Q_OBJECT

    static QString plist(const QString& version, const QString& shortVersion = QString()) {
        QString text = QStringLiteral("<?xml version=\"1.0\"?><plist><dict>"
                                      "<key>CFBundleName</key><string>Corvane</string>");
        // A null text leaves its key out altogether, which is how the rows tell an absent entry
        // from an empty one.
        if (!shortVersion.isNull())
            text += QStringLiteral("<key>CFBundleShortVersionString</key><string>") + shortVersion +
                    QStringLiteral("</string>");
        if (!version.isNull())
            text += QStringLiteral("<key>CFBundleVersion</key><string>") + version + QStringLiteral("</string>");
        return text + QStringLiteral("</dict></plist>");
    }

private slots:
    void fromInfoPlist_data();
    void fromInfoPlist();
    void fromOwnNumbers_data();
    void fromOwnNumbers();
    void missingPlistGivesEmptyTexts();
};

void tst_QVBundleVersion::fromInfoPlist_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortVersion");
    QTest::addColumn<QString>("nonRelease");
    QTest::addColumn<QString>("fullVersion");
    // The last part is the build and a third part of 0 is dropped: 4.2.0.3.34 gives 4.2 and 34,
    // and the fourth part, 3, shows up nowhere.
    QTest::newRow("five parts") << plist("4.2.0.3.34") << "4.2" << "34" << "4.2 (34)";
    QTest::newRow("four parts") << plist("4.2.1.34") << "4.2.1" << "34" << "4.2.1 (34)";
    QTest::newRow("build with short string") << plist("34", "4.2") << "4.2" << "34" << "4.2 (34)";
    // With two parts and no short string, the same text serves as version and build, so no
    // brackets are added.
    QTest::newRow("two parts alone") << plist("4.2") << "4.2" << "4.2" << "4.2";
    QTest::newRow("four parts beat the short string") << plist("5.1.0.7", "4.2") << "5.1" << "7" << "5.1 (7)";
    // Spaces go from the ends of the first two parts taken together, not from around the dot
    // between them, hence "4 . 2" followed by ".3".
    QTest::newRow("spaces trimmed") << plist(" 4 . 2 . 3 . 9 ") << "4 . 2.3" << "9" << "4 . 2.3 (9)";
    QTest::newRow("nothing") << plist(QString()) << "" << "" << "";
}

void tst_QVBundleVersion::fromInfoPlist() {
    QFETCH(QString, text);
    const QVBundleVersion v = QVBundleVersion::FromInfoPlist(text);
    // QTEST compares with the named column of the current row, so the expected texts need no
    // QFETCH.
    QTEST(v.ShortVersion, "shortVersion");
    QTEST(v.NonRelease, "nonRelease");
    QTEST(v.FullVersion, "fullVersion");
}

void tst_QVBundleVersion::fromOwnNumbers_data() {
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("fullVersion");
    QTest::newRow("revision 0 is left out") << 0 << "4.2 (34)";
    QTest::newRow("revision shown") << 1 << "4.2.1 (34)";
}

void tst_QVBundleVersion::fromOwnNumbers() {
    QFETCH(int, revision);
    QFETCH(QString, fullVersion);
    const QVBundleVersion v(4, 2, revision, QStringLiteral("34"));
    QCOMPARE(v.FullVersion, fullVersion);
    QCOMPARE(v.NonRelease, QStringLiteral("34"));
    // An object made without arguments must also name a version; the settings file's head is built
    // from it.
    QVERIFY(!QVBundleVersion().FullVersion.isEmpty());
}

void tst_QVBundleVersion::missingPlistGivesEmptyTexts() {
    const QVBundleVersion v = QVBundleVersion::FromInfoPlistFile(QStringLiteral("/nonexistent/Info.plist"));
    QVERIFY(v.ShortVersion.isEmpty() && v.FullVersion.isEmpty() && v.NonRelease.isEmpty());
}

CORVANE_CORE_TEST_MAIN(tst_QVBundleVersion)
#include "tst_QVBundleVersion.moc"
