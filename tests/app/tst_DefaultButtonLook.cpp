/*
 * Opens each window in the state a row names and hands it to one shared check, which moves the
 * focus from button to button, notes which buttons look like the default, presses Return and
 * compares. Windows that show without blocking are checked after they open; the message dialog,
 * the editor and the about box block, so for them the check runs inside their display hook. The
 * check cuts the buttons off from their real handlers, so whatever clicks are needed to reach a
 * page must come before it.
 */
#include "TestMain.h"

#include "backup/RestoreKit.h"
#include "support/KeyboardKit.h"
#include "update/UpdateFixtures.h"
#include "windows/main/MainWindowKit.h"

#include "backup/WinRestore.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/AppServices.h"
#include "ui/QVMsg.h"
#include "update/WinUpdates.h"
#include "windows/login/PasswordField.h"
#include "windows/login/WinLogin.h"
#include "windows/login/WinSetup.h"
#include "windows/record/WinAdd.h"
#include "windows/tools/WinAbout.h"
#include "windows/tools/WinSettings.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// Every window with push buttons, as the program opens it: whichever way the focus
// moves (Tab, or a press on a button that is slid off so it does not click), the one
// button that wears the default look is the one Return presses, and none wears it when
// Return presses none.
class tst_DefaultButtonLook : public QObject {
    Q_OBJECT
private slots:
    // Quitting and opening the main window do nothing here, so a window that asks for either can't
    // disturb the run.
    void init();
    // Closes what is still open and delivers the deletions before destroying the main window. The
    // hooks go last, so that anything the closing sets off still meets them.
    void cleanup();
    void theLookIsOnTheButtonReturnPresses_data();
    void theLookIsOnTheButtonReturnPresses();
};

namespace {

// An open window and a control away from its push buttons to which Return goes on to
// the window (a box or a field; nullptr when the window has none).
struct Opened {
    QWidget* window = nullptr;
    QWidget* away = nullptr;
};
using Body = std::function<void(const Opened&)>;

// The object name, or the button's text when it has none, so that a failure message can tell the
// buttons apart.
QString nameOf(const QPushButton* b) {
    return b->objectName().isEmpty() ? b->text() : b->objectName();
}

QStringList namesOf(const QList<QPushButton*>& buttons) {
    QStringList out;
    for (const QPushButton* b : buttons)
        out << nameOf(b);
    return out;
}

// The push buttons of the shown page that the user can reach.
QList<QPushButton*> reachable(QWidget* window) {
    QList<QPushButton*> out;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        // Buttons of another top-level window are left out, as are hidden ones, such as those on a
        // page not shown, disabled ones and those that take no focus.
        if (b->window() == window && b->isVisibleTo(window) && b->isEnabled() && b->focusPolicy() != Qt::NoFocus)
            out << b;
    }
    return out;
}

// Moves the focus to target, by Tab (Shift+Tab when backwards) or by a press slid off
// it. The editor's notes keep Tab for themselves: its buttons are reached backwards
// from its fields, its fields onwards from its buttons.
bool reach(QWidget* target, bool byTab, bool backwards) {
    // Returns whether the focus arrived. The direction matters only for Tab; a press goes straight
    // to the target.
    if (byTab)
        return KeyboardKit::tabTo(target, backwards);
    KeyboardKit::pressAndSlideOff(target);
    return target->window()->focusWidget() == target;
}

} // namespace

void tst_DefaultButtonLook::init() {
    QApplication::setQuitOnLastWindowClosed(false);
    AppServices::resetQuitting();
    AppServices::setQuitForTests([](int) {});
    WinLogin::setShowMainForTests([] {});
}

void tst_DefaultButtonLook::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Main::destroyForTests();
    AppServices::setQuitForTests({});
    WinLogin::setShowMainForTests({});
}

void tst_DefaultButtonLook::theLookIsOnTheButtonReturnPresses_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("byTab");
    // Each window gives two rows, one for each way of moving the focus.
    for (const char* window :
         {"login", "login, change mode", "first run, welcome", "first run, password", "settings",
          "restore, confirmation", "restore, password", "update window", "message dialog", "editor", "about box"}) {
        QTest::addRow("%s, by Tab", window) << QString::fromLatin1(window) << true;
        QTest::addRow("%s, by a press", window) << QString::fromLatin1(window) << false;
    }
}

void tst_DefaultButtonLook::theLookIsOnTheButtonReturnPresses() {
    QFETCH(QString, window);
    QFETCH(bool, byTab);

    // Set only at the end of a complete check. A failed QVERIFY inside a lambda leaves just that
    // lambda, and a hook that is not called checks nothing; both leave this false for the last
    // line of the test.
    bool checked = false;
    const Body check = [&checked, byTab](const Opened& opened) {
        QWidget* w = opened.window;
        // Focus and key presses count only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Only which button Return presses counts here, not what that button does.
        QStringList pressed;
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            // Drops every receiver of clicked, so Return can't close the window or change its page
            // halfway through; the recorder connected next is the only one left.
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(b, &QAbstractButton::clicked, w, [&pressed, b] { pressed << nameOf(b); });
        }
        const auto lookThenReturn = [&](const QString& where) {
            // Taken before the key press. The lists must be equal: two buttons with the look
            // against one pressed fails, and two empty lists, no look and nothing pressed, pass.
            const QStringList looks = namesOf(KeyboardKit::defaultLooking(w));
            pressed.clear();
            KeyboardKit::press(w, Qt::Key_Return);
            QVERIFY2(looks == pressed,
                     qPrintable(QStringLiteral("%1: the default look on [%2], Return pressed [%3]")
                                    .arg(where, looks.join(QLatin1Char(',')), pressed.join(QLatin1Char(',')))));
        };
        lookThenReturn(QStringLiteral("as opened"));
        const QList<QPushButton*> buttons = reachable(w);
        QVERIFY(!buttons.isEmpty());
        // For each button the look is checked with the focus on it and, where the window has an
        // away control, again after the focus has left it.
        for (QPushButton* b : buttons) {
            QVERIFY2(reach(b, byTab, true), qPrintable(nameOf(b)));
            lookThenReturn(nameOf(b));
            // The way back is skipped after a failure and for a window without an away control.
            if (QTest::currentTestFailed() || !opened.away)
                continue;
            QVERIFY(reach(opened.away, byTab, false));
            lookThenReturn(QStringLiteral("back from ") + nameOf(b));
            if (QTest::currentTestFailed())
                return;
        }
        checked = true;
    };

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (window.startsWith(QLatin1String("login"))) {
        MainKit::freshState(dir);
        QVERIFY(Globale::SubCreateNewDB());
        // The new database needed the key; the login window then starts without one.
        Globale::UserPass.clear();
        WinLogin* w = WinLogin::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClicks(w->FieldPass, QStringLiteral("test password"));
        QWidget* away = w->FieldPass;
        if (window.endsWith(QLatin1String("change mode"))) {
            KeyboardKit::click(w->ButtonEdit);
            // The click starts a change of the window's size; typing waits until it is over.
            QTRY_VERIFY(!w->Resizing());
            QTest::keyClicks(w->FieldNewPass, QStringLiteral("Nouveau1"));
            QTest::keyClicks(w->FieldConfirm, QStringLiteral("Nouveau1"));
            away = w->CheckShowPass;
        }
        check({w, away});
    } else if (window.startsWith(QLatin1String("first run"))) {
        MainKit::freshState(dir);
        WinSetup* w = WinSetup::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget* away = nullptr;
        if (window.endsWith(QLatin1String("password"))) {
            // These clicks rely on the window's own handlers to turn the pages, so they come
            // before check().
            w->ButtonNext->click();
            KeyboardKit::click(w->CheckConditions);
            w->ButtonNext1->click();
            QTest::keyClicks(w->FieldPass, QStringLiteral("Fougere 9"));
            QTest::keyClicks(w->FieldConfirm, QStringLiteral("Fougere 9"));
            away = w->CheckShowPass;
        }
        check({w, away});
    } else if (window == QLatin1String("settings")) {
        MainKit::freshState(dir);
        QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
        Main* m = MainKit::open({});
        // Does not block, so the window can be fetched and checked right after.
        WinSettings::ShowPlain(m);
        WinSettings* w = WinSettings::existing();
        QVERIFY(w);
        check({w, w->CheckTABCopy});
    } else if (window.startsWith(QLatin1String("restore"))) {
        RestoreKit kit;
        const bool password = window.endsWith(QLatin1String("password"));
        // The second argument picks the page: 1 opens on the password, 0 on the confirmation.
        WinRestore::Display(kit.path(QStringLiteral("QVCorvane.corvanedata")), password ? 1 : 0);
        WinRestore* w = WinRestore::existing();
        QVERIFY(w);
        if (password)
            QTest::keyClicks(w->FieldPass, QStringLiteral("secret"));
        // The cast gives both branches a common type, as a password field and a check box pointer
        // have none of their own.
        check({w, password ? static_cast<QWidget*>(w->FieldPass) : w->CheckReplaceAll});
        // Closed and deleted here because kit ends with this block, before cleanup() would get to
        // the window.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else if (window == QLatin1String("update window")) {
        WinUpdates* w = WinUpdates::instance();
        w->Display(UpdateFixtures::release(QStringLiteral("040300"), QStringLiteral("http://dl.example/c.deb")), 0);
        check({w, nullptr});
    } else if (window == QLatin1String("message dialog")) {
        // The hook takes the place of the blocking display, so it shows the dialog itself;
        // AskSave() goes on once the check is done.
        QVMsg::setShowForTests([&check](QVMsg& dialog) {
            dialog.show();
            check({&dialog, nullptr});
        });
        QVMsg::AskSave();
        // The hook refers to the local check and must not outlast this function.
        QVMsg::setShowForTests({});
    } else if (window == QLatin1String("editor")) {
        MainKit::freshState(dir);
        WinAdd::setShowForTests([&check](WinAdd& w) {
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QTest::keyClicks(w.FieldName, QStringLiteral("Mail"));
            // The save button becomes enabled only after the name is typed, and a disabled button
            // would be left out of the check.
            QTRY_VERIFY(w.ButtonAddSave->isEnabled());
            check({&w, w.Field1});
        });
        WinAdd::Add(1);
        WinAdd::setShowForTests({});
    } else if (window == QLatin1String("about box")) {
        // The about box goes through the general modal display, so that hook is used instead of
        // one of its own.
        AppServices::setShowModalForTests([&check](QWidget& w) {
            w.show();
            check({&w, nullptr});
        });
        WinAbout::ShowModal();
        AppServices::setShowModalForTests({});
    }
    QVERIFY(checked);
}

CORVANE_GUI_TEST_MAIN(tst_DefaultButtonLook)
#include "tst_DefaultButtonLook.moc"
