/*
 * Deciphers a version-3 database and turns its sections into record texts of the current form.
 * DecodeDBV3 undoes two masking layers to get the plain text; HasMarker then tells whether the
 * header is the expected one, UsableRecords splits out the records, and RecordText encodes one of
 * them. Nothing here checks the key: a wrong one shows only in the result.
 */
#include "core/LegacyDatabase.h"

#include "core/DatabaseCipher.h"
#include "core/GlobaleRecords.h"

namespace {
constexpr char kSectionMark = '\x01';
constexpr char kFieldMark = '\x03';
} // namespace

namespace LegacyDatabase {

quint16 SeedOf(uchar m0, uchar m1, const QByteArray& key) {
    // The key needs at least two bytes. For a key that begins "*a" the mask is 42 + 256 * 97 + 257
    // = 25131 (0x622B).
    const quint32 mask = (uchar(key.at(0)) + 256u * uchar(key.at(1)) + 257u) & 0xFFFFu;
    return quint16((m0 | (quint32(m1) << 8)) ^ mask);
}

bool HasMarker(const QByteArray& plain) {
    const qsizetype end = plain.indexOf(kSectionMark);
    const QByteArrayList fields = plain.first(end < 0 ? plain.size() : end).split('|');
    return fields.size() >= 3 && fields.at(2) == "FileCheck:OK";
}

QList<QByteArrayList> UsableRecords(const QByteArray& plain) {
    QList<QByteArrayList> out;
    const QByteArrayList sections = plain.split(kSectionMark);
    for (qsizetype i = 2; i < sections.size(); ++i) {
        QByteArrayList fields = sections.at(i).split(kFieldMark);
        // The empty section after a closing mark splits into a single field, so it is dropped here
        // too.
        if (fields.size() < 5 || fields.size() > 7 || fields.at(1).isEmpty())
            continue;
        out.append(std::move(fields));
    }
    return out;
}

QByteArray RecordText(const QByteArrayList& fields) {
    QByteArray text = Globale::QVField(QStringLiteral("TP1"));
    // Six bars are written whatever the number of fields, so later fields keep their positions.
    for (qsizetype i = 0; i < 6; ++i) {
        text += '|';
        if (i < fields.size())
            text += fields.at(i).toBase64();
    }
    return text;
}

} // namespace LegacyDatabase

namespace Globale {

QByteArray DecodeDBV3(const QByteArray& data, const QByteArray& key) {
    if (data.size() < 2 || key.size() < 2)
        return {};
    // Taken from data as stored, before the password layer changes the seed bytes in the copy.
    const quint16 seed = LegacyDatabase::SeedOf(uchar(data.at(0)), uchar(data.at(1)), key);
    // The password layer counts its key positions and counter from the seed bytes, as if
    // they had been masked by it too; their result is dropped.
    QByteArray d = data;
    DatabaseCipher::MaskKeyText(d.data(), d.size(), 0, key);
    d.remove(0, 2);
    DatabaseCipher::MaskKeyStream(d.data(), d.size(), 0, seed);
    return d;
}

} // namespace Globale
