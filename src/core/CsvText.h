#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text of the CSV export: a header line and one line of five columns per record,
// in UTF-8 without a byte-order mark, every line ended by "\n" (the last one too).
namespace CsvText {

// One field as the file holds it: every double quote doubled, and the whole enclosed
// in double quotes when it holds a double quote, a comma, a carriage return or a line
// feed. Spaces never cause quoting.
QString Field(const QString& s);

// The whole file for these record texts, in their order. The header is
// designationHeader + ",Data_1,Data_2,Data_3,Data_4", written as it stands. A record
// line holds the designation and the kind's four fields (record fields 3 to 7); an
// empty record text (an element that did not decode) gives five empty columns.
QByteArray File(const QString& designationHeader, const QList<QByteArray>& records);

} // namespace CsvText
