#include "ui/SecretClipboard.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>

namespace SecretClipboard {
namespace {

QByteArray sPlacedHash;
bool sPlaced = false;
std::function<void(const QString&, bool)> sWriter;

QByteArray hashOf(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

void writeMode(QClipboard* clipboard, QClipboard::Mode mode, const QString& text, bool secret) {
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return;
    if (text.isEmpty()) {
        clipboard->clear(mode);
        return;
    }
    auto* data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data, mode);
}

QString currentText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text(QClipboard::Clipboard) : QString();
}

} // namespace

void SetText(const QString& text, bool secret) {
    sPlaced = !text.isEmpty();
    sPlacedHash = sPlaced ? hashOf(text) : QByteArray();
    if (sWriter) {
        sWriter(text, secret);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    writeMode(clipboard, QClipboard::Clipboard, text, secret);
    writeMode(clipboard, QClipboard::Selection, text, secret);
}

bool HoldsOwn() {
    if (!sPlaced)
        return false;
    if (sWriter)
        return true;
    return hashOf(currentText()) == sPlacedHash;
}

void ClearOwn() {
    if (HoldsOwn())
        SetText(QString(), false);
    sPlaced = false;
    sPlacedHash.clear();
}

void setWriterForTests(std::function<void(const QString&, bool)> writer) { sWriter = std::move(writer); }

} // namespace SecretClipboard
