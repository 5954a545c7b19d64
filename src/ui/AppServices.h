#pragma once

#include "core/QVBundleVersion.h"

#include <QString>

#include <functional>

class QWidget;

// What the windows need of the application, so that none of them reaches up into it:
// quitting, the plain message box, the modal wait and the version texts. The
// application fills the version at start-up; each service has a seam for tests.
namespace AppServices {

// The version texts; FullVersion is what the user is shown.
inline QVBundleVersion QVVersion;

// Ends the program at once: every running event loop, nested modal ones included,
// returns, and none starts again. The caller returns right after.
void Quit(int exitCode = 0);
// True once Quit has been called in this run.
bool Quitting();
// What a plain message box tells: that something failed (the red cross) or, as a note,
// how things stand.
enum class PlainKind { Failure, Note };
// The platform's plain message box with one button (not the program's message
// dialog); returns when it is dismissed.
void PlainMessage(const QString& text, PlainKind kind = PlainKind::Failure);
// Shows window modally and returns once it has closed (or the program quits).
void ShowModal(QWidget* window);

// Replace "quit now", the plain message box and the modal wait. The modal hook is
// called with the window in place of the modal display and may drive it; when it
// returns, the window counts as closed. An empty function restores the real one.
void setQuitForTests(std::function<void(int exitCode)> hook);
void setPlainMessageForTests(std::function<void(const QString& text)> hook);
void setShowModalForTests(std::function<void(QWidget& window)> hook);
// Forgets an earlier Quit (tests only).
void resetQuitting();

} // namespace AppServices
