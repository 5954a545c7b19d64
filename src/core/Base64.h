#pragma once

#include <QByteArray>

// Base64 of the database file, which runs to tens of megabytes for a large vault.
// Encoding gives exactly what QByteArray::toBase64 gives (standard alphabet, padded), and
// decoding what QByteArray::fromBase64 gives for any text of the alphabet with at most two
// '=' at its end (the program's own files, cut short or not); they only get there faster
// on large buffers.
namespace Base64 {

QByteArray encode(const QByteArray& bytes);
// In a damaged text every character keeps its place, so that one changed character costs
// only the bytes it lies in: a character outside the alphabet reads as the value 0 where
// Qt's lenient decoder would drop it and shift all that follows. Only at the very end do
// up to two such characters count as padding, as '=' does. The text ends with its last
// character of the alphabet or padding: what follows was added after it (a line break
// at the end of a file) and stands for nothing.
QByteArray decode(const QByteArray& text);
// Whether c belongs in Base64 text: a character of the alphabet, or the padding '='.
bool isTextCharacter(char c);

// The same work on one piece of a longer text, into a buffer the caller keeps. A piece
// that is not the last must hold a multiple of 3 bytes (encoding) or 4 characters
// (decoding), so the pieces join into the text of the whole.
// Writes 4 * ceil(n / 3) characters.
qsizetype encodeTo(const char* bytes, qsizetype n, char* out);
// Writes at most n / 4 * 3 bytes and returns how many; -1 when the piece is not
// well-formed (then only decode() of the whole text knows what it reads as).
// Padding is well-formed only at the end of the last piece.
qsizetype decodeTo(const char* text, qsizetype n, char* out, bool last);

} // namespace Base64
