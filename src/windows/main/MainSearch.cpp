// Search, kind filter and sort: the list shows the records that hold every search word
// in their designation or kind fields and are of the chosen kind; the kind buttons
// count the matches of each kind before the kind filter.

#include "windows/main/Main.h"

#include "controls/QVListBox.h"
#include "controls/QVListButton.h"
#include "controls/QVMenuButton.h"
#include "controls/QVSearchField.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"

#include <QLabel>

#include <algorithm>

const Main::SearchEntry& Main::SearchEntryAt(int index) {
    const QByteArray& element = Globale::ListData.at(index);
    if (index < mSearchRows.size()) {
        // An unchanged list shares its elements' data with the rows kept here.
        const SearchEntry& kept = mSearchRows.at(index);
        if (kept.element.constData() == element.constData() && kept.element.size() == element.size())
            return kept;
    } else {
        mSearchRows.resize(index + 1);
    }
    mSearchRowsMoved = true;
    auto it = mSearchCache.constFind(element);
    if (it != mSearchCache.constEnd()) {
        mSearchRows[index] = it.value();
        mSearchRows[index].element = element;
        return mSearchRows.at(index);
    }
    const QByteArray record = Globale::DecodedRecord(element);
    SearchEntry entry;
    entry.element = element;
    entry.kind = Globale::QVField(record, 1);
    QString joined;
    for (int n = 3; n <= 7; ++n)
        joined += Globale::QVField(record, n);
    entry.folded = joined.toCaseFolded();
    mSearchRows[index] = entry;
    return mSearchRows.at(index);
}

void Main::ForgetSearchTexts() {
    mSearchRows.clear();
    mSearchCache.clear();
    mSearchRowsMoved = false;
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
    const QString filterKind = selectedType != 0 ? QStringLiteral("TP%1").arg(selectedType) : QString();
    const int total = int(Globale::ListData.size());
    QList<int> listed;
    mSearchRowsMoved = false;
    for (int i = 0; i < total; ++i) {
        const SearchEntry& e = SearchEntryAt(i);
        bool match = true;
        for (const QString& w : std::as_const(words)) {
            if (!e.folded.contains(w)) {
                match = false;
                break;
            }
        }
        if (!match)
            continue;
        if (e.kind.size() == 3 && e.kind.startsWith(QLatin1String("TP"))) {
            const int k = e.kind.at(2).unicode() - '1';
            if (k >= 0 && k < 4)
                ++counts[k];
        }
        if (selectedType != 0 && e.kind != filterKind)
            continue;
        listed.append(i);
    }
    if (mSearchRows.size() > total) {
        mSearchRows.resize(total);
        mSearchRowsMoved = true;
    }
    // Elements that left the list leave the memory too; the rest stay findable by
    // element when a sort or deletion moves them.
    if (mSearchRowsMoved) {
        mSearchCache.clear();
        mSearchCache.reserve(mSearchRows.size());
        for (const SearchEntry& e : std::as_const(mSearchRows))
            mSearchCache.insert(e.element, e);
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
    const QString name = QStringLiteral("InverseSortOrder");
    QVConfig::SetValue(name, !QVConfig::BoolValue(name));
    const bool inverse = QVConfig::BoolValue(name);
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
