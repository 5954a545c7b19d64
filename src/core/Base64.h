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

} // namespace Base64
