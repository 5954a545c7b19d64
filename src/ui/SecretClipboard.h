#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The one way the program puts texts on the clipboard. Secrets carry the hint that
// asks clipboard managers not to keep them; the program remembers a hash of what it
// placed, never the text, so it can later take off only what it put there.
namespace SecretClipboard {

// Puts text on the clipboard (and the X11 selection where there is one). secret adds
// the password-manager hint. An empty text empties both, as a copy of nothing does,
// whoever placed what they held.
void SetText(const QString& text, bool secret);
// Empties the clipboard and the selection when they still hold what the program put
// there last; a text the user copied since is left alone.
void ClearOwn();
// True while the clipboard still holds the text the program placed last.
bool HoldsOwn();

// True where the program sees other applications fetch the clipboard it holds (X11:
// their selection requests reach us). Elsewhere a paste can't be observed.
bool WatchesFetches();
// How many times, since the program started, another application fetched as text the
// clipboard while it held what the program placed. Callers compare two readings.
int FetchCount();

// Tests replace the system clipboard with their own recorder.
void setWriterForTests(std::function<void(const QString& text, bool secret)> writer);
// Tests stand in for a pasting application: as if it had just fetched the text.
void noteFetchForTests();
// Tests decide whether fetches count as watched; nullopt hands it back to the platform.
void setWatchesFetchesForTests(std::optional<bool> watched);

} // namespace SecretClipboard
