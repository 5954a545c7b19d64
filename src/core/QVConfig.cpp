/*
 * Keeps the settings in one store in memory and carries them to and from the settings file. Init
 * must come first: until then reads give nothing and SetValue drops what it is given. SetDefaults
 * and FromText both store through SetValue and overwrite what is there, so the defaults have to go
 * in before Read for the file's values to win. Write turns the store into text with ToText and
 * passes it on to be written whole. The calls that take a Setting only look up its name in the
 * table and go on to the calls by name. The store is shared by all callers and has no lock here.
 */
#include "core/QVConfig.h"

#include "core/LeadingNumber.h"
#include "core/QVBundleVersion.h"
#include "core/RegularFile.h"
#include "core/SecretFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <optional>

namespace {

constexpr qint64 kMaxFileSize = 1024 * 1024;

// Entries keep the order in which their names were first stored.
struct Store {
    // May be empty: Read then succeeds without doing anything, and Write returns false.
    QString file;
    // Holds exactly the names that are keys of values, each once; ToText walks this list because a
    // QHash has no stable order.
    QStringList order;
    QHash<QString, QVariant> values;
};

// The optional tells "before Init" apart from a store that is merely empty.
std::optional<Store>& store() {
    static std::optional<Store> s;
    return s;
}

struct SettingEntry {
    QVConfig::Setting setting;
    const char* name;
    // The value of start-up, from the main screen's available area; none when null.
    QVariant (*initial)(const QRect& area);
};

// Fixes the type at qint64, so that ToText writes the value as an integer.
QVariant whole(qint64 v) {
    return QVariant(v);
}

using QVConfig::Setting;

// Row order matters twice: Name uses the enumerator as index, and SetDefaults stores the rows in
// turn, which sets the order of a new file. For an area of 1920 by 1040 at 0, 0, MainTop is (1040
// - 0 - 400) / 2 = 320 and MainLeft (1920 - 0 - 800) / 2 = 560.
constexpr SettingEntry kSettings[] = {
    {Setting::CheckUpdate, "CheckUpdate", [](const QRect&) { return whole(0); }},
    // Integer division cuts toward zero, as the placement rule asks.
    {Setting::MainTop, "MainTop", [](const QRect& a) { return whole((qint64(a.height()) - a.y() - 400) / 2); }},
    {Setting::MainLeft, "MainLeft", [](const QRect& a) { return whole((qint64(a.width()) - a.x() - 800) / 2); }},
    {Setting::MainWidth, "MainWidth", [](const QRect&) { return whole(860); }},
    {Setting::MainHeight, "MainHeight", [](const QRect&) { return whole(440); }},
    {Setting::ShowRecInfo, "ShowRecInfo", [](const QRect&) { return QVariant(true); }},
    {Setting::SepListInfo, "SepListInfo", [](const QRect&) { return whole(580); }},
    {Setting::AppQuit, "AppQuit", [](const QRect&) { return QVariant(false); }},
    {Setting::AppQuit1, "AppQuit1", [](const QRect&) { return QVariant(false); }},
    {Setting::ShowInfoPass, "ShowInfoPass", [](const QRect&) { return QVariant(false); }},
    {Setting::TABCopy, "TABCopy", [](const QRect&) { return QVariant(true); }},
    {Setting::WinDrag, "WinDrag", [](const QRect&) { return QVariant(false); }},
    {Setting::DoubleClick, "DoubleClick", [](const QRect&) { return whole(1); }},
    {Setting::CheckForUpdates, "CheckForUpdates", [](const QRect&) { return QVariant(true); }},
    {Setting::InverseSortOrder, "InverseSortOrder", nullptr},
    {Setting::LastUpdateCheck, "LastUpdateCheck", nullptr},
};

// Checked while compiling, since a row out of place would make Name return another setting's name.
constexpr bool tableFollowsSettings() {
    int k = 0;
    for (const SettingEntry& e : kSettings)
        if (int(e.setting) != k++)
            return false;
    // The count rests on LastUpdateCheck being the last enumerator; a setting added after it must
    // take its place here.
    return k == int(Setting::LastUpdateCheck) + 1;
}
static_assert(tableFollowsSettings(), "one entry per setting, in the order of the enumeration");

// Kept outside the store, so that the path outlives the store Init replaces.
QString& rememberedFile() {
    static QString f;
    return f;
}

// The text between the first open tag and the next close tag after it; the rest of the
// piece when the close tag is missing.
QString between(const QString& piece, qsizetype openAt, const QString& open, const QString& close) {
    // openAt must be the place where open was found; it is not checked again.
    const qsizetype from = openAt + open.size();
    const qsizetype to = piece.indexOf(close, from);
    return to < 0 ? piece.mid(from) : piece.mid(from, to - from);
}

QString programName() {
    QString name = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                                : QStringLiteral("corvane");
    // Cuts at the first ".exe", so "name.exe" gives "name".
    const qsizetype exe = name.indexOf(QStringLiteral(".exe"));
    return exe < 0 ? name : name.left(exe);
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives "3", -2.5 gives "-3".
// Infinity and NaN give "0", as llround has no defined result for them. A fraction therefore
// doesn't survive Write and Read.
QString wholeNumber(double v) {
    return QString::number(std::isfinite(v) ? qint64(std::llround(v)) : 0);
}

} // namespace

namespace QVConfig {

void Init(const QString& file) {
    if (!file.isEmpty())
        rememberedFile() = file;
    // Every entry held so far is dropped, also when file is empty and the earlier path is used
    // again.
    store() = Store{rememberedFile(), {}, {}};
}

QVariant Value(const QString& name) {
    if (!store())
        return {};
    return store()->values.value(name);
}

void SetValue(const QString& name, const QVariant& value) {
    if (!store())
        return;
    // Without this test a name stored twice would be listed twice and written twice. A new value
    // for a known name keeps its old place in the file.
    if (!store()->values.contains(name))
        store()->order.append(name);
    store()->values.insert(name, value);
}

// Accepts each type a setting may have after a read, so 1, 1.0, true, "1" and " True " all count
// as true. An absent value has no type and falls to the default case.
bool BoolValue(const QString& name) {
    const QVariant v = Value(name);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toDouble() != 0;
    case QMetaType::QString:
        return LeadingNumber::Decimal(v.toString()) != 0 ||
               v.toString().trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

double DoubleValue(const QString& name) {
    const QVariant v = Value(name);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toDouble();
    case QMetaType::QString:
        return LeadingNumber::Decimal(v.toString());
    default:
        return 0;
    }
}

qint64 IntValue(const QString& name) {
    const double d = DoubleValue(name);
    // Out-of-range or non-finite values would make the conversion undefined.
    if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        return 0;
    // Cuts toward zero: 2.9 gives 2, -2.9 gives -2. As the value passes through a double, whole
    // numbers are exact only up to 2^53.
    return qint64(d);
}

QString TextValue(const QString& name) {
    const QVariant v = Value(name);
    return v.isValid() ? v.toString() : QString();
}

QByteArray ToText() {
    const QString eol = QStringLiteral("\n");
    QString text;
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + eol;
    text += QStringLiteral("<!--Quilor Software configuration file-->") + eol;
    text += QStringLiteral("<!--") + programName() + QStringLiteral(" version ") + QVBundleVersion().FullVersion +
            QStringLiteral("-->") + eol;
    text += QStringLiteral("<plist version=\"1.0\">") + eol;
    text += QStringLiteral("<dict>") + eol;
    // Before Init the result is still a complete file, with an empty dict.
    if (store()) {
        for (const QString& name : std::as_const(store()->order)) {
            const QVariant v = store()->values.value(name);
            text += QStringLiteral("  <key>") + name + QStringLiteral("</key>") + eol;
            switch (v.typeId()) {
            // A default such as 860 is written as an integer the first time; FromText brings it
            // back as a double, so later writes use the double tag.
            case QMetaType::Int:
            case QMetaType::LongLong:
                text += QStringLiteral("  <integer>") + QString::number(v.toLongLong()) + QStringLiteral("</integer>");
                break;
            case QMetaType::Double:
                text += QStringLiteral("  <double>") + wholeNumber(v.toDouble()) + QStringLiteral("</double>");
                break;
            case QMetaType::Bool:
                text += v.toBool() ? QStringLiteral("  <true/>") : QStringLiteral("  <false/>");
                break;
            // An invalid value is written as an empty string, so the entry keeps its place but
            // reads back as empty text rather than as nothing.
            default:
                text += QStringLiteral("  <string>") + (v.isValid() ? v.toString() : QString()) +
                        QStringLiteral("</string>");
                break;
            }
            text += eol;
        }
    }
    text += QStringLiteral("</dict>") + eol;
    text += QStringLiteral("</plist>") + eol;
    return text.toUtf8();
}

void FromText(const QString& text) {
    const QString keyTag = QStringLiteral("<key>");
    const QStringList pieces = text.split(keyTag);
    // Declared outside the loop so that a piece without a value tag can take over the value before
    // it; if the very first piece has none, an invalid QVariant is stored.
    QVariant value;
    for (qsizetype p = 1; p < pieces.size(); ++p) {
        const QString& piece = pieces[p];
        const qsizetype keyEnd = piece.indexOf(QStringLiteral("</key>"));
        const QString name = keyEnd < 0 ? piece : piece.left(keyEnd);
        // Each test looks at the whole piece, and a later hit overrides an earlier one.
        // A piece without any value tag keeps the value of the entry before it.
        if (const qsizetype at = piece.indexOf(QStringLiteral("<integer>")); at >= 0)
            value =
                LeadingNumber::Decimal(between(piece, at, QStringLiteral("<integer>"), QStringLiteral("</integer>")));
        if (const qsizetype at = piece.indexOf(QStringLiteral("<double>")); at >= 0)
            value = LeadingNumber::Decimal(between(piece, at, QStringLiteral("<double>"), QStringLiteral("</double>")));
        if (piece.contains(QStringLiteral("<true/>")))
            value = true;
        if (piece.contains(QStringLiteral("<false/>")))
            value = false;
        // Tested last, so a text that itself contains a tag such as <true/> still ends up as text.
        if (const qsizetype at = piece.indexOf(QStringLiteral("<string>")); at >= 0)
            value = between(piece, at, QStringLiteral("<string>"), QStringLiteral("</string>"));
        // Names missing from the text keep their stored values; of a name that occurs twice, the
        // last value counts.
        SetValue(name, value);
    }
}

bool Read() {
    if (!store() || store()->file.isEmpty())
        return true;
    if (RegularFile::At(store()->file) == RegularFile::Entry::Missing)
        return true;
    // Anything but a file there (a folder, a pipe that would hold the start for ever) is
    // a damaged settings file.
    QFile file;
    if (!RegularFile::OpenForReading(file, store()->file))
        return false;
    // Our own file is a few kilobytes; anything far larger is damage, and reading it
    // would cost seconds and memory at every start.
    if (file.size() > kMaxFileSize)
        return false;
    // The file may have grown since its size was asked. Reading one byte past the limit shows that
    // without loading the rest.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxFileSize)
        return false;
    // Comes after every check, so a failed read leaves the store untouched.
    FromText(QString::fromUtf8(bytes));
    return true;
}

bool Write() {
    if (!store() || store()->file.isEmpty())
        return false;
    return SecretFile::WriteWhole(store()->file, ToText());
}

// Settings without an initial function are skipped and stay absent, so they are not written until
// something stores them.
void SetDefaults(const QRect& availableArea) {
    for (const SettingEntry& e : kSettings)
        if (e.initial)
            SetValue(QLatin1String(e.name), e.initial(availableArea));
}

QString Name(Setting setting) {
    return QLatin1String(kSettings[int(setting)].name);
}

QVariant Value(Setting setting) {
    return Value(Name(setting));
}

void SetValue(Setting setting, const QVariant& value) {
    SetValue(Name(setting), value);
}

bool BoolValue(Setting setting) {
    return BoolValue(Name(setting));
}

qint64 IntValue(Setting setting) {
    return IntValue(Name(setting));
}

double DoubleValue(Setting setting) {
    return DoubleValue(Name(setting));
}

} // namespace QVConfig
