#include "core/CheckSum.h"

#include "core/QVCrypto.h"

#include <openssl/evp.h>

#include <utility>

namespace {

constexpr qsizetype kShortLimit = 64; // the block size of SHA-256, HMAC's key limit

const EVP_MD* sha256() {
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

} // namespace

struct CheckSum::Digest {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Digest() { EVP_MD_CTX_free(ctx); }
};

CheckSum::CheckSum() : m_digest(std::make_unique<Digest>()) {
    EVP_DigestInit_ex(m_digest->ctx, sha256(), nullptr);
}

CheckSum::~CheckSum() = default;

void CheckSum::add(const char* bytes, qsizetype n) {
    if (n <= 0)
        return;
    if (m_total + n <= kShortLimit)
        m_short.append(bytes, n);
    m_total += n;
    EVP_DigestUpdate(m_digest->ctx, bytes, size_t(n));
}

QByteArray CheckSum::result() {
    // HMAC replaces a key longer than the hash's block by the hash of that key, so
    // PBKDF2 over the digest of a long text equals PBKDF2 over the text itself.
    if (m_total <= kShortLimit) {
        const QByteArray whole = std::exchange(m_short, {});
        m_total = 0;
        return QVCrypto::Hash(whole);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_digest->ctx, digest, &length);
    EVP_DigestInit_ex(m_digest->ctx, sha256(), nullptr);
    m_short.clear();
    m_total = 0;
    return QVCrypto::Hash(QByteArray(reinterpret_cast<const char*>(digest), int(length)));
}
