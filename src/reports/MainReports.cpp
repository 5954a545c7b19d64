#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "core/Clock.h"
#include "core/CorvaneFileType.h"
#include "core/CsvText.h"
#include "core/Globale.h"
#include "core/SecretFile.h"
#include "reports/PainterSurface.h"
#include "reports/PrintedReport.h"
#include "reports/ReportPrinter.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVMsg.h"
#include "windows/main/MainTexts.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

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
        const QString path = FileDialogs::SaveFile(this, Globale::Cons_Backup(), QStringLiteral("QVCorvane_Export"),
                                                   CorvaneFileType::CSV().Name);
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

void Main::SubPrintList() {
    // The report carries the day the command was started, also when the user confirms
    // after midnight.
    const QDate started = Clock::Now().date();
    if (QVMsg::AskPrint() != QLatin1String("yes"))
        return;
    QPrinter printer(QPrinter::HighResolution);
    ReportPrinter::Prepare(printer);
    if (!ReportPrinter::Choose(printer, this))
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        QVMsg::Ok(MainTexts::Cons_PrintError(), MainTexts::Cons_PrintErrorInfo(), this);
        return;
    }
    PainterSurface surface(painter, printer);
    const QString reportLine = Globale::Cons_Report() + QChar(' ') + QLocale().toString(started, QLocale::LongFormat);
    PrintedReport(surface, ShownRecords(), reportLine).Print();
    painter.end();
}
