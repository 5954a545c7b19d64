#include "core/TaskLimits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace {

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The mount table writes a space, a tab, a newline and a backslash in a path as octal
// escapes.
QString unescapedPath(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QFile::decodeName(out);
}

struct Mount {
    QString root;  // the part of the hierarchy that is mounted
    QString point; // where
};

// The mounts of the hierarchy that holds the pids controller: cgroup2's, or the first
// version's mount whose options name pids.
QList<Mount> hierarchyMounts(const QByteArray& mountinfo, bool unified) {
    QList<Mount> mounts;
    for (const QByteArray& line : mountinfo.split('\n')) {
        // Fields: id, parent, device, root, mount point, options, optional fields, "-",
        // file system type, source, super options.
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 1 >= fields.size())
            continue;
        const QByteArray type = fields[dash + 1];
        if (unified ? type != "cgroup2" : type != "cgroup")
            continue;
        if (!unified) {
            const QByteArray options = dash + 3 < fields.size() ? fields[dash + 3] : QByteArray();
            if (!options.split(',').contains("pids"))
                continue;
        }
        mounts.append({unescapedPath(fields[3]), unescapedPath(fields[4])});
    }
    return mounts;
}

void narrow(TaskLimits::Room& room, qint64 left) {
    room.left = room.left ? std::min(*room.left, left) : left;
}

// Reads the limits from the group at path inside its hierarchy up to the top of mount.
bool readGroupAndAncestors(const QString& root, const Mount& mount, const QString& path, TaskLimits::Room& room) {
    QString inside;
    if (mount.root == QLatin1String("/"))
        inside = path;
    else if (path == mount.root || path.startsWith(mount.root + QLatin1Char('/')))
        inside = path.mid(mount.root.size());
    else
        return false;
    QString folder = QDir::cleanPath(root + QLatin1Char('/') + mount.point + QLatin1Char('/') + inside);
    const QString top = QDir::cleanPath(root + QLatin1Char('/') + mount.point);
    if (folder != top && !folder.startsWith(top + QLatin1Char('/')))
        return false;
    for (;;) {
        // A group that is not there (a mount of another namespace) can't be read.
        if (!QFileInfo(folder).isDir())
            return false;
        // The top group, and a group whose parent hands it no pids controller, have no
        // such file: they set no limit.
        const QString maxPath = folder + QStringLiteral("/pids.max");
        if (QFileInfo::exists(maxPath)) {
            const std::optional<QByteArray> max = readAll(maxPath);
            if (!max)
                return false;
            const QByteArray value = max->trimmed();
            if (value != "max") {
                bool numbers = false;
                const qint64 most = value.toLongLong(&numbers);
                if (!numbers)
                    return false;
                const std::optional<QByteArray> current = readAll(folder + QStringLiteral("/pids.current"));
                if (!current)
                    return false;
                const qint64 now = current->trimmed().toLongLong(&numbers);
                if (!numbers)
                    return false;
                narrow(room, std::max<qint64>(most - now, 0));
            }
        }
        if (folder == top)
            return true;
        folder = QFileInfo(folder).path();
    }
}

} // namespace

namespace TaskLimits {

Room ofControlGroups(const QString& root) {
    Room room;
    const std::optional<QByteArray> groups = readAll(root + QStringLiteral("/proc/self/cgroup"));
    const std::optional<QByteArray> mountinfo = readAll(root + QStringLiteral("/proc/self/mountinfo"));
    if (!groups || !mountinfo)
        return room;
    // Lines of "hierarchy:controllers:path"; the unified hierarchy's is "0::path".
    std::optional<QString> pidsPath;
    std::optional<QString> unifiedPath;
    for (const QByteArray& line : groups->split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QString path = QFile::decodeName(line.mid(second + 1));
        if (line.left(first) == "0" && controllers.isEmpty())
            unifiedPath = path;
        else if (controllers.split(',').contains("pids"))
            pidsPath = path;
    }
    // The controller belongs to one hierarchy at a time: a first-version one that has it
    // leaves none to the unified one.
    const bool unified = !pidsPath;
    const std::optional<QString> path = unified ? unifiedPath : pidsPath;
    if (!path) {
        // No control group at all: nothing of theirs limits the tasks.
        room.known = true;
        return room;
    }
    for (const Mount& mount : hierarchyMounts(*mountinfo, unified)) {
        Room found;
        if (readGroupAndAncestors(root, mount, *path, found)) {
            found.known = true;
            return found;
        }
    }
    return room;
}

} // namespace TaskLimits
