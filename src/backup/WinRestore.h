#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class ProgressWheel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVCanvas;

// The restore window: confirms a restore (page 0), asks for the password of a file made
// under another one (page 1), says when that password is wrong (page 2), imports by
// merge or replace and, two seconds after a successful import, shows its success page
// (page 3). One shared instance, modal to the main window; every close refills the
// main list.
class WinRestore : public QDialog {
    Q_OBJECT
public:
    // Shows the window for the file at path on page 0, 1 or 10 (page 0 for a version-3
    // file) and returns at once. An open window is reused.
    static void Display(const QString& path, int page);
    // The open window, or nullptr.
    static WinRestore* existing();
    // Tests hear the system beep here instead; an empty function restores the beep.
    static void setBeepForTests(std::function<void()> beep);

    // ---- State ----------------------------------------------------------------------
    QString RestoreFile;
    // The file is a version-3 database: the import reads it with the legacy keys.
    bool importV3 = false;

    // ---- Form -------------------------------------------------------------------------
    QStackedWidget* MainPanel = nullptr;
    QLabel* LabelFileName = nullptr;
    QVCanvas* CanvasIcon = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    QTimer* TimerOk = nullptr;
    // Page 0
    QLabel* LabelInfo = nullptr;
    QLabel* LabelDetail = nullptr;
    QCheckBox* CheckReplaceAll = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonOK = nullptr;
    // Page 1
    QLabel* LabelInfo1 = nullptr;
    QLabel* LabelDetail1 = nullptr;
    QLineEdit* FieldPass = nullptr;
    QPushButton* ButtonCancel1 = nullptr;
    QPushButton* ButtonOK1 = nullptr;
    // Page 2
    QLabel* LabelInfo2 = nullptr;
    QLabel* LabelDetail2 = nullptr;
    QPushButton* ButtonOK2 = nullptr;
    // Page 3
    QLabel* LabelInfo3 = nullptr;
    QLabel* LabelDetail3 = nullptr;
    QPushButton* ButtonOK3 = nullptr;

    // Shows page 0 to 3 and runs MainPanel_Change.
    void SelectPage(int page);
    int Page() const;

    void MainPanel_Change();
    void ButtonOK_Action();
    void ButtonCancel_Action();
    void ButtonOK1_Action();
    void ButtonCancel1_Action();
    void FieldPass_TextChange();
    void ButtonOK2_Action();
    void ButtonOK3_Action();
    void TimerOk_Action();
    void Event_Close();

public slots:
    // The platform's dismissal acts only through the shown page's enabled cancel button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WinRestore(QWidget* parent);
    void buildForm();
    QPushButton* defaultButtonOfPage() const;
    QPushButton* cancelButtonOfPage() const;
    static void beep();
};
