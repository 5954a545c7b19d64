#pragma once

#include "core/DatabaseCipher.h"

#include <QByteArray>

#include <functional>

// Enciphers a database's content as it is appended, under a fresh seed, and hands the
// stored text to a sink one piece at a time. The pieces joined are the text
// Globale::EncodeDB gives for the whole content; nothing of the size of the file is
// ever held.
class DatabaseEncoder {
public:
    // Takes a piece of stored text; false stops the encoding.
    using Sink = std::function<bool(const char* text, qsizetype n)>;

    // key must not be empty.
    DatabaseEncoder(const QByteArray& key, Sink sink);

    // False once the sink has refused a piece.
    bool append(const char* bytes, qsizetype n);
    bool append(const QByteArray& bytes) { return append(bytes.constData(), bytes.size()); }
    // Hands over the last piece; false when the sink refused any piece.
    bool finish();

private:
    bool flush(bool last);

    QByteArray m_key;
    Sink m_sink;
    quint32 m_seed;
    DatabaseCipher::Pieces m_pieces;
    qsizetype m_fill = 0;
    qsizetype m_bytesAt = 0; // seeded position of the piece's first byte
    qsizetype m_textAt = 0;  // stored position of the piece's first character
    bool m_ok = true;
};

namespace Globale {

// The stored text of a whole database content held in memory; empty without a key.
QByteArray EncodeDB(const QByteArray& plain, const QByteArray& key);

} // namespace Globale
