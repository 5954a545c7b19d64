#include "core/TaskLimits.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <algorithm>

#include <cerrno>

#include <unistd.h>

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

// The names of a path's folders, from the top down; none where the path is not a plain
// absolute path. The system writes a group that lies outside the part of the hierarchy
// that this process's namespace shows with "/.." in it: such a group is out of sight.
std::optional<QStringList> folderNames(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (name == QLatin1String("..") || name == QLatin1String("."))
            return std::nullopt;
    }
    return names;
}

// Reads the limits from the group at path inside its hierarchy up to the top of mount.
// False where a figure that may hold a limit is out of reach, as the groups above the top
// of the mount are, unless that top is the hierarchy's own.
bool readGroupAndAncestors(const QString& root, const Mount& mount, const QString& path, TaskLimits::Room& room) {
    const std::optional<QStringList> mountRoot = folderNames(mount.root);
    const std::optional<QStringList> group = folderNames(path);
    // A group outside the part of the hierarchy mounted can't be read there.
    if (!mountRoot || !group || group->mid(0, mountRoot->size()) != *mountRoot)
        return false;
    const QStringList inside = group->mid(mountRoot->size());
    const QString top = QDir::cleanPath(root + QLatin1Char('/') + mount.point);
    for (qsizetype depth = inside.size(); depth >= 0; --depth) {
        const QString folder = top + QLatin1Char('/') + inside.mid(0, depth).join(QLatin1Char('/'));
        // A group that is not there (a mount of another namespace) can't be read.
        if (!QFileInfo(folder).isDir())
            return false;
        // A group whose parent hands it no pids controller has no such file: it sets no
        // limit. Nor has the hierarchy's real top group: a top that has one, or the top of
        // a part of the hierarchy, is a group whose parents, and their limits, are out of
        // sight.
        const QString maxPath = folder + QStringLiteral("/pids.max");
        const bool limited = QFileInfo::exists(maxPath);
        if (depth == 0 && (limited || !mountRoot->isEmpty()))
            return false;
        if (!limited)
            continue;
        const std::optional<QByteArray> max = readAll(maxPath);
        if (!max)
            return false;
        const QByteArray value = max->trimmed();
        if (value == "max")
            continue;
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
    return true;
}

// Whether this process is in a control-group namespace of its own, as a container runtime
// starts it: the namespace shows its own group as the top of every hierarchy, and hides
// the groups above it with their limits. The first namespace's number is fixed in the
// kernel; a kernel without such namespaces has no link.
bool inOwnControlGroupNamespace(const QString& root) {
    const QByteArray link = QFile::encodeName(root + QStringLiteral("/proc/self/ns/cgroup"));
    char target[64];
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size < 0)
        return errno != ENOENT;
    return QByteArray(target, size) != "cgroup:[4026531835]";
}

} // namespace

namespace TaskLimits {

Room ofControlGroups(const QString& root) {
    Room room;
    const std::optional<QByteArray> groups = readAll(root + QStringLiteral("/proc/self/cgroup"));
    const std::optional<QByteArray> mountinfo = readAll(root + QStringLiteral("/proc/self/mountinfo"));
    if (!groups || !mountinfo || inOwnControlGroupNamespace(root))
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
