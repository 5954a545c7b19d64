// Search, kind filter and sort: the list shows the records that hold every search word
// in their designation or kind fields and are of the chosen kind; the kind buttons
// count the matches of each kind before the kind filter.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "core/Globale.h"
#include "core/ParallelSlices.h"
#include "core/QVConfig.h"
#include "core/TextSearch.h"
#include "core/VaultRecord.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"

#include <QLabel>

#include <algorithm>
#include <vector>

namespace {

// Below this many new records the threads cost more than they save.
constexpr size_t kParallelThreshold = 256;

Main::SearchEntry entryOf(const QByteArray& element, const QByteArray& record) {
    Main::SearchEntry e;
    e.element = element;
    e.kindIndex = VaultRecord::KindOfCode(Globale::QVField(record, 1)) - 1;
    // The searchable fields are the designation and the four values.
    QByteArray joined;
    for (int f = 3; f <= 7; ++f) {
        QByteArray bytes = QByteArray::fromBase64(Globale::FieldSlice(record, f).toByteArray());
        // Only all-ASCII texts may be joined as bytes: a broken UTF-8 sequence at the end
        // of one field must not run into the next.
        if (!TextSearch::FoldAscii(bytes)) {
            const VaultRecord r = VaultRecord::fromText(record);
            e.folded = (r.Designation + r.Field1 + r.Field2 + r.Field3 + r.Field4).toCaseFolded();
            e.foldedUtf8 = e.folded.toUtf8();
            return e;
        }
        joined += bytes;
    }
    e.folded = QString::fromLatin1(joined);
    e.foldedUtf8 = joined;
    return e;
}

} // namespace

void Main::RefreshSearchEntries() {
    const QByteArrayList& list = Globale::ListData;
    const qsizetype total = list.size();
    if (list.constData() == m_searchList.constData() && total == m_searchList.size() && m_searchRows.size() == total)
        return;
    // An unchanged list shares its elements' data with the entries kept here, so a
    // refill by keystroke compares pointers, not texts.
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < total; ++i) {
        if (i >= m_searchRows.size() || m_searchRows.at(i).element.constData() != list.at(i).constData() ||
            m_searchRows.at(i).element.size() != list.at(i).size())
            missing.append(i);
    }
    if (missing.isEmpty() && m_searchRows.size() == total)
        return;

    // Entries of records that only moved (a sort, a deletion) are found by element;
    // the entries of elements that left the list go with the old rows.
    QHash<QByteArray, SearchEntry> byElement;
    if (!missing.isEmpty() && !m_searchRows.isEmpty()) {
        byElement.reserve(m_searchRows.size());
        for (const SearchEntry& e : std::as_const(m_searchRows))
            byElement.insert(e.element, e);
    }
    QList<SearchEntry> rows = m_searchRows;
    rows.resize(total);

    std::vector<qsizetype> todo;
    QByteArrayList fresh;
    for (qsizetype i : std::as_const(missing)) {
        const auto it = byElement.constFind(list.at(i));
        if (it != byElement.constEnd()) {
            rows[i] = it.value();
            rows[i].element = list.at(i);
        } else {
            todo.push_back(i);
            fresh.append(list.at(i));
        }
    }
    // The record cache decodes what it has not seen yet on every core.
    const std::vector<QByteArray> records = Globale::DecodedRecords(fresh);
    // Reading the fields is a pure function of the record text: each slice fills only
    // its own rows.
    SearchEntry* out = rows.data();
    ParallelSlices(todo.size(), kParallelThreshold, [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k)
            out[todo[k]] = entryOf(list.at(todo[k]), records[k]);
    });
    m_searchRows = std::move(rows);

    m_searchText.clear();
    m_searchStarts.clear();
    m_searchStarts.reserve(size_t(total) + 1);
    qsizetype length = 0;
    for (const SearchEntry& e : std::as_const(m_searchRows))
        length += e.foldedUtf8.size() + 1;
    m_searchText.reserve(length);
    for (const SearchEntry& e : std::as_const(m_searchRows)) {
        m_searchStarts.push_back(m_searchText.size());
        m_searchText += e.foldedUtf8;
        m_searchText += '\0';
    }
    m_searchStarts.push_back(m_searchText.size());
    m_searchList = list;
}

void Main::ForgetSearchTexts() {
    m_searchList.clear();
    m_searchRows.clear();
    m_searchText.clear();
    m_searchStarts.clear();
}

std::vector<char> Main::SearchMatches(const QStringList& words) const {
    const size_t total = m_searchStarts.empty() ? 0 : m_searchStarts.size() - 1;
    // An empty word is in every text.
    QStringList needed;
    for (const QString& w : words) {
        if (!w.isEmpty())
            needed.append(w);
    }
    std::vector<char> matches(total, needed.isEmpty() ? 1 : 0);
    if (needed.isEmpty())
        return matches;
    // UTF-8 holds a word exactly where UTF-16 does, but for what it can't encode (a lone
    // half of a surrogate pair, written as a replacement character), and for the null
    // character that separates the texts: a word holding one of those, or one that a
    // replacement could stand for, is looked for in each text on its own.
    const auto plain = [](const QString& w) {
        for (const QChar c : w) {
            if (c.isNull() || c.isSurrogate() || c == QChar::ReplacementCharacter || c == u'?')
                return false;
        }
        return true;
    };
    if (!std::all_of(needed.cbegin(), needed.cend(), plain)) {
        for (size_t row = 0; row < total; ++row) {
            const QString& t = m_searchRows.at(qsizetype(row)).folded;
            matches[row] =
                std::all_of(needed.cbegin(), needed.cend(), [&t](const QString& w) { return t.contains(w); });
        }
        return matches;
    }
    // Each word is looked for in the whole text at once; no occurrence can span two
    // texts, as no word holds their null separator. A hit counts for its whole row.
    std::vector<int> found(total, 0);
    for (const QString& word : std::as_const(needed)) {
        const QByteArray w = word.toUtf8();
        size_t row = 0;
        for (qsizetype from = 0;;) {
            const qsizetype at = TextSearch::Find(m_searchText, from, w);
            if (at < 0)
                break;
            while (m_searchStarts[row + 1] <= at)
                ++row;
            ++found[row];
            from = m_searchStarts[row + 1];
        }
    }
    for (size_t row = 0; row < total; ++row)
        matches[row] = found[row] == needed.size();
    return matches;
}

void Main::SubSearch() {
    const int current = ListItems->ListIndex();
    const QString remembered = current != -1 ? ListItems->Cell(current, 0) : QString();

    ListItems->DeleteAllRows();

    const QString trimmed = QVSearchField1->Value().trimmed();
    QStringList words;
    if (!trimmed.isEmpty()) {
        words = trimmed.split(QLatin1Char(' '));
        for (QString& w : words)
            w = w.toCaseFolded();
    }

    int counts[4] = {0, 0, 0, 0};
    const int total = int(Globale::ListData.size());
    QList<int> listed;
    RefreshSearchEntries();
    const std::vector<char> matches = SearchMatches(words);
    for (int i = 0; i < total; ++i) {
        if (!matches[size_t(i)])
            continue;
        const int kind = m_searchRows.at(i).kindIndex;
        if (kind >= 0)
            ++counts[kind];
        if (selectedType != 0 && kind + 1 != selectedType)
            continue;
        listed.append(i);
    }

    ListItems->ReserveRows(int(listed.size()));
    for (int i : std::as_const(listed))
        ListItems->AddRow(QString::number(i));

    LabelBottom->setText(Globale::Cons_Found() + QLatin1Char(' ') + QString::number(ListItems->ListCount()) +
                         QLatin1Char('/') + QString::number(total));

    ButtonPass->setTag(QString::number(counts[0]));
    ButtonCard->setTag(QString::number(counts[1]));
    ButtonSoft->setTag(QString::number(counts[2]));
    ButtonNote->setTag(QString::number(counts[3]));
    ButtonAll->setTag(QString::number(counts[0] + counts[1] + counts[2] + counts[3]));

    if (ListItems->ListCount() == 1) {
        ListItems->SetListIndex(0);
    } else if (!remembered.isEmpty()) {
        bool ok = false;
        const int wanted = remembered.toInt(&ok);
        const auto it = std::lower_bound(listed.cbegin(), listed.cend(), wanted);
        if (ok && it != listed.cend() && *it == wanted)
            ListItems->SetListIndex(int(it - listed.cbegin()));
    }
    ListItems->ScrollTo();
    AutoQuitReset();
}

void Main::ButtonKind_Action(int kind) {
    QVListButton* buttons[] = {ButtonAll, ButtonPass, ButtonCard, ButtonSoft, ButtonNote};
    for (int k = 0; k < 5; ++k) {
        if (k != kind)
            buttons[k]->Reset();
    }
    selectedType = kind;
    SubSearch();
}

void Main::ButtonSort_Action() {
    constexpr QVConfig::Setting order = QVConfig::Setting::InverseSortOrder;
    QVConfig::SetValue(order, !QVConfig::BoolValue(order));
    const bool inverse = QVConfig::BoolValue(order);
    ButtonSort->NewBackground(inverse ? Pictures::PicButZA() : Pictures::PicButAZ());
    ListItems->SetListIndex(-1);
    Globale::SubSortData(inverse);
    SubSearch();
}

void Main::QVSearchField1_Search() {
    SubSearch();
}

void Main::QVSearchField1_Delete() {
    ListItems->SetListIndex(-1);
    ListItems->ScrollTo();
}
