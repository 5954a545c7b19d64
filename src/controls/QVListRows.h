#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The row store behind QVListBox: rows of cell texts in display order, one selection
// flag per row, the current row and a sort column with a direction per column. It
// draws nothing and raises nothing; the list box decides when to redraw and tell its
// holder.
//
// The store keeps two rules: the current row is -1 exactly when no row is selected,
// and a current row is always selected. Deselecting the current row hands the role to
// the lowest row still selected.
//
// Rows are kept compact because a list may hold a hundred thousand of them: the first
// cell sits in the row itself and further cells only cost memory when a row has them.
class QVListRows {
public:
    int Count() const { return int(m_rows.size()); }
    // The index of the row added last, -1 before the first AddRow.
    int LastIndex() const { return m_lastIndex; }

    void AddRow(const QString& text);
    void AddRow(const QStringList& texts);
    // Reserves room for that many rows in all; filling a large list then moves nothing.
    void Reserve(int rows);
    void Clear();

    // The text of a cell; "" for a row outside the store or a cell the row never got.
    QString Cell(int row, int column) const;
    // Stores a cell of an existing row (other rows are ignored), growing the row as needed.
    void SetCell(int row, int column, const QString& text);

    bool Selected(int row) const { return row >= 0 && row < Count() && m_selected[size_t(row)] != 0; }
    void SetSelected(int row, bool selected);
    int SelCount() const { return m_selCount; }
    int Current() const { return m_current; }
    // Makes the row the only selected row and the current row; -1 clears the selection.
    void SetCurrentOnly(int row);
    void SelectAll();
    void DeselectAll();
    // Selects every row from a to b, both included, in either order; others keep their flag.
    void SelectRange(int a, int b);
    // Deselects every row except keepA and keepB (either may be -1 or outside the store).
    void DeselectAllExcept(int keepA, int keepB);
    // Lowest and highest selected row, -1 when none is selected.
    int FirstSelected() const;
    int LastSelected() const;

    // The column Sort orders by (-1: none).
    int SortColumn() const { return m_sortColumn; }
    void SetSortColumn(int column) { m_sortColumn = column; }
    // -1 descending, 0 none, 1 ascending; column -1 reads 0 and cannot be set.
    int SortDirection(int column) const;
    void SetSortDirection(int column, int direction);
    // Orders the rows by the sort column (descending for direction -1, ascending
    // otherwise), case-insensitively and stably. Selection flags and the current row
    // move with their rows.
    void Sort();

private:
    struct Row {
        QString first;
        QStringList more; // cells from column 1 on; empty for one-column rows
    };

    std::vector<Row> m_rows;
    std::vector<std::uint8_t> m_selected;
    int m_selCount = 0;
    int m_current = -1;
    int m_lastIndex = -1;
    int m_sortColumn = -1;
    QHash<int, int> m_sortDirections;
};
