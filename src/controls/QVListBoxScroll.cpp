// Scrolling of QVListBox: scroll range, thumb size and place, the fade timers, the
// settle step after a change of the rows, and the wheel.

#include "controls/QVListBox.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Products like 4834 x (326 / 4834) come out a hair below the whole number they stand
// for; the slack keeps the truncation on the right side without moving real fractions.
constexpr double kRoundingSlack = 1e-7;

// A real number truncated toward zero into an int, saturating instead of overflowing.
int truncToInt(double v) {
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return -2147483647 - 1;
    return int(v);
}

} // namespace

int QVListBox::CanvasHeight() const {
    return m_canvasList->height();
}

int QVListBox::CanvasWidth() const {
    return m_canvasList->width();
}

int QVListBox::CanvasTop() const {
    return m_hasHeading ? 23 : 0;
}

qint64 QVListBox::ContentHeight() const {
    return qint64(ListCount()) * m_rowHeight;
}

qint64 QVListBox::ScrollRange() const {
    return ContentHeight() - CanvasHeight();
}

void QVListBox::ScrollResfresh() {
    const int t = CanvasTop();
    const int h = CanvasHeight();
    int p = t + 4 + truncToInt(double(m_scrollValue) * m_scrollFactor + kRoundingSlack);
    p = std::min(p, t + h - m_scrollHeight - 4);
    p = std::max(p, t + 4);
    m_scrollTop = p;
}

void QVListBox::ResizeScroll() {
    const int h = CanvasHeight();
    const qint64 content = ContentHeight();
    // h x (h - 8) / content in whole numbers: a ratio in floating point can land just
    // below a whole result and lose a point.
    const qint64 travel = std::abs(qint64(h) - 8);
    const qint64 full = (content == 0 || travel >= content) ? qint64(h) : qint64(h) * travel / content;
    m_scrollHeight = int(std::max<qint64>(32, std::min<qint64>(h - 8, full)));
    const qint64 range = content - h;
    m_scrollFactor = range == 0 ? 1.0 : std::min(std::abs(double(h - m_scrollHeight - 8) / double(range)), 1.0);
    m_deltaValue = int(std::max<qint64>(std::min<qint64>(m_deltaValue, range), 0));
    m_scrollValue = m_deltaValue;
    m_lastScrollValue = m_scrollValue;
}

int QVListBox::PositionFromThumb(bool magnitude) const {
    const qint64 range = ScrollRange();
    if (range <= 0)
        return 0;
    double f = double(CanvasHeight() - m_scrollHeight - 8) / double(range);
    if (magnitude)
        f = std::abs(f);
    f = std::min(f, 1.0);
    // A thumb taller than its track has no travel: it stays at the top.
    if (!(f > 0))
        return 0;
    const double v = std::trunc(double(m_scrollTop - CanvasTop() - 4) / f + kRoundingSlack);
    return int(std::clamp(v, 0.0, double(range)));
}

void QVListBox::SubResize() {
    updateColumnWidth();
    m_scrollWidth = 8;
    m_scrollLeft = CanvasWidth() - 11;
    Invalidate();
    ResizeScroll();
    ScrollResfresh();
    if (height() != m_lastHeight && m_displayScrollBack) {
        StartTimer(m_timerOn, true);
    }
}

void QVListBox::SubScrollAlpha(int alpha) {
    m_scrollVisible = alpha != 255;
    Invalidate();
}

void QVListBox::SubSetChrFactor() {
    const int h = QFontMetrics(m_canvasList->font()).height();
    m_chrHeight = truncToInt(double(m_rowHeight - h) / 2.0 + 3.0);
}

void QVListBox::ScrollTo() {
    qint64 v = 0;
    if (ListIndex() != -1 && CanvasHeight() < ContentHeight()) {
        v = std::max<qint64>(0, qint64(ListIndex() - 2) * m_rowHeight);
        v = std::min(v, ScrollRange());
    }
    m_scrollValue = int(v);
    m_deltaValue = m_scrollValue;
    ScrollResfresh();
}

void QVListBox::SetDefaultRowHeight(int height) {
    SetRowHeight(height);
    StartTimer(m_timerOn, true);
    ResizeScroll();
    qint64 v = 0;
    if (ListIndex() != -1) {
        v = qint64(ListIndex()) * m_rowHeight - (CanvasHeight() - m_rowHeight) / 2;
        v = std::max<qint64>(std::min(v, ScrollRange()), 0);
    }
    m_scrollValue = int(v);
    m_deltaValue = m_scrollValue;
    // The thumb fades in right away, so it must already stand where the rows are.
    ScrollResfresh();
    Invalidate();
}

void QVListBox::SetScrollValue(int v) {
    SubScrollByKey(v);
}

void QVListBox::SubScrollByKey(int value) {
    m_scrollValue = value;
    m_deltaValue = value;
    ScrollResfresh();
    Invalidate();
}

// ---- Timers -----------------------------------------------------------------------

void QVListBox::StartTimer(QTimer* timer, bool repeating) {
    timer->setSingleShot(!repeating);
    if (!timer->isActive())
        timer->start();
}

void QVListBox::TimerON_Action() {
    m_timerOff->stop();
    m_scrollAlpha -= 32;
    if (m_scrollAlpha <= 64) {
        m_scrollAlpha = 16;
        m_timerOn->stop();
        if (!m_mouseOverScroll) {
            StartTimer(m_timerHide, false);
        }
    }
    SubScrollAlpha(m_scrollAlpha);
}

void QVListBox::TimerOFF_Action() {
    m_scrollAlpha += 32;
    if (m_scrollAlpha < 192) {
        SubScrollAlpha(m_scrollAlpha);
        return;
    }
    m_scrollAlpha = 255;
    m_timerOff->stop();
    m_scrollWidth = 8;
    m_scrollLeft = CanvasWidth() - 11;
    m_displayScrollBack = false;
    SubScrollAlpha(255);
}

void QVListBox::TimerHide_Action() {
    if (m_mouseOverScroll)
        return;
    StartTimer(m_timerOff, true);
    m_timerHide->stop();
}

void QVListBox::TimerEndAddRow_Action() {
    m_timerEndAddRow->stop();
    const qint64 range = ScrollRange();
    qint64 v = m_scrollValue;
    if (ListIndex() == -1) {
        v = 0;
    } else if (CanvasHeight() < ContentHeight()) {
        if (m_autoMoveScroll)
            v = std::max<qint64>(0, qint64(ListIndex() - 2) * m_rowHeight);
        v = std::min(v, range);
    } else {
        v = 0;
    }
    m_scrollValue = int(v);
    m_deltaValue = m_scrollValue;
    ResizeScroll();
    // The thumb's top follows the new size and range, so it never hangs out of its track.
    ScrollResfresh();
    Invalidate();
    m_canvasHeader->update();
    emit Change();
}

// ---- Wheel ------------------------------------------------------------------------

int QVListBox::SubRealScroll(int delta, bool precise, bool shift) {
    qint64 points;
    if (precise) {
        const int m = std::abs(delta);
        const int factor = m < 5 ? 2 : m < 10 ? 3 : m < 20 ? 4 : m < 30 ? 5 : 6;
        points = qint64(delta) * factor;
    } else {
        points = qint64(delta) * 20;
    }
    if (shift)
        points *= 2;
    return int(std::clamp<qint64>(points, -1000000000, 1000000000));
}

int QVListBox::SubRealScroll(int delta) const {
    return SubRealScroll(delta, m_wheelPrecise, m_wheelShift);
}

bool QVListBox::CanvasList_MouseWheel(int /*x*/, int /*y*/, int /*deltaX*/, int deltaY) {
    return SubWheel(deltaY, deltaY == 0 ? 0 : SubRealScroll(deltaY));
}

bool QVListBox::SubWheel(int dY, int points) {
    if (m_scrollValue < 0 && dY < 0)
        return true;
    if (dY != 0) {
        if (m_deltaValue == 0)
            m_deltaValue = m_scrollValue;
        const qint64 range = ScrollRange();
        qint64 target = qint64(m_deltaValue) + points;
        target = std::max<qint64>(std::min(target, range), 0);
        m_deltaValue = int(target);
        m_scrollValue = m_deltaValue;
        if (m_scrollValue != m_lastScrollValue) {
            Invalidate();
            m_lastScrollValue = m_scrollValue;
        }
        if (m_scrollAlpha != 16 && !m_timerOn->isActive()) {
            StartTimer(m_timerOn, true);
        }
    }
    ScrollResfresh();
    // Restarting keeps the thumb until 600 ms after the last wheel event.
    m_timerHide->start();
    return false;
}
