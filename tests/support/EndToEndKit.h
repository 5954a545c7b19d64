#pragma once

// Shared by the end-to-end tests: the program's windows as the desktop sees them, its
// data folder in the session, the login that starts every run, and the way to a backup
// or a restore through the File menu and its file dialog.

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/DesktopSession.h"
#include "support/RecordFixtures.h"

#include <QByteArrayList>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPoint>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace EndToEndKit {

// Window titles, as regular expressions for DesktopSession::waitForWindow.
inline const QString kMainTitle = QStringLiteral("^QV Corvane$");
inline const QString kLoginTitle = QStringLiteral("^QV Corvane Login$");
inline const QString kEditorTitle = QStringLiteral("^Ajouter un nouvel enregistrement$");
// Every wait for a window or an exit: generous, for the sanitizer build in parallel.
constexpr int kWait = 60000;
// The wait for the first window of a start, the slowest step of all on a loaded machine
// (the sanitizer build loads Qt and its plugins, and reads the fonts).
constexpr int kStartWait = 180000;

// The program's message dialogs carry its name, as the main window does: a dialog is a
// window of that title other than main (give none while there is no main window).
inline QString waitForMessage(DesktopSession& desktop, const QString& main) {
    QString found;
    DesktopSession::waitUntil(
        [&] {
            for (const QString& id : desktop.windows(kMainTitle))
                if (id != main)
                    found = id;
            return !found.isEmpty();
        },
        kWait);
    return found;
}

inline bool waitForMessageGone(DesktopSession& desktop, const QString& main) {
    return DesktopSession::waitUntil(
        [&] {
            const QStringList ids = desktop.windows(kMainTitle);
            return ids.isEmpty() || ids == QStringList{main};
        },
        kWait);
}
// The main window's band above its design area.
constexpr int kTitleBand = 22;
// The file dialogs of backup and restore, and the restore window, which has the restore
// dialog's title.
inline const QString kBackupTitle = QStringLiteral("^Backup \\.\\.\\.$");
inline const QString kRestoreTitle = QStringLiteral("^Restore \\.\\.\\.$");
// Qt's print dialog, which speaks the program's language, and the file dialog of its file
// button.
inline const QString kPrintTitle = QStringLiteral("^Imprimer$");
inline const QString kPrintChooserTitle = QStringLiteral("^Imprimer dans un fichier\\.\\.\\.$");
// Items of the File menu reached with Down while no record is selected (edit, duplicate
// and delete are then disabled and skipped): add, backup, restore, export. A search that
// finds nothing keeps the list without a selection throughout.
constexpr int kBackupItem = 2;
constexpr int kRestoreItem = 3;
constexpr int kExportItem = 4;

// Where the window's content starts on the screen, as the X server places it.
inline QPoint contentOrigin(DesktopSession& desktop, const QString& window) {
    const auto out = desktop.runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!out)
        return {};
    const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    return QPoint(x.match(*out).captured(1).toInt(), y.match(*out).captured(1).toInt());
}

// The program's data folder under the session's private HOME (of a DesktopSession or a
// WaylandSession).
template <class Session> QString dataFolder(const Session& desktop) {
    return desktop.dataHome() + QStringLiteral("/QuilorSoftware/Corvane");
}

// A new vault under password in the session's data folder, made by the core as the
// set-up makes it; Globale::DataPath and UserPass point at it afterwards.
template <class Session> bool makeVault(const Session& desktop, const QString& password) {
    if (!QDir().mkpath(dataFolder(desktop)))
        return false;
    Globale::DataPath = dataFolder(desktop) + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(password);
    return Globale::SubCreateNewDB();
}

// A vault of these record elements under password, and a settings file with the
// start-up defaults overridden by settings.
template <class Session>
bool makeVaultWith(const Session& desktop, const QString& password, const QByteArrayList& elements,
                   const QMap<QString, QVariant>& settings) {
    if (!QDir().mkpath(dataFolder(desktop)))
        return false;
    Globale::DataPath = dataFolder(desktop) + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(password);
    Globale::ListData = elements;
    if (!Globale::SubSave())
        return false;
    QVConfig::Init(dataFolder(desktop) + QStringLiteral("/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 1280, 1024));
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        QVConfig::SetValue(it.key(), it.value());
    return QVConfig::Write();
}

// The designations of the vault at Globale::DataPath as the program left it, read with
// the key text in Globale::UserPass.
inline QStringList designationsInFile() {
    Globale::ListData.clear();
    if (!Globale::SubOpen())
        return {QStringLiteral("<unreadable>")};
    return RecordFixtures::designations();
}

// No browser starts: an xdg-open put first on the program's PATH appends each address
// it is given, one a line, to the file whose path this returns (empty on failure).
inline QString recordOpenedAddresses(DesktopSession& desktop) {
    const QString bin = desktop.home() + QStringLiteral("/bin");
    const QString openedFile = desktop.home() + QStringLiteral("/opened.txt");
    QFile opener(bin + QStringLiteral("/xdg-open"));
    if (!QDir().mkpath(bin) || !opener.open(QIODevice::WriteOnly))
        return {};
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(openedFile).toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    desktop.setEnvironmentValue(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    return openedFile;
}

// Types password into the login window and presses Return; true once the window has gone.
inline bool logIn(DesktopSession& desktop, const QString& password) {
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    if (login.isEmpty() || !desktop.activate(login) || !desktop.type(password) ||
        !desktop.key(QStringLiteral("Return")))
        return false;
    return desktop.waitForWindowGone(kLoginTitle, kWait);
}

// Launches program in the started session on a new vault under password and logs in;
// the main window's id once it is active, or empty (see desktop.lastError()).
inline QString logInToNewVault(DesktopSession& desktop, const QString& program, const QString& password) {
    if (!makeVault(desktop, password) || !desktop.launch(program) || !logIn(desktop, password))
        return {};
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    return !main.isEmpty() && desktop.activate(main) ? main : QString();
}

// Starts the session, then as logInToNewVault.
inline QString startLoggedIn(DesktopSession& desktop, const QString& program, const QString& password) {
    return desktop.start() ? logInToNewVault(desktop, program, password) : QString();
}

// Pastes word into the search field of the main window main; true once the program has
// fetched it, so that the clipboard may change.
inline bool searchFor(DesktopSession& desktop, const QString& main, const QString& word) {
    if (!desktop.activate(main) || !desktop.click(main, desktop.geometry(main).width() - 284 + 60, kTitleBand + 20) ||
        !desktop.setClipboard(word))
        return false;
    const int fetches = desktop.clipboardFetches();
    return desktop.key(QStringLiteral("ctrl+v")) && desktop.waitForClipboardFetch(fetches, kWait);
}

// Logs in with password, then pastes word into the main window's search field; the main
// window's id once the program has fetched the word, so that the clipboard may change,
// or empty (see desktop.lastError()).
inline QString logInAndSearch(DesktopSession& desktop, const QString& password, const QString& word) {
    if (!logIn(desktop, password))
        return {};
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    if (main.isEmpty() || !searchFor(desktop, main, word))
        return {};
    return main;
}

// Opens the main window's File menu with a click and chooses the item that many Downs
// reach.
inline bool openFileItem(DesktopSession& desktop, const QString& main, int downs) {
    if (!desktop.activate(main) || !desktop.click(main, 20, kTitleBand / 2))
        return false;
    QTest::qWait(300);
    for (int i = 0; i < downs; ++i) {
        if (!desktop.key(QStringLiteral("Down")))
            return false;
    }
    return desktop.key(QStringLiteral("Return"));
}

// Types path into the file dialog and confirms it. The dialog's completer may take the
// first Return; the restore window that follows has the dialog's title, so the dialog is
// told from it by its window id.
inline bool chooseFile(DesktopSession& desktop, const QString& titleRegex, const QString& path) {
    const QString dialog = desktop.waitForWindow(titleRegex, kWait);
    if (dialog.isEmpty() || !desktop.activate(dialog))
        return false;
    QTest::qWait(300);
    if (!desktop.key(QStringLiteral("ctrl+a")) || !desktop.setClipboard(path) || !desktop.key(QStringLiteral("ctrl+v")))
        return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!desktop.key(QStringLiteral("Return")))
            return false;
        if (DesktopSession::waitUntil([&] { return !desktop.windows(titleRegex).contains(dialog); }, 1500))
            return true;
    }
    return false;
}

// The restore window, once it is the only window of its title; empty after kWait.
inline QString restoreWindow(DesktopSession& desktop) {
    QString found;
    DesktopSession::waitUntil(
        [&] {
            const QStringList w = desktop.windows(kRestoreTitle);
            found = w.size() == 1 ? w.first() : QString();
            return !found.isEmpty();
        },
        kWait);
    return found;
}

// Merges the backup chosen in the restore dialog: Return in the restore window, then
// Return on its success page once the merge's pause is over; empty once the window has
// gone, else what went wrong.
inline QString mergeChosenBackup(DesktopSession& desktop, int timeoutMs = kWait) {
    const QString window = restoreWindow(desktop);
    if (window.isEmpty() || !desktop.activate(window) || !desktop.key(QStringLiteral("Return")))
        return QStringLiteral("no restore window");
    QTest::qWait(3000);
    if (!desktop.activate(window) || !desktop.key(QStringLiteral("Return")) ||
        !DesktopSession::waitUntil([&] { return desktop.windows(kRestoreTitle).isEmpty(); }, timeoutMs))
        return QStringLiteral("the restore window stayed");
    return {};
}

// Waits for a PDF file that is not empty anywhere under folder.
inline bool waitForPdfUnder(const QString& folder, int timeoutMs = kWait) {
    return DesktopSession::waitUntil(
        [&] {
            QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                if (QFileInfo(it.next()).size() > 0)
                    return true;
            return false;
        },
        timeoutMs);
}

// Ctrl+P in the main window main, Return on the warning before a print; the id of Qt's
// print dialog once it is active, or empty.
inline QString openPrintDialog(DesktopSession& desktop, const QString& main) {
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+p")))
        return {};
    const QString warning = waitForMessage(desktop, main);
    if (warning.isEmpty() || !desktop.activate(warning) || !desktop.key(QStringLiteral("Return")) ||
        !waitForMessageGone(desktop, main))
        return {};
    const QString dialog = desktop.waitForWindow(kPrintTitle, kWait);
    return !dialog.isEmpty() && desktop.activate(dialog) ? dialog : QString();
}

// The window's X client leader. Qt's windows of one program share one, on its own
// connection to the X server; a toolkit that opens windows of its own in the program,
// such as GTK's file chooser, has another.
inline QString clientLeader(DesktopSession& desktop, const QString& window) {
    return desktop.runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_CLIENT_LEADER")})
        .value_or(QString())
        .section(u'#', 1)
        .trimmed();
}

// Waits for the file dialog of that title; empty when it came and is Qt's own, as the
// program's every file dialog must be, else what went wrong.
inline QString qtFileDialog(DesktopSession& desktop, const QString& main, const QString& titleRegex) {
    const QString dialog = desktop.waitForWindow(titleRegex, kWait);
    if (dialog.isEmpty())
        return QStringLiteral("no file dialog");
    const QString leader = clientLeader(desktop, dialog);
    if (leader.isEmpty() || leader != clientLeader(desktop, main))
        return QStringLiteral("the file dialog is not Qt's own (its client leader is %1)").arg(leader);
    return {};
}

// The commands of the main window main as a user runs them from the keyboard, each to
// its end; empty when it ended as it should, else what went wrong. A search that finds
// nothing must have left the list without a selection, for the File menu's items.

// Backs the vault up to path through the File menu and its file dialog.
inline QString backUpTo(DesktopSession& desktop, const QString& main, const QString& path) {
    if (!openFileItem(desktop, main, kBackupItem))
        return QStringLiteral("no File menu");
    if (const QString failed = qtFileDialog(desktop, main, kBackupTitle); !failed.isEmpty())
        return failed;
    if (!chooseFile(desktop, kBackupTitle, path))
        return QStringLiteral("the backup dialog took no name");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kWait))
        return QStringLiteral("no backup written");
    return {};
}

// Merges the backup at path through the File menu, its file dialog and the restore window.
inline QString restoreFrom(DesktopSession& desktop, const QString& main, const QString& path) {
    if (!openFileItem(desktop, main, kRestoreItem))
        return QStringLiteral("no File menu");
    if (const QString failed = qtFileDialog(desktop, main, kRestoreTitle); !failed.isEmpty())
        return failed;
    if (!chooseFile(desktop, kRestoreTitle, path))
        return QStringLiteral("the restore dialog took no name");
    return mergeChosenBackup(desktop);
}

// Exports the records to path through the File menu, the question before it and the file
// dialog.
inline QString exportTo(DesktopSession& desktop, const QString& main, const QString& path) {
    constexpr int exportItem = 4; // after restore
    if (!openFileItem(desktop, main, exportItem))
        return QStringLiteral("no File menu");
    const QString question = waitForMessage(desktop, main);
    if (question.isEmpty() || !desktop.activate(question) || !desktop.key(QStringLiteral("Return")) ||
        !waitForMessageGone(desktop, main))
        return QStringLiteral("no question before the export, or it stayed");
    if (const QString failed = qtFileDialog(desktop, main, kBackupTitle); !failed.isEmpty())
        return failed;
    if (!chooseFile(desktop, kBackupTitle, path))
        return QStringLiteral("the export dialog took no name");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kWait))
        return QStringLiteral("no CSV file written");
    return {};
}

// Prints with Return in the print dialog, which prints to a PDF file where no printer is
// installed, somewhere under the session's home.
inline QString printWithReturn(DesktopSession& desktop, const QString& main) {
    const QString dialog = openPrintDialog(desktop, main);
    if (dialog.isEmpty())
        return QStringLiteral("no print dialog");
    QTest::qWait(500);
    if (!desktop.key(QStringLiteral("Return")))
        return QStringLiteral("the print dialog took no key");
    return waitForPdfUnder(desktop.home()) ? QString() : QStringLiteral("Return in the print dialog printed nothing");
}

// The id of the window that has the focus, as the window manager says.
inline QString activeWindow(DesktopSession& desktop) {
    return desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
        .value_or(QString())
        .trimmed();
}

} // namespace EndToEndKit
