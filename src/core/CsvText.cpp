#include "core/CsvText.h"

#include "core/GlobaleRecords.h"

#include <QByteArrayView>

namespace CsvText {
namespace {

bool needsQuotes(QByteArrayView utf8) {
    for (const char c : utf8) {
        if (c == '"' || c == ',' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

// The quoting rule on UTF-8 bytes: the four characters it looks at are single bytes
// that never occur inside a longer UTF-8 sequence, so no text conversion is needed.
void appendField(QByteArray& out, QByteArrayView utf8) {
    if (!needsQuotes(utf8)) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Field n (from 1) of a record text as the UTF-8 text the file holds: a field that is
// not valid UTF-8 is read the way every reader of record fields reads it.
QByteArray fieldBytes(const QByteArray& record, int n) {
    QByteArray bytes = QByteArray::fromBase64(Globale::FieldSlice(record, n).toByteArray());
    if (!QByteArrayView(bytes).isValidUtf8())
        bytes = QString::fromUtf8(bytes).toUtf8();
    return bytes;
}

} // namespace

QString Field(const QString& s) {
    QByteArray out;
    appendField(out, s.toUtf8());
    return QString::fromUtf8(out);
}

QByteArray File(const QString& designationHeader, const QList<QByteArray>& records) {
    QByteArray text = designationHeader.toUtf8() + QByteArrayLiteral(",Data_1,Data_2,Data_3,Data_4\n");
    qsizetype guess = text.size();
    for (const QByteArray& record : records)
        guess += record.size();
    text.reserve(guess);
    for (const QByteArray& record : records) {
        for (int n = 3; n <= 7; ++n) {
            appendField(text, fieldBytes(record, n));
            text += n < 7 ? ',' : '\n';
        }
    }
    return text;
}

} // namespace CsvText
