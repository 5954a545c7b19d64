#pragma once

#include "ui/QVWin.h"

class PasswordField;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QVCanvas;
class QVMenuButton;

// The first-run window: welcome, agreement and master password, then the settings file
// and a new database with two sample records. A fourth page replaces the welcome when
// a database file is there but too short to be one. Globale::LoginOK tells the start-up
// afterwards whether the set-up was finished.
class WinSetup : public QVWin {
    Q_OBJECT
public:
    // The shared instance; the first call builds and opens it.
    static WinSetup* instance();
    // The open instance, or nullptr (never builds one).
    static WinSetup* existing();
    ~WinSetup() override;

    QStackedWidget* MainPanel = nullptr;
    QWidget* RecLicense = nullptr;
    QTextEdit* TextArea1 = nullptr;
    QPushButton* ButtonNext1 = nullptr;
    QPushButton* ButtonBack1 = nullptr;
    QCheckBox* CheckConditions = nullptr;
    QPushButton* ButtonBack3 = nullptr;
    QCheckBox* CheckShowPass = nullptr;
    QPushButton* ButtonQuit = nullptr;
    QPushButton* ButtonNext = nullptr;
    QLabel* LabelCopyright = nullptr;
    QLabel* LabelInfo = nullptr;
    QLabel* LabelTitle = nullptr;
    PasswordField* FieldPass = nullptr;
    PasswordField* FieldConfirm = nullptr;
    QLabel* LabelConfirm = nullptr;
    QLabel* LabelPass = nullptr;
    QLabel* LabelUserPassInfo = nullptr;
    QLabel* LabelUserPass = nullptr;
    QPushButton* ButtonOk = nullptr;
    QLabel* LabelNoDB = nullptr;
    QPushButton* ButtonNewDBCancel = nullptr;
    QPushButton* ButtonNewDBOK = nullptr;
    QVCanvas* Canvas1 = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* Label1 = nullptr;
    QVCanvas* CanvasKey = nullptr;
    QVMenuButton* MenuButtonQV = nullptr;

    void MainPanel_Change();
    void ButtonNext1_Action();
    void ButtonBack1_Action();
    void CheckConditions_Action();
    void ButtonBack3_Action();
    void CheckShowPass_Action();
    void ButtonQuit_Action();
    void ButtonNext_Action();
    void ButtonOk_Action();
    void ButtonNewDBCancel_Action();
    void ButtonNewDBOK_Action();
    void MenuButtonQV_Action();

    // True when the new password has at least 4 characters and the confirmation
    // repeats it exactly.
    bool SubCheckPass() const;
    // Writes the settings file and, without a usable database, the new one; on success
    // sets Globale::LoginOK and closes the window. False, with the window left open
    // and the user told, when a file could not be written.
    bool SubFinish();

    // The agreement as shown: the localised RTF with the product's name filled in.
    static QString AgreementText();
    // The maker's web site.
    static QString MakerAddress();

    // Texts of this window.
    static QString Cons_WriteError();
    static QString Cons_WriteErrorInfo();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit WinSetup(QWidget* parent = nullptr);
    void Event_Open();
    void buildForm();
    void applyColors();
    void showPage(int page);
    QPushButton* defaultButtonOfPage() const;
    QPushButton* cancelButtonOfPage() const;
    void leave();
};
