#pragma once

#include <QString>

#include <functional>

class QWidget;

// The desktop's file dialogs, run modally. Tests answer them through a seam instead.
namespace FileChooser {

struct Request {
    enum class Mode { Save, Open };
    Mode mode = Mode::Save;
    QWidget* parent = nullptr;
    QString title;
    // The name offered in the name field of a save dialog.
    QString suggestedName;
    // Qt file-dialog filter, e.g. "CSV (*.csv)".
    QString filter;
    // Added to a chosen name that has none, without a dot ("csv").
    QString defaultSuffix;
};

// The chosen file's full path, or an empty text when the user cancelled.
QString Run(const Request& request);

// Tests answer every dialog with this function; an empty function restores the dialogs.
void SetForTests(std::function<QString(const Request& request)> chooser);

} // namespace FileChooser
