#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The record scrambler and the check sum. Stateless: nothing is kept between calls,
// so every function may be called from any thread.
namespace QVCrypto {

// Scrambled text of data. With an empty key a fresh random 64-character element key
// is made and written in front; with a key the output is the body alone and depends
// only on data and key. Empty data gives an empty result.
QByteArray Encode(const QByteArray& data, const QByteArray& key);

// The data given to Encode (UTF-8 bytes), or empty when the data is empty, damaged,
// or was scrambled under another key. Never reads out of bounds, whatever the input.
QByteArray Decode(const QByteArray& data, const QByteArray& key);

// 64 upper-case hexadecimal digits: PBKDF2-HMAC-SHA256 over the bytes of s, with the
// program's fixed salt, 128 iterations, 32 bytes.
QByteArray Hash(const QByteArray& s);

// Hash of the concatenation of parts, without building it.
QByteArray HashOfParts(const QByteArrayList& parts);

// n cryptographically random bytes.
QByteArray RandomBytes(int n);

// A uniformly random integer in [low, high], from the same source as RandomBytes.
int RandomInt(int low, int high);

} // namespace QVCrypto
