#include "core/GlobaleRecords.h"

#include "core/DecodedRecordCache.h"
#include "core/GlobaleState.h"
#include "core/SharedDecodedRecords.h"
#include "core/TextSearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Globale {

QByteArray QVField(const QString& s) {
    return s.toUtf8().toBase64();
}

QByteArrayView FieldSlice(const QByteArray& record, int n) {
    if (n < 1)
        return {};
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype bar = record.indexOf('|', start);
        if (bar < 0)
            return {};
        start = bar + 1;
    }
    qsizetype end = record.indexOf('|', start);
    if (end < 0)
        end = record.size();
    return QByteArrayView(record).sliced(start, end - start);
}

QString QVField(const QByteArray& record, int n) {
    return QString::fromUtf8(QByteArray::fromBase64(FieldSlice(record, n).toByteArray()));
}

QString SubClearString(const QString& s, bool singleLine) {
    QString r = s;
    r.remove(QChar(1));
    r.remove(QChar(2));
    r.remove(QChar(3));
    if (singleLine) {
        r.remove(QChar('\t'));
        // Our multi-line fields produce LF; the CR LF pair of pasted text is the other
        // common line end, and counts as one break.
        r.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        r.replace(QStringLiteral("\n\r"), QStringLiteral(" "));
        r.replace(QChar('\n'), QChar(' '));
        r.replace(QChar('\r'), QChar(' '));
    }
    return r.trimmed();
}

bool SameDesignation(const QString& a, const QString& b) {
    return SubClearString(a, true).compare(SubClearString(b, true), Qt::CaseInsensitive) == 0;
}

QString DesignationIdentity(const QString& designation) {
    // The letter-case-blind comparison folds each UTF-16 unit, the low half of a
    // surrogate pair standing for the whole pair; the identity is that sequence of folded
    // values.
    const QString cleaned = SubClearString(designation, true);
    QString identity;
    identity.reserve(cleaned.size());
    char32_t last = 0;
    for (const QChar unit : cleaned) {
        char32_t c = unit.unicode();
        if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(last))
            c = QChar::surrogateToUcs4(char16_t(last), char16_t(c));
        last = unit.unicode();
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            identity += QChar(QChar::highSurrogate(folded));
            identity += QChar(QChar::lowSurrogate(folded));
        } else {
            identity += QChar(char16_t(folded));
        }
    }
    return identity;
}

namespace {

QString identityOfRecord(const QByteArray& record) {
    return DesignationIdentity(QVField(record, 3));
}

} // namespace

int FirstSameDesignation(const QString& name) {
    return int(sharedDecodedRecords().firstWithIdentity(ListData, DesignationIdentity(name), identityOfRecord));
}

namespace {

struct SortEntry {
    QByteArray designation; // lower-cased, UTF-8: byte order is code-point order
    QByteArray element;
    // The first 16 bytes of "designation + byte 1 + element", big-endian: most pairs are
    // told apart by them without reaching for the texts.
    quint64 head = 0;
    quint64 head2 = 0;
};

uchar sortKeyAt(const SortEntry& e, qsizetype i) {
    const qsizetype d = e.designation.size();
    if (i < d)
        return uchar(e.designation[i]);
    return i == d ? uchar(1) : uchar(e.element[i - d - 1]);
}

// Bytes from..from + 7 of the text; a shorter text is filled with zero bytes, so it
// still orders before every text it begins.
quint64 headOf(const SortEntry& e, qsizetype from) {
    const qsizetype length = e.designation.size() + 1 + e.element.size();
    quint64 head = 0;
    for (qsizetype i = from; i < from + 8; ++i)
        head = head << 8 | (i < length ? sortKeyAt(e, i) : 0);
    return head;
}

// Orders as the texts "designation + byte 1 + element" are ordered, without building them.
bool sortKeyLess(const SortEntry& a, const SortEntry& b) {
    if (a.head != b.head)
        return a.head < b.head;
    if (a.head2 != b.head2)
        return a.head2 < b.head2;
    const qsizetype common = std::min(a.designation.size(), b.designation.size());
    const int c = common ? std::memcmp(a.designation.constData(), b.designation.constData(), size_t(common)) : 0;
    if (c != 0)
        return c < 0;
    const qsizetype la = a.designation.size() + 1 + a.element.size();
    const qsizetype lb = b.designation.size() + 1 + b.element.size();
    for (qsizetype i = common; i < std::min(la, lb); ++i) {
        const uchar x = sortKeyAt(a, i);
        const uchar y = sortKeyAt(b, i);
        if (x != y)
            return x < y;
    }
    return la < lb;
}

QByteArray designationKey(const QByteArray& record) {
    QByteArray bytes = QByteArray::fromBase64(FieldSlice(record, 3).toByteArray());
    if (TextSearch::FoldAscii(bytes))
        return bytes;
    return QString::fromUtf8(bytes).toLower().toUtf8();
}

} // namespace

void SubSortData(bool inverse) {
    std::vector<QByteArray> keys = sharedDecodedRecords().keys(ListData, designationKey);
    std::vector<SortEntry> entries;
    entries.reserve(size_t(ListData.size()));
    for (qsizetype i = 0; i < ListData.size(); ++i) {
        entries.push_back({std::move(keys[size_t(i)]), ListData.at(i)});
        entries.back().head = headOf(entries.back(), 0);
        entries.back().head2 = headOf(entries.back(), 8);
    }
    std::stable_sort(entries.begin(), entries.end(), sortKeyLess);
    ListData.clear();
    ListData.reserve(qsizetype(entries.size()));
    if (inverse) {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            ListData.append(it->element);
    } else {
        for (const SortEntry& e : entries)
            ListData.append(e.element);
    }
    PruneDecodedRecords();
}

} // namespace Globale
