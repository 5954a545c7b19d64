// The settings file read at start-up, over the defaults; then the same bytes taken as
// entries (one "name value" per line) written by the program and read back.
#include "FuzzTarget.h"

#include "core/QVConfig.h"

#include <QHash>
#include <QList>
#include <QPair>

namespace {

// A value as the line gives it: "true"/"false", a whole number, or a text.
QVariant valueOf(const QString& text) {
    if (text == u"true" || text == u"false")
        return text == u"true";
    bool isNumber = false;
    const qint64 n = text.toLongLong(&isNumber);
    return isNumber ? QVariant(n) : QVariant(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = Fuzz::bytesOf(data, size);
    const QString file = Fuzz::scratchPath(QStringLiteral("Configurations.plist"));
    Fuzz::writeScratchFile(file, input);
    QVConfig::Init(file);
    QVConfig::SetDefaults(QRect(0, 0, 1920, 1080));
    FUZZ_CHECK(QVConfig::Read());
    for (const char* name : {"MainTop", "MainWidth", "ShowRecInfo", "DoubleClick", "CheckUpdate"}) {
        QVConfig::IntValue(QLatin1String(name));
        QVConfig::BoolValue(QLatin1String(name));
        QVConfig::TextValue(QLatin1String(name));
    }

    // Texts are written as they are, so only names and texts without "<" can come back.
    QList<QPair<QString, QVariant>> entries;
    for (const QString& line : QString::fromUtf8(input).split(u'\n')) {
        if (line.contains(u'<'))
            continue;
        const qsizetype space = line.indexOf(u' ');
        entries.append({line.left(qMax<qsizetype>(space, 0)), valueOf(space < 0 ? QString() : line.mid(space + 1))});
    }
    QVConfig::Init({});
    QHash<QString, QVariant> expected;
    for (const auto& [name, value] : std::as_const(entries)) {
        QVConfig::SetValue(name, value);
        expected.insert(name, value);
    }
    const QByteArray written = QVConfig::ToText();
    QVConfig::Init({});
    QVConfig::FromText(QString::fromUtf8(written));
    for (auto e = expected.cbegin(); e != expected.cend(); ++e) {
        const QVariant read = QVConfig::Value(e.key());
        if (e.value().typeId() == QMetaType::LongLong) // numbers come back as reals
            FUZZ_CHECK(read.typeId() == QMetaType::Double && read.toDouble() == double(e.value().toLongLong()));
        else
            FUZZ_CHECK(read == e.value());
    }
    return 0;
}
