/*
 * Builds a search box from a line edit and two plain child widgets, and handles the events of all
 * three in one event filter. A text change, whether typed, pasted or set by code, arrives through
 * textChanged and raises Search while the control is enabled. Escape and the clear button both
 * empty the text, and Delete tells the holder about a clear that goes beyond the text change.
 * Keyboard focus lives in the line edit; its focus events set the flag by which the control paints
 * its ring. Signals may lead to the deletion of the control, so methods that go on afterwards test
 * a QPointer.
 */
#include "controls/QVSearchField.h"

#include "controls/KeyCharacter.h"
#include "ui/Appearance.h"
#include "ui/EditShortcuts.h"
#include "ui/QVColor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <limits>

// The default answer is "not handled", which lets the line edit process the key as usual.
bool QVSearchField::Holder::QVSearchField_KeyDown(QVSearchField*, const QString&) {
    return false;
}

QVSearchField::QVSearchField(QWidget* parent) : QWidget(parent) {
    resize(240, 24);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);

    CanvasDelete = new QWidget(this);
    CanvasDelete->setObjectName(QStringLiteral("CanvasDelete"));
    CanvasDelete->setGeometry(218, 4, 16, 16);
    CanvasDelete->setFocusPolicy(Qt::NoFocus);
    // The child is a bare QWidget, so its painting and clicks exist only through this filter.
    CanvasDelete->installEventFilter(this);

    FieldSearch = new QLineEdit(this);
    FieldSearch->setObjectName(QStringLiteral("FieldSearch"));
    FieldSearch->setGeometry(30, 3, 185, 18);
    // A pasted or dropped search is never cut at the line edit's default 32,767 characters.
    FieldSearch->setMaxLength(std::numeric_limits<int>::max());
    // The control paints box and frame itself, around the field.
    FieldSearch->setFrame(false);
    FieldSearch->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FieldSearch->setPlaceholderText(QStringLiteral("Search"));
    FieldSearch->setAcceptDrops(true);
    FieldSearch->setContextMenuPolicy(Qt::DefaultContextMenu);
    // The field's editing shortcuts: a search is no secret; its paste cleans the whole text
    // in the cleaner's multi-line mode, Meta makes no shortcut, and the menus keep their
    // Ctrl keys. Installed first, so that the field's own handling below sees keys first.
    EditShortcuts::Options shortcuts;
    shortcuts.paste = EditShortcuts::Options::Paste::WholeTextCleaned;
    shortcuts.singleLine = false;
    shortcuts.menuShortcutsPass = true;
    shortcuts.middleClickPastes = true;
    m_shortcuts = EditShortcuts::Install(FieldSearch, std::move(shortcuts));
    FieldSearch->installEventFilter(this);
    connect(FieldSearch, &QLineEdit::textChanged, this, &QVSearchField::FieldSearch_TextChange);

    CanvasSearch = new QWidget(this);
    CanvasSearch->setObjectName(QStringLiteral("CanvasSearch"));
    CanvasSearch->setGeometry(6, 4, 21, 16);
    CanvasSearch->setFocusPolicy(Qt::NoFocus);
    CanvasSearch->installEventFilter(this);

    // Giving focus to the control puts the caret into the line edit.
    setFocusProxy(FieldSearch);
    Event_Open();
}

void QVSearchField::Event_Open() {
    // Painting halves the radius, so 8 gives corners of 4. The pen width is that of the focus
    // ring; the resting frame uses half of it, at most 2.
    m_radius = 8;
    m_penW = 4;
    // Still disabled here, so emptying the field raises no Search.
    FieldSearch->setText(QString());
    setEnabled(true);
}

void QVSearchField::SetFocus() {
    FieldSearch->setFocus(Qt::OtherFocusReason);
}

void QVSearchField::AddText(const QString& s) {
    FieldSearch->setFocus(Qt::OtherFocusReason);
    FieldSearch->end(false);
    // Setting the whole text appends s whatever the caret or selection was, and raises Search at
    // most once.
    FieldSearch->setText(FieldSearch->text() + s);
    FieldSearch->end(false);
}

// The order is Search (only if there was text to remove), then Delete, then focus back in the
// field. The control is tested after both steps because their handlers may delete it.
void QVSearchField::Reset() {
    QPointer<QVSearchField> self(this);
    FieldSearch->setText(QString());
    if (!self)
        return;
    emit Delete();
    if (!self)
        return;
    FieldSearch->setFocus(Qt::OtherFocusReason);
}

void QVSearchField::setHasMenu(bool on) {
    m_hasMenu = on;
    CanvasSearch->update();
}

QString QVSearchField::CueText() const {
    return FieldSearch->placeholderText();
}

void QVSearchField::setCueText(const QString& text) {
    FieldSearch->setPlaceholderText(text);
}

QString QVSearchField::Value() const {
    return FieldSearch->text();
}

// Counts like typing: a value that differs from the present text raises Search while the control
// is enabled.
void QVSearchField::setValue(const QString& text) {
    FieldSearch->setText(text);
}

// ---- Field ---------------------------------------------------------------------

void QVSearchField::FieldSearch_TextChange() {
    // The clear mark depends on whether there is text, so it is redrawn even while the control is
    // disabled.
    CanvasDelete->update();
    if (isEnabled())
        emit Search();
}

bool QVSearchField::FieldSearch_KeyDown(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // With text in the field Escape only empties it, which raises Search; a second Escape
        // finds it empty and raises Delete. The text is emptied again below in case a handler of
        // Delete filled it.
        if (FieldSearch->text().isEmpty()) {
            QPointer<QVSearchField> self(this);
            emit Delete();
            if (!self)
                return true;
        }
        FieldSearch->setText(QString());
        return true;
    }
    // Returning false hands the key on to the shortcut filter, which was installed earlier and
    // therefore runs after this one.
    if (m_shortcuts->Takes(*e))
        return false;
    const QString key = KeyCharacter::Of(*e, KeyCharacter::Enter::AsReturn);
    if (key.isEmpty() || !m_holder)
        return false;
    // When the holder answers true, the filter swallows the key and the line edit never sees it.
    return m_holder->QVSearchField_KeyDown(this, key);
}

bool QVSearchField::FieldSearch_ShortcutOverride(QKeyEvent* e) {
    // The same test as in FieldSearch_KeyDown, so that both events agree on who owns a key.
    if (m_shortcuts->Takes(*e))
        return false;
    // Accepting the override gives Escape to the field instead of a window shortcut.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return true;
    }
    // Plain keys: the field takes what it would type or edit, as any text field does.
    return false;
}

// Dropped text replaces the whole content instead of going in at the drop position. A drop without
// text is refused and changes nothing.
void QVSearchField::FieldSearch_DropObject(QDropEvent* e) {
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    FieldSearch->setText(e->mimeData()->text());
}

// ---- Clear button and magnifier ------------------------------------------------

bool QVSearchField::CanvasDelete_Event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
        CanvasDelete_Paint();
        return true;
    case QEvent::Enter:
        m_mouseOver = true;
        CanvasDelete->update();
        return true;
    case QEvent::Leave:
        m_mouseOver = false;
        CanvasDelete->update();
        return true;
    case QEvent::MouseButtonPress:
    // Qt sends the second of two quick presses as a double click, so it has to start a press as
    // well.
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
            m_clearPressed = true;
            CanvasDelete->update();
        }
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!m_clearPressed)
            return true;
        // Strict on all four sides: the first row and column count as outside.
        const QPointF p = me->position();
        const bool inside = p.x() > 0 && p.x() < CanvasDelete->width() && p.y() > 0 && p.y() < CanvasDelete->height();
        if (event->type() == QEvent::MouseMove) {
            // While the button is held, this widget keeps receiving the mouse, and moves have to
            // do the work of Enter and Leave.
            if (inside != m_mouseOver) {
                m_mouseOver = inside;
                CanvasDelete->update();
            }
            return true;
        }
        // Releasing another button leaves the left press pending.
        if (me->button() != Qt::LeftButton)
            return true;
        // Cleared before Reset, after which the control may no longer exist.
        m_clearPressed = false;
        QPointer<QVSearchField> self(this);
        if (inside)
            Reset();
        if (self)
            CanvasDelete->update();
        return true;
    }
    default:
        return false;
    }
}

void QVSearchField::CanvasDelete_Paint() {
    // An empty field shows no mark until the pointer is over its place.
    if (FieldSearch->text().isEmpty() && !m_mouseOver)
        return;
    QPainter g(CanvasDelete);
    g.setRenderHint(QPainter::Antialiasing);
    SubDrawClearMark(g, Appearance::isDark());
}

void QVSearchField::CanvasSearch_Paint() {
    const bool dark = Appearance::isDark();
    QPainter g(CanvasSearch);
    g.setRenderHint(QPainter::Antialiasing);
    SubDrawMagnifier(g, dark);
    if (m_hasMenu) {
        const int w = CanvasSearch->width();
        // At 21 x 16 the centre row is 8, the tip lies at (17.5, 10.5) and the two strokes rise to
        // (14.5, 8.5) and (20.5, 8.5).
        const int c = CanvasSearch->height() / 2;
        QPen pen(dark ? QColor(252, 252, 252) : QColor(64, 64, 64), 1.0, Qt::SolidLine, Qt::RoundCap);
        g.setPen(pen);
        // Pixel centres, so that the chevron's strokes stay sharp.
        const QPointF tip(w - 4 + 0.5, c + 2 + 0.5);
        g.drawLine(tip, QPointF(w - 7 + 0.5, c + 0.5));
        g.drawLine(tip, QPointF(w - 1 + 0.5, c + 0.5));
    }
}

void QVSearchField::CanvasSearch_MouseDown() {
    QPointer<QVSearchField> self(this);
    FieldSearch->setFocus(Qt::MouseFocusReason);
    update();
    // A press on the magnifier focuses the field in either case; Menu needs an enabled control
    // that has a menu.
    if (self && isEnabled() && m_hasMenu)
        emit Menu();
}

void QVSearchField::SubDrawMagnifier(QPainter& g, bool dark) {
    const QColor c = dark ? QColor(222, 222, 222) : QColor(96, 96, 96);
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(c, 1.5));
    g.drawEllipse(QPointF(7.0, 7.0), 4.5, 4.5);
    g.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 4.95 points from the ring's centre, since 3.5 across and 3.5 down
    // make that diagonal. The ring's stroke reaches out to 4.5 + 0.75 = 5.25, so the two join
    // without a gap.
    g.drawLine(QPointF(10.5, 10.5), QPointF(13.5, 13.5));
}

void QVSearchField::SubDrawClearMark(QPainter& g, bool dark) {
    g.setPen(Qt::NoPen);
    g.setBrush(dark ? QColor(150, 150, 150) : QColor(168, 168, 168));
    // The disc spans 1 to 15 of the 16-point widget, and the cross from 5.5 to 10.5 shares its
    // centre at 8.
    g.drawEllipse(QRectF(1.0, 1.0, 14.0, 14.0));
    g.setPen(QPen(dark ? QColor(66, 66, 66) : QColor(255, 255, 255), 1.5, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    g.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

// ---- The control's own events ------------------------------------------------

bool QVSearchField::eventFilter(QObject* watched, QEvent* event) {
    // A true result stops the event before the child's own handler, which is how the paint code
    // here replaces the default painting.
    if (watched == CanvasDelete)
        return CanvasDelete_Event(event);
    if (watched == CanvasSearch) {
        switch (event->type()) {
        case QEvent::Paint:
            CanvasSearch_Paint();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                CanvasSearch_MouseDown();
            return true;
        default:
            return false;
        }
    }
    if (watched != FieldSearch)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        return FieldSearch_ShortcutOverride(static_cast<QKeyEvent*>(event));
    case QEvent::KeyPress:
        return FieldSearch_KeyDown(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        m_isFocused = true;
        update();
        // The line edit still needs its focus events for caret and selection, so they are noted
        // here and passed on.
        return false;
    case QEvent::FocusOut:
        m_isFocused = false;
        update();
        return false;
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        // Moving a selection inside the field stays the field's own business.
        if (de->source() == FieldSearch)
            return false;
        FieldSearch_DropObject(de);
        return true;
    }
    default:
        return false;
    }
}

void QVSearchField::SubApplyFieldColours(bool dark) {
    const QColor text = dark ? QColor(242, 242, 242) : QColor(32, 32, 32);
    const QColor back = dark ? QColor(66, 66, 66) : QColor(255, 255, 255);
    QPalette pal = FieldSearch->palette();
    // This runs from paintEvent, and setting a palette triggers further updates. Leaving when the
    // colours already match keeps painting from causing itself again.
    if (pal.color(QPalette::Active, QPalette::Text) == text && pal.color(QPalette::Active, QPalette::Base) == back)
        return;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::Base, back);
        pal.setColor(group, QPalette::PlaceholderText, dark ? QColor(160, 160, 160) : QColor(140, 140, 140));
    }
    pal.setColor(QPalette::Disabled, QPalette::Text, QVColor::textDisabled);
    pal.setColor(QPalette::Disabled, QPalette::Base, back);
    pal.setColor(QPalette::Disabled, QPalette::PlaceholderText, QVColor::textDisabled);
    FieldSearch->setPalette(pal);
}

void QVSearchField::paintEvent(QPaintEvent*) {
    const bool dark = Appearance::isDark();
    // Done on painting, so a switch between light and dark reaches the field with the next redraw.
    SubApplyFieldColours(dark);
    const QColor back = dark ? QColor(66, 66, 66) : QColor(255, 255, 255);
    const int w = width();
    const int h = height();
    const qreal r = m_radius / 2.0;

    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(back);
    g.drawRoundedRect(QRectF(2, 1, w - 4, h - 2), r, r);
    g.setBrush(Qt::NoBrush);
    if (m_isFocused) {
        g.setPen(QPen(QVColor::focusRing, m_penW));
        // A pen is centred on its outline. With width 4 on x = 0, the outer 2 points fall outside
        // the widget and 2 stay visible at the left, and likewise at the right.
        g.drawRoundedRect(QRectF(0, 1, w, h - 2), r, r);
    } else {
        // The lower bound of 1 matters for a pen width of 1, where the integer division gives 0.
        g.setPen(QPen(QVColor::frame, std::max(1, std::min(2, m_penW / 2))));
        g.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), r, r);
    }
}

// At the initial width of 240 this gives the field 185 points and puts the clear button at 218,
// the same places as in the constructor. Below 55 points the field's width stays 0 instead of
// going negative.
void QVSearchField::resizeEvent(QResizeEvent*) {
    // The field stretches with the control; the clear button keeps 6 points to the right edge.
    FieldSearch->setGeometry(30, 3, std::max(0, width() - 55), 18);
    CanvasDelete->move(width() - 22, 4);
}

// Reached by presses on the box around the children; they focus the field like a press on the
// text.
void QVSearchField::mousePressEvent(QMouseEvent* event) {
    FieldSearch->setFocus(Qt::MouseFocusReason);
    // Taken here so that a press on the box never moves the window behind it.
    event->accept();
}

void QVSearchField::enterEvent(QEnterEvent*) {
    emit MouseEnter();
}

void QVSearchField::leaveEvent(QEvent*) {
    emit MouseExit();
}

void QVSearchField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    // Disabling in the middle of a press forgets it, so a later release cannot clear the field,
    // and the hover mark of an empty field goes away.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_clearPressed = false;
        m_mouseOver = false;
    }
    QWidget::changeEvent(event);
}
