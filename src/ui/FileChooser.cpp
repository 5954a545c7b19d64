/*
 * Gets one file path from the replacement function if one is set, else from a dialog that starts
 * in the home folder.
 */
#include "ui/FileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace FileChooser {
namespace {
// Shared by all callers without a lock, so set and run it on one thread.
std::function<QString(const Request&)> sChooser;
} // namespace

QString Run(const Request& request) {
    if (sChooser)
        return sChooser(request);
    const bool save = request.mode == Request::Mode::Save;
    QFileDialog dialog(request.parent, request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that doesn't exist yet; opening needs an existing file.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::home());
    if (!request.filter.isEmpty())
        dialog.setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (save && !request.suggestedName.isEmpty())
        dialog.selectFile(request.suggestedName);
    // constFirst needs a non-empty list, so accepting without a file counts as cancelling.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void SetForTests(std::function<QString(const Request&)> chooser) {
    sChooser = std::move(chooser);
}

} // namespace FileChooser
