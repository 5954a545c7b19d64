#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPainter;
class QPushButton;
class QVPicture;

// The program's message dialog: an icon, a bold title, an explanatory text and up to
// three buttons. Each method is one complete notice or question and shows a fresh
// modal dialog; the questions answer "yes", "no" or "cancel". Closing the dialog from
// its frame or with Escape answers what its cancel-role button answers.
class QVMsg : public QDialog {
    Q_OBJECT
public:
    // A notice with a single "OK" button; modal within parent when one is given.
    static void Ok(const QString& title, const QString& info, QWidget* parent = nullptr);
    // A notice that something the user asked for could not be done (a save, a backup,
    // an export, printing, the settings file): as Ok, with the warning picture.
    static void Failure(const QString& title, const QString& info, QWidget* parent = nullptr);
    // A wrong master password; the third one in a run announces that the program quits.
    static void PassError();
    // The database's check sum does not match its content.
    static void CheckError();
    // The damaged database was kept aside at keptPath before a save replaced it.
    static void DamagedKept(const QString& keptPath);
    // An update check the user started could not reach or read the update feed.
    static void UpdateFailed();
    static QString Delete();
    // Before quitting with unsaved changes: "yes" save, "no" quit without saving,
    // "cancel" stay.
    static QString AskSave();
    static QString AskExport();
    static QString AskRestore();
    static QString AskPrint();

    // The main window, over which the record questions centre themselves; while it
    // gives none they stand where a fresh dialog stands.
    static void setMainWindowProvider(std::function<QWidget*()> provider);
    // Reports a check-sum mismatch of the database routines with CheckError and the
    // copy of a damaged database with DamagedKept. Start-up calls it once.
    static void InstallCoreNotices();

    // Called with the fully built dialog in place of its modal display: it may look at
    // the dialog, click a button, press keys or close it. The method then returns the
    // dialog's returnValue. An empty function restores the modal display.
    static void setShowForTests(std::function<void(QVMsg&)> hook);

    const QString& returnValue() const { return m_returnValue; }
    const QString& MsgTitle() const { return m_msgTitle; }
    const QString& MsgInfo() const { return m_msgInfo; }
    // The picture of CanvasIcon; nullptr when the bundle has none.
    const QVPicture* Icon() const { return m_icon; }
    // The button that Return presses and the one that Escape and the frame press.
    QPushButton* DefaultButton() const { return m_default; }
    QPushButton* CancelButton() const { return m_cancel; }

    QPushButton* ButtonNo = nullptr;
    QPushButton* ButtonYes = nullptr;
    QWidget* CanvasIcon = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QWidget* CanvasMsg = nullptr;

    void ButtonNo_Action();
    void ButtonYes_Action();
    void ButtonCancel_Action();
    void CanvasMsg_Paint(QPainter& g);

    // The height the two texts need in the message canvas, in points.
    int MessageHeight() const;

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit QVMsg(QWidget* parent);
    void Event_Open();
    void placeControls();

    // Shows the dialog, built by make, the way the method asks and returns its answer.
    static QString run(const char* method, QWidget* parent, bool centreOverMain,
                       const std::function<void(QVMsg&)>& make);
    void setTexts(const QString& title, const QString& info);
    void setIcon(const QVPicture* picture);
    void showButton(QPushButton* button, const QString& caption = QString());
    void setRoles(QPushButton* defaultButton, QPushButton* cancelButton);
    void centreOverMainWindow();
    void growToMessage();

    QString m_returnValue;
    QString m_msgTitle;
    QString m_msgInfo;
    const QVPicture* m_icon = nullptr;
    QPushButton* m_default = nullptr;
    QPushButton* m_cancel = nullptr;
};
