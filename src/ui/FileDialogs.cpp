#include "ui/FileDialogs.h"

#include "core/CorvaneFileType.h"
#include "core/PrivateFolder.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVMsg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileDialogs {

namespace {

std::function<QString(const Request&)>& chooser() {
    static std::function<QString(const Request&)> c;
    return c;
}

// Qt's dialog fills its list of files from a thread of its own, which it starts as it is
// made; when the system refuses that thread (the account's process limit or a control
// group's task limit reached), the list stays empty, as if the folder held nothing. A
// thread that can't start just after the dialog was made says that its own could not
// either.
bool threadCanStart() {
    QThread* probe = QThread::create([] {});
    probe->start();
    const bool started = probe->isRunning() || probe->isFinished();
    probe->wait();
    delete probe;
    return started;
}

QString run(const Request& r) {
    if (chooser())
        return chooser()(r);
    const CorvaneFileType::DialogFilter filter = CorvaneFileType::DialogFilterOf(r.filterText);
    const PrivateState state; // made first, so it outlives the dialog, which writes its state as it goes
    QFileDialog dialog(r.parent, r.title, QDir::homePath(), filter.filters);
    dialog.setAcceptMode(r.kind == Request::Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.kind == Request::Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(filter.defaultSuffix);
    dialog.setWindowModality(r.parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (!r.suggestedName.isEmpty())
        dialog.selectFile(r.suggestedName);
    // The user is told before the empty list could be taken for an empty folder; a typed
    // path still works.
    if (!threadCanStart())
        QVMsg::Failure(Globale::Cons_FileListRefused(), Globale::Cons_FileListRefusedInfo(), r.parent);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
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

} // namespace

QString SaveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText) {
    return run({Request::Kind::Save, title, suggestedName, filterText, parent});
}

QString OpenFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText) {
    return run({Request::Kind::Open, title, suggestedName, filterText, parent});
}

PrivateState::PrivateState() {
    const QString file = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    if (QDir::isAbsolutePath(file)) {
        PrivateFolder::MakePath(QFileInfo(file).path());
        ownerOnly(file);
    }
    // Qt replaces the state file through a temporary one and a lock file, both made with
    // whatever the umask leaves of 0666, and gives a state file it made no more than that.
    m_umask = ::umask(S_IRWXG | S_IRWXO);
    ::umask(m_umask | S_IRWXG | S_IRWXO);
}

PrivateState::~PrivateState() {
    ::umask(m_umask);
}

void setForTests(std::function<QString(const Request&)> c) {
    chooser() = std::move(c);
}

} // namespace FileDialogs
