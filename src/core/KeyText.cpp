#include "core/KeyText.h"

#include "core/QVCrypto.h"

namespace {
// The key under which every master password becomes its key text. It must never
// change: databases and backups are enciphered with the key text made with it.
constexpr char kFixedKeyText[] =
    "Ce texte fixe sert seulement a brouiller la clef tiree du mot de passe principal; il reste le m\xc3\xaame pour "
    "toujours.";
} // namespace

namespace Globale {

QByteArray FixedKeyText() {
    return QByteArray(kFixedKeyText);
}

QByteArray KeyTextOf(const QString& masterPassword) {
    return QVCrypto::Encode((QLatin1Char('*') + masterPassword + QLatin1Char('#')).toUtf8(), FixedKeyText());
}

QByteArray LegacyKeyOf(const QByteArray& keyText) {
    return QVCrypto::Decode(keyText, FixedKeyText());
}

} // namespace Globale
