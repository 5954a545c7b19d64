#include "reports/ReportCommands.h"

#include "core/Clock.h"
#include "core/CorvaneFileType.h"
#include "core/CsvText.h"
#include "core/SecretFile.h"
#include "reports/PainterSurface.h"
#include "reports/PrintFile.h"
#include "reports/PrintedReport.h"
#include "reports/ReportPrinter.h"
#include "ui/FileDialogs.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/QVMsg.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

namespace ReportCommands {

Outcome Export(QWidget* parent, const RecordsSource& records) {
    if (QVMsg::AskExport() != QLatin1String("yes"))
        return Outcome::Cancelled;
    const QString path = FileDialogs::SaveFile(parent, Globale::Cons_Backup(), QStringLiteral("QVCorvane_Export"),
                                               CorvaneFileType::CSV().Name);
    if (path.isEmpty())
        return Outcome::Cancelled;
    QByteArray text = CsvText::File(Globale::Cons_Designation(), records());
    // The file replaces an existing one only once it is complete, so a failure
    // leaves that file as it was.
    const bool written = SecretFile::WriteWhole(path, text);
    text.fill('\0');
    return written ? Outcome::Done : Outcome::Failed;
}

Outcome PrintList(QWidget* parent, const RecordsSource& records) {
    // The report carries the day the command was started, also when the user confirms
    // after midnight.
    const QDate started = Clock::Now().date();
    if (QVMsg::AskPrint() != QLatin1String("yes"))
        return Outcome::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    ReportPrinter::Prepare(printer);
    switch (ReportPrinter::Choose(printer, parent)) {
    case ReportPrinter::Choice::Cancelled:
        return Outcome::Cancelled;
    case ReportPrinter::Choice::Refused:
        return Outcome::Failed;
    case ReportPrinter::Choice::Print:
        break;
    }
    PrintFile file;
    if (!file.Prepare(printer))
        return Outcome::Failed;
    QPainter painter;
    if (!painter.begin(&printer))
        return Outcome::Failed;
    PainterSurface surface(painter, printer);
    // The date reads in the language of the words before it.
    const QString reportLine =
        Globale::Cons_Report() + QChar(' ') +
        Localisation::ModuleTexts("Globale").dateLocale("Cons_Report").toString(started, QLocale::LongFormat);
    PrintedReport(surface, records(), reportLine).Print();
    const bool ended = painter.end() && printer.printerState() != QPrinter::Error;
    return ended && file.Commit() ? Outcome::Done : Outcome::Failed;
}

} // namespace ReportCommands
