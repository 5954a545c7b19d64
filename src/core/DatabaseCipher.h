#pragma once

#include <QByteArray>

#include <array>

// Room for the two seed bytes in front of a database's content.
inline constexpr qsizetype kSeedRoom = 2;

// Globale::EncodeDB for a content that already has kSeedRoom bytes of room in front
// (their values don't matter) and is handed over: the save of a large vault then holds
// one copy of its content fewer.
QByteArray EncodeStored(QByteArray contentWithSeedRoom, const QByteArray& key);

// The two layers that the database cipher shares with the older version-3 format.
namespace CipherLayers {

inline constexpr int kStreamBytes = 512;
// The stream is walked 0 … 511 … 1, then again from 0: one period of 1,022 positions.
inline constexpr int kWalkPeriod = 2 * kStreamBytes - 2;

using KeyStream = std::array<uchar, kStreamBytes>;

// 256 little-endian 16-bit words made from the seed alone.
KeyStream BuildKeyStream(quint32 seed);
// Masks byte m of bytes with the stream byte at the walk position of m mod 1,022.
void WalkKeyStream(char* bytes, qsizetype n, const KeyStream& s);
// Masks byte j with key[j mod L] plus a counter that starts at 1 and grows by 3 each time
// the key wraps (the counter's sum with the key byte taken mod 256). Its own inverse.
void ApplyPasswordLayer(QByteArray& d, const QByteArray& key);

} // namespace CipherLayers
