// The list's context menu: open the link, copy the designation or any filled field of
// the current record (secrets with the password-manager hint), edit, duplicate, delete.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "ui/GlobaleTexts.h"
#include "ui/SecretClipboard.h"

#include <QAction>
#include <QMenu>

namespace {

// While set, ShowListContextMenu asks this function for the chosen item instead of running the
// menu on screen; an empty one brings the real menu back.
std::function<QAction*(QMenu&)> sContextMenuRunner;

// Kept in each action's data. Tags 0 to 4 are copy items, and tag + 3 is the field they copy; the
// commands start at 10 to stay clear of that range.
enum Tag { Designation = 0, OpenLink = 20, EditRecord = 10, DuplicateRecord = 11, DeleteRecord = 12 };

// Labels of the copy items of fields 4 to 7 by kind; an empty label offers no item.
struct KindLabels {
    int kind;
    QString (*labels[4])();
};

// Position n in a row stands for field n + 4. A kind without a row here gets no copy items, not
// even the designation.
const KindLabels kKinds[] = {
    {VaultRecord::KindPassword, {&Globale::Cons_Name, &Globale::Cons_Pass, &Globale::Cons_URL, &Globale::Cons_Remark}},
    {VaultRecord::KindCreditCard,
     {&Globale::Cons_CardNo, &Globale::Cons_CardCVV, &Globale::Cons_CardPIN, &Globale::Cons_Remark}},
    {VaultRecord::KindLicence,
     {&Globale::Cons_Name, &Globale::Cons_LicenseNo, &Globale::Cons_URL, &Globale::Cons_Remark}},
    {VaultRecord::KindNote, {nullptr, nullptr, nullptr, &Globale::Cons_SecureNotes}},
};

QAction* addTagged(QMenu* menu, const QString& text, int tag) {
    QAction* a = menu->addAction(text);
    a->setData(tag);
    return a;
}

} // namespace

void Main::setContextMenuRunnerForTests(std::function<QAction*(QMenu&)> runner) {
    sContextMenuRunner = std::move(runner);
}

// Both refusals come before the first item is added, so base stays empty on false. The quit
// countdown restarts either way.
bool Main::ListItems_ConstructContextualMenu(QMenu* base, int, int) {
    AutoQuitReset();
    if (!ListItems->isEnabled())
        return false;
    if (ListItems->ListIndex() == -1)
        return false;

    addTagged(base, Globale::Cons_OpenURL(), OpenLink);
    base->addSeparator();

    // An unusable row gives index -1, which RecordText turns into an empty record.
    const QByteArray record = RecordText(RecordIndex(ListItems->ListIndex()));
    const int kind = VaultRecord::KindOfCode(Globale::QVField(record, 1));
    const QString prefix = Globale::Cons_Copy() + QStringLiteral(" - ");
    for (const KindLabels& k : kKinds) {
        if (kind != k.kind)
            continue;
        addTagged(base, prefix + Globale::Cons_Designation(), Designation);
        for (int n = 0; n < 4; ++n) {
            // A field of blanks counts as empty. For a password record, n = 1 tests field 5 and
            // adds Cons_Pass with tag 2, which the action maps back to 2 + 3 = 5.
            const bool present = !Globale::QVField(record, n + 4).trimmed().isEmpty();
            if (k.labels[n] && present)
                addTagged(base, prefix + k.labels[n](), n + 1);
        }
    }
    base->addSeparator();
    addTagged(base, Globale::Cons_Edit(), EditRecord);
    addTagged(base, Globale::Cons_Duplicate(), DuplicateRecord);
    addTagged(base, Globale::Cons_Del(), DeleteRecord);
    return true;
}

bool Main::ListItems_ContextualMenuAction(QAction* item) {
    // Data that was never set would convert to 0 and pass for the designation's tag.
    if (!item || !item->data().isValid())
        return false;
    // The action carries only its tag: the record is read again from the current row, which must
    // still be the one the menu was built for.
    const QByteArray record = RecordText(RecordIndex(ListItems->ListIndex()));
    const int tag = item->data().toInt();
    switch (tag) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        SecretClipboard::SetText(Globale::QVField(record, tag + 3),
                                 VaultRecord::IsSecretField(VaultRecord::KindOfCode(Globale::QVField(record, 1)), tag));
        break;
    case EditRecord:
        SubEdit();
        break;
    case DuplicateRecord:
        SubDuplicate();
        break;
    case DeleteRecord:
        SubDelRecord();
        break;
    case OpenLink:
        SubOpenURL();
        break;
    default:
        break;
    }
    return false;
}

// pos is in the coordinates of the list's canvas. The menu owns its actions, so the choice is
// handled before the menu goes out of scope.
void Main::ShowListContextMenu(const QPoint& pos) {
    QMenu menu(this);
    if (!ListItems_ConstructContextualMenu(&menu, pos.x(), pos.y()))
        return;
    QAction* chosen =
        sContextMenuRunner ? sContextMenuRunner(menu) : menu.exec(ListItems->CanvasList()->mapToGlobal(pos));
    if (chosen)
        ListItems_ContextualMenuAction(chosen);
}
