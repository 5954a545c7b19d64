#include "ui/UrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace UrlOpener {
namespace {
std::function<bool(const QString&)> sOpener;
} // namespace

bool Open(const QString& address) {
    if (sOpener)
        return sOpener(address);
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void setForTests(std::function<bool(const QString&)> opener) {
    sOpener = std::move(opener);
}

} // namespace UrlOpener
