// Search, kind filter and sort: the list shows the records that hold every search word
// in their designation or kind fields and are of the chosen kind; the kind buttons
// count the matches of each kind before the kind filter, the button of all kinds every
// match.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "core/Base64.h"
#include "core/Globale.h"
#include "core/ParallelSlices.h"
#include "core/QVConfig.h"
#include "core/TextSearch.h"
#include "core/VaultRecord.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"

#include <QLabel>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// New search texts are made on every core in chunks of this many records; below two
// chunks the threads cost more than they save.
constexpr size_t kChunk = 256;

// Appends the bytes the Base64 text field stands for to out (Qt's lenient reading for
// text that is not plain padded Base64).
void appendFieldBytes(QByteArrayView field, QByteArray& out) {
    if (field.isEmpty())
        return;
    const qsizetype at = out.size();
    if (field.size() % 4 == 0) {
        out.resize(at + field.size() / 4 * 3);
        const qsizetype n = Base64::decodeTo(field.data(), field.size(), out.data() + at, true);
        if (n >= 0) {
            out.truncate(at + n);
            return;
        }
        out.truncate(at);
    }
    out += QByteArray::fromBase64(field.toByteArray());
}

// The folded search text of record in UTF-8 (its designation and kind fields joined
// without separator), in out. The fields are read from UTF-8, so UTF-8 holds their
// folded text exactly, and the text can be had back from it.
void makeSearchText(const QByteArray& record, QByteArray& out) {
    out.truncate(0);
    for (int f = 3; f <= 7; ++f) {
        const qsizetype at = out.size();
        appendFieldBytes(Globale::FieldSlice(record, f), out);
        // Only all-ASCII texts may be joined as bytes: a broken UTF-8 sequence at the end
        // of one field must not run into the next.
        if (!TextSearch::FoldAscii(out.data() + at, out.size() - at)) {
            const VaultRecord r = VaultRecord::fromText(record);
            const QString folded = (r.Designation + r.Field1 + r.Field2 + r.Field3 + r.Field4).toCaseFolded();
            out = folded.toUtf8();
            return;
        }
    }
}

} // namespace

void Main::RefreshSearchEntries() {
    const QByteArrayList& list = Globale::ListData;
    const qsizetype total = list.size();
    if (list.constData() == m_searchList.constData() && total == m_searchList.size())
        return;
    // The kept elements share their data with those of the list, so a refill by
    // keystroke compares pointers, not texts.
    const qsizetype known = m_searchList.size();
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < total; ++i) {
        if (i >= known || m_searchList.at(i).constData() != list.at(i).constData() ||
            m_searchList.at(i).size() != list.at(i).size())
            missing.append(i);
    }
    if (missing.isEmpty() && known == total) {
        m_searchList = list;
        return;
    }

    // Where each row's text is: the row of the kept texts with the same element (a record
    // that only moved, after a sort or a deletion), or -1 for a text to make. The texts
    // of elements that left the list go with the old ones.
    std::vector<qsizetype> source(static_cast<size_t>(total));
    for (qsizetype i = 0; i < total; ++i)
        source[size_t(i)] = i;
    QHash<QByteArray, qsizetype> oldRow;
    if (!missing.isEmpty() && known > 0) {
        oldRow.reserve(known);
        for (qsizetype r = 0; r < known; ++r)
            oldRow.insert(m_searchList.at(r), r);
    }
    std::vector<qsizetype> todo;
    for (qsizetype i : std::as_const(missing)) {
        const auto it = oldRow.constFind(list.at(i));
        source[size_t(i)] = it != oldRow.constEnd() ? it.value() : -1;
        if (it == oldRow.constEnd())
            todo.push_back(i);
    }
    oldRow = {};
    // The record cache decodes what it has not seen yet on every core.
    QByteArrayList fresh;
    if (qsizetype(todo.size()) < total) {
        fresh.reserve(qsizetype(todo.size()));
        for (qsizetype i : todo)
            fresh.append(list.at(i));
    }
    const std::vector<QByteArray> records = Globale::DecodedRecords(qsizetype(todo.size()) == total ? list : fresh);
    fresh.clear();

    // Reading the fields is a pure function of the record text, so the new texts are made
    // on every core, each chunk of records filling only its own rows: once for their
    // lengths, and once more into their places in the search text, which is then made at
    // its final size with no other copy of the texts beside it.
    const size_t chunks = (todo.size() + kChunk - 1) / kChunk;
    const auto eachFresh = [&](auto work) {
        ParallelSlices(chunks, 2, [&](size_t from, size_t to) {
            QByteArray text;
            for (size_t k = from * kChunk; k < std::min(todo.size(), to * kChunk); ++k)
                work(k, text);
        });
    };
    std::vector<qint8> kinds(static_cast<size_t>(total));
    std::vector<qsizetype> length(static_cast<size_t>(total));
    eachFresh([&](size_t k, QByteArray& text) {
        const size_t i = size_t(todo[k]);
        kinds[i] = qint8(VaultRecord::KindOfCode(Globale::QVField(records[k], 1)) - 1);
        makeSearchText(records[k], text);
        length[i] = text.size() + 1;
    });

    const QByteArray oldText = std::exchange(m_searchText, {});
    const std::vector<qsizetype> oldStarts = std::exchange(m_searchStarts, {});
    m_searchStarts.resize(size_t(total) + 1);
    qsizetype at = 0;
    for (size_t i = 0; i < size_t(total); ++i) {
        m_searchStarts[i] = at;
        if (const qsizetype s = source[i]; s >= 0) {
            kinds[i] = m_searchKinds[size_t(s)];
            at += oldStarts[size_t(s) + 1] - oldStarts[size_t(s)];
        } else {
            at += length[i];
        }
    }
    m_searchStarts[size_t(total)] = at;
    m_searchText = QByteArray(at, Qt::Uninitialized);
    char* place = m_searchText.data();
    for (size_t i = 0; i < size_t(total); ++i) {
        if (const qsizetype s = source[i]; s >= 0)
            memcpy(place + m_searchStarts[i], oldText.constData() + oldStarts[size_t(s)],
                   size_t(m_searchStarts[i + 1] - m_searchStarts[i]));
    }
    eachFresh([&](size_t k, QByteArray& text) {
        const size_t i = size_t(todo[k]);
        makeSearchText(records[k], text);
        memcpy(place + m_searchStarts[i], text.constData(), size_t(text.size()));
        place[m_searchStarts[i] + text.size()] = '\0';
    });
    m_searchKinds = std::move(kinds);
    m_searchList = list;
}

void Main::ForgetSearchTexts() {
    m_searchList.clear();
    m_searchKinds.clear();
    m_searchText.clear();
    m_searchStarts.clear();
}

QString Main::SearchText(qsizetype row) const {
    const qsizetype start = m_searchStarts[size_t(row)];
    return QString::fromUtf8(m_searchText.constData() + start, m_searchStarts[size_t(row) + 1] - start - 1);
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
            const QString t = SearchText(qsizetype(row));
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
    // Records of no kind (those that do not decode) are listed among all kinds only, and
    // counted there too: the list's count is always the shown kind button's.
    int kindless = 0;
    const int total = int(Globale::ListData.size());
    QList<int> listed;
    RefreshSearchEntries();
    const std::vector<char> matches = SearchMatches(words);
    for (int i = 0; i < total; ++i) {
        if (!matches[size_t(i)])
            continue;
        const int kind = m_searchKinds[size_t(i)];
        if (kind >= 0)
            ++counts[kind];
        else
            ++kindless;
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
    ButtonAll->setTag(QString::number(counts[0] + counts[1] + counts[2] + counts[3] + kindless));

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
