/*
 * Runs the restore window, a stack of four pages: 0 confirms and imports, 1 takes a password, 2
 * reports one that didn't open the file, 3 reports success. Display enters at 0 or 1; from 1 a
 * fitting password leads to 0, another to 2 and back. The import makes its key afresh from
 * FieldPass, so the typed text has to stay there until page 0 is confirmed, and importV3 carries
 * over which reader the probe found. After a complete import TimerOk holds page 3 back for a
 * moment. Closing emits finished, which refills the main window's list.
 */
#include "backup/WinRestore.h"

#include "backup/Backup.h"
#include "backup/MainWindowLink.h"
#include "controls/ProgressWheel.h"
#include "controls/QVCanvas.h"
#include "core/Globale.h"
#include "ui/EditShortcuts.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "ui/SingleWindow.h"
#include "ui/WindowKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <cstddef>

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 160;
// The pages stand at x = 100 of the window; the form's positions are the window's.
constexpr int kPanelLeft = 100;
constexpr int kPassMaxLength = 64;

std::function<void()>& beepHook() {
    static std::function<void()> hook;
    return hook;
}

QLabel* label(QWidget* page, const QString& text, int x, int y, int w, int h, bool bold, bool wrap) {
    auto* l = new QLabel(text, page);
    // Callers give window coordinates: x = 110 lands at 10 on the page, which itself stands at
    // 100.
    l->setGeometry(x - kPanelLeft, y, w, h);
    l->setAlignment(Qt::AlignLeft | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    l->setWordWrap(wrap);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    QFont f = QApplication::font();
    f.setBold(bold);
    l->setFont(f);
    return l;
}

QPushButton* button(QWidget* page, const QString& text, int x, int y) {
    auto* b = new QPushButton(text, page);
    b->setGeometry(x - kPanelLeft, y, 100, 20);
    // QDialog would otherwise let Return press an auto-default button of its own choice; here the
    // page decides, through defaultButtonOfPage.
    b->setAutoDefault(false);
    return b;
}

// The button of page among the buttons of pages 0, 1, ...; none past them.
template <std::size_t N> QPushButton* buttonOfPage(QPushButton* const (&buttons)[N], int page) {
    // The two cancel buttons make N 2, so pages 2 and 3 give null. The lower bound covers the -1
    // that a stack without pages reports.
    return page >= 0 && page < int(N) ? buttons[page] : nullptr;
}

// The file's name in the grey of secondary text; the grey of the other appearance is
// taken up as soon as the application's palette changes with it.
class FileNameLabel : public QLabel {
public:
    FileNameLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { takeTheGrey(); }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            takeTheGrey();
    }

private:
    void takeTheGrey() {
        // setPalette below sends this label another PaletteChange, which leads back here; without
        // this test the two would call each other without end.
        if (palette().color(QPalette::WindowText) == QVColor::textGray)
            return;
        QPalette grey = palette();
        grey.setColor(QPalette::WindowText, QVColor::textGray);
        setPalette(grey);
    }
};

// A typed abc gives the bytes *abc#. Globale::LegacyKeyOf serves the other case, where the key
// comes from UserPass and not from the field.
QByteArray legacyKeyOf(const QString& password) {
    return (QLatin1Char('*') + password + QLatin1Char('#')).toUtf8();
}

} // namespace

// ---- Opening ------------------------------------------------------------------------

WinRestore* WinRestore::existing() {
    return SingleWindow<WinRestore>::existing();
}

void WinRestore::setBeepForTests(std::function<void()> beep) {
    // An empty function brings back the application's own beep.
    beepHook() = std::move(beep);
}

void WinRestore::beep() {
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void WinRestore::Display(const QString& path, int page) {
    WinRestore* w = SingleWindow<WinRestore>::existingOr([] { return new WinRestore(MainWindowLink::Window()); });
    w->RestoreFile = path;
    // 10 stands for a version-3 file that opened with the key at hand: page 0 is shown, and
    // importV3 makes ButtonOK_Action take the matching reader and key.
    if (page == 10) {
        w->importV3 = true;
        w->SelectPage(0);
    } else {
        w->SelectPage(page);
    }
    w->LabelFileName->setText(QFileInfo(path).fileName());
    // open() shows the window as modal and returns at once, so the lines below still run while it
    // stands.
    w->open();
    w->raise();
    w->activateWindow();
    if (w->Page() == 1)
        w->FieldPass->setFocus();
}

WinRestore::WinRestore(QWidget* parent) : QDialog(parent) {
    // Qt deletes the closed window from the event loop and not inside close(), so a handler that
    // calls close() can still return through this object.
    setAttribute(Qt::WA_DeleteOnClose);
    // With customised hints and no close button among them, the title bar asks for none; the way
    // out is through the page's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // A window-modal dialog blocks its parent's windows; without a parent there is nothing to
    // block that way, so the whole application is.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setWindowTitle(Globale::Cons_Restore());
    setFixedSize(kWidth, kHeight);
    buildForm();
    // Functions and not buttons, because the answer changes with the page shown.
    WindowKeys::Install(this, {.defaultButton = [this] { return defaultButtonOfPage(); },
                               .cancelButton = [this] { return cancelButtonOfPage(); }});
    connect(this, &QDialog::finished, this, &WinRestore::Event_Close);
}

void WinRestore::buildForm() {
    MainPanel = new QStackedWidget(this);
    // 420 is kWidth less kPanelLeft; the strip on the left keeps the icon, the wheel and the file
    // name.
    MainPanel->setGeometry(kPanelLeft, 0, 420, 160);

    auto* page0 = new QWidget;
    LabelInfo = label(page0, Globale::Cons_WinRestoreTitle(), 110, 12, 390, 22, true, false);
    LabelDetail = label(page0, Globale::Cons_WinRestoreDetail(), 110, 35, 390, 51, false, true);
    CheckReplaceAll = new QCheckBox(Globale::Cons_ReplaceAll(), page0);
    CheckReplaceAll->setGeometry(110 - kPanelLeft, 95, 278, 20);
    ButtonCancel = button(page0, Globale::Cons_Cancel(), 288, 120);
    ButtonOK = button(page0, Globale::Cons_OK(), 400, 120);
    setTabOrder(ButtonOK, ButtonCancel);
    setTabOrder(ButtonCancel, CheckReplaceAll);

    auto* page1 = new QWidget;
    LabelInfo1 = label(page1, Globale::Cons_WinRestoreTitle1(), 110, 12, 390, 22, true, false);
    LabelDetail1 = label(page1, Globale::Cons_WinRestoreDetail1(), 110, 35, 390, 43, false, true);
    FieldPass = new QLineEdit(page1);
    FieldPass->setGeometry(110 - kPanelLeft, 83, 390, 22);
    FieldPass->setEchoMode(QLineEdit::Password);
    FieldPass->setMaxLength(kPassMaxLength);
    // The editing keys of the other password fields: a paste is cleaned, nothing is copied
    // while masked, and no menu shortcut acts behind the field's back.
    EditShortcuts::Install(FieldPass, EditShortcuts::Role::PasswordField);
    ButtonCancel1 = button(page1, Globale::Cons_Cancel(), 288, 120);
    ButtonOK1 = button(page1, Globale::Cons_OK(), 400, 120);
    // textChanged doesn't fire for a field that starts empty, so the first state is set by hand.
    ButtonOK1->setEnabled(false);
    setTabOrder(ButtonOK1, ButtonCancel1);
    setTabOrder(ButtonCancel1, FieldPass);

    auto* page2 = new QWidget;
    LabelInfo2 = label(page2, Globale::Cons_LoginErrorInfo(), 110, 12, 390, 22, true, false);
    LabelDetail2 = label(page2, Globale::Cons_LoginErrorDetail(), 110, 35, 390, 73, false, true);
    ButtonOK2 = button(page2, Globale::Cons_OK(), 400, 120);

    auto* page3 = new QWidget;
    LabelInfo3 = label(page3, Globale::Cons_WinRestoreTitle3(), 110, 12, 390, 22, true, false);
    LabelDetail3 = label(page3, Globale::Cons_WinRestoreDetail3(), 110, 35, 390, 73, false, true);
    ButtonOK3 = button(page3, Globale::Cons_OK(), 400, 120);
    QFont small = ButtonOK3->font();
    small.setPixelSize(12);
    ButtonOK3->setFont(small);

    // This order gives the indexes 0 to 3 that SelectPage, Page and the button arrays count on.
    // The pages were made without a parent; addWidget hands them to MainPanel, which then owns
    // them.
    for (QWidget* page : {page0, page1, page2, page3})
        MainPanel->addWidget(page);

    // A child of the window and not of a page, so that pages 0 and 1 share it; MainPanel_Change
    // shows and hides it.
    LabelFileName = new FileNameLabel(QStringLiteral("FileName"), this);
    LabelFileName->setGeometry(20, 120, 247, 20);
    QFont nameFont = QApplication::font();
    nameFont.setPixelSize(11);
    LabelFileName->setFont(nameFont);
    LabelFileName->setTextInteractionFlags(Qt::NoTextInteraction);
    LabelFileName->hide();

    CanvasIcon = new QVCanvas(Pictures::PicRestore(), this);
    CanvasIcon->setGeometry(20, 20, 64, 64);
    CanvasIcon->setActiveColor(QColor(0x10, 0x10, 0x10));

    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setGeometry(48, 96, 16, 16);
    // Hidden explicitly, the wheel stays so when the window is shown; otherwise it would appear
    // and turn from the start.
    ProgressWheel1->hide();

    TimerOk = new QTimer(this);
    TimerOk->setSingleShot(true);
    TimerOk->setInterval(2000);

    connect(ButtonOK, &QPushButton::clicked, this, &WinRestore::ButtonOK_Action);
    connect(ButtonCancel, &QPushButton::clicked, this, &WinRestore::ButtonCancel_Action);
    connect(ButtonOK1, &QPushButton::clicked, this, &WinRestore::ButtonOK1_Action);
    connect(ButtonCancel1, &QPushButton::clicked, this, &WinRestore::ButtonCancel1_Action);
    connect(ButtonOK2, &QPushButton::clicked, this, &WinRestore::ButtonOK2_Action);
    connect(ButtonOK3, &QPushButton::clicked, this, &WinRestore::ButtonOK3_Action);
    connect(FieldPass, &QLineEdit::textChanged, this, &WinRestore::FieldPass_TextChange);
    connect(TimerOk, &QTimer::timeout, this, &WinRestore::TimerOk_Action);
}

// ---- Pages --------------------------------------------------------------------------

void WinRestore::SelectPage(int page) {
    if (page < 0 || page > 3)
        return;
    MainPanel->setCurrentIndex(page);
    // Called directly and not on the stack's currentChanged, which stays silent when the index
    // doesn't change: a new window already stands at page 0 when Display selects it, yet needs its
    // file name and focus.
    MainPanel_Change();
}

int WinRestore::Page() const {
    return MainPanel->currentIndex();
}

void WinRestore::MainPanel_Change() {
    LabelFileName->setVisible(Page() == 0 || Page() == 1);
    // A page without a field starts on the button Return presses, so Space presses the
    // same one: never on "replace all", where Space would tick it without a ring to show.
    if (Page() == 1)
        FieldPass->setFocus();
    else if (QPushButton* b = defaultButtonOfPage())
        b->setFocus();
}

QPushButton* WinRestore::defaultButtonOfPage() const {
    return buttonOfPage({ButtonOK, ButtonOK1, ButtonOK2, ButtonOK3}, Page());
}

// Pages 2 and 3 only report an outcome: they have nothing to cancel.
QPushButton* WinRestore::cancelButtonOfPage() const {
    return buttonOfPage({ButtonCancel, ButtonCancel1}, Page());
}

// QDialog calls this for Escape. It acts as a click on Cancel, so it does nothing on pages 2 and
// 3, nor while ButtonOK_Action has the button disabled.
void WinRestore::reject() {
    if (QPushButton* b = cancelButtonOfPage(); b && b->isEnabled())
        b->click();
}

void WinRestore::closeEvent(QCloseEvent* event) {
    // A close asked for by the program (the update checker before it quits) always closes.
    TimerOk->stop();
    // QDialog's own closeEvent would go through reject(), which can leave the window open. done()
    // hides it and emits finished, so Event_Close still runs.
    done(QDialog::Rejected);
    event->accept();
}

// ---- Handlers -----------------------------------------------------------------------

void WinRestore::ButtonOK_Action() {
    // Disabled before the import, so that neither a second click nor Escape can act while it runs
    // or shows its notices. After a complete import they stay disabled through the pause before
    // page 3.
    ButtonOK->setEnabled(false);
    ButtonCancel->setEnabled(false);
    const QString typed = FieldPass->text();
    const bool replaceAll = CheckReplaceAll->isChecked();
    QByteArray key;
    // An empty field means that page 1 wasn't needed and the file opened under UserPass, so that
    // key serves again. A typed password is converted just as the probe in ButtonOK1_Action did
    // it; a different conversion would load with a key that was never tried.
    if (importV3)
        key = typed.isEmpty() ? Globale::LegacyKeyOf(Globale::UserPass) : legacyKeyOf(typed);
    else
        key = typed.isEmpty() ? Globale::UserPass : Globale::KeyTextOf(typed);
    const Globale::ImportEnd end = Globale::SubImportBackup(RestoreFile, importV3, key, replaceAll);
    if (end == Globale::ImportEnd::NotDone) {
        // Not every failed outcome brings a notice, so the beep marks them all. The page stays as
        // it was, for another try or a cancel.
        beep();
        ButtonOK->setEnabled(true);
        ButtonCancel->setEnabled(true);
        return;
    }
    // The notices of an import that lost records or was not saved are its last word: no
    // success page follows them. Closing refills the main list.
    if (end == Globale::ImportEnd::Incomplete) {
        close();
        return;
    }
    // The list changed under the main window's rows: they are refilled now, not after
    // the pause.
    MainWindowLink::RefillList();
    // The import is over by now; the wheel turns just for the two seconds until TimerOk fires.
    ProgressWheel1->show();
    TimerOk->start();
}

void WinRestore::ButtonCancel_Action() {
    close();
}

void WinRestore::ButtonOK1_Action() {
    const QString typed = FieldPass->text();
    // One probe tries the typed password in both forms, so the user needn't know which version
    // wrote the file.
    switch (Globale::SubProbeBackup(RestoreFile, Globale::KeyTextOf(typed), legacyKeyOf(typed))) {
    case Globale::BackupOpens::Refused:
        // The probe has told the user why; page 1 stays with the password in place.
        return;
    case Globale::BackupOpens::Current:
        SelectPage(0);
        return;
    case Globale::BackupOpens::Version3:
        importV3 = true;
        SelectPage(0);
        return;
    case Globale::BackupOpens::Neither:
        SelectPage(2);
        return;
    }
}

void WinRestore::ButtonCancel1_Action() {
    close();
}

void WinRestore::FieldPass_TextChange() {
    // Trimming serves this test alone: three blanks leave the button off, while the probe and the
    // import get the text as typed.
    ButtonOK1->setEnabled(!FieldPass->text().trimmed().isEmpty());
}

void WinRestore::ButtonOK2_Action() {
    // Clearing fires textChanged, so OK is disabled again before page 1 comes back.
    FieldPass->clear();
    SelectPage(1);
    FieldPass->setFocus();
}

void WinRestore::ButtonOK3_Action() {
    close();
}

void WinRestore::TimerOk_Action() {
    ProgressWheel1->hide();
    // The icon belongs to the window and not to a page, so it is changed by hand along with the
    // page.
    CanvasIcon->NewBackground(Pictures::PicOk());
    SelectPage(3);
    MainWindowLink::RefillList();
    TimerOk->stop();
}

void WinRestore::Event_Close() {
    // The window lives on until the event loop deletes it; a timer still running could turn it to
    // page 3 after its close.
    TimerOk->stop();
    MainWindowLink::RefillList();
}
