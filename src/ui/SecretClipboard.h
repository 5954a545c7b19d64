#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one way the program puts texts on the clipboard. Secrets carry the hint that
// asks clipboard managers not to keep them; the program remembers a hash of what it
// placed, never the text, so it can later take off only what it put there.
namespace SecretClipboard {

// Puts text on the clipboard (and the X11 selection where there is one). secret adds
// the password-manager hint. An empty text empties what the program placed.
void SetText(const QString& text, bool secret);
// Empties the clipboard and the selection when they still hold what the program put
// there last; a text the user copied since is left alone.
void ClearOwn();
// True while the clipboard still holds the text the program placed last.
bool HoldsOwn();

// Tests replace the system clipboard with their own recorder.
void setWriterForTests(std::function<void(const QString& text, bool secret)> writer);

} // namespace SecretClipboard
