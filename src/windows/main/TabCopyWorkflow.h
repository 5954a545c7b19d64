#pragma once

#include <QByteArray>
#include <QString>

// Fills a login form in another application through the clipboard. Opening a password
// record's link puts its user name on the clipboard; the watcher, ticked every 10 ms,
// sees the user paste it (Ctrl+V) and press Tab, then puts the password there; once
// the password was pasted it takes it off again.
//
// The record is remembered by its element text, never by its place in the list: an
// edit, delete, sort or restore before Tab can't make another record's password
// arrive. Where the clipboard transfer can be watched (X11), the password is taken off
// only after the pasting application fetched it; the clearing timer bounds the wait.
class TabCopyWorkflow {
public:
    // Where the watcher stands, as it counts.
    enum Pos : int {
        UserNamePlaced = 0, // waiting for the user name's paste
        UserNamePasted = 1, // waiting for Tab
        PasswordPlaced = 2, // waiting for the password's paste
        FirstClearing = 3,  // 3 to 10: each tick takes the password off once more
        LastClearing = 10,
        Finished = 11,
    };
    // How long the user name waits for its Tab before the workflow gives up.
    static constexpr qint64 TabWaitMs = 2 * 60 * 1000;

    // Puts userName on the clipboard and follows the keys from now on; the password
    // will be read from element at Tab, provided Globale::ListData still holds it.
    void Start(const QByteArray& element, const QString& userName);

    struct Outcome {
        bool passwordPlaced = false; // arm the clearing timer
        bool stop = false;           // the watcher has nothing left to do
    };
    // One tick: reads the key probe, the clock and the clipboard's fetch count.
    Outcome Tick();
    // The clearing timer fired: the password comes off and the watcher winds down.
    void ClearPassElapsed();

    int Pos() const { return m_pos; }
    bool Running() const { return m_pos != Finished; }

private:
    void finish();

    int m_pos = Finished;
    QByteArray m_element;
    qint64 m_startedAt = 0;
    bool m_waitForFetch = false;
    bool m_passwordPasteSeen = false;
    int m_fetchesSeen = 0;
};
