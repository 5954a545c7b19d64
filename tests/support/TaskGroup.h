#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QString>
#include <QThread>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

// A control group of the test's own with a limit on its tasks, as systemd's TasksMax= or
// a container runtime sets: the processes moved into it may run that many threads in all,
// whoever their user. Made in the pids controller's hierarchy, of either version, where
// the test may (root, with the controller mounted and writable); removed with whatever
// still runs in it.
class TaskGroup {
public:
    TaskGroup() {
        const QString hierarchy = pidsHierarchy();
        if (hierarchy.isEmpty())
            return;
        const QString folder = hierarchy + QStringLiteral("/corvane-test-%1-%2")
                                               .arg(::getpid())
                                               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        if (!QDir().mkdir(folder)) {
            m_whyNot = QStringLiteral("no control group can be made in ") + hierarchy;
            return;
        }
        m_folder = folder;
        if (!QFileInfo::exists(file("pids.max"))) {
            m_whyNot = QStringLiteral("the control group made in %1 has no pids.max").arg(hierarchy);
            remove();
        }
    }
    ~TaskGroup() { remove(); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    bool made() const { return !m_folder.isEmpty(); }
    // Why no group could be made, for a skipped test.
    QString whyNot() const { return m_whyNot; }

    // The file that takes a process id (0: the writer itself) to move that process in.
    QString procsFile() const { return file("cgroup.procs"); }
    QString maxFile() const { return file("pids.max"); }
    QString currentFile() const { return file("pids.current"); }

    // Lets the processes in the group run tasks threads in all.
    bool setMax(qint64 tasks) const { return writeTo(maxFile(), QByteArray::number(tasks)); }

    // Makes a group below this one, as a container runtime makes for the program it starts
    // inside the container's group: this group's limit binds it too. The file that takes a
    // process id to move that process into it, or empty.
    QString makeChild() {
        const QString child = m_folder + QStringLiteral("/program");
        if (m_folder.isEmpty() || (!QFileInfo::exists(child) && !QDir().mkdir(child)))
            return {};
        m_child = child;
        return child + QStringLiteral("/cgroup.procs");
    }

    // Where the hierarchy that holds the group is mounted, and whether it is the unified one
    // (cgroup2) rather than the first version's pids hierarchy.
    QString hierarchy() const { return m_hierarchy; }
    bool unified() const { return m_unified; }

    // Moves the calling process into the group with its own file descriptors and writes
    // only: a child between fork and exec may call it.
    static bool writeTo(const QString& path, const QByteArray& text) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
        return ::close(fd) == 0 && written;
    }
    static qint64 readNumber(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        bool ok = false;
        const qint64 value = file.readAll().trimmed().toLongLong(&ok);
        return ok ? value : -1;
    }

private:
    QString file(const char* name) const { return m_folder + QLatin1Char('/') + QLatin1String(name); }

    // Ends whatever runs in folder and removes it; false when it stays.
    static bool removeGroup(const QString& folder) {
        QElapsedTimer waited;
        waited.start();
        while (QFileInfo::exists(folder) && !QDir().rmdir(folder) && waited.elapsed() < 10000) {
            QFile procs(folder + QStringLiteral("/cgroup.procs"));
            if (procs.open(QIODevice::ReadOnly)) {
                for (const QByteArray& pid : procs.readAll().split('\n')) {
                    if (pid.toInt() > 0)
                        ::kill(pid.toInt(), SIGKILL);
                }
            }
            QThread::msleep(20);
        }
        return !QFileInfo::exists(folder);
    }

    // Where a group with a pids limit can be made: the first version's pids hierarchy, or
    // the unified one once it hands the controller to its groups.
    QString pidsHierarchy() {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("only root may make a control group");
            return {};
        }
        QFile mounts(QStringLiteral("/proc/self/mountinfo"));
        if (!mounts.open(QIODevice::ReadOnly)) {
            m_whyNot = QStringLiteral("the mount table can't be read");
            return {};
        }
        QString unified;
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            const qsizetype dash = fields.indexOf("-");
            if (dash < 6 || dash + 3 >= fields.size())
                continue;
            const QString point = QFile::decodeName(fields[4]);
            if (fields[dash + 1] == "cgroup" && fields[dash + 3].split(',').contains("pids") && fields[3] == "/") {
                m_hierarchy = point;
                return point;
            }
            if (fields[dash + 1] == "cgroup2" && fields[3] == "/" && unified.isEmpty())
                unified = point;
        }
        if (!unified.isEmpty()) {
            QFile controllers(unified + QStringLiteral("/cgroup.controllers"));
            if (controllers.open(QIODevice::ReadOnly) &&
                controllers.readAll().simplified().split(' ').contains("pids")) {
                // Groups below get the controller only once it is handed down.
                writeTo(unified + QStringLiteral("/cgroup.subtree_control"), "+pids");
                m_hierarchy = unified;
                m_unified = true;
                return unified;
            }
        }
        m_whyNot = QStringLiteral("no writable pids controller is mounted (neither the first version's nor the "
                                  "unified hierarchy's)");
        return {};
    }

    void remove() {
        if (m_folder.isEmpty())
            return;
        // A group is removed once nothing runs in it: what the test started there ends now,
        // in the group below first.
        if (!m_child.isEmpty())
            removeGroup(m_child);
        removeGroup(m_folder);
        m_child.clear();
        m_folder.clear();
    }

    QString m_folder;
    QString m_child;
    QString m_hierarchy;
    bool m_unified = false;
    QString m_whyNot;
};
