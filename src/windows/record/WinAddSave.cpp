// The record editor's duplicate check, its switch to editing the existing record, and
// its save into the record list.

#include "windows/record/WinAdd.h"

#include "controls/QVCanvas.h"
#include "controls/QVListBox.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/VaultRecord.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "windows/main/Main.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The first record whose designation is the same designation as name, or -1. The main
// window answers while it exists; without it the same rule walks the list here.
int checkItem(const QString& name) {
    if (const Main* main = Main::existing())
        return main->SubCheckItem(name);
    return Globale::FirstSameDesignation(name);
}

void autoQuitReset() {
    if (Main* main = Main::existing())
        main->AutoQuitReset();
}

} // namespace

void WinAdd::SubCheckSave() {
    // The form in which a save would store the designation.
    const QString name = Globale::SubClearString(FieldName->text(), true);
    const int a = name.isEmpty() ? -1 : checkItem(name);
    const bool duplicate = a != -1 && (!isEditMode || a != myEditID);
    if (duplicate)
        sourceID = a;
    CanvasWarning->setVisible(duplicate);
    LabelWarning->setVisible(duplicate);
    ButtonAddEdit->setVisible(duplicate);
    ButtonAddSave->setEnabled(!duplicate && !name.isEmpty());
    autoQuitReset();
}

void WinAdd::ButtonAddEdit_Action() {
    isEditMode = true;
    myEditID = sourceID;
    CanvasLogo->NewBackground(Pictures::PicEdit());
    LabelTitle->setText(Globale::Cons_EditData());
    SubGetData(sourceID);
    ButtonAddSave->setText(Globale::Cons_Save());
    autoQuitReset();
    // Filling a field with the text it already holds raises no change: check here.
    SubCheckSave();
}

void WinAdd::ButtonCancel_Action() {
    reject();
}

void WinAdd::ButtonAddSave_Action() {
    // The button may still show the check of a name typed less than 250 ms ago: check
    // the name as it stands now and store nothing that would fail.
    SubCheckSave();
    if (!ButtonAddSave->isEnabled())
        return;

    const qint64 now = VaultRecord::NowSeconds();
    const int kind = SelectedKind();
    if (kind == 4) {
        Field1->setText(QString());
        Field2->setText(QString());
        Field3->setText(QString());
    }
    const VaultRecord record{VaultRecord::KindCode(kind),
                             QString::number(now),
                             Globale::SubClearString(FieldName->text(), true),
                             Globale::SubClearString(Field1->text(), true),
                             Globale::SubClearString(Field2->text(), true),
                             Globale::SubClearString(Field3->text(), true),
                             Globale::SubClearString(Field4->toPlainText(), false)};
    const QByteArray element = record.toElement();

    Main* main = Main::existing();
    bool stored = false;
    if (isEditMode) {
        if (myEditID >= 0 && myEditID < Globale::ListData.size()) {
            Globale::ListData[myEditID] = element;
            stored = true;
        }
    } else {
        Globale::ListData.append(element);
        stored = true;
    }
    if (stored && main)
        main->setNeedToSave(true);

    Globale::SubSortData(QVConfig::BoolValue(QVConfig::Setting::InverseSortOrder));
    if (main) {
        main->SubSearch();
        const qsizetype p = stored ? Globale::ListData.indexOf(element) : -1;
        if (p >= 0 && main->ListItems) {
            const QString cell = QString::number(p);
            for (int row = 0; row < main->ListItems->ListCount(); ++row) {
                if (main->ListItems->Cell(row, 0) == cell) {
                    main->ListItems->SetListIndex(row);
                    break;
                }
            }
        }
    }
    accept();
}
