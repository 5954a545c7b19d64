// Mouse and keyboard of QVListBox: presses, double clicks, drags, the gutter and its
// thumb, the row under the pointer, the keys the list handles itself, and the clicks
// on the heading strip.

#include "controls/QVListBox.h"
#include "core/Clock.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// On macOS Qt by default reports the Command key as ControlModifier and the Control key as
// MetaModifier, so the two names here follow the Mac keys. Elsewhere kCommand is the Ctrl key.
constexpr Qt::KeyboardModifiers kCommand = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kControl = Qt::MetaModifier;

// Presses on one spot within this many ticks (1/60 s) make a double click.
constexpr qint64 kDoubleClickTicks = 20;
// Pixels of movement in x or y still taken as the same spot. Double clicks and row drags share it:
// 5 is still a click, 6 starts a drag.
constexpr int kClickSlop = 5;

} // namespace

// Rounds down instead of toward zero, so the space above row 0 gives negative rows. With a row
// height of 20 and v = -5, the plain division yields 0 and the correction makes it -1. The result
// is not limited to existing rows; a caller that needs one must compare it with ListCount().
int QVListBox::RowAt(int y) const {
    const qint64 v = qint64(y) + m_scrollValue;
    qint64 q = v / m_rowHeight;
    if (v % m_rowHeight != 0 && v < 0)
        --q;
    return int(std::clamp<qint64>(q, -2147483647, 2147483647));
}

// Returns true for a gutter press and for a press that ran through to the Change signal. It
// returns false when the holder took the press, when it was contextual or a double click, or when
// a handler deleted the list on the way.
bool QVListBox::CanvasList_MouseDown(int x, int y, Qt::KeyboardModifiers modifiers, bool contextual) {
    m_canvasList->setFocus(Qt::MouseFocusReason);
    m_mouseOverRow = -1;

    // The gutter is the rightmost 16 pixels. It is tested before the rows, so a press there leaves
    // the selection alone and never asks the holder.
    if (m_showScroll && x >= CanvasWidth() - 16) {
        SubGutterPress(y);
        return true;
    }

    const bool shift = modifiers & Qt::ShiftModifier;
    const bool command = modifiers & kCommand;
    const bool control = modifiers & kControl;
    const bool alt = modifiers & Qt::AltModifier;

    int r = RowAt(y);
    const bool exists = r >= 0 && r < ListCount();
    if (exists && m_holder && m_holder->CancelClick(this, r, x))
        return false;
    // Every event below may be the holder's last word: it can delete the list.
    const QPointer<QVListBox> alive(this);
    if (exists) {
        if (alt && m_holder && m_holder->AltClick(this, r))
            return false;
        // With a modifier the current row stays where it was, because a Shift press below needs it
        // as the fixed end of the range.
        if (!shift && !command && !control) {
            SetListIndex(r);
            if (!alive)
                return false;
        }
    } else {
        r = -1;
    }

    // A contextual press ends before the selection steps, the double click test and the Change and
    // CellClick signals.
    if (contextual) {
        Invalidate();
        return false;
    }

    if (m_multiSelect && shift) {
        if (r != -1 && ListIndex() != -1)
            m_rows.SelectRange(ListIndex(), r);
    } else if (r != -1 && !m_rows.Selected(r) && !command && !control) {
        // Reached only for a row that is not selected yet. A plain press on a selected row keeps
        // the others selected, so that a drag can start from several rows; CanvasList_MouseUp
        // narrows the selection when no drag followed.
        m_rows.DeselectAll();
    }

    if (r != -1) {
        if ((m_multiSelect && command) || control) {
            // Read before the toggle: switching off the current row must also leave the list
            // without a current row.
            const bool wasCurrent = r == ListIndex();
            m_rows.SetSelected(r, !m_rows.Selected(r));
            if (wasCurrent && !m_rows.Selected(r))
                SetListIndex(-1);
        } else {
            m_rows.SetSelected(r, true);
        }
    } else {
        SetListIndex(-1);
    }
    if (!alive)
        return false;

    Invalidate();

    // Ticks are sixtieths of a second: presses at 1000 ms and 1300 ms give 60 and 78, which are 18
    // apart and make a double click. With several rows selected the press is never one.
    if (SelCount() == 1) {
        const qint64 now = Clock::SteadyMs() * 60 / 1000;
        if (now - m_lastClickTicks <= kDoubleClickTicks && ListIndex() != -1 &&
            std::abs(x - m_lastClickX) <= kClickSlop && std::abs(y - m_lastClickY) <= kClickSlop) {
            SetListIndex(r);
            if (alive)
                emit DoubleClick(r);
            return false;
        }
        m_lastClickTicks = now;
    }
    // Also the starting point from which CanvasList_MouseDrag measures whether a drag has begun.
    m_lastClickX = x;
    m_lastClickY = y;
    emit Change();
    if (alive && r != -1)
        emit CellClick(r);
    return true;
}

// A press on the thumb only records where it was grabbed. A press beside it moves the thumb's top
// to y, within a margin of 4 at both ends of the track, and derives the scroll value from that
// place.
void QVListBox::SubGutterPress(int y) {
    m_scrollDown = y;
    if (y >= m_scrollTop && y <= m_scrollTop + m_scrollHeight)
        return;
    const int t = CanvasTop();
    // The max is outermost, so in a track too short for the thumb the upper margin wins.
    m_scrollTop = std::max(t + 4, std::min(y, t + CanvasHeight() - m_scrollHeight - 4));
    m_scrollValue = PositionFromThumb(true);
    if (m_scrollValue != m_lastScrollValue) {
        Invalidate();
        m_lastScrollValue = m_scrollValue;
        // The wheel continues from m_deltaValue, so it has to follow each move of the thumb;
        // otherwise the next wheel step would jump back.
        m_deltaValue = m_scrollValue;
    }
    ScrollResfresh();
}

void QVListBox::CanvasList_MouseDrag(int x, int y) {
    // -1 means that no gutter press is in progress, so the movement concerns the rows and not the
    // thumb.
    if (m_scrollDown == -1) {
        if (std::abs(x - m_lastClickX) > kClickSlop || std::abs(y - m_lastClickY) > kClickSlop) {
            // Tells CanvasList_MouseUp to leave the selection as it is. The signal is repeated for
            // each further move beyond the slop.
            m_listDraged = true;
            emit DragDocument(x, y);
        }
        return;
    }
    const int t = CanvasTop();
    // Moves the thumb by the pointer's travel since the last event: top 50, last y 60 and new y 65
    // give 55.
    m_scrollTop = std::max(t + 4, std::min(y + m_scrollTop - m_scrollDown, t + CanvasHeight() - m_scrollHeight - 4));
    m_scrollValue = PositionFromThumb(false);
    if (m_scrollValue != m_lastScrollValue) {
        Invalidate();
        m_lastScrollValue = m_scrollValue;
        m_deltaValue = m_scrollValue;
    }
    // The next event measures from here; without this the same travel would be added again.
    m_scrollDown = y;
}

void QVListBox::CanvasList_MouseUp(int /*x*/, int y, Qt::KeyboardModifiers modifiers) {
    const int r = RowAt(y);
    // Completes a press that kept several rows selected: the released row and the current row are
    // passed on as the exceptions. A drag, Shift or Command keeps the whole selection.
    if (!m_listDraged && !(modifiers & Qt::ShiftModifier) && !(modifiers & kCommand)) {
        m_rows.DeselectAllExcept(r, ListIndex());
        Invalidate();
    }
    m_scrollDown = -1;
    m_listDraged = false;
}

void QVListBox::CanvasList_MouseMove(int x, int y) {
    // Unlike presses, the hover row truncates toward zero.
    const qint64 v = qint64(y) + m_scrollValue;
    const int r = int(std::clamp<qint64>(v / m_rowHeight, -2147483647, 2147483647));
    if (r != m_mouseOverRow) {
        m_mouseOverRow = r;
        Invalidate();
    }
    const int w = CanvasWidth();
    // Entering the gutter widens the thumb from 8 to 10 and stops both fade-out timers, so it
    // stays while the pointer is there. Entering needs x > w - 16 and leaving x < w - 16; on the
    // pixel between them the state does not change.
    if (m_showScroll && !m_mouseOverScroll && x > w - 16) {
        m_mouseOverScroll = true;
        m_displayScrollBack = true;
        m_scrollWidth = 10;
        m_scrollLeft = w - 13;
        Invalidate();
        m_timerHide->stop();
        m_timerOff->stop();
    }
    if (m_showScroll && x > w - 16 && !m_scrollVisible) {
        m_timerHide->stop();
        m_timerOff->stop();
        StartTimer(m_timerOn, true);
    }
    if (m_mouseOverScroll && x < w - 16) {
        m_mouseOverScroll = false;
        m_timerOn->stop();
        // 255 is the fully faded thumb, which has nothing left to hide.
        if (m_scrollAlpha < 255) {
            StartTimer(m_timerHide, true);
        }
    }
    if (r >= 0 && r < ListCount())
        emit CellMouseMove(r, x);
}

void QVListBox::CanvasList_MouseExit() {
    m_mouseOverRow = -1;
    Invalidate();
}

// ---- Keys -------------------------------------------------------------------------

bool QVListBox::CanvasList_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers) {
    // A text that is not exactly one character becomes code 0, matches no key below and goes to
    // the holder.
    const QChar c = key.size() == 1 ? key[0] : QChar();
    const int code = c.unicode();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool commandOrControl = modifiers & (kCommand | kControl);
    const int h = CanvasHeight();
    const qint64 range = ScrollRange();

    const QPointer<QVListBox> alive(this);
    // When the first row is current there is nowhere to go, so the key falls through to the
    // holder, as does the down key on the last row.
    if (code == 30 && ListIndex() >= 1) {
        if (!SubKeyUp(shift) || !alive)
            return true;
        Invalidate();
        emit Change();
        return true;
    }
    if (code == 31 && ListIndex() < ListCount() - 1) {
        if (!SubKeyDown(shift) || !alive)
            return true;
        Invalidate();
        emit Change();
        return true;
    }
    if ((code == 3 || code == 13 || code == 32) && ListIndex() != -1) {
        Invalidate();
        emit DoubleClick(ListIndex());
        return true;
    }
    if (code == 9) {
        emit NextFocus();
        return true;
    }
    if ((c == u'a' || c == u'A') && commandOrControl && m_multiSelect) {
        // Selecting every row makes row 0 current when none was; the selection stays whole.
        const bool hadCurrent = ListIndex() != -1;
        m_rows.SelectAll();
        if (!hadCurrent && ListCount() > 0)
            emit Change();
        if (!alive)
            return true;
        Invalidate();
        emit Change();
        return true;
    }
    if ((c == u'd' || c == u'D') && commandOrControl && m_multiSelect) {
        m_rows.DeselectAll();
        SetListIndex(-1);
        if (!alive)
            return true;
        Invalidate();
        emit Change();
        return true;
    }
    // These keys move only the view; the current row and the selection stay.
    switch (code) {
    case 1:
        SubScrollByKey(0);
        return true;
    case 4:
        SubScrollByKey(int(std::clamp<qint64>(range, -2147483647, 2147483647)));
        return true;
    case 11:
        // A page is the canvas height less one row, so one row of the old view stays visible:
        // height 200, row height 20 and value 300 give 120 here and at most 480 for the page
        // forward.
        SubScrollByKey(std::max(0, m_scrollValue + m_rowHeight - h));
        return true;
    case 12:
        SubScrollByKey(int(std::min<qint64>(range, qint64(m_scrollValue) + h - m_rowHeight)));
        return true;
    default:
        break;
    }
    return m_holder && m_holder->KeyDown(this, key);
}

// Returns false only when a handler deleted the list, after which the caller must not touch a
// member. With Shift the current row stays and the nearest unselected row above it joins: current
// 5 with 4 and 5 selected adds 3.
bool QVListBox::SubKeyUp(bool shift) {
    const QPointer<QVListBox> alive(this);
    if (m_multiSelect && shift) {
        for (int i = ListIndex(); i >= 0; --i) {
            if (!m_rows.Selected(i)) {
                m_rows.SetSelected(i, true);
                break;
            }
        }
        return true;
    }
    // A multiple selection collapses to its top row before the step, so rows 3 to 5 lead to row 2.
    // SubKeyDown does the same from the bottom row.
    if (SelCount() > 1) {
        const int lowest = m_rows.FirstSelected();
        m_rows.DeselectAll();
        SetListIndex(lowest);
        if (!alive)
            return false;
    }
    if (ListIndex() > 0) {
        SetListIndex(ListIndex() - 1);
        if (!alive)
            return false;
    }
    if (m_scrollValue > qint64(ListIndex()) * m_rowHeight) {
        m_scrollValue = std::max(0, ListIndex() * m_rowHeight);
        m_deltaValue = m_scrollValue;
        ScrollResfresh();
    }
    m_rows.SetSelected(ListIndex(), true);
    return true;
}

bool QVListBox::SubKeyDown(bool shift) {
    const QPointer<QVListBox> alive(this);
    if (m_multiSelect && shift) {
        if (ListIndex() == -1)
            return true;
        for (int i = ListIndex(); i < ListCount(); ++i) {
            if (!m_rows.Selected(i)) {
                m_rows.SetSelected(i, true);
                break;
            }
        }
        return true;
    }
    if (SelCount() > 1) {
        const int highest = m_rows.LastSelected();
        m_rows.DeselectAll();
        SetListIndex(highest);
        if (!alive)
            return false;
    }
    if (ListIndex() + 1 < ListCount()) {
        SetListIndex(ListIndex() + 1);
        if (!alive)
            return false;
    }
    const int h = CanvasHeight();
    // Scrolls only when the row's lower edge lies below the view, and then just far enough: row 12
    // of height 20 ends at 260, so a canvas of 200 scrolls to 60.
    if (qint64(h) + m_scrollValue - m_rowHeight < qint64(ListIndex()) * m_rowHeight) {
        m_scrollValue = int(qint64(ListIndex()) * m_rowHeight + m_rowHeight - h);
        m_deltaValue = m_scrollValue;
        ScrollResfresh();
    }
    m_rows.SetSelected(ListIndex(), true);
    return true;
}

// ---- Heading strip ----------------------------------------------------------------

bool QVListBox::CanvasHeader_MouseDown(int x, int /*y*/) {
    if (m_disableHeaderClick)
        return false;
    // CanvasHeader_MouseUp acts only if the release hits the same column, so moving off the
    // heading cancels the click.
    m_headerClickDown = SubHeaderClick(x);
    return true;
}

void QVListBox::CanvasHeader_MouseUp(int x, int y) {
    const int c = SubHeaderClick(x);
    if (!(y > 0 && y < m_canvasHeader->height() && c == m_headerClickDown))
        return;
    if (c == -1) {
        m_sortedColumn = -1;
    } else if (c == m_sortedColumn) {
        // Another click on the sorted column flips its direction. A newly chosen column keeps the
        // direction it had and gets 1 only if it had none.
        m_rows.SetSortDirection(c, m_rows.SortDirection(c) == -1 ? 1 : -1);
    } else {
        m_sortedColumn = c;
        if (m_rows.SortDirection(c) == 0)
            m_rows.SetSortDirection(c, 1);
    }
    m_canvasHeader->update();
    emit HeaderPressed(c, c != -1 && m_rows.SortDirection(c) == -1);
}
