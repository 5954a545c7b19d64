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

enum class Choice {
    Cancelled,
    Print,
    Refused, // the file named in the dialog is a pipe, a socket or a device
};

// Shows the print dialog for parent. A pipe, a socket or a device named there as the
// file, or a link to one, is refused before anything opens it: Qt's own check of the name
// opens the file, and an open of a pipe that nobody reads never ends. A link that leads
// to no file yet is printed through, and stays.
Choice Choose(QPrinter& printer, QWidget* parent);

// Tests answer the dialog with this function (true: print); an empty function restores
// the dialog.
void setForTests(std::function<bool(QPrinter& printer)> chooser);

} // namespace ReportPrinter
