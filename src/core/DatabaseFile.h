#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The database file and the data folder that holds it.
namespace Globale {

// How a save ended. A refused save met a database that another copy of the program
// changed or holds (see SetSharedDatabaseGuard): saving again can't help, unlike a save
// that failed on the disk. Converts to true only when the file was written.
class [[nodiscard]] SaveResult {
public:
    enum Outcome { Saved, Failed, Refused };
    constexpr SaveResult(Outcome outcome) : m_outcome(outcome) {}
    constexpr Outcome outcome() const { return m_outcome; }
    constexpr bool refused() const { return m_outcome == Refused; }
    constexpr explicit operator bool() const { return m_outcome == Saved; }

private:
    Outcome m_outcome;
};

// Writes ListData to path (DataPath when path is empty), replacing the old file only
// once the new one is complete. Anything but Saved leaves the file as it was. The first
// save that would replace a database that opened with a wrong check sum first keeps that
// file beside it (DamagedCopyName) and says where; when the copy can't be kept, nothing
// is written.
SaveResult SubSave(const QString& path = QString());
// When the records SubOpen reads are checked (decoded): when first asked for, or on the
// other cores while the file is read, for a caller that needs every record right after
// (the login, whose main window sorts them all).
enum class RecordChecks { WhenAsked, WhileReading };
// Loads DataPath into ListData under the key text UserPass. False for a missing file,
// a folder, an unreadable file or a wrong key; ListData is then left as it was.
bool SubOpen(RecordChecks checks = RecordChecks::WhenAsked);
// True when DataPath is set, exists and holds more than 10 bytes.
bool SubCheckDB();
// Replaces ListData by the two sample records and saves it to DataPath.
bool SubCreateNewDB();

// Installed at start-up by a program that runs without its data folder's lock file, so
// that another copy of the program may have the same database open. From then on every
// save that replaces the database first asks mayReplace (false refuses it: another
// program holds the folder), and is refused as well when the file on disk is no longer
// the one this program last read or wrote, or, before it has read one, when a database
// is there already. Such a save is Refused and changes nothing on disk. Without it, saves
// are not checked.
void SetSharedDatabaseGuard(std::function<bool()> mayReplace);
// Tests run hook in a checked save between its open of the database and its lock of it,
// where another program may put another file in its place; an empty one removes it.
void setBeforeLockForTests(std::function<void()> hook);

// The notice shown when a database opens with a wrong check sum. The message-dialog
// code installs it; until then nothing is shown.
void SetCheckErrorNotice(std::function<void()> notice);
// The notice that a damaged database was kept aside, given the copy's path. Installed
// like the check-error notice.
void SetDamagedKeptNotice(std::function<void(const QString& keptPath)> notice);
// The name the damaged database is kept under at the local time now: its own name,
// ".damaged-", the date and the time (CorvaneDB.damaged-20261213-093015).
QString DamagedCopyName(const QString& databasePath, const QDateTime& now);

// "QuilorSoftware/Corvane" in the user's application-data folder, whether or not it
// exists; just "QuilorSoftware/Corvane" when the system names no application-data folder.
QString DataFolderPath();
// DataFolderPath, created where missing; no value when it can't be had.
std::optional<QString> SubDataFolder();

} // namespace Globale
