#include "TestMain.h"
#include "core/TaskLimits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

// A control group's limit on tasks, read from the system's files the way they are laid out
// under either version of control groups: the room is what the tightest group, the
// process's own or one above it, still lets in, and anything that can't be read leaves the
// room unknown, so that the start-up tries threads rather than trust a figure. So does a
// group above that may be out of sight, as a container's is.
class tst_TaskLimits : public QObject {
    Q_OBJECT

private slots:
    void roomOfTheTightestGroup_data();
    void roomOfTheTightestGroup();
    void unreadableFilesLeaveTheRoomUnknown_data();
    void unreadableFilesLeaveTheRoomUnknown();
};

namespace {

constexpr qint64 kNoLimit = -1;
constexpr qint64 kUnknown = -2;

// Mount lines as the kernel writes them.
const QByteArray kHybridMounts = "31 22 0:28 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
                                 "32 31 0:29 / /sys/fs/cgroup/cpu rw,relatime shared:9 - cgroup cgroup rw,cpu\n"
                                 "39 31 0:36 / /sys/fs/cgroup/pids rw,relatime shared:16 - cgroup cgroup rw,pids\n"
                                 "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime shared:18 - cgroup2 cgroup2 rw\n";
const QByteArray kUnifiedMounts = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                  "30 22 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

struct Layout {
    QByteArray cgroup;    // /proc/self/cgroup
    QByteArray mountinfo; // /proc/self/mountinfo
    // Files under the root: path and content.
    QList<QPair<QString, QByteArray>> files;
    // Where /proc/self/ns/cgroup points, which names the process's control-group
    // namespace; none, as on a kernel without such namespaces, where empty.
    QByteArray controlGroupNamespace = {};
};

// The first control-group namespace, where the system starts, and one that a container
// runtime made.
const QByteArray kFirstNamespace = "cgroup:[4026531835]";
const QByteArray kOwnNamespace = "cgroup:[4026532174]";

// Lays layout out under dir; false when a file can't be written.
bool layOut(const QString& dir, const Layout& layout) {
    QList<QPair<QString, QByteArray>> all = layout.files;
    all << qMakePair(QStringLiteral("proc/self/cgroup"), layout.cgroup)
        << qMakePair(QStringLiteral("proc/self/mountinfo"), layout.mountinfo);
    for (const auto& [path, content] : all) {
        const QString full = dir + QLatin1Char('/') + path;
        QFile file(full);
        if (!QDir().mkpath(QFileInfo(full).path()) || !file.open(QIODevice::WriteOnly) || file.write(content) < 0)
            return false;
    }
    if (!layout.controlGroupNamespace.isEmpty()) {
        const QString link = dir + QStringLiteral("/proc/self/ns/cgroup");
        if (!QDir().mkpath(QFileInfo(link).path()) ||
            ::symlink(layout.controlGroupNamespace.constData(), QFile::encodeName(link).constData()) != 0)
            return false;
    }
    return true;
}

qint64 roomOf(const TaskLimits::Room& room) {
    if (!room.known)
        return kUnknown;
    return room.left ? *room.left : kNoLimit;
}

} // namespace

void tst_TaskLimits::roomOfTheTightestGroup_data() {
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<qint64>("room");
    const QString v1 = QStringLiteral("sys/fs/cgroup/pids");
    const QString v2 = QStringLiteral("sys/fs/cgroup");

    QTest::newRow("first version, the group's own limit")
        << Layout{"8:pids:/app\n1:cpu:/\n0::/\n",
                  kHybridMounts,
                  {{v1 + "/app/pids.max", "10\n"}, {v1 + "/app/pids.current", "7\n"}}}
        << qint64(3);
    QTest::newRow("first version, a tighter group above") << Layout{"8:pids:/user/app\n0::/\n",
                                                                    kHybridMounts,
                                                                    {{v1 + "/user/app/pids.max", "max\n"},
                                                                     {v1 + "/user/app/pids.current", "7\n"},
                                                                     {v1 + "/user/pids.max", "12\n"},
                                                                     {v1 + "/user/pids.current", "10\n"}}}
                                                          << qint64(2);
    QTest::newRow("first version, the top group alone")
        << Layout{"8:pids:/\n0::/\n", kHybridMounts, {{v1 + "/pids.current", "300\n"}}} << kNoLimit;
    // The unified hierarchy is mounted too, with no controller: its groups hold no limit
    // when the first version's has the controller.
    QTest::newRow("first version, with an unlimited unified hierarchy beside")
        << Layout{"8:pids:/app\n0::/session\n",
                  kHybridMounts,
                  {{v1 + "/app/pids.max", "max\n"}, {v1 + "/app/pids.current", "2\n"}}}
        << kNoLimit;
    QTest::newRow("first version, a limit already passed")
        << Layout{"8:pids:/app\n0::/\n",
                  kHybridMounts,
                  {{v1 + "/app/pids.max", "4\n"}, {v1 + "/app/pids.current", "6\n"}}}
        << qint64(0);
    // systemd makes each group in every hierarchy: only the one that holds the controller
    // has its figures.
    QTest::newRow("first version, the group in every hierarchy")
        << Layout{"9:name=systemd:/user.slice/session-2.scope\n8:pids:/user.slice/session-2.scope\n"
                  "1:cpu:/user.slice/session-2.scope\n0::/user.slice/session-2.scope\n",
                  kHybridMounts + "40 31 0:37 / /sys/fs/cgroup/systemd rw shared:17 - cgroup cgroup rw,name=systemd\n",
                  {{"sys/fs/cgroup/cpu/user.slice/session-2.scope/cgroup.procs", "812\n"},
                   {"sys/fs/cgroup/systemd/user.slice/session-2.scope/cgroup.procs", "812\n"},
                   {"sys/fs/cgroup/unified/user.slice/session-2.scope/cgroup.procs", "812\n"},
                   {v1 + "/user.slice/session-2.scope/pids.max", "max\n"},
                   {v1 + "/user.slice/session-2.scope/pids.current", "3\n"},
                   {v1 + "/user.slice/pids.max", "20\n"},
                   {v1 + "/user.slice/pids.current", "14\n"}}}
        << qint64(6);
    QTest::newRow("unified, the service's limit") << Layout{"0::/system.slice/app.service\n",
                                                            kUnifiedMounts,
                                                            {{v2 + "/system.slice/app.service/pids.max", "40\n"},
                                                             {v2 + "/system.slice/app.service/pids.current", "9\n"},
                                                             {v2 + "/system.slice/pids.max", "max\n"},
                                                             {v2 + "/system.slice/pids.current", "120\n"}}}
                                                  << qint64(31);
    QTest::newRow("unified, nested limits")
        << Layout{"0::/user.slice/user-1000.slice/session-2.scope\n",
                  kUnifiedMounts,
                  {{v2 + "/user.slice/user-1000.slice/session-2.scope/pids.max", "max\n"},
                   {v2 + "/user.slice/user-1000.slice/session-2.scope/pids.current", "50\n"},
                   {v2 + "/user.slice/user-1000.slice/pids.max", "60\n"},
                   {v2 + "/user.slice/user-1000.slice/pids.current", "55\n"},
                   {v2 + "/user.slice/pids.max", "1000\n"},
                   {v2 + "/user.slice/pids.current", "300\n"}}}
        << qint64(5);
    // A group whose parent hands it no pids controller has no such files.
    QTest::newRow("unified, no controller handed down")
        << Layout{"0::/init.scope\n", kUnifiedMounts, {{v2 + "/init.scope/cgroup.procs", "1\n"}}} << kNoLimit;
    QTest::newRow("unified, a path with a space")
        << Layout{"0::/app 1\n",
                  "30 22 0:26 / /sys/fs/cgroup\\040v2 rw - cgroup2 cgroup2 rw\n",
                  {{"sys/fs/cgroup v2/app 1/pids.max", "3\n"}, {"sys/fs/cgroup v2/app 1/pids.current", "1\n"}}}
        << qint64(2);
    QTest::newRow("first version, a mount point that ends with a space")
        << Layout{"8:pids:/app\n0::/\n",
                  "39 31 0:36 / /sys/fs/cgroup/pids\\040 rw - cgroup cgroup rw,pids\n",
                  {{"sys/fs/cgroup/pids /app/pids.max", "8\n"}, {"sys/fs/cgroup/pids /app/pids.current", "1\n"}}}
        << qint64(7);
    QTest::newRow("unified, in the first namespace")
        << Layout{"0::/app\n",
                  kUnifiedMounts,
                  {{v2 + "/app/pids.max", "12\n"}, {v2 + "/app/pids.current", "4\n"}},
                  kFirstNamespace}
        << qint64(8);
    QTest::newRow("no control groups at all") << Layout{"", kUnifiedMounts, {}} << kNoLimit;
}

void tst_TaskLimits::roomOfTheTightestGroup() {
    QFETCH(Layout, layout);
    QFETCH(qint64, room);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(layOut(root.path(), layout));
    QCOMPARE(roomOf(TaskLimits::ofControlGroups(root.path())), room);
}

void tst_TaskLimits::unreadableFilesLeaveTheRoomUnknown_data() {
    QTest::addColumn<Layout>("layout");
    // A file that can't be read, when there is one.
    QTest::addColumn<QString>("closed");
    const QString v1 = QStringLiteral("sys/fs/cgroup/pids");
    const QString v2 = QStringLiteral("sys/fs/cgroup");

    QTest::newRow("no list of the process's groups") << Layout{"", "", {}} << QStringLiteral("proc/self/cgroup");
    QTest::newRow("no mount table") << Layout{"0::/\n", "", {}} << QStringLiteral("proc/self/mountinfo");
    QTest::newRow("the pids hierarchy not mounted") << Layout{"8:pids:/app\n0::/\n", kUnifiedMounts, {}} << QString();
    QTest::newRow("the unified hierarchy not mounted")
        << Layout{"0::/app\n", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n", {}} << QString();
    QTest::newRow("the group's folder missing") << Layout{"0::/gone\n", kUnifiedMounts, {{v2 + "/x", ""}}} << QString();
    QTest::newRow("a group outside the part mounted")
        << Layout{"8:pids:/other\n0::/\n",
                  "39 31 0:36 /docker/abc /sys/fs/cgroup/pids ro - cgroup cgroup rw,pids\n",
                  {{v1 + "/pids.max", "16\n"}, {v1 + "/pids.current", "5\n"}}}
        << QString();
    QTest::newRow("a limit that can't be read")
        << Layout{"0::/app\n", kUnifiedMounts, {{v2 + "/app/pids.max", "5\n"}, {v2 + "/app/pids.current", "1\n"}}}
        << QString(v2 + "/app/pids.max");
    QTest::newRow("a count that can't be read above") << Layout{"0::/a/b\n",
                                                                kUnifiedMounts,
                                                                {{v2 + "/a/b/pids.max", "max\n"},
                                                                 {v2 + "/a/b/pids.current", "1\n"},
                                                                 {v2 + "/a/pids.max", "50\n"},
                                                                 {v2 + "/a/pids.current", "1\n"}}}
                                                      << QString(v2 + "/a/pids.current");
    QTest::newRow("a limit that is no number")
        << Layout{"0::/app\n", kUnifiedMounts, {{v2 + "/app/pids.max", "lots\n"}, {v2 + "/app/pids.current", "1\n"}}}
        << QString();
    // A group above the top of what the process sees may hold a limit: a container's
    // runtime sets its limit on the container's group, and may start the program in a
    // group below it.
    QTest::newRow("first version, a part of the hierarchy mounted")
        << Layout{"8:pids:/docker/abc\n0::/\n",
                  "39 31 0:36 /docker/abc /sys/fs/cgroup/pids ro - cgroup cgroup rw,pids\n",
                  {{v1 + "/pids.max", "16\n"}, {v1 + "/pids.current", "5\n"}}}
        << QString();
    QTest::newRow("unified, a part of the hierarchy mounted, its top handed no controller")
        << Layout{"0::/kubepods/pod1/app\n",
                  "30 22 0:26 /kubepods/pod1 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                  {{v2 + "/app/pids.max", "max\n"}, {v2 + "/app/pids.current", "4\n"}}}
        << QString();
    QTest::newRow("first version, a namespace of its own")
        << Layout{"8:pids:/app\n0::/\n",
                  "40 32 0:37 / /sys/fs/cgroup/pids rw - cgroup pids rw,pids\n",
                  {{v1 + "/pids.max", "max\n"},
                   {v1 + "/pids.current", "5\n"},
                   {v1 + "/app/pids.max", "max\n"},
                   {v1 + "/app/pids.current", "4\n"}},
                  kOwnNamespace}
        << QString();
    QTest::newRow("unified, a namespace of its own, its top handed no controller")
        << Layout{"0::/app\n",
                  kUnifiedMounts,
                  {{v2 + "/app/pids.max", "max\n"}, {v2 + "/app/pids.current", "4\n"}},
                  kOwnNamespace}
        << QString();
    // Seen from a namespace that the system can't name.
    QTest::newRow("first version, the top of the mount a limited group")
        << Layout{"8:pids:/\n0::/\n",
                  "40 32 0:37 / /sys/fs/cgroup/pids rw - cgroup pids rw,pids\n",
                  {{v1 + "/pids.max", "max\n"}, {v1 + "/pids.current", "5\n"}}}
        << QString();
    QTest::newRow("unified, the top of the mount a limited group") << Layout{"0::/app\n",
                                                                             kUnifiedMounts,
                                                                             {{v2 + "/pids.max", "max\n"},
                                                                              {v2 + "/pids.current", "5\n"},
                                                                              {v2 + "/app/pids.max", "max\n"},
                                                                              {v2 + "/app/pids.current", "4\n"}}}
                                                                   << QString();
    // The system writes a group outside the part of the hierarchy that the namespace shows
    // with "/..": never a path to follow.
    QTest::newRow("a group outside the namespace's part") << Layout{"8:pids:/../app\n0::/\n",
                                                                    kHybridMounts,
                                                                    {{v1 + "/cgroup.procs", "1\n"},
                                                                     {"sys/fs/cgroup/app/pids.max", "9\n"},
                                                                     {"sys/fs/cgroup/app/pids.current", "1\n"}}}
                                                          << QString();
    QTest::newRow("a namespace that can't be told")
        << Layout{"0::/app\n", kUnifiedMounts, {{v2 + "/app/pids.max", "12\n"}, {v2 + "/app/pids.current", "4\n"}}}
        << QStringLiteral("proc/self/ns/cgroup");
    QTest::newRow("a count missing") << Layout{"8:pids:/app\n0::/\n", kHybridMounts, {{v1 + "/app/pids.max", "9\n"}}}
                                     << QString();
}

void tst_TaskLimits::unreadableFilesLeaveTheRoomUnknown() {
    QFETCH(Layout, layout);
    QFETCH(QString, closed);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(layOut(root.path(), layout));
    if (!closed.isEmpty()) {
        // A folder where the file was: no read of it succeeds, even with root's rights.
        const QString path = root.path() + QLatin1Char('/') + closed;
        QVERIFY(!QFileInfo::exists(path) || QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }
    QCOMPARE(roomOf(TaskLimits::ofControlGroups(root.path())), kUnknown);
}

CORVANE_CORE_TEST_MAIN(tst_TaskLimits)
#include "tst_TaskLimits.moc"
