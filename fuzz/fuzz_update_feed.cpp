// The update feed: cutting it into items, unscrambling them and choosing the release to
// offer. The first byte picks the form of the rest: 0, the feed as a server sends it;
// 1, releases in plain text, separated by the byte 0x1E, that the target scrambles into a feed itself
// (as the feed's maker does), so that the choice sees every kind of field.
#include "FuzzTarget.h"

#include "core/LeadingNumber.h"
#include "core/QVCrypto.h"
#include "core/UpdateFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest = Fuzz::bytesOf(data + 1, size - 1);
    QByteArray feed;
    if (data[0] & 1) {
        feed = "<?xml version=\"1.0\"?><rss><channel>";
        for (const QByteArray& line : rest.split('\x1e'))
            feed += "<item>" + QVCrypto::Encode(line, {}) + "</item>\n";
        feed += "</channel></rss>";
    } else {
        feed = rest;
    }

    const UpdateFeed::Target target{QStringLiteral("com.quilorsoftware.corvane"), QStringLiteral("Linux"),
                                    UpdateFeed::AppVersionCode(4, 2, 0), UpdateFeed::SystemVersionCode("12.4")};
    const QList<QStringList> releases = UpdateFeed::Releases(feed);
    const std::optional<QStringList> chosen = UpdateFeed::Choose(feed, target);

    // The offer is the first of the newest fitting releases; nothing when none fits.
    const QStringList* newest = nullptr;
    for (const QStringList& r : releases) {
        FUZZ_CHECK(r.size() == UpdateFeed::FieldCount);
        if (UpdateFeed::Fits(r, target) && (!newest || LeadingNumber::Whole(r[UpdateFeed::Version]) >
                                                           LeadingNumber::Whole((*newest)[UpdateFeed::Version])))
            newest = &r;
    }
    FUZZ_CHECK(chosen.has_value() == (newest != nullptr));
    if (!chosen)
        return 0;
    FUZZ_CHECK(*chosen == *newest);
    FUZZ_CHECK(UpdateFeed::Fits(*chosen, target));

    // What the download does with the offer's fields.
    UpdateFeed::VersionText((*chosen)[UpdateFeed::Version]);
    UpdateFeed::IsSecureLink((*chosen)[UpdateFeed::Link]);
    UpdateFeed::ChecksumMatches(QVCrypto::Hash(rest).toLower(), (*chosen)[UpdateFeed::Checksum]);
    if (const std::optional<QString> name = UpdateFeed::InstallerFileName((*chosen)[UpdateFeed::Link])) {
        FUZZ_CHECK(!name->isEmpty() && *name != u"." && *name != u"..");
        FUZZ_CHECK(!name->contains(u'/') && !name->contains(u'\\') && !name->contains(QChar(0)));
        FUZZ_CHECK(!name->contains(u'?') && !name->contains(u'#'));
    }
    return 0;
}
