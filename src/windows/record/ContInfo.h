#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QDrag;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVCanvas;
class QVGraphicLabel;
class QVMenuButton;

// The detail panel of the main window: the selected record with its masked secrets,
// lock buttons, link button, value menus and designation drag.
class ContInfo : public QWidget {
    Q_OBJECT
public:
    explicit ContInfo(QWidget* parent = nullptr);

    // True masks the password and PIN values from the next record shown on.
    bool hidePass = true;

    // -1 shows the empty page; any other index shows Globale::ListData[id].
    void ShowItem(int id);

    // ---- Seams: the value menu and the designation drag -----------------------------
    struct MenuEntry {
        QString text; // "-" for a separator
        QString tag;
    };
    // Shows the entries as a menu at the pointer and returns the tag of the chosen
    // entry, or an empty text when the menu was dismissed. Tests put a script in place
    // of the real menu; an empty function restores it.
    using MenuRunner = std::function<QString(const QList<MenuEntry>& entries)>;
    static void setMenuRunnerForTests(MenuRunner runner);
    // Runs a prepared drag of the designation to its end; tests record it instead.
    using DragRunner = std::function<void(QDrag& drag)>;
    static void setDragRunnerForTests(DragRunner runner);

    // The date line: "Modifié le", the short date and the time with seconds in locale.
    static QString DateLine(const QDateTime& modified, const QLocale& locale);

    // The picture that travels with the designation drag: 400 by 120 points at the
    // scale of the window that holds the panel, the text in the designation's style.
    QImage DragPic(const QString& text) const;
    static QImage DragPic(const QString& text, qreal scale);

    // ---- Form ------------------------------------------------------------------------
    QStackedWidget* PagePanel1 = nullptr;
    QLabel* LabelNoSelection = nullptr;
    QWidget* CanvasShadow = nullptr;
    QVCanvas* CanvasLogo = nullptr;
    QVMenuButton* ButtonLink = nullptr;
    QLabel* LabelType = nullptr;
    QLabel* LabelDate = nullptr;
    QLabel* LabelName = nullptr;
    QLabel* LabelField1 = nullptr;
    QVGraphicLabel* QVGraphicField1 = nullptr;
    QLabel* LabelField2 = nullptr;
    QVGraphicLabel* QVGraphicField2 = nullptr;
    QVMenuButton* ButtonLockPass = nullptr;
    QLabel* LabelField3 = nullptr;
    QVGraphicLabel* QVGraphicField3 = nullptr;
    QVMenuButton* ButtonLockCard = nullptr;
    QLabel* LabelField4 = nullptr;
    QPlainTextEdit* AreaField4 = nullptr;
    QWidget* CanvasShadow1 = nullptr;

    // The top-shadow strip, 16 by 8 pixels, stretched across the top of both pages.
    QImage IcShaTop;

    // Handlers, public so that a test can drive them like a click does.
    void ButtonLink_Action();
    void ButtonLockPass_Action();
    void ButtonLockCard_Action();
    void ButtonLockPass_SelectChanged();
    void ButtonLockCard_SelectChanged();
    void QVGraphicField_MenuAction(QVGraphicLabel* label);

signals:
    // After each use of a value menu or lock button.
    void Action();
    // The edit item of a value menu.
    void Edit();
    // The link button or the link item of a value menu.
    void OpenLink();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void Event_Open();
    void Event_Paint(QPainter& g);
    void CanvasShadow_Paint(QWidget* canvas);
    void applyNoteColours();
    // Moves and stretches the anchored controls from the size they were placed for.
    void applyAnchors();
    void LabelName_MouseDrag(const QPoint& pressPosition);
    // Whether the value of that label is a secret in the record shown.
    bool holdsSecret(const QVGraphicLabel* label) const;

    // The size for which the anchored controls were last placed.
    QSize m_laidOut{300, 366};
    // The kind number of the record on page 1 (0: none), for what counts as a secret.
    int m_shownKind = 0;
    bool m_nameTracking = false;
    QPoint m_namePress;
};
