#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Record fields, the input cleaner and the record order.
namespace Globale {

// The encoded form of one field value: Base64 of its UTF-8 bytes, no line breaks.
QByteArray QVField(const QString& s);
// Field n (from 1) of a record text, decoded; empty when the record has fewer fields.
QString QVField(const QByteArray& record, int n);
// The Base64 text of field n (from 1) of a record text; empty when the record has no such field.
QByteArrayView FieldSlice(const QByteArray& record, int n);

// Removes codes 1, 2 and 3; for one-line texts also tabs, and turns line breaks into
// spaces; then trims white space at both ends.
QString SubClearString(const QString& s, bool singleLine);

// The one rule of designation identity (duplicate check, designation lookup, restore
// merge): two designations are the same when their cleaned one-line forms are equal
// regardless of letter case.
bool SameDesignation(const QString& a, const QString& b);
// What SameDesignation compares: two designations are the same exactly when their
// identities are equal, so designations can be looked up by identity.
QString DesignationIdentity(const QString& designation);
// The index of the first record in ListData whose designation is the same as name, or
// -1. The identities of the list are gathered once per change of the list; a look-up
// costs one hash.
int FirstSameDesignation(const QString& name);

// Reorders ListData by lower-cased designation, ascending or (inverse) descending.
void SubSortData(bool inverse);

} // namespace Globale
