/*
 * Tests the way from a feed's bytes to an installer that may be used: reading version codes,
 * choosing a release, naming the download, accepting its link and comparing its checksum. The
 * helpers item, rawItem and feed build feeds in memory, and Choose or Releases reads them back, so
 * no network is needed. Choose judges the releases against kRunning, of which choice() replaces
 * only the system version. The other functions are called on plain values. No test changes shared
 * state, so the slots do not depend on their order.
 */
#include "TestMain.h"
#include "core/QVCrypto.h"
#include "core/UpdateFeed.h"

#include <chrono>
#include <future>
#include <thread>

// The feeds here are built the way the release tooling builds them: each release's
// eight fields joined by "|", scrambled with an empty key, between "<item>" markers.

namespace {

// The running program is 4.2.0 (40200) on system 12 (120000). The default minimum system of
// item(), 100000, lies below that, so a release built with defaults fits unless its version is not
// newer.
const UpdateFeed::Target kRunning{QStringLiteral("com.quilorsoftware.corvane"), QStringLiteral("Linux"), 40200, 120000};

QByteArray item(const QString& version, const QString& minSystem = QStringLiteral("100000"),
                const QString& bundle = QStringLiteral("com.quilorsoftware.corvane"),
                const QString& platform = QStringLiteral("Linux")) {
    // The order of these values is the feed's field order, which UpdateFeed::Version, Notes and
    // Link index. Moving one here would make the tests read another field under the same name.
    const QStringList fields{bundle,
                             platform,
                             version,
                             minSystem,
                             QStringLiteral("x"),
                             "Note " + version,
                             "https://dl.example/corvane-" + version + ".deb",
                             QStringLiteral("AB12")};
    // The closing marker and line break are eight bytes and the opening marker is six. Tests that
    // cut an item with chopped(8) or mid(6) rely on these lengths.
    return "<item>" + QVCrypto::Encode(fields.join(QLatin1Char('|')).toUtf8(), QByteArray()) + "</item>\n";
}

// Takes the whole field text as it is, so a test can give a wrong number of fields, empty ones or
// surrounding spaces, which item() cannot produce. No line break follows the closing marker.
QByteArray rawItem(const QString& text) {
    return "<item>" + QVCrypto::Encode(text.toUtf8(), QByteArray()) + "</item>";
}

QByteArray feed(const QByteArrayList& items) {
    return "<?xml version=\"1.0\"?>\n<rss><channel>\n" + items.join() + "</channel></rss>\n";
}

} // namespace

class tst_UpdateFeed : public QObject {
    Q_OBJECT

private slots:
    void appVersionCode_data();
    void appVersionCode();
    void systemVersionCode_data();
    void systemVersionCode();
    void versionText_data();
    void versionText();
    void choice_data();
    void choice();
    void itemsAreCutAtTheirMarkers();
    void releaseKeepsItsFieldsUntrimmed();
    void unclosedItemsAreCutInOnePass();
    void installerFileName_data();
    void installerFileName();
    void onlyHttpsLinksAreFetched_data();
    void onlyHttpsLinksAreFetched();
    void checksumComparison_data();
    void checksumComparison();
    void damagedFeedsNeverCrash();
};

void tst_UpdateFeed::appVersionCode_data() {
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<qint64>("code");
    QTest::newRow("4.2.0") << 4 << 2 << 0 << qint64(40200);
    QTest::newRow("4.1.2") << 4 << 1 << 2 << qint64(40102);
    QTest::newRow("10.0.0") << 10 << 0 << 0 << qint64(100000);
    // The parts are put side by side as digits, the later ones padded to at least two: 1, 100 and
    // 02 give 110002. Adding 1 * 10000 + 100 * 100 + 2 would give 20002 instead.
    QTest::newRow("part above 99 keeps its digits") << 1 << 100 << 2 << qint64(110002);
}

void tst_UpdateFeed::appVersionCode() {
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(qint64, code);
    QCOMPARE(UpdateFeed::AppVersionCode(major, minor, patch), code);
}

void tst_UpdateFeed::systemVersionCode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("code");
    QTest::newRow("three parts") << "10.13.6" << qint64(101306);
    // Each part after the first takes two digits and a missing one counts as 00, so 11.2 becomes
    // 11, 02, 00.
    QTest::newRow("two parts") << "11.2" << qint64(110200);
    QTest::newRow("one part (Debian)") << "12" << qint64(120000);
    // Unlike in AppVersionCode, a long part is shortened here: 10, 100, 1 is read as 10, 10, 01
    // and gives 101001, so the code keeps six digits.
    QTest::newRow("part of three digits cut to two") << "10.100.1" << qint64(101001);
    QTest::newRow("trailing line break") << "11.2\n" << qint64(110200);
    // Only the digits at the start of a part count: "04rc" is read as 04, and the part after the
    // next dot still follows as 01.
    QTest::newRow("suffix after digits") << "22.04rc.1" << qint64(220401);
    QTest::newRow("not a number") << "unknown" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
}

void tst_UpdateFeed::systemVersionCode() {
    QFETCH(QString, text);
    QFETCH(qint64, code);
    QCOMPARE(UpdateFeed::SystemVersionCode(text), code);
}

void tst_UpdateFeed::versionText_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("five digits") << "40102"
                                 << "4.1.2";
    // A feed may write the code with or without the leading zero; both forms must read as the same
    // version.
    QTest::newRow("leading zero") << "040102"
                                  << "4.1.2";
    QTest::newRow("040300") << "040300"
                            << "4.3.0";
    QTest::newRow("100000") << "100000"
                            << "10.0.0";
    // A short code is filled from the left, so a single digit is the patch number: 4 is read as
    // 000004.
    QTest::newRow("one digit") << "4"
                               << "0.0.4";
    QTest::newRow("not a number") << "beta"
                                  << "0.0.0";
    QTest::newRow("digits then letters") << "40300b"
                                         << "4.3.0";
    // Of 1020304 the first two pairs, 10 and 20, are major and minor, the last two digits, 04, are
    // the patch, and the 3 between them is left out.
    QTest::newRow("seven digits drop the fifth") << "1020304"
                                                 << "10.20.4";
}

void tst_UpdateFeed::versionText() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QCOMPARE(UpdateFeed::VersionText(code), text);
}

void tst_UpdateFeed::choice_data() {
    QTest::addColumn<QByteArray>("feedBytes");
    QTest::addColumn<qint64>("systemVersion");
    QTest::addColumn<QString>("offered"); // version field of the offered release, "" for none

    const qint64 sys = 101306; // system 10.13.6
    QTest::newRow("minimum below the system") << feed({item("040201", "101300")}) << sys << "040201";
    // The minimum is inclusive: a system of exactly that version gets the release, and one more
    // (101307 in the next row) excludes it.
    QTest::newRow("minimum equal to the system") << feed({item("040201", "101306")}) << sys << "040201";
    QTest::newRow("minimum above the system") << feed({item("040201", "101307")}) << sys << "";
    QTest::newRow("system 11.2, minimum 110000") << feed({item("040201", "110000")}) << qint64(110200) << "040201";
    QTest::newRow("system 11.2, minimum 110201") << feed({item("040201", "110201")}) << qint64(110200) << "";
    // A minimum without digits does not hold a release back, whereas a version without digits, as
    // in "next" below, is never offered.
    QTest::newRow("minimum not a number fits") << feed({item("040201", "any")}) << sys << "040201";
    QTest::newRow("same version as running") << feed({item("040200")}) << sys << "";
    QTest::newRow("older version") << feed({item("040105")}) << sys << "";
    QTest::newRow("version not a number") << feed({item("next")}) << sys << "";
    // The version comes back as the feed wrote it: 40300 is compared as a number with 40200, but
    // the returned field gets no leading zero.
    QTest::newRow("written without leading zero") << feed({item("40300")}) << sys << "40300";
    // The newest stands in the middle, so taking either the first or the last fitting release
    // would fail.
    QTest::newRow("newest wins") << feed({item("040300"), item("040500"), item("040400")}) << sys << "040500";
    QTest::newRow("other bundle") << feed({item("040900", "0", "com.example.other")}) << sys << "";
    QTest::newRow("other platform") << feed({item("040900", "0", "com.quilorsoftware.corvane", "macOS")}) << sys << "";
    QTest::newRow("letter case of bundle and platform")
        << feed({item("040300", "0", "COM.QuilorSoftware.Corvane", "LINUX")}) << sys << "040300";
    // Releases of other programs must be left out before the newest is picked. If 040900 were
    // picked first and then rejected, nothing would be offered although 040300 fits.
    QTest::newRow("other bundle newer, ours older")
        << feed({item("040900", "0", "com.example.other"), item("040300")}) << sys << "040300";
    // Exactly eight fields make a release. One fewer, or one more as in the next row, drops the
    // whole item even though its first seven fields fit.
    QTest::newRow("seven fields") << feed({rawItem("com.quilorsoftware.corvane|Linux|040300|0|x|n|https://a/b")}) << sys
                                  << "";
    QTest::newRow("nine fields") << feed(
                                        {rawItem("com.quilorsoftware.corvane|Linux|040300|0|x|n|https://a/b|AB|extra")})
                                 << sys << "";
    // An item that cannot be decoded is skipped and does not end the reading of the feed.
    QTest::newRow("first undecodable, second fits")
        << feed({"<item>not a scrambled element</item>", item("040300")}) << sys << "040300";
    // mid(6) takes off the opening marker so that it can be put back with a space after it. The
    // data must start right behind the marker; the space is not trimmed, and the item is lost.
    QTest::newRow("space before the data") << feed({"<item> " + item("040300").mid(6)}) << sys << "";
    QTest::newRow("error page") << QByteArray("<html><body><h1>404 Not Found</h1></body></html>") << sys << "";
    QTest::newRow("empty file") << QByteArray() << sys << "";
    QTest::newRow("no item") << feed({}) << sys << "";
}

void tst_UpdateFeed::choice() {
    QFETCH(QByteArray, feedBytes);
    QFETCH(qint64, systemVersion);
    QFETCH(QString, offered);
    UpdateFeed::Target target = kRunning;
    target.systemVersion = systemVersion;
    const std::optional<QStringList> chosen = UpdateFeed::Choose(feedBytes, target);
    // No offer is compared as an empty string, which is how the rows write it. The two cannot be
    // confused here, since no row expects a release with an empty version.
    QCOMPARE(chosen ? (*chosen)[UpdateFeed::Version] : QString(), offered);
}

void tst_UpdateFeed::itemsAreCutAtTheirMarkers() {
    // Two fitting releases of equal version: the first stays. The second has no
    // closing marker and is read to the end of the text; the first is followed by
    // text outside any item.
    const QByteArray first =
        rawItem(QStringLiteral("com.quilorsoftware.corvane|Linux|040300|0||First|https://dl.example/first.deb|AB"));
    // The junk item has both markers but does not decode, so it must not appear among the
    // releases. chopped(8) removes the second release's closing marker and line break.
    const QByteArray text = "header <item>junk</item>" + first + "between" + item("040300").chopped(8);
    const std::optional<QStringList> chosen = UpdateFeed::Choose(text, kRunning);
    QVERIFY(chosen);
    QCOMPARE((*chosen)[UpdateFeed::Notes], QStringLiteral("First"));
    const QList<QStringList> releases = UpdateFeed::Releases(text);
    // Releases lists both 4.3.0 entries in feed order; dropping the equal one is left to Choose.
    QCOMPARE(releases.size(), 2);
    QCOMPARE(releases[1][UpdateFeed::Link], QStringLiteral("https://dl.example/corvane-040300.deb"));
}

void tst_UpdateFeed::releaseKeepsItsFieldsUntrimmed() {
    const QString text =
        QStringLiteral("com.quilorsoftware.corvane|Linux|040300|0|| Fix A\nFix B\n|https://h/é.deb|ab");
    const QList<QStringList> releases = UpdateFeed::Releases(rawItem(text));
    QCOMPARE(releases.size(), 1);
    // split keeps empty parts, so the empty fifth field counts. The spaces and line breaks around
    // the notes and the accented letter in the link have to come back unchanged as well.
    QCOMPARE(releases[0], text.split(QLatin1Char('|')));
}

void tst_UpdateFeed::unclosedItemsAreCutInOnePass() {
    // 4 MB of items without a closing marker, the most a server may send, on each side
    // of one release. Looking for each item's end beyond the item itself would scan the
    // rest of the feed for every item, for hours; one pass over the feed takes well under
    // a second. The feed is cut on a thread of its own, so that a scan gone quadratic
    // fails here within seconds rather than at the test runner's time limit; the limit
    // leaves room for the sanitizer build on a machine busy with other tests.
    const QByteArray unclosed = QByteArray("<item>").repeated(4 * 1024 * 1024 / 6);
    const QByteArray text = feed({unclosed, item("040300"), unclosed});
    // The text is captured by value because the thread may outlive this function: when the time
    // limit fails the test, the function returns while the search still runs.
    std::packaged_task<std::optional<QStringList>()> choose([text] { return UpdateFeed::Choose(text, kRunning); });
    // The future has to be taken before the task is moved into the thread, as the moved-from task
    // no longer holds the shared state.
    std::future<std::optional<QStringList>> choice = choose.get_future();
    // Detached, since a join would wait for a slow search to finish and defeat the limit. The
    // future of a packaged_task does not wait in its destructor either, unlike one from
    // std::async.
    std::thread(std::move(choose)).detach();
    QVERIFY2(choice.wait_for(std::chrono::seconds(20)) == std::future_status::ready,
             "the feed is not cut within 20 seconds");
    // The result is ready at this point, so get() returns at once; it may be called only once.
    const std::optional<QStringList> chosen = choice.get();
    QVERIFY(chosen);
    QCOMPARE((*chosen)[UpdateFeed::Version], QStringLiteral("040300"));
}

void tst_UpdateFeed::installerFileName_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name"); // "" when refused
    QTest::newRow("plain") << "https://dl.example/r/installer-4.3.0.deb"
                           << "installer-4.3.0.deb";
    QTest::newRow("query left out") << "https://dl.example/get?id=7"
                                    << "get";
    // Query and fragment must be cut off before the last slash is looked for. The other way round,
    // the name here would be evil.desktop.
    QTest::newRow("fragment left out") << "https://dl.example/c.deb#/evil.desktop"
                                       << "c.deb";
    QTest::newRow("query holding a path") << "https://dl.example/c.deb?next=/x/evil.desktop"
                                          << "c.deb";
    QTest::newRow("fragment after a query") << "https://dl.example/r/c.deb?a=1#/b/evil.desktop"
                                            << "c.deb";
    QTest::newRow("query without a name") << "https://dl.example/r/?f=c.deb"
                                          << "";
    // The last slash belongs to the scheme's double slash, so the host name would be taken for a
    // file name unless this is refused.
    QTest::newRow("host without a path") << "https://dl.example"
                                         << "";
    QTest::newRow("host and a query") << "https://dl.example?f=c.deb"
                                      << "";
    // The name is not percent-decoded, so an escape cannot turn into another character, such as a
    // slash, after the name has been cut out.
    QTest::newRow("escapes stay") << "https://dl.example/a%20b.deb"
                                  << "a%20b.deb";
    QTest::newRow("ends in slash") << "https://dl.example/r/"
                                   << "";
    QTest::newRow("empty") << ""
                           << "";
    // The names "." and ".." stand for directories and a backslash separates directories on
    // Windows, so none of these may come out as a file name.
    QTest::newRow("dot") << "https://dl.example/."
                         << "";
    QTest::newRow("dot dot") << "https://dl.example/.."
                             << "";
    QTest::newRow("backslash") << "https://dl.example/..\\..\\x.deb"
                               << "";
    QTest::newRow("no slash at all") << "corvane.deb"
                                     << "corvane.deb";
}

void tst_UpdateFeed::installerFileName() {
    QFETCH(QString, link);
    QFETCH(QString, name);
    // A refused link gives no value, which is turned into the empty string the rows use. The test
    // therefore does not tell a missing value from an empty name.
    QCOMPARE(UpdateFeed::InstallerFileName(link).value_or(QString()), name);
}

void tst_UpdateFeed::onlyHttpsLinksAreFetched_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("secure");
    QTest::newRow("https") << "https://dl.example/a.deb" << true;
    QTest::newRow("upper-case scheme") << "HTTPS://dl.example/a.deb" << true;
    QTest::newRow("http") << "http://dl.example/a.deb" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    // The scheme alone is not enough: with three slashes the host is empty and the link is
    // refused.
    QTest::newRow("no host") << "https:///a.deb" << false;
    QTest::newRow("relative") << "a.deb" << false;
}

void tst_UpdateFeed::onlyHttpsLinksAreFetched() {
    QFETCH(QString, link);
    QFETCH(bool, secure);
    QCOMPARE(UpdateFeed::IsSecureLink(link), secure);
}

void tst_UpdateFeed::checksumComparison_data() {
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("matches");
    const QString hash = QString::fromLatin1(QVCrypto::Hash("installer"));
    QTest::newRow("same") << hash << true;
    // The letter case of the hexadecimal digits does not count, but the whole length does: the
    // first ten characters alone, in the last row, are no match.
    QTest::newRow("lower case") << hash.toLower() << true;
    QTest::newRow("other") << QString::fromLatin1(QVCrypto::Hash("other")) << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("prefix") << hash.left(10) << false;
}

void tst_UpdateFeed::checksumComparison() {
    QFETCH(QString, expected);
    QFETCH(bool, matches);
    QCOMPARE(UpdateFeed::ChecksumMatches(QVCrypto::Hash("installer"), expected), matches);
    // Two empty values are equal, yet they must not match: otherwise a release without a checksum
    // would be accepted when no hash was computed.
    QVERIFY(!UpdateFeed::ChecksumMatches(QByteArray(), QString()));
}

void tst_UpdateFeed::damagedFeedsNeverCrash() {
    const QByteArray good = feed({item("040300"), item("040400")});
    // The step of 7 keeps the run short while the cuts and changed bytes still fall in markers, in
    // scrambled data and in the text between.
    for (qsizetype cut = 0; cut < good.size(); cut += 7) {
        QByteArray damaged = good.left(cut);
        UpdateFeed::Choose(damaged, kRunning);
        damaged = good;
        // XOR with a value other than zero always changes the byte. Writing through the index
        // detaches the copy, so good stays whole for the next round.
        damaged[cut] = char(damaged[cut] ^ 0x5a);
        const std::optional<QStringList> chosen = UpdateFeed::Choose(damaged, kRunning);
        // Damage outside the items can leave a release readable, so an offer is no failure here;
        // if there is one, it must have all its fields, since callers index them.
        if (chosen)
            QCOMPARE(chosen->size(), UpdateFeed::FieldCount);
    }
    // Opening markers inside an item, a closing marker too many and an item that ends with the
    // text, all in one feed.
    UpdateFeed::Choose("<item><item></item></item><item>", kRunning);
}

CORVANE_CORE_TEST_MAIN(tst_UpdateFeed)
#include "tst_UpdateFeed.moc"
