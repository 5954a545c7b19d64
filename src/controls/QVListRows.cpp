/*
 * Keeps row texts and selection flags in two parallel vectors that share one row number, so
 * adding, clearing and sorting treat both alike. A running count of set flags lets the searches
 * for a selected row stop at once when there is none. SelectRange goes through SetSelected, which
 * adjusts count and current row one flag at a time; the bulk methods write the flags directly and
 * then set both themselves. Sort rearranges both vectors by one index order and finds the new
 * places of the current and last-added rows in it.
 */
#include "controls/QVListRows.h"

#include <algorithm>
#include <numeric>

void QVListRows::AddRow(const QString& text) {
    m_rows.push_back(Row{text, {}});
    m_selected.push_back(0);
    m_lastIndex = Count() - 1;
}

// An empty list still adds a row, and its cells read as "".
void QVListRows::AddRow(const QStringList& texts) {
    Row row;
    if (!texts.isEmpty()) {
        row.first = texts.first();
        if (texts.size() > 1)
            row.more = texts.mid(1);
    }
    m_rows.push_back(std::move(row));
    m_selected.push_back(0);
    m_lastIndex = Count() - 1;
}

void QVListRows::Reserve(int rows) {
    if (rows <= 0)
        return;
    m_rows.reserve(size_t(rows));
    m_selected.reserve(size_t(rows));
}

void QVListRows::Clear() {
    m_rows.clear();
    m_selected.clear();
    m_selCount = 0;
    m_current = -1;
    m_lastIndex = -1;
}

QString QVListRows::Cell(int row, int column) const {
    if (row < 0 || row >= Count() || column < 0)
        return QString();
    const Row& r = m_rows[size_t(row)];
    if (column == 0)
        return r.first;
    // value() gives "" past the end, so short rows need no padding: with more = {"b"}, column 1
    // reads "b" and column 2 reads "".
    return r.more.value(column - 1);
}

void QVListRows::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= Count() || column < 0)
        return;
    Row& r = m_rows[size_t(row)];
    if (column == 0) {
        r.first = text;
        return;
    }
    // Writing column 3 of a one-cell row first grows more to 3 entries, so that index 2 exists.
    while (r.more.size() < column)
        r.more.append(QString());
    r.more[column - 1] = text;
}

void QVListRows::SetSelected(int row, bool selected) {
    if (row < 0 || row >= Count())
        return;
    std::uint8_t& flag = m_selected[size_t(row)];
    // Leaving early on an unchanged flag keeps m_selCount from counting a row twice.
    if ((flag != 0) == selected)
        return;
    flag = selected ? 1 : 0;
    m_selCount += selected ? 1 : -1;
    // Flag and count are already up to date here, so FirstSelected skips the row just deselected
    // and gives -1 if it was the last one.
    if (selected && m_current < 0)
        m_current = row;
    else if (!selected && row == m_current)
        m_current = FirstSelected();
}

void QVListRows::SetCurrentOnly(int row) {
    // Clearing comes before the range check, so a row outside the store leaves nothing selected.
    DeselectAll();
    if (row < 0 || row >= Count())
        return;
    m_selected[size_t(row)] = 1;
    m_selCount = 1;
    m_current = row;
}

void QVListRows::SelectAll() {
    std::fill(m_selected.begin(), m_selected.end(), std::uint8_t(1));
    m_selCount = Count();
    if (m_current < 0 && Count() > 0)
        m_current = 0;
}

void QVListRows::DeselectAll() {
    if (m_selCount > 0)
        std::fill(m_selected.begin(), m_selected.end(), std::uint8_t(0));
    m_selCount = 0;
    m_current = -1;
}

void QVListRows::SelectRange(int a, int b) {
    if (a > b)
        std::swap(a, b);
    // In an empty store b becomes -1 and the loop does not run.
    a = std::max(a, 0);
    b = std::min(b, Count() - 1);
    for (int i = a; i <= b; ++i)
        SetSelected(i, true);
}

void QVListRows::DeselectAllExcept(int keepA, int keepB) {
    if (m_selCount == 0)
        return;
    // Counting rows rather than arguments gives 1 when keepA equals keepB.
    int kept = 0;
    for (int i = 0; i < Count(); ++i) {
        std::uint8_t& flag = m_selected[size_t(i)];
        if (!flag)
            continue;
        if (i == keepA || i == keepB)
            ++kept;
        else
            flag = 0;
    }
    m_selCount = kept;
    if (m_current >= 0 && !m_selected[size_t(m_current)])
        m_current = FirstSelected();
}

int QVListRows::FirstSelected() const {
    if (m_selCount == 0)
        return -1;
    const auto it = std::find(m_selected.begin(), m_selected.end(), std::uint8_t(1));
    return it == m_selected.end() ? -1 : int(it - m_selected.begin());
}

int QVListRows::LastSelected() const {
    if (m_selCount == 0)
        return -1;
    for (int i = Count() - 1; i >= 0; --i)
        if (m_selected[size_t(i)])
            return i;
    return -1;
}

int QVListRows::SortDirection(int column) const {
    if (column < 0)
        return 0;
    return m_sortDirections.value(column, 0);
}

void QVListRows::SetSortDirection(int column, int direction) {
    if (column < 0)
        return;
    m_sortDirections.insert(column, std::clamp(direction, -1, 1));
}

void QVListRows::Sort() {
    if (m_sortColumn < 0 || Count() < 2)
        return;
    const int column = m_sortColumn;
    const bool descending = SortDirection(column) == -1;
    // Sorting indices leaves the rows in place while Cell compares them. Afterwards order[i] is
    // the old index of the row that moves to i: for rows "b", "a" it is {1, 0}, and a current row
    // 0 becomes 1.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = Cell(a, column).compare(Cell(b, column), Qt::CaseInsensitive);
        // Both directions use a strict comparison, so rows with equal text keep their former order
        // when descending too.
        return descending ? c > 0 : c < 0;
    });

    std::vector<Row> rows;
    std::vector<std::uint8_t> selected;
    rows.reserve(m_rows.size());
    selected.reserve(m_rows.size());
    int current = -1;
    int last = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const int from = order[i];
        rows.push_back(std::move(m_rows[size_t(from)]));
        selected.push_back(m_selected[size_t(from)]);
        if (from == m_current)
            current = int(i);
        if (from == m_lastIndex)
            last = int(i);
    }
    m_rows = std::move(rows);
    m_selected = std::move(selected);
    m_current = current;
    m_lastIndex = last;
}
