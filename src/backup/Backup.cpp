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

bool reported(RestoreOutcome outcome) {
    switch (outcome) {
    case RestoreOutcome::CheckSumMismatch:
        QVMsg::CheckError();
        break;
    case RestoreOutcome::SaveFailed:
        MainWindowLink::ImportNotSaved();
        break;
    default:
        break;
    }
    return RestoreEngine::Succeeded(outcome);
}

const Localisation::ModuleTexts text("Backup");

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
    if (path.isEmpty() || !info.exists() || info.isDir())
        return;
    if (SubOpenBackup(path, false, UserPass, false)) {
        WinRestore::Display(path, 0);
        return;
    }
    if (SubOpenBackupV3(path, false, LegacyKeyOf(UserPass), false)) {
        WinRestore::Display(path, 10);
        return;
    }
    WinRestore::Display(path, 1);
}

bool SubOpenBackup(const QString& path, bool load, const QByteArray& key, bool replaceAll) {
    return reported(RestoreEngine::OpenBackup(path, load, key, replaceAll));
}

bool SubOpenBackupV3(const QString& path, bool load, const QByteArray& key, bool replaceAll) {
    return reported(RestoreEngine::OpenBackupV3(path, load, key, replaceAll));
}

} // namespace Globale
