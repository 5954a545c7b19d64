#pragma once

class QPainter;
class QString;
class QVListBox;

// What a window that holds a QVListBox answers for it. Each method returns true when
// the holder did the work, so the list skips its own step; the defaults do nothing and
// return false. The list's other events (Change, DoubleClick, ...) are Qt signals.
//
// Painting methods get the list's painter. RowBackgroundPaint and RowTextPaint get it
// clipped to the row with the origin at the row's top left corner; CellTextPaint gets it
// clipped to the cell with the origin at the cell's corner; painter.clipBoundingRect()
// gives the size of that area. DrawHeader gets the whole heading strip. Whatever the
// holder changes on the painter is reset by the list afterwards.
class QVListBoxHolder {
public:
    virtual ~QVListBoxHolder() = default;

    // A key the list does not handle itself, as a one-character text (see
    // QVListBox::KeyString). True = the key was used; false lets it travel on.
    virtual bool KeyDown(QVListBox*, const QString&) { return false; }
    // x and y: a suggested text position inside the cell.
    virtual bool CellTextPaint(QVListBox*, QPainter&, int, int, int, int) { return false; }
    // Asked twice per paint: true at the first skips the white backdrop, true at the
    // second skips the row stripes.
    virtual bool BackdropPaint(QVListBox*, QPainter&) { return false; }
    // An Alt-press on an existing row; true ends the press there.
    virtual bool AltClick(QVListBox*, int) { return false; }
    // Asked first for every press on an existing row; true ignores the press.
    virtual bool CancelClick(QVListBox*, int, int) { return false; }
    virtual bool DrawHeader(QVListBox*, QPainter&, int) { return false; }
    // True skips the list's selection and hover background of that row.
    virtual bool RowBackgroundPaint(QVListBox*, QPainter&, int) { return false; }
    // True skips the row's cells.
    virtual bool RowTextPaint(QVListBox*, QPainter&, int) { return false; }
};
