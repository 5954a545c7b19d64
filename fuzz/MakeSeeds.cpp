// Writes the seed corpora of the fuzz targets with the program's own writers:
//     fuzz_make_seeds <corpus folder>
// The seeds are committed; run this again only when a format changes.

#include "FuzzTarget.h"
#include "RestoreFuzzing.h"

#include "core/Globale.h"
#include "core/HelpFile.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Set by main before the seed functions run; every seed is written below this folder.
QString g_root;

// Each target has a folder of its own with one file per seed. A seed of the same name is replaced,
// while files under other names stay, so a renamed seed leaves its old file behind.
void seed(const QString& target, const QString& name, const QByteArray& bytes) {
    const QString folder = g_root + u'/' + target;
    QDir().mkpath(folder);
    Fuzz::writeScratchFile(folder + u'/' + name, bytes);
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray readWhole(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The values include a |, a line break, a tab and characters beyond Latin-1, so the seeds carry
// text that separators and encodings must cope with. databaseSeeds uses the first three records by
// index, so keep at least three.
QList<VaultRecord> sampleRecords() {
    return {
        {"TP1", "1765540000", "Bank", "jeanne.d", "s3cr3t|pass", "https://bank.example/login", "two lines\nof notes"},
        {"TP2", "1765540001", "Visa ée", "4970 1234 5678 9012", "123", "0921", {}},
        {"TP3", "1765540002", "Éditeur ✓", "ABCD-EFGH", "Owner", "owner@example.org", "licence"},
        {"TP4", "1765540003", "Note", "texte\tlibre 🔑", {}, {}, {}},
    };
}

void databaseSeeds() {
    const QString path = Fuzz::scratchPath(QStringLiteral("seed"));
    Globale::DataPath = path;
    Globale::UserPass = Fuzz::seedKeyText();
    // Each list yields two seeds: the enciphered file as SubSave writes it to DataPath, and the
    // plain content deciphered from that same file.
    const auto save = [&](const QString& name, const QByteArrayList& elements) {
        Globale::ListData = elements;
        if (!Globale::SubSave())
            qFatal("can't save a seed database");
        const QByteArray stored = readWhole(path);
        seed(QStringLiteral("database_file"), name, stored);
        seed(QStringLiteral("database_content"), name, Globale::DecodeDB(stored, Globale::UserPass));
    };
    save(QStringLiteral("empty"), {});
    QByteArrayList elements;
    for (const VaultRecord& r : sampleRecords())
        elements.append(r.toElement());
    save(QStringLiteral("four-kinds"), elements);
    // Saves whatever list SubCreateNewDB leaves in ListData; save then assigns that list to
    // itself, which changes nothing.
    Globale::SubCreateNewDB();
    save(QStringLiteral("new-database"), Globale::ListData);

    seed(QStringLiteral("database_content"), QStringLiteral("wrong-check-sum"),
         "FileCheck:" + QByteArray(64, '0') + '\x01' + elements[0] + '\x01' + elements[1]);
    // One real record among three blank sections: a space before it and two empty ones after it.
    // The check sum covers the real record alone.
    seed(QStringLiteral("database_content"), QStringLiteral("blank-sections"),
         "FileCheck:" + QVCrypto::Hash(elements[2]) + "\x01 \x01" + elements[2] + "\x01\x01");
}

void scramblerSeeds() {
    const QList<VaultRecord> records = sampleRecords();
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray text = records[i].toText();
        // The first byte gives the length of the key that follows it, so zero means that the
        // element comes straight after.
        seed(QStringLiteral("record_scrambler"), QStringLiteral("element-%1").arg(i + 1),
             '\0' + QVCrypto::Encode(text, {}));
        // The keys are 10, 25, 40 and 55 bytes long. The length byte is taken from the key
        // actually cut, so it stays right even if the key text is shorter.
        const QByteArray key = Fuzz::seedKeyText().left(10 + 15 * i);
        seed(QStringLiteral("record_scrambler"), QStringLiteral("keyed-%1").arg(i + 1),
             char(key.size()) + key + QVCrypto::Encode(text, key));
    }
    // The length byte is taken modulo 80 here, so it equals the key's length only when that is
    // below 80.
    seed(QStringLiteral("record_scrambler"), QStringLiteral("key-text"),
         char(Globale::FixedKeyText().size() % 80) + Globale::FixedKeyText() + Fuzz::seedKeyText());
}

void recordTextSeeds() {
    const QList<VaultRecord> records = sampleRecords();
    for (int i = 0; i < records.size(); ++i)
        seed(QStringLiteral("record_text"), QStringLiteral("kind-%1").arg(i + 1), records[i].toText());
    seed(QStringLiteral("record_text"), QStringLiteral("empty-fields"), VaultRecord{}.toText());
}

void settingsSeeds() {
    const QString path = Fuzz::scratchPath(QStringLiteral("settings"));
    QVConfig::Init(path);
    // A fixed rectangle keeps the default sizes the same on any machine, whatever its screen.
    QVConfig::SetDefaults(QRect(0, 27, 1920, 1053));
    seed(QStringLiteral("settings_file"), QStringLiteral("defaults"), QVConfig::ToText());
    // Read back once, the numbers are reals; add the kinds of value other windows store.
    QVConfig::FromText(QString::fromUtf8(QVConfig::ToText()));
    QVConfig::SetValue(QStringLiteral("InverseSortOrder"), true);
    QVConfig::SetValue(QStringLiteral("LastBackupFolder"), QStringLiteral("/home/jeanne/Sauvegardes été"));
    QVConfig::SetValue(QStringLiteral("Nothing"), QVariant());
    seed(QStringLiteral("settings_file"), QStringLiteral("after-a-run"), QVConfig::ToText());
    // Written by hand as lines of name, space and value; the last value itself contains a space.
    seed(QStringLiteral("settings_file"), QStringLiteral("entries"),
         "MainWidth 1000\nShowRecInfo false\nLastBackupFolder /tmp/x y\n");
}

void rtfSeeds() {
    const QByteArray document =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1"
        "{\\fonttbl{\\f0\\fswiss Helvetica;}{\\f1\\fmodern Courier;}}"
        "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green30\\blue30;}"
        "{\\*\\generator none;}{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}"
        "\\pard\\qc\\sb120\\sa60\\f0\\fs28\\b Titre\\b0\\par"
        "\\pard\\ql\\li360\\ri120\\fi-180\\fs22 Un \\i texte\\i0 , \\ul soulign\\'e9\\ulnone , \\strike "
        "barr\\'e9\\strike0 ,"
        " x\\super 2\\nosupersub  et H\\sub 2\\nosupersub O.\\line \\cf2 Rouge\\cf0\\tab \\f1 code\\f0\\par"
        "\\pard\\qj \\u8364? \\u-10179?\\u-8704? \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote "
        "\\{ \\} \\\\ \\~\\-\\_\\plain fin.\\par}";
    // The first byte tells the form of the text: 0 for 8-bit characters, 1 for UTF-16 in the
    // machine's byte order, two bytes per character.
    seed(QStringLiteral("rtf_document"), QStringLiteral("features"), '\0' + document);
    const QString wide = QString::fromLatin1(document);
    seed(QStringLiteral("rtf_document"), QStringLiteral("features-utf16"),
         '\1' + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2));
    // The length is given because the text starts with a zero byte, where a plain conversion from
    // the literal would stop.
    seed(QStringLiteral("rtf_document"), QStringLiteral("plain-text"),
         QByteArray("\0Not RTF: {\\b shown as is}\n", 28));
}

// The start of each of our guides (a whole guide is tens of kilobytes), and the RTF texts
// of its first topics for the converter.
void helpSeeds() {
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("fr")}) {
        const QString guide =
            QString::fromUtf8(readWhole(QStringLiteral(CORVANE_RESOURCES "/help/help_%1.xml").arg(language)));
        // Stops at the fourth <key>, so the seed holds what comes before it, three topics. With
        // fewer than four, cut becomes -1 and left(-1) returns the whole guide.
        qsizetype cut = 0;
        for (int topic = 0; topic < 4 && cut >= 0; ++topic)
            cut = guide.indexOf(QStringLiteral("<key>"), cut + 1);
        seed(QStringLiteral("help_topics"), QStringLiteral("guide-") + language, guide.left(cut).toUtf8());
        const QList<HelpFile::Topic> topics = HelpFile::Cut(guide.left(cut));
        for (int i = 0; i < topics.size() && i < 2; ++i)
            seed(QStringLiteral("rtf_document"), QStringLiteral("guide-%1-%2").arg(language).arg(i + 1),
                 '\0' + topics[i].text.toLatin1());
    }
    // Broken marker orders: a key and an items part that are never closed, and an empty key at the
    // end.
    seed(QStringLiteral("help_topics"), QStringLiteral("markers"),
         "head<key>no end<items>open<key>T</key><items>a</items><items>b<key></key>");
}

// A feed as the server sends it (each release scrambled between item tags), and the same
// releases in plain text for the target's second form.
void updateFeedSeeds() {
    // Neighbouring literals join, so these are four releases and the commas matter. The last
    // repeats the version of the second, with the letter case of its first two fields changed.
    const QByteArrayList releases = {
        "com.quilorsoftware.corvane|Linux|040100|100000||Older\nfixes|https://downloads.example/corvane_4.1.0.deb|"
        "0A1B2C",
        "com.quilorsoftware.corvane|Linux|040300|110000||Faster search\nNew help|"
        "https://downloads.example/corvane_4.3.0.deb|9F8E7D6C5B4A",
        "com.quilorsoftware.corvane|Mac|050000|100000||Other system|https://downloads.example/corvane.dmg|11",
        "COM.QUILORSOFTWARE.CORVANE|linux|040300|110000||Same version, later in the file|"
        "https://downloads.example/../x|22",
    };
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n";
    for (const QByteArray& r : releases)
        feed += "<item>" + QVCrypto::Encode(r, {}) + "</item>\n";
    feed += "</channel></rss>\n";
    seed(QStringLiteral("update_feed"), QStringLiteral("feed"), '\0' + feed);
    // Releases contain line breaks, so \x1e separates them instead.
    seed(QStringLiteral("update_feed"), QStringLiteral("releases"), '\1' + releases.join('\x1e'));
}

// Restores of backups and of version-3 files: probe, merge and replace (bits 1 and 2 of
// the first byte), of the file as it lies on disk or of its plain content (bit 0).
void restoreSeeds() {
    QByteArrayList elements;
    for (const VaultRecord& r : sampleRecords())
        elements.append(r.toElement());
    elements.append(Fuzz::restoreStartList().first()); // a designation the vault has
    const QByteArray content = "FileCheck:" + QVCrypto::HashOfParts(elements) + '\x01' + elements.join('\x01');
    const QByteArray key = Fuzz::seedKeyText();
    const QByteArray legacyKey = Globale::LegacyKeyOf(key);
    // Six fields is the usual count. The others have seven, five with an empty designation, and
    // three.
    const QList<QByteArrayList> records3 = {
        {"1165540000", "Bank", "jeanne", "pass", "https://bank.example", ""},
        {"1165540001", "Forum \xc3\xa9t\xc3\xa9", "moi", "abc", "", "remark", "seventh"},
        {"1165540002", "", "no designation", "x", "y"},
        {"1165540003", "Short", "only four"},
    };
    QByteArray plain3 = "3.0|1765540000|FileCheck:OK\x01unused";
    for (const QByteArrayList& fields : records3)
        plain3 += '\x01' + fields.join('\x03');
    const char* modes[] = {"probe", "merge", "replace"};
    // m << 1 gives 0, 2 and 4 for probe, merge and replace; setting bit 0 for plain content makes
    // them 1, 3 and 5.
    for (int m = 0; m < 3; ++m) {
        const char flags = char(m << 1);
        seed(QStringLiteral("backup_restore"), QStringLiteral("content-%1").arg(modes[m]), (flags | 1) + content);
        seed(QStringLiteral("backup_restore"), QStringLiteral("file-%1").arg(modes[m]),
             flags + Globale::EncodeDB(content, key));
        // Two chars joined with + would be added as numbers, so the first byte starts out as a
        // QByteArray. The second byte is 40 to 42 here and 0 in the file form, where that number
        // goes to version3File instead.
        seed(QStringLiteral("version3_file"), QStringLiteral("plain-%1").arg(modes[m]),
             QByteArray(1, char(flags | 1)) + char(40 + m) + plain3);
        seed(QStringLiteral("version3_file"), QStringLiteral("file-%1").arg(modes[m]),
             QByteArray(1, flags) + char(0) + Fuzz::version3File(plain3, char(40 + m), legacyKey));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    // Must come before the calls below, since seed builds its paths from it.
    g_root = QString::fromLocal8Bit(argv[1]);
    databaseSeeds();
    scramblerSeeds();
    recordTextSeeds();
    settingsSeeds();
    rtfSeeds();
    helpSeeds();
    updateFeedSeeds();
    restoreSeeds();
    return 0;
}
