/*
 * Moves a login from user name to password on the clipboard, one step per tick. Start sets the
 * first position, Tick advances it from the keys, the clock and the fetch count, and
 * ClearPassElapsed cuts it short. The caller must act on each Outcome, as the timers are not held
 * here.
 */
#include "windows/main/TabCopyWorkflow.h"

#include "core/Clock.h"
#include "core/Globale.h"
#include "ui/KeyStateProbe.h"
#include "ui/SecretClipboard.h"

void TabCopyWorkflow::Start(const QByteArray& element, const QString& userName) {
    m_element = element;
    m_pos = UserNamePlaced;
    m_startedAt = Clock::SteadyMs();
    m_waitForFetch = SecretClipboard::WatchesFetches();
    m_passwordPasteSeen = false;
    SecretClipboard::SetText(userName, true);
}

void TabCopyWorkflow::finish() {
    m_pos = Finished;
    m_element.clear();
}

TabCopyWorkflow::Outcome TabCopyWorkflow::Tick() {
    Outcome outcome;
    if (m_pos == Finished) {
        outcome.stop = true;
        return outcome;
    }
    KeyStateProbe* probe = KeyStateProbe::Current();
    const KeyState keys = probe ? probe->Read() : KeyState{};
    const int fetches = SecretClipboard::FetchCount();
    const bool fetched = fetches != m_fetchesSeen;
    m_fetchesSeen = fetches;

    // The limit runs from Start, not from the paste, and no longer applies once the password is
    // placed.
    if (m_pos <= UserNamePasted && Clock::SteadyMs() - m_startedAt >= TabWaitMs) {
        SecretClipboard::ClearOwn();
        finish();
        outcome.stop = true;
        return outcome;
    }

    if (keys.pasteChord()) {
        if (m_pos == UserNamePlaced)
            m_pos = UserNamePasted;
        if (m_pos == PasswordPlaced) {
            if (m_waitForFetch) {
                m_passwordPasteSeen = true;
            } else {
                SecretClipboard::ClearOwn();
                m_pos = FirstClearing;
            }
        }
    }
    // Only a fetch in the tick that first sees the chord, or later, is the paste: other
    // clients (clipboard managers, a selection reader) fetch whenever they like.
    if (m_pos == PasswordPlaced && m_waitForFetch && fetched && m_passwordPasteSeen) {
        SecretClipboard::ClearOwn();
        m_pos = FirstClearing;
    }

    if (keys.tab && m_pos == UserNamePasted) {
        if (!Globale::ListData.contains(m_element)) {
            // The record was edited or deleted since its link was opened.
            SecretClipboard::ClearOwn();
            finish();
            outcome.stop = true;
            return outcome;
        }
        const QByteArray record = Globale::DecodedRecord(m_element);
        SecretClipboard::SetText(Globale::QVField(record, 5), true);
        m_element.clear();
        m_pos = PasswordPlaced;
        m_passwordPasteSeen = false;
        // Counted anew after the password is placed, so earlier fetches are not taken for its
        // paste.
        m_fetchesSeen = SecretClipboard::FetchCount();
        outcome.passwordPlaced = true;
    }

    // Position 3 clears and becomes 4, and so on; 10 clears and becomes 11, which ends the run
    // after eight ticks.
    if (m_pos > PasswordPlaced) {
        SecretClipboard::ClearOwn();
        ++m_pos;
    }
    if (m_pos > LastClearing) {
        finish();
        outcome.stop = true;
    }
    return outcome;
}

// From LastClearing the next tick clears once more and reports stop.
void TabCopyWorkflow::ClearPassElapsed() {
    SecretClipboard::ClearOwn();
    if (m_pos != Finished)
        m_pos = LastClearing;
    m_element.clear();
}
