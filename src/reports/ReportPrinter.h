#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// The print dialog of the printed report. Tests set up the printer instead (for
// example to print to a PDF file) and answer for the user.
namespace ReportPrinter {

// A printer at high resolution with margins wide enough for the footer, which stands
// just below the printable height.
void Prepare(QPrinter& printer);

// Shows the print dialog for parent; true when the user chose to print.
bool Choose(QPrinter& printer, QWidget* parent);

// Tests answer the dialog with this function; an empty function restores the dialog.
void setForTests(std::function<bool(QPrinter& printer)> chooser);

} // namespace ReportPrinter
