#pragma once

// Shared by the end-to-end tests: the program's windows as the desktop sees them, its
// data folder in the session, and the login that starts every run.

#include "core/Globale.h"
#include "support/DesktopSession.h"

#include <QDir>
#include <QString>

namespace EndToEndKit {

// Window titles, as regular expressions for DesktopSession::waitForWindow.
inline const QString kMainTitle = QStringLiteral("^QV Corvane$");
inline const QString kLoginTitle = QStringLiteral("^QV Corvane Login$");
// Every wait for a window or an exit: generous, for the sanitizer build in parallel.
constexpr int kWait = 60000;
// The main window's band above its design area.
constexpr int kTitleBand = 22;

// The program's data folder under the session's private HOME.
inline QString dataFolder(const DesktopSession& desktop) {
    return desktop.dataHome() + QStringLiteral("/QuilorSoftware/Corvane");
}

// A new vault under password in the session's data folder, made by the core as the
// set-up makes it; Globale::DataPath and UserPass point at it afterwards.
inline bool makeVault(const DesktopSession& desktop, const QString& password) {
    if (!QDir().mkpath(dataFolder(desktop)))
        return false;
    Globale::DataPath = dataFolder(desktop) + QStringLiteral("/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(password);
    return Globale::SubCreateNewDB();
}

// Types password into the login window and presses Return; true once the window has gone.
inline bool logIn(DesktopSession& desktop, const QString& password) {
    const QString login = desktop.waitForWindow(kLoginTitle, kWait);
    if (login.isEmpty() || !desktop.activate(login) || !desktop.type(password) ||
        !desktop.key(QStringLiteral("Return")))
        return false;
    return desktop.waitForWindowGone(kLoginTitle, kWait);
}

} // namespace EndToEndKit
