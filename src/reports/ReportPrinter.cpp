#include "reports/ReportPrinter.h"

#include "ui/FileDialogs.h"
#include "ui/WindowKeys.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <cerrno>
#include <sys/stat.h>

namespace ReportPrinter {
namespace {
std::function<bool(QPrinter&)> sChooser;

// The footer's baseline lies 20 device units below the printable height; at high
// resolution that is a fraction of a millimetre, and its descenders need a few more.
constexpr double kMinimumMarginMm = 10;

constexpr int kRefused = QDialog::Accepted + 1;

enum class Name {
    Checkable, // a regular file, a folder, a new name: Qt's own check may open it
    LinkToNothing,
    Refused,
};

// Looks at what the name stands for, without opening anything.
Name kindOf(const QString& name) {
    const QByteArray native = QFile::encodeName(name);
    struct stat st {};
    if (::stat(native.constData(), &st) == 0)
        return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) ? Name::Checkable : Name::Refused;
    if (errno == ENOENT && ::lstat(native.constData(), &st) == 0)
        return Name::LinkToNothing;
    return Name::Checkable;
}

// Qt writes a relative name into the home folder, while its check and a look at the name
// would find it in the working folder: the field is given the name Qt writes to, so that
// the look, the check with its overwrite question and the job all meet one file.
void nameWhereQtWrites(QLineEdit& field) {
    const QString name = field.text();
    if (!name.isEmpty() && QDir::isRelativePath(name))
        field.setText(QDir::homePath() + QLatin1Char('/') + name);
}

// Qt's dialog tests a file name by opening it before it accepts: an open of a pipe that
// nobody reads waits for ever, and a name that did not exist is removed afterwards, which
// takes a link away and leaves an empty file where it led. The name is looked at first.
void lookAtTheNameFirst(QPrintDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!buttons)
        return;
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    // Qt's check is a private slot of the dialog, reached by its name once the button box
    // no longer calls it directly.
    const bool qtCheck = dialog.metaObject()->indexOfSlot("_q_checkFields()") >= 0;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, field, qtCheck] {
        const bool named = field && field->isEnabled();
        if (named)
            nameWhereQtWrites(*field);
        const Name name = named ? kindOf(field->text()) : Name::Checkable;
        if (name == Name::Refused) {
            dialog.done(kRefused);
            return;
        }
        // Qt's check asks before a file is overwritten and refuses a folder. A link to
        // nothing yet is written through, as every file of the program is; and where the
        // dialog has no field to look at, the program's own refusal after it is the only one.
        if (name == Name::Checkable && field && qtCheck)
            QMetaObject::invokeMethod(&dialog, "_q_checkFields");
        else
            dialog.accept();
    });
}

// Return and Escape as in the program's own windows. Qt's dialog leaves them to its focused
// control first, and under GNOME's theme the printer list takes Return and opens, where
// the user meant Print.
void giveWindowKeys(QPrintDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!buttons)
        return;
    WindowKeys::Install(&dialog, {.defaultButton = [buttons] { return buttons->button(QDialogButtonBox::Ok); },
                                  .cancelButton = [buttons] { return buttons->button(QDialogButtonBox::Cancel); }});
}

} // namespace

void Prepare(QPrinter& printer) {
    QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    margins.setLeft(std::max(margins.left(), kMinimumMarginMm));
    margins.setTop(std::max(margins.top(), kMinimumMarginMm));
    margins.setRight(std::max(margins.right(), kMinimumMarginMm));
    margins.setBottom(std::max(margins.bottom(), kMinimumMarginMm));
    printer.setPageMargins(margins, QPageLayout::Millimeter);
}

Choice Choose(QPrinter& printer, QWidget* parent) {
    if (sChooser)
        return sChooser(printer) ? Choice::Print : Choice::Cancelled;
    const FileDialogs::PrivateState state; // the dialog's file button opens a file dialog
    QPrintDialog dialog(&printer, parent);
    lookAtTheNameFirst(dialog);
    giveWindowKeys(dialog);
    switch (dialog.exec()) {
    case QDialog::Accepted:
        return Choice::Print;
    case kRefused:
        return Choice::Refused;
    default:
        return Choice::Cancelled;
    }
}

void setForTests(std::function<bool(QPrinter&)> chooser) {
    sChooser = std::move(chooser);
}

} // namespace ReportPrinter
