#pragma once

// Shared by the main window's tests: records made from their fields, a fresh settings
// store and data folder, and a main window opened on a given record list.

#include "support/RecordFixtures.h"

#include "controls/QVListBox.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"
#include "ui/AppActivity.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"
#include "windows/main/Main.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace MainKit {

struct Rec {
    QString kind, designation, f1, f2, f3, f4;
};

inline QByteArray element(const Rec& r) {
    return RecordFixtures::element(r.kind, r.designation, r.f1, r.f2, r.f3, r.f4);
}

inline QByteArrayList elements(const QList<Rec>& recs) {
    QByteArrayList out;
    for (const Rec& r : recs)
        out.append(element(r));
    return out;
}

// A fresh data folder, key text and settings with the start-up defaults.
inline void freshState(const QTemporaryDir& dir) {
    Main::destroyForTests();
    QDir().mkpath(dir.path() + QStringLiteral("/QuilorSoftware/Corvane"));
    Globale::DataPath = dir.path() + QStringLiteral("/QuilorSoftware/Corvane/CorvaneDB");
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("test password"));
    Globale::AppQuit = false;
    Globale::AppQuit1 = false;
    Globale::WinHelpOpen = false;
    Globale::WinDragOpen = false;
    Globale::ListData.clear();
    Globale::ClearDecodedRecords();
    QVConfig::Init(dir.path() + QStringLiteral("/QuilorSoftware/Corvane/Configurations.plist"));
    QVConfig::SetDefaults(QRect(0, 0, 800, 600));
    Main::firstSetup = false;
}

// Opens the main window on these records (sorted as the opening sorts them), with the
// list settled.
inline Main* open(const QByteArrayList& records) {
    Globale::ListData = records;
    Main* m = Main::instance();
    // Tests close the window and go on: closing it must not end the test program.
    QApplication::setQuitOnLastWindowClosed(false);
    m->ListItems->TimerEndAddRow_Action();
    return m;
}

inline QStringList rowTexts(const Main* m) {
    QStringList out;
    for (int r = 0; r < m->ListItems->ListCount(); ++r)
        out << m->ListItems->Cell(r, 0);
    return out;
}

// Designations of the listed rows, in list order.
inline QStringList listedDesignations(const Main* m) {
    QStringList out;
    for (int r = 0; r < m->ListItems->ListCount(); ++r)
        out << Globale::QVField(m->RecordText(m->RecordIndex(r)), 3);
    return out;
}

inline void typeSearch(Main* m, const QString& text) {
    m->QVSearchField1->setValue(text);
}

} // namespace MainKit
Q_DECLARE_METATYPE(MainKit::Rec)
