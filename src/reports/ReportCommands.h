#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class QWidget;

// The CSV export and the printed report of the records a window shows. Each asks the
// user first, then writes or prints the record texts that records returns, called only
// once the user has confirmed, and tells the caller how it ended; the caller reports a
// failure in its own words.
namespace ReportCommands {

enum class Outcome {
    Cancelled, // the user said no or chose no file or printer
    Done,
    Failed, // the file could not be written, the printer could not be started
};

using RecordsSource = std::function<QList<QByteArray>()>;

// After the export warning, writes the records in clear to a CSV file the user names
// in a dialog over parent. An existing file of that name is replaced only by a
// complete one.
Outcome Export(QWidget* parent, const RecordsSource& records);

// After the print warning, prints the records as a report grouped by kind on the
// printer the user chooses over parent. A file printed to is owner-only, and replaces
// an existing one of that name only once it is complete.
Outcome PrintList(QWidget* parent, const RecordsSource& records);

} // namespace ReportCommands
