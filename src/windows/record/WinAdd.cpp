/*
 * Runs one modal form in three modes: new record, edit and copy. Each mode hands open a function
 * that fills the new window before it is shown; open then waits for it to close and returns what
 * was saved, if anything. The kind is the popup's index plus one, and SetType lays out the rows
 * for it. A change to the name starts TimerCheck and leads to SubCheckSave after a pause, while a
 * press on the disabled save button or Return runs a waiting check at once. Fields are cleaned
 * when they lose the focus.
 */
#include "windows/record/WinAdd.h"

#include "controls/QVCanvas.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "ui/Appearance.h"
#include "ui/EditShortcuts.h"
#include "ui/FieldCaption.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/SingleWindow.h"
#include "ui/WindowKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 350;
// The note area ends this far above the window's bottom edge, over the button row.
constexpr int kNoteBottomGap = 45;

// While this is empty, open runs the window with exec; a test's hook is called in its place, on a
// window already filled.
std::function<void(WinAdd&)>& showHook() {
    static std::function<void(WinAdd&)> hook;
    return hook;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h, bool bold, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(x, y, w, h);
    l->setAlignment(align | Qt::AlignVCenter);
    QFont f = QApplication::font();
    f.setBold(bold);
    l->setFont(f);
    return l;
}

QLineEdit* lineField(QWidget* parent, int y) {
    auto* field = new QLineEdit(parent);
    field->setGeometry(180, y, 560, 22);
    // Records have no length limit; the line edit would silently cut at 32,767 characters.
    field->setMaxLength(std::numeric_limits<int>::max());
    return field;
}

} // namespace

// ---- Opening ------------------------------------------------------------------------

WinAdd* WinAdd::existing() {
    return SingleWindow<WinAdd>::existing();
}

void WinAdd::setShowForTests(std::function<void(WinAdd&)> hook) {
    showHook() = std::move(hook);
}

// The dialog may be destroyed while mode, the hook or exec runs, for instance together with its
// parent, so it is looked up through the QPointer afterwards. A dialog that is gone yields
// nullopt, and deleting a null pointer does nothing. m_saved is copied out before the delete.
WinAdd::Saved WinAdd::open(QWidget* parent, const std::function<void(WinAdd&)>& mode) {
    QPointer<WinAdd> dialog = new WinAdd(parent);
    SingleWindow<WinAdd>::hold(dialog);
    mode(*dialog);
    if (dialog) {
        if (const std::function<void(WinAdd&)>& hook = showHook())
            hook(*dialog);
        else
            dialog->exec();
    }
    const Saved saved = dialog ? dialog->m_saved : std::nullopt;
    delete dialog.data();
    return saved;
}

// A kind from 1 to 4 selects popup index 0 to 3; any other value leaves the first kind, which
// PopupType_Open chose. A changed index brings the matching rows through PopupType_Change.
WinAdd::Saved WinAdd::Add(int kind, QWidget* parent) {
    return open(parent, [kind](WinAdd& w) {
        w.isEditMode = false;
        w.myEditID = -1;
        w.LabelTitle->setText(Globale::Cons_AddNew());
        w.CanvasLogo->NewBackground(Pictures::PicAdd());
        w.ButtonAddSave->setText(Globale::Cons_Add());
        if (kind > 0 && kind < 5)
            w.PopupType->setCurrentIndex(kind - 1);
        // The kind is already chosen or rarely changed; the name is typed first.
        w.FieldName->setFocus();
    });
}

WinAdd::Saved WinAdd::Edit(int index, QWidget* parent) {
    // Only a record of the list can be edited; anything else opens nothing.
    if (index < 0 || index >= Globale::ListData.size())
        return std::nullopt;
    return open(parent, [index](WinAdd& w) {
        // Both are set before SubGetData, because filling the fields can already trigger
        // SubCheckSave.
        w.isEditMode = true;
        w.myEditID = index;
        w.LabelTitle->setText(Globale::Cons_EditData());
        w.CanvasLogo->NewBackground(Pictures::PicEdit());
        w.SubGetData(index);
        w.ButtonAddSave->setText(Globale::Cons_Save());
    });
}

WinAdd::Saved WinAdd::Copy(int index, QWidget* parent) {
    if (index < 0 || index >= Globale::ListData.size())
        return std::nullopt;
    return open(parent, [index](WinAdd& w) {
        w.isEditMode = false;
        w.myEditID = -1;
        w.LabelTitle->setText(Globale::Cons_AddNew());
        w.CanvasLogo->NewBackground(Pictures::PicAdd());
        // Fills the name along with the other fields, so the name is emptied afterwards; in the
        // other order the copy would keep the old designation.
        w.SubGetData(index);
        w.ButtonAddSave->setText(Globale::Cons_Add());
        w.FieldName->setText(QString());
    });
}

// ---- Form ---------------------------------------------------------------------------

WinAdd::WinAdd(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Globale::Cons_AddNew());
    // Comes before the form is built because SetType works out the note's height from height().
    setFixedSize(kWidth, kHeight);
    setWindowModality(Qt::ApplicationModal);
    buildForm();
    // From anywhere but a button, Return saves, once the name typed a moment ago has
    // been checked.
    WindowKeys::Install(this, {.defaultButton = [this] { return ButtonAddSave; },
                               .cancelButton = [this] { return ButtonCancel; },
                               .beforeReturn = [this] { runPendingCheck(); }});
    PopupType_Open();
    Event_Open();
    // Starts a first check although nothing has been typed; it fires from the event loop, after
    // open has filled the form.
    TimerCheck->start();
}

WinAdd::~WinAdd() {
    // Focus moves while the children go; their cleaning must not run on a half-gone form.
    for (QWidget* field : {static_cast<QWidget*>(FieldName), static_cast<QWidget*>(Field1),
                           static_cast<QWidget*>(Field2), static_cast<QWidget*>(Field3), static_cast<QWidget*>(Field4)})
        field->removeEventFilter(this);
}

void WinAdd::buildForm() {
    CanvasLogo = new QVCanvas(Pictures::PicAdd(), this);
    CanvasLogo->setGeometry(10, 5, 64, 64);

    LabelTitle = label(this, Globale::Cons_AddNew(), 160, 10, 620, 30, true, Qt::AlignLeft);
    QFont titleFont = LabelTitle->font();
    titleFont.setPixelSize(20);
    LabelTitle->setFont(titleFont);

    LabelDetailAccount1 = label(this, Globale::Cons_DataType(), 40, 80, 130, 22, true, Qt::AlignRight);
    PopupType = new QComboBox(this);
    PopupType->setGeometry(180, 81, 240, 20);
    CanvasType = new QVCanvas(Pictures::IcID(), this);
    CanvasType->setGeometry(427, 79, 24, 24);

    LabelName = label(this, Globale::Cons_Designation(), 10, 120, 160, 22, true, Qt::AlignRight);
    FieldName = lineField(this, 120);

    ButtonAddEdit = new QVMenuButton(Pictures::IcEdit(), this);
    ButtonAddEdit->setGeometry(750, 119, 24, 24);
    ButtonAddEdit->setSelectionType(0);
    ButtonAddEdit->setIsActive(true);
    ButtonAddEdit->setFocusPolicy(Qt::NoFocus);
    ButtonAddEdit->hide();

    Label1 = label(this, Globale::Cons_Name(), 10, 150, 160, 22, false, Qt::AlignRight);
    Field1 = lineField(this, 150);
    Label2 = label(this, Globale::Cons_Pass(), 10, 180, 160, 22, false, Qt::AlignRight);
    Field2 = lineField(this, 180);
    Label3 = label(this, Globale::Cons_URL(), 10, 210, 160, 22, false, Qt::AlignRight);
    Field3 = lineField(this, 210);
    Label4 = label(this, Globale::Cons_Remark(), 10, 240, 160, 22, false, Qt::AlignRight);
    Field4 = new QPlainTextEdit(this);
    Field4->setGeometry(180, 240, 560, 60);
    Field4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Field4->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Field4->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab types a tab character into the text, so it does not move the focus on from here.
    Field4->setTabChangesFocus(false);

    CanvasWarning = new QVCanvas(Pictures::IcWarning(), this);
    CanvasWarning->setGeometry(20, 316, 24, 24);
    CanvasWarning->hide();
    LabelWarning = new QLabel(Globale::Cons_AddExistAccount(), this);
    LabelWarning->setGeometry(54, 315, 360, 35);
    LabelWarning->setWordWrap(true);
    LabelWarning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont warningFont = QApplication::font();
    warningFont.setPixelSize(11);
    LabelWarning->setFont(warningFont);
    LabelWarning->hide();

    ButtonCancel = new QPushButton(Globale::Cons_Cancel(), this);
    ButtonCancel->setGeometry(556, 315, 100, 20);
    // Buttons in a dialog are auto-default unless told otherwise, and a focused one would take the
    // default role from ButtonAddSave.
    ButtonCancel->setAutoDefault(false);
    ButtonAddSave = new QPushButton(Globale::Cons_Save(), this);
    ButtonAddSave->setGeometry(682, 315, 100, 20);
    ButtonAddSave->setAutoDefault(false);
    ButtonAddSave->setDefault(true);
    ButtonAddSave->setEnabled(false);

    TimerCheck = new QTimer(this);
    // Each start() begins the 250 milliseconds again, so a quick run of keystrokes leads to one
    // check after the last of them.
    TimerCheck->setSingleShot(true);
    TimerCheck->setInterval(250);

    setTabOrder(PopupType, FieldName);
    setTabOrder(FieldName, Field1);
    setTabOrder(Field1, Field2);
    setTabOrder(Field2, Field3);
    setTabOrder(Field3, Field4);
    setTabOrder(Field4, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonAddSave);

    connect(ButtonCancel, &QPushButton::clicked, this, &WinAdd::ButtonCancel_Action);
    connect(ButtonAddEdit, &QVMenuButton::Action, this, &WinAdd::ButtonAddEdit_Action);
    connect(ButtonAddSave, &QPushButton::clicked, this, &WinAdd::ButtonAddSave_Action);
    connect(FieldName, &QLineEdit::textChanged, this, &WinAdd::FieldName_TextChange);
    // These fields run SubCheckSave at each change; the name goes through the timer instead.
    for (QLineEdit* field : {Field1, Field2, Field3})
        connect(field, &QLineEdit::textChanged, this, &WinAdd::SubCheckSave);
    connect(TimerCheck, &QTimer::timeout, this, &WinAdd::SubCheckSave);

    for (QLineEdit* field : {FieldName, Field1, Field2, Field3}) {
        field->installEventFilter(this);
        // The field is captured by value, because the loop variable is gone by the time the
        // shortcut asks. holdsSecret then judges by the kind selected at that moment.
        EditShortcuts::Install(field, EditShortcuts::Role::SingleLine, [this, field] { return holdsSecret(field); });
    }
    Field4->installEventFilter(this);
    EditShortcuts::Install(Field4, EditShortcuts::Role::MultiLine, [this] { return holdsSecret(Field4); });
    // Lets eventFilter see a press on the button while it is still disabled.
    ButtonAddSave->installEventFilter(this);
}

void WinAdd::PopupType_Open() {
    // The order fixes the numbers: index plus one is the kind that SetType, fieldCaption and
    // IsSecretField receive.
    PopupType->addItems({Globale::Cons_Passwords(), Globale::Cons_CreditCards(), Globale::Cons_SoftwareLicenses(),
                         Globale::Cons_SecureNotes()});
    PopupType->setCurrentIndex(0);
    // Called directly, since the change signal is connected last; connected earlier, it would lay
    // out the form while the list is being filled.
    SetType(1);
    connect(PopupType, &QComboBox::currentIndexChanged, this, &WinAdd::PopupType_Change);
}

void WinAdd::PopupType_Change() {
    SetType(PopupType->currentIndex() + 1);
}

int WinAdd::SelectedKind() const {
    return PopupType->currentIndex() + 1;
}

// Runs again from Event_Paint when Globale::AppRefresh is set, so the palettes follow a changed
// appearance while the window is open.
void WinAdd::Event_Open() {
    QPalette p = Field4->palette();
    p.setColor(QPalette::Base, QVColor::fieldBackground);
    p.setColor(QPalette::Text, QVColor::textPlain);
    Field4->setPalette(p);
    // The warning's deep blue reads only on the light background; the dark one needs a
    // lighter blue to keep the text legible.
    QPalette warning = LabelWarning->palette();
    warning.setColor(QPalette::WindowText, Appearance::isDark() ? QColor(130, 175, 255) : QColor(17, 95, 254));
    LabelWarning->setPalette(warning);
}

// Arranges the rows below the name for one kind. Kinds 1 to 3 use the tops 150, 180 and 210, and
// the note area starts at 240 with a height of 350 - 240 - 45 = 65. For kind 4 it starts at 150
// and is 155 high. Hidden fields keep their text, so changing the kind and back loses nothing
// typed.
void WinAdd::SetType(int kind) {
    const auto place = [](QWidget* w, int top, int height) {
        w->setGeometry(w->x(), top, w->width(), height);
        w->show();
    };
    if (kind == 4) {
        place(Label1, 150, Label1->height());
        for (QWidget* w : {static_cast<QWidget*>(Field1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Field2),
                           static_cast<QWidget*>(Label3), static_cast<QWidget*>(Field3), static_cast<QWidget*>(Label4)})
            w->hide();
        place(Field4, 150, height() - 150 - kNoteBottomGap);
    } else {
        int y = 150;
        for (auto [l, f] : {std::pair<QLabel*, QLineEdit*>{Label1, Field1}, {Label2, Field2}, {Label3, Field3}}) {
            place(l, y, l->height());
            place(f, y, 22);
            y += 30;
        }
        place(Label4, y, Label4->height());
        place(Field4, y, height() - y - kNoteBottomGap);
    }

    static const QVPicture* (*const icons[])() = {Pictures::IcID, Pictures::IcCard, Pictures::IcCd, Pictures::IcNote};
    if (kind >= 1 && kind <= 3) {
        CanvasType->NewBackground(icons[kind - 1]());
        Label1->setText(fieldCaption(kind, 1));
        Label2->setText(fieldCaption(kind, 2));
        Label3->setText(fieldCaption(kind, 3));
        Label4->setText(fieldCaption(kind, 4));
    } else if (kind == 4) {
        // The note's text stands where the first row would: its caption takes the first label.
        CanvasType->NewBackground(icons[kind - 1]());
        Label1->setText(fieldCaption(kind, 4));
    }
}

void WinAdd::SubGetData(int id) {
    if (id < 0 || id >= Globale::ListData.size())
        return;
    const VaultRecord record = VaultRecord::fromElement(Globale::ListData.at(id));
    const int kind = record.KindByLastDigit();
    // A new index runs SetType through the change signal; a kind outside 1 to 4 leaves the current
    // selection and layout.
    if (kind >= 1 && kind <= 4)
        PopupType->setCurrentIndex(kind - 1);
    // A setText that changes the text fires the field's signal: the name restarts TimerCheck,
    // while Field1 to Field3 run SubCheckSave at once, with the form partly filled. The timer's
    // check comes later and sees it whole.
    FieldName->setText(record.Designation);
    Field1->setText(record.Field1);
    Field2->setText(record.Field2);
    Field3->setText(record.Field3);
    Field4->setPlainText(record.Field4);
    FieldName->setFocus();
}

// Index plus one is the field number, so Field2 asks about field 2. FieldName is not in the table
// and gives false. The popup supplies the kind, so the answer for one field can change while the
// window is open.
bool WinAdd::holdsSecret(const QWidget* field) const {
    const QWidget* fields[] = {Field1, Field2, Field3, Field4};
    const auto at = std::find(std::begin(fields), std::end(fields), field);
    return at != std::end(fields) && VaultRecord::IsSecretField(SelectedKind(), int(at - std::begin(fields)) + 1);
}

// ---- Painting -------------------------------------------------------------------------

void WinAdd::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void WinAdd::Event_Paint(QPainter& g) {
    const int w = width();
    g.fillRect(QRect(0, 0, w, 50), QVColor::menuBackground);
    g.fillRect(QRect(0, 50, w, height() - 50), QVColor::frameBackground);
    g.setPen(QColor(127, 127, 127));
    g.drawLine(0, 50, w, 50);
    if (Globale::AppRefresh) {
        Event_Open();
        CanvasLogo->update();
        CanvasType->update();
    }
}

// ---- Focus ------------------------------------------------------------------------------

bool WinAdd::eventFilter(QObject* watched, QEvent* event) {
    // A click on save while the check of a name typed a moment ago still waits: the
    // check runs now, and when it enables the button the press goes on as a click.
    if (watched == ButtonAddSave && event->type() == QEvent::MouseButtonPress && !ButtonAddSave->isEnabled() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        runPendingCheck();
    // FieldName is tested before the general case: it is a line edit too and would otherwise end
    // in the last branch, which does not restart the check.
    if (event->type() == QEvent::FocusOut) {
        if (watched == FieldName)
            FieldName_LostFocus();
        else if (watched == Field4)
            Field4_LostFocus();
        else if (auto* field = qobject_cast<QLineEdit*>(watched))
            FieldValue_LostFocus(field);
    }
    // The event is not swallowed here, so a press on a button that the check has just enabled
    // still reaches it and becomes a click.
    return QDialog::eventFilter(watched, event);
}

// An inactive timer means no check is waiting. It is stopped before the check so that the same
// change is not checked again when the time runs out.
void WinAdd::runPendingCheck() {
    if (!TimerCheck->isActive())
        return;
    TimerCheck->stop();
    SubCheckSave();
}

void WinAdd::FieldName_TextChange() {
    TimerCheck->start();
}

// The start covers a name that needed no cleaning; a cleaned one has already started the timer
// through textChanged.
void WinAdd::FieldName_LostFocus() {
    FieldValue_LostFocus(FieldName);
    TimerCheck->start();
}

// Writes back just a text that differs: setText would otherwise drop the undo history and move the
// cursor at every loss of focus.
void WinAdd::FieldValue_LostFocus(QLineEdit* field) {
    const QString cleaned = Globale::SubClearString(field->text(), true);
    if (cleaned != field->text())
        field->setText(cleaned);
}

// Follows the same rule, since setPlainText also resets undo and cursor; SubClearString gets false
// here where the single-line fields pass true.
void WinAdd::Field4_LostFocus() {
    const QString cleaned = Globale::SubClearString(Field4->toPlainText(), false);
    if (cleaned != Field4->toPlainText())
        Field4->setPlainText(cleaned);
}
