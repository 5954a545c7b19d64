#pragma once

#include "ui/QVWin.h"

#include <QByteArray>
#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVCanvas;
class QVMenuButton;

// The record editor: adds, edits and duplicates one record, shown modally.
class WinAdd : public QDialog {
    Q_OBJECT
public:
    // What an editor did before it closed: std::nullopt when it saved nothing, else the
    // element it stored in Globale::ListData, which it left sorted. The element is empty
    // when the record it was editing had gone from the list; then nothing was stored.
    // The window that opened the editor refreshes itself from this.
    using Saved = std::optional<QByteArray>;

    // Opens the editor over parent, empty in add mode, with kind 1 to 4 chosen (else the
    // first); returns when it has closed.
    static Saved Add(int kind, QWidget* parent = nullptr);
    // Opens the editor on Globale::ListData[index]; saving overwrites that element.
    static Saved Edit(int index, QWidget* parent = nullptr);
    // Opens the editor in add mode filled from Globale::ListData[index], designation
    // emptied; saving appends a new element.
    static Saved Copy(int index, QWidget* parent = nullptr);

    // The open editor, or nullptr (the update checker closes it before quitting).
    static WinAdd* existing();

    // Called with the editor, built and filled, in place of its modal display: it may
    // type, click and close it. Add, Edit and Copy return once it has returned. An
    // empty function restores the modal display.
    static void setShowForTests(std::function<void(WinAdd&)> hook);

    // ---- State ----------------------------------------------------------------------
    // Index of the record being edited; -1 in add and copy mode.
    int myEditID = -1;
    // True: saving overwrites ListData[myEditID]; false: saving appends.
    bool isEditMode = false;
    // The record whose designation the typed one matches, as the last check found it.
    int sourceID = 0;

    // ---- Form -------------------------------------------------------------------------
    QVCanvas* CanvasLogo = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelDetailAccount1 = nullptr;
    QComboBox* PopupType = nullptr;
    QVCanvas* CanvasType = nullptr;
    QLabel* LabelName = nullptr;
    QLineEdit* FieldName = nullptr;
    QVMenuButton* ButtonAddEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Field1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Field2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Field3 = nullptr;
    QLabel* Label4 = nullptr;
    QPlainTextEdit* Field4 = nullptr;
    QVCanvas* CanvasWarning = nullptr;
    QLabel* LabelWarning = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QPushButton* ButtonAddSave = nullptr;
    QTimer* TimerCheck = nullptr;

    // Lays out and captions the form for kind 1 to 4; other kinds lay out rows only.
    void SetType(int kind);
    // Fills kind and fields from ListData[id] and focuses the designation.
    void SubGetData(int id);
    // The duplicate check: shows or hides the warning and enables saving.
    void SubCheckSave();
    // The kind that a save stores: the kind menu's row + 1.
    int SelectedKind() const;

    void ButtonAddEdit_Action();
    void ButtonCancel_Action();
    void ButtonAddSave_Action();

protected:
    explicit WinAdd(QWidget* parent = nullptr);
    ~WinAdd() override;

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs at once a duplicate check still waiting for the typing to pause.
    void runPendingCheck();
    // Builds the shared instance over parent, runs mode on it and shows it modally.
    static Saved open(QWidget* parent, const std::function<void(WinAdd&)>& mode);
    void buildForm();
    void Event_Open();
    void Event_Paint(QPainter& g);
    void PopupType_Open();
    void PopupType_Change();
    void FieldName_TextChange();
    void FieldName_LostFocus();
    void FieldValue_LostFocus(QLineEdit* field);
    void Field4_LostFocus();
    // Whether what is copied from the field now is a secret of the chosen kind.
    bool holdsSecret(const QWidget* field) const;

    Saved m_saved;
};
