#include "ui/FileDialogs.h"

#include "core/CorvaneFileType.h"
#include "core/PrivateFolder.h"
#include "core/WorkerThread.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVMsg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileDialogs {

namespace {

std::function<QString(const Request&)>& chooser() {
    static std::function<QString(const Request&)> c;
    return c;
}

// Marks a file dialog whose list's thread has been looked at.
constexpr char kListLookedAt[] = "corvaneFileListLookedAt";

// Qt's file dialog fills its list of files from a thread of its own, which it starts as it
// is made; when the system refuses that thread (the account's process limit or a control
// group's task limit reached), the list stays empty, as if the folder held nothing. A
// thread that can't start just after the dialog was made says that its own could not
// either: the user is told before the empty list could be taken for an empty folder, and
// a typed path still works.
void tellWhenTheListCantBeFilled(QFileDialog& dialog, QWidget* parent) {
    dialog.setProperty(kListLookedAt, true);
    if (!SystemThreadsCanStart(1))
        QVMsg::Failure(Globale::Cons_FileListRefused(), Globale::Cons_FileListRefusedInfo(), parent);
}

// The file that a name typed in the dialog's field stands for, as Qt reads it: a relative
// name in the folder shown, "~" for the home folder, and the default suffix added to a
// name without one.
QString typedFile(const QFileDialog& dialog, const QString& typed) {
    if (typed.isEmpty() || typed.contains(QLatin1Char('"')))
        return {};
    QString path = typed;
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (QDir::isRelativePath(path))
        path = dialog.directory().absoluteFilePath(path);
    if (!dialog.defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(QLatin1Char('.')) &&
        !QFileInfo(path).isDir())
        path += QLatin1Char('.') + dialog.defaultSuffix();
    return QDir::cleanPath(path);
}

// Qt's file dialog, which takes a file named in its field when the user typed there last.
// Qt takes the rows selected in its list before the field. It unselects what the field
// named before only while the field has the application's focus: otherwise every file and
// folder the field named on the way stays selected, from the suggested name's file to the
// folders of a typed path, the folder shown among them, and their names, quoted, replace
// what was typed. Open then took the file of the suggested name, or entered the folder
// shown again and emptied the field. Where the
// list's thread never ran, these rows are all the list holds, and nothing shows them.
class TypedNameFirst : public QFileDialog {
public:
    TypedNameFirst(QWidget* parent, const QString& title, const QString& folder, const QString& filters)
        : QFileDialog(parent, title, folder, filters) {
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
                m_typedLast = true;
                m_typed = text;
            });
        // A row the user picks in the list goes before what was typed, as in Qt's dialog.
        for (const char* name : {"listView", "treeView"})
            if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name)))
                connect(view, &QAbstractItemView::pressed, this, [this] { m_typedLast = false; });
    }

protected:
    void accept() override {
        auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        if (m_typedLast && field && list && list->selectionModel()) {
            const QString typed = typedFile(*this, m_typed);
            if (!typed.isEmpty() && QFileInfo(typed).isFile() && selectedFiles() != QStringList{typed}) {
                list->selectionModel()->clear();
                // Without the focus, Qt also wrote the names of the rows it kept selected
                // over what was typed: what the user typed is put back.
                field->setText(m_typed);
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_typedLast = false;
    QString m_typed; // what the user typed in the field last
};

// The extension of a filter line such as "QV Backup (*.bak)", without its point.
QString extensionOf(const QString& filterLine) {
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^)\\s]+)\\)"));
    return pattern.match(filterLine).captured(1);
}

QString run(const Request& r) {
    if (chooser())
        return chooser()(r);
    const CorvaneFileType::DialogFilter filter = CorvaneFileType::DialogFilterOf(r.filterText);
    const PrivateState state; // made first, so it outlives the dialog, which writes its state as it goes
    TypedNameFirst dialog(r.parent, r.title, QDir::homePath(), filter.filters);
    dialog.setAcceptMode(r.kind == Request::Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.kind == Request::Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(filter.defaultSuffix);
    // A name typed without an extension gets the one of the type chosen in the dialog.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& line) {
        if (const QString extension = extensionOf(line); !extension.isEmpty())
            dialog.setDefaultSuffix(extension);
    });
    dialog.setWindowModality(r.parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (!r.suggestedName.isEmpty())
        dialog.selectFile(r.suggestedName);
    tellWhenTheListCantBeFilled(dialog, r.parent);
    const int result = dialog.exec();
    // Hidden also when a quit ended its loop, so that the state it writes as it is
    // destroyed is the user's alone.
    dialog.hide();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Qt's rewrite of a state file keeps its mode: one left open to others (by a run under a
// looser umask) is narrowed to its owner first. Only a regular file of this user is
// touched, never what a link leads to.
void ownerOnly(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd, st.st_mode & S_IRWXU);
    ::close(fd);
}

// The window over which a file dialog that Qt opened stands: its parent's, or the modal
// window whose button opened it.
QWidget* openedFrom(const QFileDialog& dialog) {
    if (QWidget* parent = dialog.parentWidget())
        return parent->window();
    return QApplication::activeModalWidget();
}

} // namespace

QString SaveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText) {
    return run({Request::Kind::Save, title, suggestedName, filterText, parent});
}

QString OpenFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText) {
    return run({Request::Kind::Open, title, suggestedName, filterText, parent});
}

namespace {

// Qt's file dialog writes its state as it is destroyed, after it is hidden: from its hide
// to its end nothing but that is made, and the umask takes everything from others for
// that time only. While it is shown, what the user makes in it (a new folder) is made
// under the user's own umask. A file dialog that Qt opens itself (the print dialog's file
// button) gets the notice of the program's own when its list can't be filled, before it
// shows.
class ClosingDialogs : public QObject {
public:
    explicit ClosingDialogs(mode_t usersUmask) : m_usersUmask(usersUmask) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::Hide || event->type() == QEvent::Show) && qobject_cast<QFileDialog*>(watched)) {
            if (event->type() == QEvent::Show) {
                ::umask(m_usersUmask);
                auto* dialog = static_cast<QFileDialog*>(watched);
                // A native dialog of the desktop has no list of Qt's.
                if (!dialog->property(kListLookedAt).toBool() && dialog->findChild<QFileSystemModel*>())
                    tellWhenTheListCantBeFilled(*dialog, openedFrom(*dialog));
            } else {
                ::umask(m_usersUmask | S_IRWXG | S_IRWXO);
                connect(watched, &QObject::destroyed, this, [this] { ::umask(m_usersUmask); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const mode_t m_usersUmask;
};

} // namespace

void QtsOwnEverywhere() {
    // Read as each dialog is made: the desktop's dialog is built in the constructor.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

PrivateState::PrivateState() {
    QtsOwnEverywhere();
    const QString file = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    if (QDir::isAbsolutePath(file)) {
        PrivateFolder::MakePath(QFileInfo(file).path());
        ownerOnly(file);
    }
    // Qt replaces the state file through a temporary one and a lock file, both made with
    // whatever the umask leaves of 0666, and gives a state file it made no more than that.
    m_umask = ::umask(S_IRWXG | S_IRWXO);
    ::umask(m_umask);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_closings = std::make_unique<ClosingDialogs>(m_umask);
        app->installEventFilter(m_closings.get());
    }
}

PrivateState::~PrivateState() {
    m_closings.reset();
    ::umask(m_umask);
}

void setForTests(std::function<QString(const Request&)> c) {
    chooser() = std::move(c);
}

} // namespace FileDialogs
