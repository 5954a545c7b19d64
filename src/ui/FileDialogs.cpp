#include "ui/FileDialogs.h"

#include "core/CorvaneFileType.h"
#include "core/PrivateFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace FileDialogs {

namespace {

std::function<QString(const Request&)>& chooser() {
    static std::function<QString(const Request&)> c;
    return c;
}

QString run(const Request& r) {
    if (chooser())
        return chooser()(r);
    const CorvaneFileType::DialogFilter filter = CorvaneFileType::DialogFilterOf(r.filterText);
    MakeStateFolderPrivate();
    QFileDialog dialog(r.parent, r.title, QDir::homePath(), filter.filters);
    dialog.setAcceptMode(r.kind == Request::Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.kind == Request::Kind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(filter.defaultSuffix);
    dialog.setWindowModality(r.parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (!r.suggestedName.isEmpty())
        dialog.selectFile(r.suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString SaveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText) {
    return run({Request::Kind::Save, title, suggestedName, filterText, parent});
}

QString OpenFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filterText) {
    return run({Request::Kind::Open, title, suggestedName, filterText, parent});
}

void MakeStateFolderPrivate() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (QDir::isAbsolutePath(config))
        PrivateFolder::MakePath(config);
}

void setForTests(std::function<QString(const Request&)> c) {
    chooser() = std::move(c);
}

} // namespace FileDialogs
