#pragma once

#include "ui/QVWin.h"

#include <QString>

class ContInfo;
class QVListBox;
class QVMenuButton;
class QTimer;

// The main window: the record list with search, kind filter and sort, the detail
// panel, the record commands and the menu bar. One shared instance per run.
class Main : public QVWin {
    Q_OBJECT
public:
    // The shared instance; the first call builds the window and opens it.
    static Main* instance();
    // The instance when one exists, else nullptr (never builds one).
    static Main* existing();

    // True in the run in which the first-run set-up was completed.
    static inline bool firstSetup = false;

    // ---- What the record editor, the detail panel and the other windows use ----
    QVListBox* ListItems = nullptr;
    ContInfo* ContInfo1 = nullptr;
    QVMenuButton* IcButtonSettings = nullptr;

    // Kind filter: 0 all kinds, 1 to 4 the kinds "TP1" to "TP4".
    int selectedType = 0;

    bool needToSave() const { return mneedToSave; }
    // Stores the flag and shows or hides the unsaved mark of the save button.
    void setNeedToSave(bool value);

    // Refills the list from Globale::ListData by the search text and kind filter.
    void SubSearch();
    // Index of the first record whose designation is the same designation as name
    // (Globale::SameDesignation), or -1.
    int SubCheckItem(const QString& name) const;
    void SubEdit();
    void SubDuplicate();
    void SubResize();

    // ---- Tab-copy workflow, clipboard clearing, automatic quit, update timer ------
    // (MainTimers.cpp; the form creates the four timers and connects them here.)
    QTimer* TimerScan = nullptr;
    QTimer* TimerQuit = nullptr;
    QTimer* TimerClearPass = nullptr;
    QTimer* TimerCheckUpdate = nullptr;

    // Opens the selected record's link; for a password record may start the
    // tab-copy workflow and show the drag window.
    void SubOpenURL();
    // A user action happened: restarts the automatic-quit countdown when it is on.
    void AutoQuitReset();
    void TimerScan_Action();
    void TimerClearPass_Action();
    void TimerQuit_Action();
    void TimerCheckUpdate_Action();

    // Close the window when TimerClearPass fires: set at a password step while
    // Globale::AppQuit1 is on, cleared by any user action while Globale::AppQuit is on.
    bool QuitAfterPaste = false;
    // The tab-copy workflow that TimerScan ticks.
    class TabCopyWorkflow& TabCopy();
    // Counts every input anywhere in the program as a user action (AutoQuitReset) and
    // holds the workflow; made with the window.
    class QObject* mTimerParts = MakeTimerParts(this);
    static QObject* MakeTimerParts(Main* main);

protected:
    explicit Main(QWidget* parent = nullptr);

private:
    bool mneedToSave = false;
};
