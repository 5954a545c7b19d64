#pragma once

#include <QByteArray>

// Base64 of the database file, which runs to tens of megabytes for a large vault.
// Both give exactly what QByteArray::toBase64 and QByteArray::fromBase64 give (standard
// alphabet, padded); they only get there faster on large buffers.
namespace Base64 {

QByteArray encode(const QByteArray& bytes);
// Well-formed text is decoded here; anything else (stray characters, missing padding)
// is handed to Qt's lenient decoder, so damaged input reads as it always has.
QByteArray decode(const QByteArray& text);

// The same work on one piece of a longer text, into a buffer the caller keeps. A piece
// that is not the last must hold a multiple of 3 bytes (encoding) or 4 characters
// (decoding), so the pieces join into the text of the whole.
// Writes 4 * ceil(n / 3) characters.
qsizetype encodeTo(const char* bytes, qsizetype n, char* out);
// Writes at most n / 4 * 3 bytes and returns how many; -1 when the piece is not
// well-formed (then only the lenient decoder of the whole text knows what it reads as).
// Padding is well-formed only at the end of the last piece.
qsizetype decodeTo(const char* text, qsizetype n, char* out, bool last);

} // namespace Base64
