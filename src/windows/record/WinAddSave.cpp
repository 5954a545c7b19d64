// The record editor's duplicate check, its switch to editing the existing record, and
// its save into the record list, which it reports to the window that opened it.

#include "windows/record/WinAdd.h"

#include "controls/QVCanvas.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/VaultRecord.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

void WinAdd::SubCheckSave() {
    // The form in which a save would store the designation.
    const QString name = Globale::SubClearString(FieldName->text(), true);
    const int a = name.isEmpty() ? -1 : Globale::FirstSameDesignation(name);
    const bool duplicate = a != -1 && (!isEditMode || a != myEditID);
    if (duplicate)
        sourceID = a;
    CanvasWarning->setVisible(duplicate);
    LabelWarning->setVisible(duplicate);
    ButtonAddEdit->setVisible(duplicate);
    ButtonAddSave->setEnabled(!duplicate && !name.isEmpty());
}

void WinAdd::ButtonAddEdit_Action() {
    isEditMode = true;
    myEditID = sourceID;
    CanvasLogo->NewBackground(Pictures::PicEdit());
    LabelTitle->setText(Globale::Cons_EditData());
    SubGetData(sourceID);
    ButtonAddSave->setText(Globale::Cons_Save());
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
    Globale::SubSortData(QVConfig::BoolValue(QVConfig::Setting::InverseSortOrder));
    m_saved = stored ? element : QByteArray();
    accept();
}
