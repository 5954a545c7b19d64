#pragma once

#include "core/QVConfig.h"

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVCanvas;

// The settings window: six options, the double-click choice and a manual update check.
// It reads the settings store when it opens and writes it with the settings file on OK;
// the show-password option acts on the main window and the drag window at once. One
// shared instance, dropped when the window closes, so each opening reads afresh.
class WinSettings : public QDialog {
    Q_OBJECT
public:
    // As a sheet of parent, blocking until it closes (the gear button). When the window
    // is already open it is only brought to the front.
    static void ShowSheet(QWidget* parent);
    // Plain, non-blocking show (the menu item); an open window is brought to the front.
    static void ShowPlain(QWidget* parent);
    // The open window, or nullptr.
    static WinSettings* existing();
    // Closes the open window as Cancel would (the update installer does before quitting).
    static void CloseIfOpen();

    // Called with the opened sheet in place of its blocking display: it may click and
    // close it. ShowSheet returns once it has returned. An empty function restores it.
    static void setShowForTests(std::function<void(WinSettings&)> hook);

    // Texts of the window's own message (table context "WinSettings").
    static QString Cons_WriteError();
    static QString Cons_WriteErrorInfo();

    QVCanvas* QVCanvas1 = nullptr;
    QLabel* LabelTitle = nullptr;
    QPushButton* ButtonSearchUpdate = nullptr;
    QGroupBox* GroupOption = nullptr;
    QCheckBox* CheckInfoPass = nullptr;
    QCheckBox* CheckTABCopy = nullptr;
    QCheckBox* CheckWinDrag = nullptr;
    QCheckBox* CheckAppQuit = nullptr;
    QCheckBox* CheckAppQuit1 = nullptr;
    QCheckBox* CheckUpdate = nullptr;
    QGroupBox* GroupDbClk = nullptr;
    QRadioButton* RadioDoubleClick[2] = {nullptr, nullptr};
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonOK = nullptr;

    void ButtonOK_Action();
    void ButtonCancel_Action();
    void CheckInfoPass_Action();
    void ButtonSearchUpdate_Action();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit WinSettings(QWidget* parent);
    static WinSettings* make(QWidget* parent);
    void buildForm();
    void Event_Open();
    void Event_Close();
    void Event_Paint(QPainter& g);
    // Writes the settings file; reports a failure over this window. True when written.
    bool writeSettings();

    // Each check box with the setting it shows and sets.
    struct BoxSetting {
        QCheckBox* box;
        QVConfig::Setting setting;
    };
    std::array<BoxSetting, 6> boxSettings() const;

    QButtonGroup* m_doubleClickGroup = nullptr;
    bool m_closed = false;
};
