#pragma once

#include "core/DatabaseCipher.h"

#include <QByteArray>

#include <functional>

// Deciphers a database's stored text one piece at a time and hands the content (the
// bytes behind the seed) to a consumer. The caller reads the stored text straight into
// text(); the content handed over, joined, is what Globale::DecodeDB gives for the
// whole file.
class DatabaseDecoder {
public:
    // Takes a piece of content; false stops the decoding.
    using Consumer = std::function<bool(const char* bytes, qsizetype n)>;
    enum class Result { Done, NotWellFormed, Stopped };

    DatabaseDecoder(const QByteArray& key, Consumer consumer);

    // Room for DatabaseCipher::kPieceText characters of stored text.
    char* text() const { return m_pieces.text(); }
    // Deciphers the first n characters of text(): the next piece of the file, which
    // holds a multiple of 4 characters unless it is the last. NotWellFormed when the
    // piece is not plain Base64; only the lenient decoder of the whole file
    // (Globale::DecodeDB) can read such a file.
    Result decode(qsizetype n, bool last);

private:
    QByteArray m_key;
    Consumer m_consumer;
    DatabaseCipher::Pieces m_pieces;
    quint32 m_seed = 0;
    qsizetype m_bytesAt = 0;
    qsizetype m_textAt = 0;
};

namespace Globale {

// The content of a whole stored text held in memory, read leniently. Garbage, not an
// error, for a wrong key; the caller checks the header. Takes the buffer by value and
// works in it.
QByteArray DecodeDB(QByteArray data, const QByteArray& key);
// How many characters of a stored text hold the text: up to the last one that deciphers
// to Base64 (the alphabet or its padding). What follows was added after the end, such as
// a line break by a text editor, and stands for nothing.
qsizetype StoredTextLength(const QByteArray& stored);

} // namespace Globale
