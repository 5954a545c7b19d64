#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "core/CsvText.h"
#include "core/Globale.h"
#include "core/SecretFile.h"
#include "ui/FileChooser.h"
#include "ui/GlobaleTexts.h"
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
    if (QVMsg::AskExport() == QLatin1String("yes")) {
        FileChooser::Request request;
        request.parent = this;
        request.title = Globale::Cons_Backup();
        request.suggestedName = QStringLiteral("QVCorvane_Export");
        request.filter = QStringLiteral("CSV (*.csv)");
        request.defaultSuffix = QStringLiteral("csv");
        const QString path = FileChooser::Run(request);
        if (!path.isEmpty()) {
            QByteArray text = CsvText::File(Globale::Cons_Designation(), ShownRecords());
            // The file replaces an existing one only once it is complete, so a failure
            // leaves that file as it was.
            const bool written = SecretFile::WriteWhole(path, text);
            text.fill('\0');
            if (!written)
                QVMsg::Ok(MainTexts::Cons_ExportError(), MainTexts::Cons_ExportErrorInfo(), this);
        }
    }
    AutoQuitReset();
}

void Main::SubPrintList() {}
