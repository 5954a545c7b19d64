#pragma once

#include <QByteArray>

// Room for the two seed bytes in front of a database's content.
inline constexpr qsizetype kSeedRoom = 2;

// Globale::EncodeDB for a content that already has kSeedRoom bytes of room in front
// (their values don't matter) and is handed over: the save of a large vault then holds
// one copy of its content fewer.
QByteArray EncodeStored(QByteArray contentWithSeedRoom, const QByteArray& key);
