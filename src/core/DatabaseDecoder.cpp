/*
 * Undoes the layers of a stored database from the outside in: outer key, Base64, then the inner
 * masks under the seed found in the first two bytes. decode() carries the seed and both positions
 * from call to call, so pieces must come in file order, while DecodeDB treats the whole text at
 * once. StoredTextLength undoes the outer key alone.
 */
#include "core/DatabaseDecoder.h"

#include "core/Base64.h"

#include <algorithm>
#include <cstring>

DatabaseDecoder::DatabaseDecoder(const QByteArray& key, Consumer consumer)
    : m_key(key), m_consumer(std::move(consumer)) {}

DatabaseDecoder::Result DatabaseDecoder::decode(qsizetype n, bool last) {
    DatabaseCipher::DecodeOuter(m_pieces.text(), n, m_textAt);
    // Characters and bytes are counted apart because the layers run on different positions: a full
    // unpadded piece moves this by 262,144 and m_bytesAt by 196,608.
    m_textAt += n;
    char* b = m_pieces.bytes();
    const qsizetype got = Base64::decodeTo(m_pieces.text(), n, b, last);
    if (got < 0)
        return Result::NotWellFormed;
    qsizetype skip = 0;
    if (m_bytesAt == 0) {
        if (got < DatabaseCipher::kSeedRoom)
            return Result::Done; // no seed: not a database, no content
        m_seed = DatabaseCipher::SeedOf(b, m_key);
        skip = DatabaseCipher::kSeedRoom;
    }
    DatabaseCipher::MaskInner(b + skip, got - skip, m_bytesAt + skip, m_seed, m_key);
    m_bytesAt += got;
    if (got > skip && !m_consumer(b + skip, got - skip))
        return Result::Stopped;
    return Result::Done;
}

namespace Globale {

QByteArray DecodeDB(QByteArray data, const QByteArray& key) {
    if (key.isEmpty() || data.isEmpty())
        return {};
    // Works in the caller's buffer: a database is read once and this is its only copy.
    DatabaseCipher::DecodeOuter(data.data(), data.size(), 0);
    QByteArray d = Base64::decode(data);
    data = QByteArray();
    if (d.size() < DatabaseCipher::kSeedRoom)
        return {}; // no seed: not a database
    const quint32 seed = DatabaseCipher::SeedOf(d.constData(), key);
    DatabaseCipher::MaskInner(d.data() + DatabaseCipher::kSeedRoom, d.size() - DatabaseCipher::kSeedRoom,
                              DatabaseCipher::kSeedRoom, seed, key);
    d.remove(0, DatabaseCipher::kSeedRoom);
    return d;
}

qsizetype StoredTextLength(const QByteArray& stored) {
    char piece[64];
    // Searches backwards in blocks of up to 64, leaving the stored text unchanged: for 100
    // characters, first positions 36 to 99, then 0 to 35.
    for (qsizetype end = stored.size(); end > 0;) {
        const qsizetype n = std::min<qsizetype>(end, qsizetype(sizeof piece));
        std::memcpy(piece, stored.constData() + end - n, size_t(n));
        DatabaseCipher::DecodeOuter(piece, n, end - n);
        for (qsizetype i = n; i > 0; --i) {
            if (Base64::isTextCharacter(piece[i - 1]))
                return end - n + i;
        }
        end -= n;
    }
    return 0;
}

} // namespace Globale
