#pragma once

#include <QByteArray>

#include <array>

// The layers of the database cipher, each applied to any piece of a file. A database is
// stored as two seed bytes and the content, masked by a key stream drawn from the seed
// (the content only) and by the key text with a growing counter (seed and content), then
// written as Base64 under the program's fixed outer key. Every layer depends only on a
// byte's position, so a file goes through fixed-size pieces and comes out exactly as it
// would in one go (Globale::EncodeDB and Globale::DecodeDB).
namespace DatabaseCipher {

inline constexpr qsizetype kSeedRoom = 2;
// Content bytes and stored characters of one piece (Base64 turns 3 bytes into 4).
inline constexpr qsizetype kPieceBytes = 3 * 65536;
inline constexpr qsizetype kPieceText = 4 * 65536;

quint32 NewSeed();
// The seed of a file, from its first two deciphered Base64 bytes.
quint32 SeedOf(const char* firstTwo, const QByteArray& key);
// XORs the seeded bytes at positions [at, at + n) with both inner masks; the same call
// enciphers and deciphers.
void MaskInner(char* bytes, qsizetype n, qsizetype at, quint32 seed, const QByteArray& key);
// The two inner masks one at a time; the older version-3 format shares them (not the
// seed's masking). KeyStream is 256 little-endian 16-bit words drawn from the seed;
// content byte m is masked with its byte at walk position m mod 1,022 (0 … 511, then back
// 510 … 1). Key-text byte j (from the file's first seed byte) is masked with key[j mod L]
// plus a counter that starts at 1 and grows by 3 each time the key wraps.
using KeyStreamBytes = std::array<uchar, 512>;
KeyStreamBytes KeyStream(quint32 seed);
void MaskKeyStream(char* bytes, qsizetype n, qsizetype at, quint32 seed);
void MaskKeyText(char* bytes, qsizetype n, qsizetype at, const QByteArray& key);
// The outer layer for the stored characters at positions [at, at + n).
void EncodeOuter(char* text, qsizetype n, qsizetype at);
void DecodeOuter(char* text, qsizetype n, qsizetype at);

// One piece of plain bytes and one of stored text, kept for the whole run so that a save
// or an open of a large vault touches no fresh memory. Each user has them to itself; a
// second user at the same time gets its own pair. Wiped when given back.
class Pieces {
public:
    Pieces();
    ~Pieces();
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    char* bytes() const { return m_bytes; }
    char* text() const { return m_text; }

private:
    char* m_bytes;
    char* m_text;
    bool m_kept;
};

} // namespace DatabaseCipher

namespace Globale {

// The middle piece of the cipher's outer key.
QByteArray SubPicture(const QByteArray& s);

} // namespace Globale
