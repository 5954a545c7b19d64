// Record commands: add, edit, duplicate and delete through the list's rows, the save
// with its unsaved-changes mark, the refresh after the record editor has saved, and the
// designation lookup.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVMsg.h"
#include "windows/main/MainTexts.h"
#include "windows/record/WinAdd.h"

int Main::RecordIndex(int row) const {
    if (row < 0 || row >= ListItems->ListCount())
        return -1;
    bool ok = false;
    const int index = ListItems->Cell(row, 0).toInt(&ok);
    if (!ok || index < 0 || index >= Globale::ListData.size())
        return -1;
    return index;
}

QByteArray Main::RecordText(int index) const {
    if (index < 0 || index >= Globale::ListData.size())
        return QByteArray();
    return Globale::DecodedRecord(Globale::ListData.at(index));
}

void Main::ButtonAdd_Action() {
    editorClosed(WinAdd::Add(selectedType, this));
}

void Main::SubEdit() {
    const int index = RecordIndex(ListItems->ListIndex());
    if (index != -1)
        editorClosed(WinAdd::Edit(index, this));
}

void Main::SubDuplicate() {
    const int index = RecordIndex(ListItems->ListIndex());
    if (index != -1)
        editorClosed(WinAdd::Copy(index, this));
    AutoQuitReset();
}

void Main::editorClosed(const std::optional<QByteArray>& saved) {
    if (saved) {
        if (!saved->isEmpty())
            setNeedToSave(true);
        SubSearch();
        // The saved record's row, where the search still shows it.
        const qsizetype index = saved->isEmpty() ? -1 : Globale::ListData.indexOf(*saved);
        if (index >= 0) {
            const QString cell = QString::number(index);
            for (int row = 0; row < ListItems->ListCount(); ++row) {
                if (ListItems->Cell(row, 0) == cell) {
                    ListItems->SetListIndex(row);
                    break;
                }
            }
        }
    }
    // Work in the editor is a user action for the automatic quit.
    AutoQuitReset();
}

void Main::SubDelRecord() {
    const int current = ListItems->ListIndex();
    // Without a current row nothing would be removed: the list's Delete key asks
    // nothing then, and leaves the unsaved-changes mark as it is.
    if (current == -1 || QVMsg::Delete() != QLatin1String("yes")) {
        AutoQuitReset();
        return;
    }
    // Rows hold ascending indices: removing from the last row up keeps the indices of
    // the rows still to visit pointing at their records.
    for (int row = ListItems->ListCount() - 1; row >= 0; --row) {
        if (!ListItems->Selected(row) && row != current)
            continue;
        bool ok = false;
        const int index = ListItems->Cell(row, 0).toInt(&ok);
        if (ok && index >= 0 && index < Globale::ListData.size())
            Globale::ListData.removeAt(index);
    }
    // The decoded texts of removed records are not kept.
    Globale::PruneDecodedRecords();
    setNeedToSave(true);
    SubSearch();
    AutoQuitReset();
}

bool Main::SubSaveDatabase() {
    const Globale::SaveResult saved = SubSaveDatabaseQuietly();
    if (!saved)
        saveFailureNotice(saved, this);
    return bool(saved);
}

Globale::SaveResult Main::SubSaveDatabaseQuietly() {
    const Globale::SaveResult saved = Globale::SubSave();
    if (saved)
        setNeedToSave(false);
    return saved;
}

void Main::saveFailureNotice(Globale::SaveResult result, QWidget* parent) {
    // Saving again can't get past a refusal: the notice says what can keep the changes.
    if (result.refused())
        QVMsg::Failure(MainTexts::Cons_SaveRefused(),
                       MainTexts::Cons_SaveRefusedInfo()
                           .replace(QLatin1String("$$$"), Globale::Cons_File())
                           .replace(QLatin1String("$$"), Globale::Cons_Backup()),
                       parent);
    else
        QVMsg::Failure(MainTexts::Cons_SaveError(), MainTexts::Cons_SaveErrorInfo(), parent);
}

void Main::ButtonDBSave_Action() {
    SubSaveDatabase();
}

int Main::SubCheckItem(const QString& name) const {
    return Globale::FirstSameDesignation(name);
}
