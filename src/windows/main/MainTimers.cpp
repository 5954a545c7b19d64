#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/VaultRecord.h"
#include "ui/KeyStateProbe.h"
#include "ui/SecretClipboard.h"
#include "ui/UrlOpener.h"
#include "update/QVUpdate.h"
#include "windows/main/TabCopyWorkflow.h"
#include "windows/record/WinAdd.h"
#include "windows/tools/ToolWindows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Lives as a child of the main window: any key, button, wheel or pointer input that
// reaches any window of the program is a user action for the automatic quit.
class TimerParts final : public QObject {
public:
    explicit TimerParts(Main* main) : QObject(main), m_main(main) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_main->AutoQuitReset();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

    TabCopyWorkflow workflow;

private:
    Main* m_main;
};

// A modal window (the record editor, a message, the settings sheet) holds work the
// automatic quit must not throw away; so does a record editor shown any other way.
bool modalWindowOpen() {
    if (QApplication::activeModalWidget())
        return true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* w) { return w->isVisible() && qobject_cast<const WinAdd*>(w); });
}

} // namespace

QObject* Main::MakeTimerParts(Main* main) {
    return new TimerParts(main);
}

TabCopyWorkflow& Main::TabCopy() {
    return static_cast<TimerParts*>(m_timerParts)->workflow;
}

void Main::SubOpenURL() {
    const int index = RecordIndex(ListItems->ListIndex());
    if (index >= 0) {
        const QByteArray element = Globale::ListData.at(index);
        const QByteArray record = Globale::DecodedRecord(element);
        const int kind = VaultRecord::KindOfCode(Globale::QVField(record, 1));
        const QString address = Globale::QVField(record, 6);
        // Only passwords and software licences hold a web address in field 6; a card
        // keeps its PIN there, which must never reach a browser.
        const bool password = kind == VaultRecord::KindPassword;
        const bool licence = kind == VaultRecord::KindLicence;
        if ((password || licence) && !address.isEmpty()) {
            if (password && QVConfig::BoolValue(QVConfig::Setting::TABCopy) && KeyStateProbe::Current()) {
                // A password still waiting for its clearing was replaced by this user
                // name; that clearing must not end the workflow starting now. A close
                // promised after it still comes: without the automatic quit no user
                // action cancels it.
                if (!QuitAfterPaste || Globale::AppQuit)
                    TimerClearPass->stop();
                TabCopy().Start(element, Globale::QVField(record, 4));
                if (!TimerScan->isActive())
                    TimerScan->start();
            }
            UrlOpener::OpenOrSay(address, this);
            if (password && QVConfig::BoolValue(QVConfig::Setting::WinDrag))
                ToolWindows::ShowDrag(Globale::QVField(record, 3), Globale::QVField(record, 4),
                                      Globale::QVField(record, 5));
        }
    }
    AutoQuitReset();
}

void Main::AutoQuitReset() {
    if (!Globale::AppQuit)
        return;
    // Input can arrive while the form is still being built.
    if (TimerQuit)
        TimerQuit->start();
    QuitAfterPaste = false;
}

void Main::TimerScan_Action() {
    const TabCopyWorkflow::Outcome outcome = TabCopy().Tick();
    if (outcome.passwordPlaced) {
        if (Globale::AppQuit1)
            QuitAfterPaste = true;
        TimerClearPass->start();
    }
    if (outcome.stop)
        TimerScan->stop();
}

void Main::TimerClearPass_Action() {
    TabCopy().ClearPassElapsed();
    TimerClearPass->stop();
    if (!QuitAfterPaste)
        return;
    if (modalWindowOpen()) {
        // Looked at again one period later, unless a user action cancels the quit.
        TimerClearPass->start();
        return;
    }
    close();
}

void Main::TimerQuit_Action() {
    // Closing runs the unsaved-changes prompt; a refused close, or a modal window
    // still open, leaves the countdown running for another period.
    if (modalWindowOpen() || !close())
        TimerQuit->start();
}

void Main::TimerCheckUpdate_Action() {
    // The check notes itself once it went out; one that didn't is tried again at the
    // next start.
    QVUpdate::CheckUpdate(false);
    TimerCheckUpdate->stop();
}
