#pragma once

// The desktops most users start the program on, as their sessions start it: an X session
// that names no desktop; GNOME, where Qt loads its GTK theme (Debian installs it with Qt's
// GUI library, as scripts/setup does); and KDE. GNOME and KDE come with a session bus that
// has the desktop's settings portal on it.
//
//     EverydayDesktops::addTable();
//     ...
//     QFETCH(EverydayDesktops::Desktop, desktop);
//     QVERIFY2(session.start(), qPrintable(session.lastError()));
//     EverydayDesktops::Dress dress;
//     QVERIFY2(dress.start(session, desktop), qPrintable(dress.error));

#include "support/DesktopPortal.h"
#include "support/DesktopSession.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QMetaType>
#include <QTest>

#include <memory>

namespace EverydayDesktops {

enum class Desktop { Plain, Gnome, Kde };

// A table with a column "desktop" and a row for each desktop.
inline void addTable() {
    QTest::addColumn<Desktop>("desktop");
    QTest::newRow("plain desktop") << Desktop::Plain;
    QTest::newRow("GNOME") << Desktop::Gnome;
    QTest::newRow("KDE") << Desktop::Kde;
}

// What a desktop gives the programs of a session: its names and its bus, kept as long as
// the session runs.
struct Dress {
    std::unique_ptr<DesktopPortal> portal;
    QString error;

    // Names desktop in session's environment for programs launched later and starts its
    // bus; false, with error, when something it needs is missing.
    bool start(DesktopSession& session, Desktop desktop) {
        if (desktop == Desktop::Plain)
            return true;
        const QString gtkTheme =
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
        if (desktop == Desktop::Gnome && !QFileInfo::exists(gtkTheme)) {
            error = QStringLiteral("Qt's GTK theme is not installed (scripts/setup installs it): ") + gtkTheme;
            return false;
        }
        portal = std::make_unique<DesktopPortal>(session);
        if (!portal->start()) {
            error = QStringLiteral("no session bus with the settings portal: ") + portal->lastError();
            return false;
        }
        const bool gnome = desktop == Desktop::Gnome;
        session.setEnvironmentValue(QStringLiteral("XDG_CURRENT_DESKTOP"),
                                    gnome ? QStringLiteral("GNOME") : QStringLiteral("KDE"));
        session.setEnvironmentValue(QStringLiteral("XDG_SESSION_DESKTOP"),
                                    gnome ? QStringLiteral("gnome") : QStringLiteral("KDE"));
        session.setEnvironmentValue(QStringLiteral("DESKTOP_SESSION"),
                                    gnome ? QStringLiteral("gnome") : QStringLiteral("plasma"));
        // Qt picks the GTK theme for GNOME by itself; named, it is the one tested even where
        // Qt's own choice changes.
        if (gnome)
            session.setEnvironmentValue(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
        return true;
    }
};

} // namespace EverydayDesktops

Q_DECLARE_METATYPE(EverydayDesktops::Desktop)
