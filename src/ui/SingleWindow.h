#pragma once

#include <QPointer>

// The one open window of kind W. The shared windows (settings, help, about, drag,
// restore, record editor, updates) exist at most once: asking for one while it is open
// brings that one forward. The slot forgets a window when it is destroyed; a window
// that closes but lives on until a later deletion lets go itself.
template <class W> class SingleWindow {
public:
    // The open window, or nullptr.
    static W* existing() { return slot().data(); }
    // The open window; build() makes and returns one when there is none.
    template <class Make> static W* existingOr(Make&& build) {
        if (!slot())
            slot() = build();
        return slot().data();
    }
    // Makes window the open one.
    static void hold(W* window) { slot() = window; }
    // Forgets window when it is the open one; false when another one is (or none).
    static bool release(const W* window) {
        if (slot() != window || !window)
            return false;
        slot() = nullptr;
        return true;
    }

private:
    static QPointer<W>& slot() {
        static QPointer<W> open;
        return open;
    }
};
