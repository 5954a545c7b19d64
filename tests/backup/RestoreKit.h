#pragma once

// Shared by the backup and restore tests: a data folder with a saved vault, backups
// written by the program's own save, the version-3 fixtures, and the main window's
// hooks replaced by counters.

#include "backup/MainWindowLink.h"
#include "core/CorvaneFileType.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/VaultRecord.h"
#include "ui/FileDialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

struct RestoreKit {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    int refills = 0;
    // What the main window heard of each import whose save did not go through, "failed"
    // or "refused": it shows the save-error notice, or the refusal's where another copy
    // of the program holds the database.
    QStringList notSaved;
    QList<FileDialogs::Request> requests;
    QString chosen; // what the next file dialog answers

    RestoreKit() {
        CorvaneFileType::_Initialize();
        QVConfig::Init(QString());
        Globale::DataPath = path(QStringLiteral("CorvaneDB"));
        Globale::UserPass = Globale::KeyTextOf(QStringLiteral("master"));
        Globale::ListData = {element(QStringLiteral("Mail")), element(QStringLiteral("Bank"))};
        Globale::SubSortData(false);
        if (!Globale::SubSave())
            qFatal("the fixture's database could not be written");
        MainWindowLink::Install(
            {[] { return static_cast<QWidget*>(nullptr); }, [this] { ++refills; },
             [this](Globale::SaveResult r) { notSaved.append(r.refused() ? "refused" : "failed"); }});
        FileDialogs::setForTests([this](const FileDialogs::Request& r) {
            requests.append(r);
            return chosen;
        });
    }
    ~RestoreKit() {
        MainWindowLink::Install({});
        FileDialogs::setForTests({});
    }

    QString path(const QString& name) const { return dir->filePath(name); }

    static QByteArray element(const QString& name, const QString& user = QStringLiteral("u")) {
        return VaultRecord{QStringLiteral("TP1"), QStringLiteral("1765540000"), name, user, {}, {}, {}}.toElement();
    }
    static QString legacy(const QString& name) {
        return QStringLiteral(CORVANE_TEST_FIXTURES)
                   .replace(QStringLiteral("/backup/fixtures"), QStringLiteral("/core/fixtures/legacy/")) +
               name;
    }
    static QStringList names() {
        QStringList out;
        for (const QByteArray& e : std::as_const(Globale::ListData))
            out << VaultRecord::fromElement(e).Designation;
        return out;
    }

    // A backup of records written by the program's own save under the password's key text.
    QString backup(const QString& name, const QByteArrayList& records, const QString& password) {
        const QByteArrayList kept = Globale::ListData;
        const QByteArray keptPass = Globale::UserPass;
        Globale::ListData = records;
        Globale::UserPass = Globale::KeyTextOf(password);
        const QString p = path(name);
        if (!Globale::SubSave(p))
            qFatal("the fixture's database could not be written");
        Globale::ListData = kept;
        Globale::UserPass = keptPass;
        return p;
    }

    static QByteArray readAll(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
