#pragma once

#include "ui/KeyStateProbe.h"

#include <QList>

// Stands in for the desktop's keyboard while it lives: each Read takes the next
// scripted state, then keeps answering `held` (no key down unless a test sets one).
class ScriptedKeyProbe final : public KeyStateProbe {
public:
    ScriptedKeyProbe() { KeyStateProbe::setForTests(this); }
    ~ScriptedKeyProbe() override { KeyStateProbe::setForTests(nullptr); }
    ScriptedKeyProbe(const ScriptedKeyProbe&) = delete;
    ScriptedKeyProbe& operator=(const ScriptedKeyProbe&) = delete;

    static KeyState none() { return {}; }
    static KeyState paste() { return {true, true, false}; }
    static KeyState ctrl() { return {true, false, false}; }
    static KeyState tab() { return {false, false, true}; }

    ScriptedKeyProbe& then(KeyState state) {
        m_script.append(state);
        return *this;
    }

    KeyState Read() override {
        ++reads;
        return m_script.isEmpty() ? held : m_script.takeFirst();
    }

    KeyState held;
    int reads = 0;

private:
    QList<KeyState> m_script;
};
