/*
 * Writes text to the system clipboard and keeps only its SHA-256 hash, against which later calls
 * compare what the clipboard holds. SetText records the hash before it writes, and HoldsOwn and
 * ClearOwn both depend on that record. On X11 an event filter, installed on the first write or
 * query once the application object exists, counts text requests by other clients. All of this
 * state is in plain globals without a lock, so calls belong on the GUI thread. A test writer, once
 * set, takes the place of the system clipboard.
 */
#include "ui/SecretClipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>

#include <array>

#ifdef CORVANE_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace SecretClipboard {
namespace {

// Empty whenever sPlaced is false; SetText and ClearOwn change the two together.
QByteArray sPlacedHash;
bool sPlaced = false;
std::function<void(const QString&, bool)> sWriter;
int sFetches = 0;
std::optional<bool> sWatchOverride;

QByteArray hashOf(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

void writeMode(QClipboard* clipboard, QClipboard::Mode mode, const QString& text, bool secret) {
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return;
    if (text.isEmpty()) {
        clipboard->clear(mode);
        return;
    }
    auto* data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    // The clipboard takes ownership of data, so it is not deleted here.
    clipboard->setMimeData(data, mode);
}

bool isX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Asks our own clipboard first: on X11 a clipboard another client owns is not ours,
// and reading it would wait on that client.
bool holdsOwnIn(QClipboard* clipboard, QClipboard::Mode mode) {
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return false;
    // Ownership is checked per selection, and before text() below, which is the call that could
    // wait on another client.
    if (isX11() && !(mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection()))
        return false;
    // Off X11 the hash alone decides, so an identical text copied from elsewhere also counts as
    // the program's own.
    return hashOf(clipboard->text(mode)) == sPlacedHash;
}

#ifdef CORVANE_HAVE_X11
// Every paste of our clipboard by another X client arrives here as a SelectionRequest
// before Qt answers it. Requests for the list of formats (TARGETS) or for the
// password-manager hint are not pastes; only requests for text are counted.
class FetchWatch final : public QAbstractNativeEventFilter {
public:
    explicit FetchWatch(Display* display) {
        // False makes the server create an atom that does not exist yet, so the comparisons work
        // even before any client has used the name.
        m_clipboard = XInternAtom(display, "CLIPBOARD", False);
        // Must have as many entries as m_textTargets, whose size bounds the loop below.
        const char* names[] = {"UTF8_STRING",   "STRING",     "TEXT",
                               "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8"};
        for (size_t i = 0; i < m_textTargets.size(); ++i)
            m_textTargets[i] = XInternAtom(display, names[i], False);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client with SendEvent: 158 (0x9e) masks to
        // 30, the selection request, just as a plain 30 does.
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        if (sPlaced && request->selection == m_clipboard && isTextTarget(request->target))
            ++sFetches;
        // False lets Qt go on to answer the request; true would swallow it and the paste would get
        // nothing.
        return false;
    }

private:
    bool isTextTarget(xcb_atom_t target) const {
        for (Atom text : m_textTargets)
            if (target == text)
                return true;
        return false;
    }

    Atom m_clipboard = 0;
    std::array<Atom, 6> m_textTargets{};
};

bool installFetchWatch() {
    static bool installed = false;
    static bool looked = false;
    if (looked)
        return installed;
    // Too early is not remembered: looked stays false, so a later call tries again. Past this
    // point the first answer is final.
    if (!qGuiApp)
        return false;
    looked = true;
    if (!isX11())
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return false;
    // Static because Qt keeps only a pointer to the filter and does not own it.
    static FetchWatch watch(x11->display());
    qGuiApp->installNativeEventFilter(&watch);
    installed = true;
    return true;
}
#else
bool installFetchWatch() {
    return false;
}
#endif

} // namespace

void SetText(const QString& text, bool secret) {
    sPlaced = !text.isEmpty();
    sPlacedHash = sPlaced ? hashOf(text) : QByteArray();
    if (sWriter) {
        sWriter(text, secret);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Comes before the write, so that the first paste of the new text is already counted.
    installFetchWatch();
    writeMode(clipboard, QClipboard::Clipboard, text, secret);
    writeMode(clipboard, QClipboard::Selection, text, secret);
}

bool HoldsOwn() {
    if (!sPlaced)
        return false;
    // A test writer can't be read back, so the text counts as held until it is cleared or replaced
    // by an empty one.
    if (sWriter)
        return true;
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && holdsOwnIn(clipboard, QClipboard::Clipboard);
}

void ClearOwn() {
    if (sPlaced) {
        if (sWriter) {
            sWriter(QString(), false);
        } else if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            // Each selection on its own: the user may have replaced one and not the other.
            for (QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection})
                if (holdsOwnIn(clipboard, mode))
                    clipboard->clear(mode);
        }
    }
    // Forgotten even when the user's newer text was left in place, so a second call does nothing.
    sPlaced = false;
    sPlacedHash.clear();
}

bool WatchesFetches() {
    if (sWatchOverride)
        return *sWatchOverride;
    return installFetchWatch();
}

int FetchCount() {
    return sFetches;
}

void setWriterForTests(std::function<void(const QString&, bool)> writer) {
    sWriter = std::move(writer);
}

void noteFetchForTests() {
    ++sFetches;
}

void setWatchesFetchesForTests(std::optional<bool> watched) {
    sWatchOverride = watched;
}

} // namespace SecretClipboard
