#pragma once

#include "ui/QVWin.h"

class QLabel;
class QVGraphicLabel;
class QVMenuButton;
class QVPicture;

// The drag window: a small frameless window above every other window, also other
// programs' and on every desktop where the window manager can, that shows one password
// record's user name and password for dragging into another program's login form.
// One shared instance, made by the first Display and dropped when it closes.
class WinDrag : public QVWin {
    Q_OBJECT
public:
    // Fills the window with a record's designation, user name and password and brings
    // it forward; makes the window when none is open.
    static void Display(const QString& title, const QString& user, const QString& pass);
    // The open window, or nullptr.
    static WinDrag* existing();
    // Closes the open window, if any.
    static void CloseIfOpen();
    // Masks the password as the show-password setting says, undoing a local toggle.
    static void RefreshPass();

    static constexpr int kWidth = 420;
    static constexpr int kHeight = 160;
    static constexpr int kBandHeight = 54;

    QLabel* LabelTitle = nullptr;
    QLabel* LabelInfo = nullptr;
    QVGraphicLabel* QVGFieldUser = nullptr;
    QVGraphicLabel* QVGFieldPass = nullptr;
    QVMenuButton* IcButtonClose = nullptr;
    QVMenuButton* IcButtonMain = nullptr;
    QVMenuButton* ButtonLockPass = nullptr;

    void IcButtonClose_Action();
    void IcButtonMain_Action();
    void ButtonLockPass_Action();
    void ButtonLockPass_SelectChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WinDrag(QWidget* parent);
    ~WinDrag() override;
    void buildForm();
    void Event_Open();
    void Event_Close();
    void Event_Paint(QPainter& g);
    void applyPalette();
    // Asks the window manager to keep the window on every desktop (X11 only).
    void joinAllDesktops();

    const QVPicture* IcTitlebar = nullptr;
    const QVPicture* IcTitlebarDark = nullptr;
};
