/*
 * Tells whether paste and Tab keys are held down anywhere on an X11 desktop, by polling the server
 * instead of receiving key events. Current() hands out the installed test probe first, then one
 * X11 probe built on demand and kept for the process, else null. Callers must handle null.
 */
#include "ui/KeyStateProbe.h"

#include <QGuiApplication>

#include <memory>

#ifdef CORVANE_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace {

// Not owned: whoever installs a probe keeps it alive until another pointer, or null, replaces it.
KeyStateProbe* sTestProbe = nullptr;

#ifdef CORVANE_HAVE_X11
// XQueryKeymap answers for the whole server, so keys typed into another client count.
class X11KeyStateProbe final : public KeyStateProbe {
public:
    explicit X11KeyStateProbe(Display* display) : m_display(display) {
        // Keycodes are looked up once, from the mapping in force at construction; 0 means no key
        // yields that keysym.
        m_controlLeft = XKeysymToKeycode(display, XK_Control_L);
        m_controlRight = XKeysymToKeycode(display, XK_Control_R);
        m_v = XKeysymToKeycode(display, XK_v);
        m_tab = XKeysymToKeycode(display, XK_Tab);
    }

    KeyState Read() override {
        char keys[32] = {};
        XQueryKeymap(m_display, keys);
        // The keymap holds 256 bits, one per keycode: code 37 is byte 4, bit 5 (mask 32). Code 0
        // counts as up.
        auto down = [&keys](KeyCode code) { return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0; };
        KeyState state;
        state.pasteModifier = down(m_controlLeft) || down(m_controlRight);
        state.pasteKey = down(m_v);
        state.tab = down(m_tab);
        return state;
    }

private:
    Display* m_display;
    KeyCode m_controlLeft = 0;
    KeyCode m_controlRight = 0;
    KeyCode m_v = 0;
    KeyCode m_tab = 0;
};

// The first call settles the answer, null included, as looked is set before the checks.
KeyStateProbe* x11Probe() {
    static std::unique_ptr<KeyStateProbe> probe;
    static bool looked = false;
    if (!looked) {
        looked = true;
        if (KeyStateProbe::SeesOtherProgramsKeys(QGuiApplication::platformName(),
                                                 qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))) {
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (x11 && x11->display())
                probe = std::make_unique<X11KeyStateProbe>(x11->display());
        }
    }
    return probe.get();
}
#endif

} // namespace

KeyStateProbe* KeyStateProbe::Current() {
    if (sTestProbe)
        return sTestProbe;
#ifdef CORVANE_HAVE_X11
    // Without this check an early call would set looked before a platform exists and leave the
    // probe null for good.
    if (qGuiApp)
        return x11Probe();
#endif
    return nullptr;
}

void KeyStateProbe::setForTests(KeyStateProbe* probe) {
    sTestProbe = probe;
}

bool KeyStateProbe::SeesOtherProgramsKeys(const QString& platformName, bool waylandSession) {
    return platformName == QLatin1String("xcb") && !waylandSession;
}
