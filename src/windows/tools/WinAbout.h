#pragma once

#include <QWidget>

class QLabel;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTimer;

// The about box: the logo, the product and version lines, the maker's link, the
// copyright lines and a badge of the platform on its first page; the licence agreement
// on its second. Modal; one shared instance, dropped when it closes, so every opening
// starts on the first page with the link underlined.
class WinAbout : public QWidget {
    Q_OBJECT
public:
    // Shows the box modally; returns once it has closed.
    static void ShowModal();
    static WinAbout* existing();

    // The maker's address as the link shows it (opened with "https://" in front) and
    // the platform vendor's page behind the badge.
    static constexpr const char* kMakerAddress = "www.quilorsoftware.com";
    static constexpr const char* kPlatformAddress = "https://www.qt.io";

    static constexpr int kWidth = 620;
    static constexpr int kHeight = 300;

    QStackedWidget* PagePanel1 = nullptr;
    QLabel* CanvasLogo = nullptr;
    QLabel* TextSoftware = nullptr;
    QLabel* LabelCopyright = nullptr;
    QLabel* LabelAllRight = nullptr;
    QPushButton* ButtonLicense = nullptr;
    QTextEdit* TextArea1 = nullptr;
    QPushButton* ButtonOk = nullptr;
    QLabel* LabelVersion = nullptr;
    QLabel* LabelWeb = nullptr;
    QWidget* CanvasBadge = nullptr;
    QTimer* TimerLoadLicense = nullptr;

    void ButtonLicense_Action();
    void ButtonOk_Action();
    void TimerLoadLicense_Action();
    void LabelWeb_MouseEnter();
    bool LabelWeb_MouseDown(int x, int y);
    void LabelWeb_MouseUp(int x, int y);
    void LabelWeb_MouseExit();
    void CanvasBadge_Paint(QPainter& g);
    void CanvasBadge_MouseEnter();
    bool CanvasBadge_MouseDown(int x, int y);
    void CanvasBadge_MouseUp(int x, int y);
    void CanvasBadge_MouseExit();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WinAbout(QWidget* parent);
    ~WinAbout() override;
    void buildForm();
    void Event_Open();
    void Event_Close();
    void Event_Paint(QPainter& g);
    void setTextAreaColours(bool dark);
    void setLinkColour(const QColor& colour);
    void setLabelColours();
};
