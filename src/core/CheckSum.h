#pragma once

#include <QByteArray>

#include <memory>

// QVCrypto::HashOfParts fed a piece at a time, so a database's check sum is had while
// its bytes stream by, without a joined copy of the records.
class CheckSum {
public:
    CheckSum();
    ~CheckSum();
    CheckSum(const CheckSum&) = delete;
    CheckSum& operator=(const CheckSum&) = delete;

    void add(const char* bytes, qsizetype n);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The 64 hexadecimal digits of everything added so far.
    QByteArray result();

private:
    struct Digest;
    std::unique_ptr<Digest> m_digest;
    // What was added while it still fits in one block: a text that short is hashed as it is.
    QByteArray m_short;
    qsizetype m_total = 0;
};
