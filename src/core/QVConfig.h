#pragma once

#include <QRect>
#include <QString>
#include <QVariant>

// The settings: named values in memory for the whole run, and the settings file
// "Configurations.plist", written whole and read back by a tag scan.
// A value is a bool, a qint64, a double, a QString, or an invalid QVariant ("nothing").
namespace QVConfig {

// Every setting the program keeps, in the order a new settings file lists them.
enum class Setting {
    CheckUpdate,
    MainTop,
    MainLeft,
    MainWidth,
    MainHeight,
    ShowRecInfo,
    SepListInfo,
    AppQuit,
    AppQuit1,
    ShowInfoPass,
    TABCopy,
    WinDrag,
    DoubleClick,
    CheckForUpdates,
    // No default: stored once the user or the program first sets them.
    InverseSortOrder,
    LastUpdateCheck,
};

// The name a setting is stored under in the settings file.
QString Name(Setting setting);

// A new, empty store; file becomes the settings file unless it is empty.
void Init(const QString& file);
// The stored value, or an invalid QVariant when absent or before Init.
QVariant Value(const QString& name);
// Stores value in memory; dropped before Init.
void SetValue(const QString& name, const QVariant& value);

// Readers for callers: numbers come back from the file as reals, and DoubleClick may
// hold the number 1 or a Boolean; absent values read as false, 0 or empty.
bool BoolValue(const QString& name);
qint64 IntValue(const QString& name);
double DoubleValue(const QString& name);
QString TextValue(const QString& name);

QVariant Value(Setting setting);
void SetValue(Setting setting, const QVariant& value);
bool BoolValue(Setting setting);
qint64 IntValue(Setting setting);
double DoubleValue(Setting setting);

// Fills the store from the settings file over what it holds. False, with the store
// left as it was, when the file exists but can't be read or is larger than 1 MB (no
// settings file of ours is); a missing file is not a failure.
bool Read();
// Writes every entry to the settings file, replacing the old one only when the new
// one is complete. False when nothing was written.
bool Write();

// The settings file's text for the current store, as Write writes it.
QByteArray ToText();
// Applies a settings file's text to the store by the tag-scan rules.
void FromText(const QString& text);

// The defaults of start-up, in their order; availableArea is the main screen's
// available area, which places the main window.
void SetDefaults(const QRect& availableArea);

} // namespace QVConfig
