#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// The configuration folder where Qt's dialogs keep their state (the folders last
// visited), for tests that look at what the dialogs leave there.
namespace ConfigFolderKit {

// Points the user's configuration folder at folder for the scope, for Qt's settings too:
// they read the environment once per process, and are told here what a fresh start of
// the program would find.
class Scope {
public:
    explicit Scope(const QString& folder) : m_before(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    }
    ~Scope() {
        qputenv("XDG_CONFIG_HOME", m_before);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_before.isEmpty() ? QDir::homePath() + QStringLiteral("/.config")
                                              : QFile::decodeName(m_before));
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const QByteArray m_before;
};

// What under folder another user may read or change, each with its mode: a file with any
// permission for others, a folder they may write into.
inline QStringList openToOthers(const QString& folder) {
    QStringList open;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        const mode_t others = S_ISDIR(st.st_mode) ? (S_IWGRP | S_IWOTH) : (S_IRWXG | S_IRWXO);
        if (st.st_mode & others)
            open << QStringLiteral("%1 %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(path);
    }
    return open;
}

} // namespace ConfigFolderKit
