#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's modal save and open dialogs, with the filters of CorvaneFileType.
namespace FileDialogs {

struct Request {
    enum class Kind { Save, Open };
    Kind kind = Kind::Open;
    QString title;
    QString suggestedName;
    QString filterText; // type names separated by ";", as CorvaneFileType::All()
    QWidget* parent = nullptr;
};

// The chosen file's path; empty when the user cancelled. A typed name without an
// extension gets the first type's extension.
QString SaveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText);
QString OpenFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText);

// Qt's file dialogs (these and the one behind the print dialog's file button) keep the
// folders last visited in the user's configuration folder; one that does not exist yet
// is made here first, for the user alone whatever the umask.
void MakeStateFolderPrivate();

// Tests answer the dialogs instead of the user; an empty function restores the dialogs.
void setForTests(std::function<QString(const Request&)> chooser);

} // namespace FileDialogs
