// The export and print commands of the main window: they hand the shown records to the
// report commands and report a failure.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "core/CsvText.h"
#include "core/Globale.h"
#include "reports/ReportCommands.h"
#include "ui/QVMsg.h"
#include "windows/main/MainTexts.h"

QString Main::CSVField(const QString& s) {
    return CsvText::Field(s);
}

QList<QByteArray> Main::ShownRecords() const {
    const int count = ListItems->ListCount();
    QByteArrayList shown;
    shown.reserve(count);
    for (int row = 0; row < count; ++row) {
        const int index = RecordIndex(row);
        if (index != -1)
            shown.append(Globale::ListData.at(index));
    }
    // Records not decoded yet (a list of 100,000 opened a moment ago) are decoded on
    // every core at once, not one by one below.
    Globale::PrimeDecodedRecords(shown);
    QList<QByteArray> records;
    records.reserve(count);
    for (int row = 0; row < count; ++row)
        records.append(RecordText(RecordIndex(row)));
    return records;
}

void Main::SubExport() {
    if (ReportCommands::Export(this, [this] { return ShownRecords(); }) == ReportCommands::Outcome::Failed)
        QVMsg::Failure(MainTexts::Cons_ExportError(), MainTexts::Cons_ExportErrorInfo(), this);
    AutoQuitReset();
}

void Main::SubPrintList() {
    if (ReportCommands::PrintList(this, [this] { return ShownRecords(); }) == ReportCommands::Outcome::Failed)
        QVMsg::Failure(MainTexts::Cons_PrintError(), MainTexts::Cons_PrintErrorInfo(), this);
}
