#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Besides a user's process limit, a control group can limit the tasks (threads) of the
// processes in it: systemd's TasksMax=, a container runtime's pids limit. The group's
// limit binds every group above it too, and under either version of control groups.
namespace TaskLimits {

struct Room {
    // False where a figure that may hold a limit could not be read: only trying then tells
    // how many threads can start.
    bool known = false;
    // The fewest tasks that one more group's limit still lets in; no value where no group
    // sets one.
    std::optional<qint64> left;
};

// The tasks that the control groups of this process (its own and each one above it) still
// let it start. A group above may be out of sight, as a container runtime starts a program
// (in a control-group namespace of its own, or with a part of the hierarchy mounted): the
// room is then unknown. The system's files are read under root, which is "/" but for
// tests, which lay out the same files in a folder of their own.
Room ofControlGroups(const QString& root = QStringLiteral("/"));

} // namespace TaskLimits
