#pragma once

#include "ui/QVWin.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <functional>

class PasswordField;
class QCheckBox;
class QLabel;
class QPushButton;
class QVCanvas;

// The master-password window. In login mode it opens the database with the password
// typed (three wrong passwords in a run end the program); in change mode it also takes
// a new password and its confirmation and re-saves the database under the new key.
// One shared instance, shown modally by the start-up; the main window's opening closes it.
class WinLogin : public QVWin {
    Q_OBJECT
public:
    // The shared instance; the first call builds and opens it.
    static WinLogin* instance();
    // The open instance, or nullptr (never builds one).
    static WinLogin* existing();
    ~WinLogin() override;

    // True while in change-of-password mode.
    bool ModeChange = false;

    PasswordField* FieldPass = nullptr;
    QLabel* LabelPass = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;
    PasswordField* FieldNewPass = nullptr;
    QLabel* LabelNewPass = nullptr;
    QLabel* LabelConfirm = nullptr;
    PasswordField* FieldConfirm = nullptr;
    QPushButton* ButtonEdit = nullptr;
    QLabel* LabelTitle = nullptr;
    QCheckBox* CheckShowPass = nullptr;
    QVCanvas* CanvasLogo = nullptr;
    QLabel* LabelTitle1 = nullptr;

    void ButtonOk_Action();
    void ButtonCancel_Action();
    void ButtonEdit_Action();
    void CheckShowPass_Action();
    // Enables OK and Edit from the field texts and the mode.
    void SubCheckEnable();
    // Change mode (true) or login mode (false).
    void SubMode(bool change);
    // Grows or shrinks the window to height in steps of 20 points, driven by the event
    // loop; a later call takes over from wherever the window stands.
    void SubWinSize(int height);
    // True while SubWinSize is still on its way.
    bool Resizing() const;
    // True when the texts typed allow OK in the current mode.
    bool RulesMet() const;

    // The heights SubWinSize sets on its way from one height to another.
    static QList<int> HeightSteps(int from, int to);
    // Where a window of size goes: centred horizontally and a third of the free height
    // down on the last screen whose available area holds the main window's saved
    // frame, else on the first screen.
    static QPoint Placement(const QRect& savedMainFrame, const QList<QRect>& availableAreas, const QSize& size);

    // Texts of this window.
    static QString Cons_SaveError();
    static QString Cons_SaveErrorInfo();
    // The save of the new password was refused: another copy of the program holds the
    // database or changed it.
    static QString Cons_SaveRefused();
    static QString Cons_SaveRefusedInfo();

    // Replaces the showing of the main window after a right password (tests). An
    // empty function restores the real one.
    static void setShowMainForTests(std::function<void()> hook);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WinLogin(QWidget* parent = nullptr);
    void Event_Open();
    void buildForm();
    void applyColors();
    void clearFields();
    void showMainWindow();
    void nextHeightStep();

    QTimer m_sizeTimer;
    QList<int> m_heightSteps;
};
