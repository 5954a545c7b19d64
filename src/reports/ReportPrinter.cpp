#include "reports/ReportPrinter.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>

namespace ReportPrinter {
namespace {
std::function<bool(QPrinter&)> sChooser;

// The footer's baseline lies 20 device units below the printable height; at high
// resolution that is a fraction of a millimetre, and its descenders need a few more.
constexpr double kMinimumMarginMm = 10;
} // namespace

void Prepare(QPrinter& printer) {
    QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    margins.setLeft(std::max(margins.left(), kMinimumMarginMm));
    margins.setTop(std::max(margins.top(), kMinimumMarginMm));
    margins.setRight(std::max(margins.right(), kMinimumMarginMm));
    margins.setBottom(std::max(margins.bottom(), kMinimumMarginMm));
    printer.setPageMargins(margins, QPageLayout::Millimeter);
}

bool Choose(QPrinter& printer, QWidget* parent) {
    if (sChooser)
        return sChooser(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void setForTests(std::function<bool(QPrinter&)> chooser) {
    sChooser = std::move(chooser);
}

} // namespace ReportPrinter
