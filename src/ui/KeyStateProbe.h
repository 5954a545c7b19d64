#pragma once

#include <QString>

// The keyboard state of the whole desktop, read at the moment of the call, also while
// another application has the focus. The tab-copy workflow polls it to follow the
// user's paste and Tab in a browser's login form.
struct KeyState {
    bool pasteModifier = false; // Ctrl (either side)
    bool pasteKey = false;      // the key that types v
    bool tab = false;

    bool pasteChord() const { return pasteModifier && pasteKey; }
};

class KeyStateProbe {
public:
    virtual ~KeyStateProbe() = default;
    virtual KeyState Read() = 0;

    // The probe of this session: one reading the X server's keymap on the xcb platform,
    // none on Wayland, offscreen and elsewhere (the workflow then stays off). A probe
    // installed with setForTests wins while it is set.
    static KeyStateProbe* Current();
    static void setForTests(KeyStateProbe* probe);

    // True where the X server's keyboard shows the keys typed into other programs: the
    // xcb platform outside a Wayland session. Under XWayland the X server sees only the
    // keys typed into X windows, never those of the desktop's own browser windows.
    static bool SeesOtherProgramsKeys(const QString& platformName, bool waylandSession);
};
