/*
 * Passes an address to the test opener if one is set, otherwise to QDesktopServices, and can
 * report failure to the user.
 */
#include "ui/UrlOpener.h"

#include "ui/GlobaleTexts.h"
#include "ui/QVMsg.h"

#include <QDesktopServices>
#include <QUrl>

namespace UrlOpener {
namespace {
std::function<bool(const QString&)> sOpener;
} // namespace

bool Open(const QString& address) {
    if (sOpener)
        return sOpener(address);
    // TolerantMode has QUrl correct some malformed input, such as a bare space, instead of
    // rejecting it.
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

bool OpenOrSay(const QString& address, QWidget* parent) {
    if (Open(address))
        return true;
    QVMsg::Failure(Globale::Cons_LinkNotOpened(), Globale::Cons_LinkNotOpenedInfo(), parent);
    return false;
}

void setForTests(std::function<bool(const QString&)> opener) {
    sOpener = std::move(opener);
}

} // namespace UrlOpener
