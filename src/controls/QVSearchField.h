#pragma once

#include <QString>
#include <QWidget>

class EditShortcuts;
class QLineEdit;
class QPainter;

// The search box of the main window: a magnifier (with an optional menu chevron), a
// borderless one-line field and a clear button inside a rounded box whose outline turns
// into a focus ring while the field has the keyboard focus. It turns typing, pasting,
// dropping and clearing into events for the window that holds it.
class QVSearchField : public QWidget {
    Q_OBJECT

public:
    // Events that answer "handled". A holder that does not override one gets the
    // control's default.
    class Holder {
    public:
        virtual ~Holder() = default;
        // A key typed in the field without Ctrl (Escape excepted); key is its one-character
        // text (see KeyCharacter), the keypad's Enter giving the code of Return.
        // True: the holder used it and the field does nothing with it.
        virtual bool QVSearchField_KeyDown(QVSearchField* sender, const QString& key);
    };

    explicit QVSearchField(QWidget* parent = nullptr);

    // The holder is not owned; it must outlive the control or be reset to nullptr.
    void setHolder(Holder* holder) { m_holder = holder; }

    void SetFocus();
    // Appends s at the end of the text, wherever the caret was, and leaves the caret there.
    void AddText(const QString& s);
    // Empties the text, raises Delete, then focuses the field.
    void Reset();

    bool hasMenu() const { return m_hasMenu; }
    void setHasMenu(bool on);
    QString CueText() const;
    void setCueText(const QString& text);
    QString Value() const;
    void setValue(const QString& text);

    QSize sizeHint() const override { return {240, 24}; }

signals:
    void Delete();
    void Search();
    void Menu();
    void MouseEnter();
    void MouseExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Event_Open();
    void FieldSearch_TextChange();
    // True when the key was consumed.
    bool FieldSearch_KeyDown(QKeyEvent* event);
    // True when the control decided who gets the key.
    bool FieldSearch_ShortcutOverride(QKeyEvent* event);
    void FieldSearch_DropObject(QDropEvent* event);
    bool CanvasDelete_Event(QEvent* event);
    void CanvasDelete_Paint();
    void CanvasSearch_Paint();
    void CanvasSearch_MouseDown();
    // Text and background of the field for the appearance in force.
    void SubApplyFieldColours(bool dark);
    static void SubDrawMagnifier(QPainter& g, bool dark);
    static void SubDrawClearMark(QPainter& g, bool dark);

    QWidget* CanvasDelete = nullptr;
    QLineEdit* FieldSearch = nullptr;
    QWidget* CanvasSearch = nullptr;
    EditShortcuts* m_shortcuts = nullptr;
    Holder* m_holder = nullptr;
    bool m_hasMenu = false;
    int m_radius = 8;
    int m_penW = 4;
    bool m_isFocused = false;
    bool m_mouseOver = false;
    bool m_clearPressed = false;
};
