#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <sys/types.h>

class QObject;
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
// extension gets the extension of the type chosen in the dialog, the first type's until
// another is chosen. A file named in the dialog's field is taken when the user typed there
// last, whatever rows its list was left with.
QString SaveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText);
QString OpenFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText);

// Qt's file dialogs (these and the one behind the print dialog's file button) keep the
// folders last visited in the user's configuration folder when they close. While a
// PrivateState lives, what they leave there is the user's alone whatever the umask: a
// configuration folder that does not exist yet is made for the user alone, and the state
// file, with the files Qt makes beside it on the way, is its owner's alone. Another user
// who could change it would choose the folders the dialogs offer. What the user makes
// with the dialog open (a new folder) keeps the user's umask. Made before such a dialog,
// it is kept until the dialog is gone. Meanwhile a file dialog that Qt opens itself is
// preceded by the program's notice when the system refuses the thread that fills its list.
// The dialogs made from then on are Qt's own, whatever the desktop (see QtsOwnEverywhere).
class PrivateState {
public:
    PrivateState();
    ~PrivateState(); // the umask is the process's own again
    PrivateState(const PrivateState&) = delete;
    PrivateState& operator=(const PrivateState&) = delete;

private:
    mode_t m_umask;
    std::unique_ptr<QObject> m_closings; // narrows the umask while a closed dialog writes its state
};

// From now on every dialog Qt makes for the program is Qt's own, on every desktop, never
// the desktop's: the one whose safeguards the program keeps (the notice when the list
// can't be filled, the typed name, the kept state) and whose threads, when refused, fail
// only what needed them. Under GNOME and the other GTK desktops, Qt would otherwise build
// GTK's file chooser inside this process, and GLib ends the process when one of the
// chooser's threads can't start. Called before the application is made, and by every
// PrivateState, so that a dialog made where the program's start did not run is Qt's own too.
void QtsOwnEverywhere();

// Tests answer the dialogs instead of the user; an empty function restores the dialogs.
void setForTests(std::function<QString(const Request&)> chooser);

} // namespace FileDialogs
