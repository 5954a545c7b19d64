/*
 * Draws a framed caption, or a row of dots in its place, with an optional menu arrow at the right,
 * and lets the caption be dragged out as text. Painting measures the frame and leaves its width in
 * m_textWidth, which the mouse handlers use for their hit tests, so these follow the frame last
 * painted. A left press decides whether a drag may start, and a later move inside the frame starts
 * it.
 */
#include "controls/QVGraphicLabel.h"

#include "core/Globale.h"
#include "ui/QVColor.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// A static inside a function is built at first use, whatever the order of static initialisation.
// While the runner is empty, drags go through QDrag::exec.
QVGraphicLabel::DragRunner& dragRunner() {
    static QVGraphicLabel::DragRunner runner;
    return runner;
}

constexpr int kCorner = 8; // arc diameter of the frame's corners
// One width for all dotted captions, so the frame does not show how long the text is. The dots
// span 7 * 10 + 6 = 76 points; starting 14 in, they end at 90.
constexpr int kPassWidth = 110;
constexpr int kDots = 8;

// A one-point outline that stays sharp: the pen runs on pixel centres inside rect.
void outline(QPainter& g, const QRect& rect, const QColor& colour) {
    g.setPen(QPen(colour, 1.0));
    g.setBrush(Qt::NoBrush);
    // drawRoundedRect takes radii, hence half the diameter.
    g.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kCorner / 2.0, kCorner / 2.0);
}

void drawDots(QPainter& g, qreal left, qreal top, const QColor& colour) {
    g.setPen(Qt::NoPen);
    g.setBrush(colour);
    for (int i = 0; i < kDots; ++i)
        g.drawEllipse(QRectF(left + 10 * i, top, 6, 6));
}

} // namespace

void QVGraphicLabel::setDragRunnerForTests(DragRunner runner) {
    dragRunner() = std::move(runner);
}

QVGraphicLabel::QVGraphicLabel(QWidget* parent) : QWidget(parent) {
    resize(300, 24);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends moves only while a button is held, and the hover look could not
    // follow the pointer across the frame's edge.
    setMouseTracking(true);
    m_timerExit = new QTimer(this);
    m_timerExit->setSingleShot(true);
    m_timerExit->setInterval(125);
    connect(m_timerExit, &QTimer::timeout, this, &QVGraphicLabel::TimerExit_Action);
}

QString QVGraphicLabel::Caption() const {
    return QString::fromUtf8(QByteArray::fromBase64(m_caption));
}

void QVGraphicLabel::setCaption(const QString& value) {
    // Stored as Base64 of the UTF-8 bytes. Caption() undoes both steps, so the two must change
    // together.
    m_caption = value.toUtf8().toBase64();
    update();
}

void QVGraphicLabel::setIsPass(bool on) {
    m_isPass = on;
    update();
}

void QVGraphicLabel::setHasMenu(bool on) {
    m_hasMenu = on;
    update();
}

void QVGraphicLabel::setIsActiv(bool on) {
    m_isActiv = on;
    update();
}

void QVGraphicLabel::setIsCentered(bool on) {
    m_isCentered = on;
    update();
}

void QVGraphicLabel::setTextSize(int size) {
    m_textSize = size;
    update();
}

void QVGraphicLabel::setTextBold(bool on) {
    m_textBold = on;
    update();
}

int QVGraphicLabel::SubFrameLeft() const {
    // Needs m_textWidth to be set first, as paintEvent does: a frame of 100 centred in 300 starts
    // at 100.
    return m_isCentered ? (width() - m_textWidth) / 2 : 0;
}

QFont QVGraphicLabel::SubTextFont() const {
    QFont f = QApplication::font();
    if (m_textSize > 0)
        f.setPixelSize(m_textSize);
    f.setBold(m_textBold);
    return f;
}

// ---- Paint ---------------------------------------------------------------------

void QVGraphicLabel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const QFont font = SubTextFont();
    g.setFont(font);
    const QFontMetricsF fm(font);
    const int H = height();
    // The bottom of the centred line, raised by 2: a height of 24 and a font 16 high give 24 - 4 -
    // 2 = 18.
    const int baseline = int(H - (H - fm.height()) / 2 - 2);

    const QString caption = Caption();
    if (caption.isEmpty())
        m_textWidth = 0;
    else if (m_isPass)
        m_textWidth = kPassWidth;
    else
        m_textWidth = int(std::min(fm.horizontalAdvance(caption) + 32, qreal(width())));
    const int W = m_textWidth;
    const int x0 = SubFrameLeft();
    const QRect frame(x0, 0, W, H);

    QColor ink;
    if (Globale::AppActive || m_isActiv) {
        if (W > 0) {
            if (m_isActiv)
                outline(g, frame, QVColor::FromTransparency(192, 192, 192, 32));
            // An active or disabled label gets no hover fill.
            if (m_mouseOver && !m_isActiv && isEnabled()) {
                g.setPen(Qt::NoPen);
                g.setBrush(QVColor::FromTransparency(212, 212, 212, 172));
                g.drawRoundedRect(QRectF(frame), kCorner / 2.0, kCorner / 2.0);
                outline(g, frame, QVColor::FromTransparency(192, 192, 192, 64));
            }
            outline(g, frame, QVColor::FromTransparency(192, 192, 192, 192));
        }
        ink = isEnabled() ? QVColor::textPlain : QVColor::textDisabled;
        if (m_hasMenu && W > 0) {
            // The arrow's tip is 10 points in from the frame's right edge and its arms reach 3 to
            // either side, well inside the 20-point strip where a press opens the menu.
            const qreal cx = x0 + W - 10 + 0.5;
            const qreal cy = H / 2 + 0.5;
            g.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::RoundCap));
            g.drawLine(QPointF(cx, cy), QPointF(cx - 3, cy - 3));
            g.drawLine(QPointF(cx, cy), QPointF(cx + 3, cy - 3));
        }
    } else {
        ink = QColor(127, 127, 127);
    }

    if (caption.isEmpty())
        return;
    const int x = x0 + 4 + (m_hasMenu ? 0 : 10);
    if (m_isPass) {
        drawDots(g, x, H / 2 - 3, ink);
        return;
    }
    g.setPen(ink);
    // An uncapped W is the text's width plus 32, so W - 24 leaves room to spare. Text is shortened
    // only when W was capped at the widget's width.
    g.drawText(QPointF(x, baseline), fm.elidedText(caption, Qt::ElideRight, W - 24));
}

QImage QVGraphicLabel::DragPic() const {
    return DragPic(window()->devicePixelRatioF());
}

QImage QVGraphicLabel::DragPic(qreal s) const {
    // The buffer counts device pixels while the painter below works in points: at scale 2 the 400
    // by 60 picture holds 800 by 120 pixels. The ratio must be set before the painter opens.
    QImage pic(int(400 * s), int(60 * s), QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    pic.setDevicePixelRatio(s);
    // 72 dots per inch times the scale, converted to metres: at scale 2, 144 / 0.0254 rounds to
    // 5669.
    const int dotsPerMeter = qRound(int(72 * s) / 0.0254);
    pic.setDotsPerMeterX(dotsPerMeter);
    pic.setDotsPerMeterY(dotsPerMeter);

    QPainter g(&pic);
    g.setRenderHint(QPainter::Antialiasing);
    const QFont font = QApplication::font();
    g.setFont(font);
    const QString caption = Caption();
    if (!caption.isEmpty() && m_isPass) {
        drawDots(g, 5, 10, QVColor::textPlain);
        return pic;
    }
    g.setPen(QVColor::textPlain);
    // Wrapped to the picture's width, never shortened; the first baseline at 18.
    const QFontMetricsF fm(font);
    g.drawText(QRectF(4, 18 - fm.ascent(), 400 - 4, 60), Qt::TextWordWrap | Qt::TextWrapAnywhere, caption);
    return pic;
}

// The caller owns the result; Event_MouseDrag passes it to the drag, which takes it over. The text
// is the full caption, also when the label shows dots.
QMimeData* QVGraphicLabel::SubDragData() const {
    auto* data = new QMimeData;
    data->setText(Caption());
    return data;
}

// ---- Mouse ---------------------------------------------------------------------

bool QVGraphicLabel::Event_MouseDown(const QPointF& p) {
    const int W = m_textWidth;
    const int x0 = SubFrameLeft();
    const int H = height();
    const bool inHeight = p.y() > 0 && p.y() < H;
    if (m_hasMenu && inHeight && p.x() > x0 + W - 20 && p.x() < x0 + W) {
        QPointer<QVGraphicLabel> self(this);
        emit MenuAction();
        // The holder's menu may have closed the window that held the label.
        if (self)
            m_timerExit->start();
        return false;
    }
    // True lets later moves start a drag. In a frame from 0 to 100 without a menu, a press at 82
    // counts, but the drag waits until the pointer is left of 80. With a menu, the strip from 80
    // to 100 was handled above.
    return inHeight && p.x() > x0 && p.x() < x0 + W - 16;
}

void QVGraphicLabel::Event_MouseDrag(const QPointF& p) {
    const int W = m_textWidth;
    const int x0 = SubFrameLeft();
    if (!(p.x() > x0 && p.x() < x0 + W - 20 && p.y() > 0 && p.y() < height()))
        return;
    // Cleared before the drag runs, because the release that ends a drag may not reach the label;
    // one press starts one drag at most.
    m_tracking = false;

    // Not a child of the label: the label may be gone by the time the drag ends.
    auto drag = std::make_unique<QDrag>(this);
    drag->setParent(nullptr);
    drag->setMimeData(SubDragData());
    const QImage pic = DragPic();
    drag->setPixmap(QPixmap::fromImage(pic));
    // Lines the picture's text up with the label's: without a menu the text begins 14 points into
    // the frame but 4 into the picture, so the origin moves by 10. A pointer at 50 in a
    // left-aligned frame then holds the picture at 40.
    const QPoint origin(x0 + (m_hasMenu ? 0 : 10), 0);
    drag->setHotSpot(p.toPoint() - origin);

    QPointer<QVGraphicLabel> self(this);
    if (dragRunner())
        dragRunner()(*drag);
    else
        drag->exec(Qt::CopyAction);
    if (self)
        update();
}

void QVGraphicLabel::Event_MouseEnter() {
    // Set for the whole widget; the next move beyond the frame takes it back.
    m_mouseOver = true;
    update();
}

void QVGraphicLabel::Event_MouseMove(const QPointF& p) {
    const int W = m_textWidth;
    // Allows 2 points past the frame's right edge. An empty caption has no frame and so no hover
    // look.
    const bool over = W > 0 && p.x() < SubFrameLeft() + W + 2;
    if (over != m_mouseOver) {
        m_mouseOver = over;
        update();
    }
}

void QVGraphicLabel::Event_MouseExit() {
    // The hover look stays until the timer ends it.
    m_timerExit->start();
}

// Runs 125 ms after the pointer left or after the menu signal returned.
void QVGraphicLabel::TimerExit_Action() {
    m_mouseOver = false;
    update();
}

void QVGraphicLabel::Event_Open() {
    emit Open();
}

void QVGraphicLabel::mousePressEvent(QMouseEvent* event) {
    // Taken in every case, so that a press on the label never reaches the window behind.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The press may emit MenuAction, whose receiver can delete the label, so m_tracking is written
    // only if the label still exists.
    QPointer<QVGraphicLabel> self(this);
    const bool track = Event_MouseDown(event->position());
    if (self)
        m_tracking = track;
}

void QVGraphicLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // A move with a button held but no tracking, such as after a press on the arrow, changes
    // neither drag nor hover.
    if (m_tracking && event->buttons().testFlag(Qt::LeftButton))
        Event_MouseDrag(event->position());
    else if (event->buttons() == Qt::NoButton)
        Event_MouseMove(event->position());
}

void QVGraphicLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}

void QVGraphicLabel::enterEvent(QEnterEvent*) {
    Event_MouseEnter();
}

void QVGraphicLabel::leaveEvent(QEvent*) {
    Event_MouseExit();
}

void QVGraphicLabel::showEvent(QShowEvent*) {
    // Show events come again after each hide; the flag lets Open go out only once.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void QVGraphicLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange)
        update();
    if (event->type() == QEvent::EnabledChange) {
        // A disabled widget gets no release, so tracking would otherwise outlast the press.
        if (!isEnabled())
            m_tracking = false;
        update();
    }
    QWidget::changeEvent(event);
}
