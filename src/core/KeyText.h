#pragma once

#include <QByteArray>
#include <QString>

namespace Globale {

// The key text of a master password, exactly as typed (letter case counts): the
// password wrapped in "*" and "#", scrambled under the program's fixed key text. The
// same password always gives the same key text; its bytes key the database file.
QByteArray KeyTextOf(const QString& masterPassword);
// The key of the older database format, "*" + password + "#", taken back from a key
// text; empty for a text that is not a key text.
QByteArray LegacyKeyOf(const QByteArray& keyText);
// The constant key of KeyTextOf (113 characters).
QByteArray FixedKeyText();

} // namespace Globale
