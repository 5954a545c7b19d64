/*
 * Reads test vectors from a text file in which each line holds a tag and then hexadecimal fields,
 * separated by tabs; loadVectors() returns those with the wanted tag, in file order.
 */
#pragma once

// Reference values made by fixtures/make_vectors.py from the format description alone.

#include <QByteArray>
#include <QFile>
#include <QList>

struct Vector {
    QByteArray tag;
    QList<QByteArray> fields; // decoded from hexadecimal
};

inline QList<Vector> loadVectors(const QByteArray& tag) {
    QList<Vector> out;
    QFile f(QStringLiteral(CORVANE_TEST_FIXTURES "/vectors.txt"));
    // An unreadable file gives an empty list, just like an unknown tag, so a test should check
    // that it received vectors.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() < 2 || parts[0] != tag)
            continue;
        Vector v{parts[0], {}};
        for (qsizetype i = 1; i < parts.size(); ++i)
            v.fields.append(QByteArray::fromHex(parts[i]));
        out.append(v);
    }
    return out;
}
