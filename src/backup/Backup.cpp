/*
 * Carries out the backup and restore commands and turns the outcomes of RestoreEngine into
 * notices. SubRestore probes the chosen file with the keys made from UserPass and opens the
 * restore window on the page that fits; that window calls back into SubProbeBackup for a typed
 * password and into SubImportBackup for the load. Outcomes that need a notice go through
 * reported(), while a probe whose keys don't fit stays silent, so that the window can ask for a
 * password instead.
 */
#include "backup/Backup.h"

#include "backup/MainWindowLink.h"
#include "backup/WinRestore.h"
#include "core/CorvaneFileType.h"
#include "core/Globale.h"
#include "core/RestoreEngine.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/QVMsg.h"

#include <QFileInfo>

namespace {

// QT_TRANSLATE_NOOP marks a key for Qt's translation tools and yields it unchanged, so each key
// below has to stay a literal. The texts are functions, looked up when a notice is shown and not
// when the program loads.
const Localisation::ModuleTexts text("Backup");

// Shows what the outcome of a restore asks the user to know; true when the file opened
// (and, for a load, was taken in).
bool reported(RestoreOutcome outcome, const RestoreEngine::MergeLosses& losses = {}) {
    QWidget* main = MainWindowLink::Window();
    // Told before the outcome: an import that lost records and then could not be saved gives two
    // notices, this one first.
    if (losses.any()) {
        // A count is told only where it is the count: a cut file or a failed check sum
        // alone hides how much is missing.
        QVMsg::Failure(losses.counted()
                           ? Backup::Cons_Unreadable().replace(QLatin1String("$$"), QString::number(losses.unreadable))
                           : Backup::Cons_UnreadableUncounted(),
                       Backup::Cons_UnreadableInfo(), main);
    }
    switch (outcome) {
    case RestoreOutcome::NotAFile:
        QVMsg::Failure(Backup::Cons_NotAFile(), Backup::Cons_NotAFileInfo(), main);
        break;
    case RestoreOutcome::TooLarge:
        // The shift turns bytes into whole megabytes: a limit of 67108864 would read as 64.
        QVMsg::Failure(Backup::Cons_TooLarge(),
                       Backup::Cons_TooLargeInfo().replace(QLatin1String("$$"),
                                                           QString::number(RestoreEngine::kLargestFile >> 20)),
                       main);
        break;
    case RestoreOutcome::CheckSumMismatch:
        QVMsg::CheckError();
        break;
    // The records are in memory by now and only the vault on disk is behind, so the main window
    // has to know of it.
    case RestoreOutcome::SaveFailed:
        MainWindowLink::ImportNotSaved(Globale::SaveResult::Failed);
        break;
    case RestoreOutcome::SaveRefused:
        MainWindowLink::ImportNotSaved(Globale::SaveResult::Refused);
        break;
    // Other outcomes show nothing here; the caller learns of them from the returned value alone.
    default:
        break;
    }
    return RestoreEngine::Succeeded(outcome);
}

} // namespace

namespace Backup {

QString Cons_BackupError() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_BackupError"),
                QStringLiteral("La sauvegarde n'a pas pu être enregistrée!"));
}

QString Cons_BackupErrorInfo() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_BackupErrorInfo"),
                QStringLiteral("Le fichier choisi n'a pas pu être écrit; un fichier du même nom est resté tel "
                               "quel. Libérez de la place ou choisissez un autre dossier, puis recommencez."));
}

QString Cons_NotAFile() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_NotAFile"),
                QStringLiteral("L'élément choisi ne peut pas être restauré!"));
}

QString Cons_NotAFileInfo() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_NotAFileInfo"),
                QStringLiteral("Ce n'est pas un fichier ordinaire (mais un tube, un périphérique ou une prise). "
                               "Choisissez un fichier de sauvegarde."));
}

QString Cons_TooLarge() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_TooLarge"),
                QStringLiteral("Le fichier choisi est trop volumineux pour être une sauvegarde!"));
}

QString Cons_TooLargeInfo() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_TooLargeInfo"),
                QStringLiteral("Une sauvegarde ne dépasse pas $$ Mo; ce fichier n'a pas été lu. Choisissez un "
                               "fichier de sauvegarde."));
}

// reported() puts the count in place of "$$", so a translation has to keep that mark or the number
// is lost.
QString Cons_Unreadable() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_Unreadable"),
                QStringLiteral("La sauvegarde est endommagée: $$ enregistrement(s) n'ont pas pu être lus!"));
}

QString Cons_UnreadableUncounted() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_UnreadableUncounted"),
                QStringLiteral("La sauvegarde est endommagée: des enregistrements peuvent manquer!"));
}

QString Cons_UnreadableInfo() {
    return text(QT_TRANSLATE_NOOP("Backup", "Cons_UnreadableInfo"),
                QStringLiteral("Les enregistrements lisibles ont été ajoutés à vos données. D'autres peuvent manquer "
                               "au fichier sans qu'il soit possible de les compter; seule une autre sauvegarde "
                               "permet de les récupérer."));
}

} // namespace Backup

namespace Globale {

void SubBackup() {
    QWidget* main = MainWindowLink::Window();
    const QString path =
        FileDialogs::SaveFile(main, Cons_Backup(), QStringLiteral("QVCorvane"), CorvaneFileType::QVCorvane().Name);
    if (path.isEmpty())
        return;
    // The save replaces an older file of that name only once the new one is complete.
    if (!SubSave(path))
        QVMsg::Failure(Backup::Cons_BackupError(), Backup::Cons_BackupErrorInfo(), main);
}

void SubRestore() {
    const QString path = FileDialogs::OpenFile(MainWindowLink::Window(), Cons_Restore(), QStringLiteral("QVCorvane"),
                                               CorvaneFileType::All());
    const QFileInfo info(path);
    // An empty path is a cancelled dialog. A pipe or a device passes this test, since it exists
    // and is no directory; the probe then refuses it with a notice.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return;
    switch (SubProbeBackup(path, UserPass, LegacyKeyOf(UserPass))) {
    case BackupOpens::Refused:
        return;
    case BackupOpens::Current:
        // Display opens the window and returns without waiting; the import runs later, from the
        // window's own button.
        WinRestore::Display(path, 0);
        return;
    case BackupOpens::Version3:
        // 10 is no page of the window but the sign for a version-3 file, which Display turns into
        // page 0 with importV3 set.
        WinRestore::Display(path, 10);
        return;
    case BackupOpens::Neither:
        WinRestore::Display(path, 1);
        return;
    }
}

bool SubOpenBackup(const QString& path, bool load, const QByteArray& key, bool replaceAll) {
    RestoreEngine::MergeLosses losses;
    const RestoreOutcome outcome = RestoreEngine::OpenBackup(path, load, key, replaceAll, &losses);
    return reported(outcome, losses);
}

// This reader hands back no losses, so no notice of unreadable records comes from here.
bool SubOpenBackupV3(const QString& path, bool load, const QByteArray& key, bool replaceAll) {
    return reported(RestoreEngine::OpenBackupV3(path, load, key, replaceAll));
}

BackupOpens SubProbeBackup(const QString& path, const QByteArray& key, const QByteArray& legacyKey) {
    const RestoreEngine::ProbeResult probe = RestoreEngine::Probe(path, key, legacyKey);
    if (probe.outcome == RestoreOutcome::NotAFile || probe.outcome == RestoreOutcome::TooLarge) {
        // The notice is shown here, so a caller that gets Refused just stops, without a second
        // one.
        reported(probe.outcome);
        return BackupOpens::Refused;
    }
    // Whatever else kept the file from opening counts as a key that doesn't fit: SubRestore then
    // asks for a password, and the window's own probe shows its error page.
    if (probe.outcome != RestoreOutcome::Opens)
        return BackupOpens::Neither;
    return probe.version3 ? BackupOpens::Version3 : BackupOpens::Current;
}

ImportEnd SubImportBackup(const QString& path, bool v3, const QByteArray& key, bool replaceAll) {
    RestoreEngine::MergeLosses losses;
    const RestoreOutcome outcome = v3 ? RestoreEngine::OpenBackupV3(path, true, key, replaceAll)
                                      : RestoreEngine::OpenBackup(path, true, key, replaceAll, &losses);
    if (!reported(outcome, losses))
        return ImportEnd::NotDone;
    // Loaded with 3 unreadable records is Incomplete, and so is a load without losses whose save
    // failed. The restore window shows its success page for Complete alone.
    return outcome == RestoreOutcome::Loaded && !losses.any() ? ImportEnd::Complete : ImportEnd::Incomplete;
}

} // namespace Globale
