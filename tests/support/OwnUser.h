#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

// A limit on a user's threads counts every thread of that user, whatever program runs it:
// a test that sets one runs as a user of its own, with no account and no process on the
// machine, so that nothing else eats the room it gives. Only root can become one.

// The status file of every process on the machine, as /proc shows it now: whose ids it
// runs with, how many threads it runs. A process that ends meanwhile is left out.
inline QList<QByteArray> processStatuses() {
    QList<QByteArray> statuses;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (status.open(QIODevice::ReadOnly))
            statuses << status.readAll();
    }
    return statuses;
}

// Whether a process on the machine runs as uid, by any of its user ids.
inline bool anyProcessRunsAs(uid_t uid) {
    const QByteArray wanted = QByteArray::number(uid);
    for (const QByteArray& status : processStatuses()) {
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith("Uid:") && line.mid(4).simplified().split(' ').contains(wanted))
                return true;
        }
    }
    return false;
}

// A user id (and the group id of the same number) that no account, no group and no
// process has, picked at random far above the ids that systems hand out, so that tests
// running side by side each get their own; no value when the test can't become another
// user.
inline std::optional<uid_t> ownUserId() {
    if (::geteuid() != 0)
        return std::nullopt;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const uid_t uid = 1500000000u + QRandomGenerator::system()->bounded(500000000u);
        if (!::getpwuid(uid) && !::getgrgid(gid_t(uid)) && !anyProcessRunsAs(uid))
            return uid;
    }
    return std::nullopt;
}

// Makes the calling process uid, with the group of the same number and no other group;
// false when the system refuses. Calls only what a child between fork and exec may.
inline bool becomeUser(uid_t uid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid_t(uid), gid_t(uid), gid_t(uid)) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

// Gives path and everything under it (links themselves, not what they point at) to uid and
// its group, so that a program run as that user has its home, data and runtime folders to
// itself.
inline bool giveToUser(const QString& path, uid_t uid) {
    if (::lchown(QFile::encodeName(path).constData(), uid, gid_t(uid)) != 0)
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (::lchown(QFile::encodeName(it.next()).constData(), uid, gid_t(uid)) != 0)
            return false;
    }
    return true;
}
