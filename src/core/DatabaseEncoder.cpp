/*
 * Collects appended bytes in a piece buffer and, when it is full, masks them, encodes them as
 * Base64, enciphers that text and passes it to the sink. Both position counters run on across
 * pieces, so each continues where the last ended. Call finish once, after the last append, to send
 * the partly filled rest.
 */
#include "core/DatabaseEncoder.h"

#include "core/Base64.h"

#include <algorithm>
#include <cstring>

DatabaseEncoder::DatabaseEncoder(const QByteArray& key, Sink sink)
    : m_key(key), m_sink(std::move(sink)), m_seed(DatabaseCipher::NewSeed()) {
    char* b = m_pieces.bytes();
    // Low byte first: a seed of 0x1234 gives 0x34, then 0x12.
    b[0] = char(m_seed & 0xFF);
    b[1] = char((m_seed >> 8) & 0xFF);
    m_fill = DatabaseCipher::kSeedRoom;
}

bool DatabaseEncoder::append(const char* bytes, qsizetype n) {
    while (n > 0 && m_ok) {
        const qsizetype len = std::min(n, DatabaseCipher::kPieceBytes - m_fill);
        std::memcpy(m_pieces.bytes() + m_fill, bytes, size_t(len));
        m_fill += len;
        bytes += len;
        n -= len;
        if (m_fill == DatabaseCipher::kPieceBytes)
            flush(false);
    }
    return m_ok;
}

bool DatabaseEncoder::finish() {
    return flush(true);
}

bool DatabaseEncoder::flush(bool last) {
    if (!m_ok || (m_fill == 0 && !last))
        return m_ok;
    DatabaseCipher::MaskInner(m_pieces.bytes(), m_fill, m_bytesAt, m_seed, m_key);
    const qsizetype n = Base64::encodeTo(m_pieces.bytes(), m_fill, m_pieces.text());
    DatabaseCipher::EncodeOuter(m_pieces.text(), n, m_textAt);
    m_bytesAt += m_fill;
    m_textAt += n;
    m_fill = 0;
    // Finishing right after a full piece leaves no text, so the sink isn't called.
    if (n > 0 && !m_sink(m_pieces.text(), n))
        m_ok = false;
    return m_ok;
}

namespace Globale {

QByteArray EncodeDB(const QByteArray& plain, const QByteArray& key) {
    if (key.isEmpty())
        return {}; // no key text, no file: callers treat this as a failed save
    QByteArray out;
    // Four characters per three bytes, rounded up: 10 bytes with the seed take 16.
    out.reserve(4 * ((plain.size() + DatabaseCipher::kSeedRoom + 2) / 3));
    DatabaseEncoder encoder(key, [&out](const char* text, qsizetype n) {
        out.append(text, n);
        return true;
    });
    encoder.append(plain.constData(), plain.size());
    encoder.finish();
    return out;
}

} // namespace Globale
