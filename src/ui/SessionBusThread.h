#pragma once

// Qt's session bus runs in a thread of its own, started at the bus's first use; when the
// system refuses that thread, the first call on the bus waits for it for ever, and so
// does every later one.
namespace SessionBusThread {

// Starts the bus's thread, which stays for the rest of the run, without connecting to
// the bus; whether it runs. Called first at start-up, before the application is made:
// when it is false, nothing may use the session bus in this run.
bool start();

} // namespace SessionBusThread
