#include "Globale.h"

#include "DatabaseCipher.h"
#include "DecodedRecordCache.h"
#include "QVCrypto.h"
#include "SecretFile.h"
#include "VaultRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

constexpr char kHeader[] = "FileCheck:";
constexpr qsizetype kHeaderLength = 10;
constexpr char kSectionMark = '\x01';

std::function<void()>& checkErrorNotice() {
    static std::function<void()> notice;
    return notice;
}

bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

DecodedRecordCache& sharedDecodedRecords() {
    static DecodedRecordCache cache;
    return cache;
}

namespace Globale {

QByteArray DecodedRecord(const QByteArray& element) {
    return sharedDecodedRecords().decoded(element);
}

void PrimeDecodedRecords(const QByteArrayList& elements) {
    sharedDecodedRecords().prime(elements);
}

void PruneDecodedRecords() {
    sharedDecodedRecords().retainOnly(ListData);
}

void ClearDecodedRecords() {
    sharedDecodedRecords().clear();
}

void SetCheckErrorNotice(std::function<void()> notice) {
    checkErrorNotice() = std::move(notice);
}

bool SubSave(const QString& path) {
    const QString target = path.isEmpty() ? DataPath : path;
    if (target.isEmpty() || UserPass.isEmpty())
        return false;

    // An empty list still gets its header, so the file reads back as an empty list
    // instead of being cut to nothing.
    qsizetype total = 0;
    for (const QByteArray& e : std::as_const(ListData))
        total += e.size() + 1;
    QByteArray content;
    content.reserve(kSeedRoom + kHeaderLength + 64 + total);
    content.resize(kSeedRoom);
    content += kHeader;
    content += QVCrypto::HashOfParts(ListData);
    for (const QByteArray& e : std::as_const(ListData)) {
        content += kSectionMark;
        content += e;
    }
    const QByteArray bytes = EncodeStored(std::move(content), UserPass);
    if (bytes.isEmpty())
        return false;

    if (!SecretFile::WriteWhole(target, bytes))
        return false;
    if (samePath(target, DataPath)) {
        SaveMain = false;
        SecretFile::RemoveLeftovers(target);
    }
    return true;
}

bool SubOpen() {
    if (DataPath.isEmpty())
        return false;
    const QFileInfo info(DataPath);
    if (!info.exists() || info.isDir())
        return false;
    QFile file(DataPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray stored = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();

    const QByteArrayList sections = DecodeDB(std::move(stored), UserPass).split(kSectionMark);
    if (sections.isEmpty() || !sections.first().startsWith(kHeader))
        return false;
    const QByteArray checkSum = sections.first().sliced(kHeaderLength);

    QByteArrayList loaded;
    loaded.reserve(sections.size());
    for (qsizetype i = 1; i < sections.size(); ++i) {
        const QByteArray& section = sections[i];
        if (section.trimmed().isEmpty())
            continue;
        loaded.append(section);
    }
    ListData = loaded;
    PruneDecodedRecords();
    if (QVCrypto::HashOfParts(loaded) != checkSum && checkErrorNotice())
        checkErrorNotice()();
    return true;
}

bool SubCheckDB() {
    if (DataPath.isEmpty())
        return false;
    const QFileInfo info(DataPath);
    return info.isFile() && info.size() > kHeaderLength;
}

bool SubCreateNewDB() {
    const QString now = QString::number(VaultRecord::NowSeconds());
    const VaultRecord demo{QStringLiteral("TP1"),       now, QStringLiteral("Demo"),
                           QStringLiteral("DemoName"),  QStringLiteral("tulipQuern"),
                           QStringLiteral("https://www.example.com"), QString()};
    const VaultRecord visa{QStringLiteral("TP2"), now, QStringLiteral("Visa"), QStringLiteral("8056 2097 4318 6092"),
                           QStringLiteral("123"), QStringLiteral("4321"),      QString()};
    ListData.clear();
    ListData.append(QVCrypto::Encode(demo.toText(), {}));
    ListData.append(QVCrypto::Encode(visa.toText(), {}));
    PruneDecodedRecords();
    return SubSave();
}

std::optional<QString> SubDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    const QString folder = base + QStringLiteral("/QuilorSoftware/Corvane");
    const bool existed = QFileInfo(folder).isDir();
    if (!existed && !QDir().mkpath(folder))
        return std::nullopt;
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    if (!existed)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

} // namespace Globale
