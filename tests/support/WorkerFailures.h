#pragma once

#include "core/DecodedRecordCache.h"
#include "core/QVCrypto.h"
#include "core/WorkerThread.h"

#include <QByteArray>

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

// While one lives, the system starts only the first allowed worker threads and refuses
// the rest, as it does once a user's process limit or the memory is reached.
class RefusedThreadStarts {
public:
    explicit RefusedThreadStarts(int allowed = 0) {
        s_allowed = allowed;
        SetThreadStartForTests(&start);
    }
    ~RefusedThreadStarts() { SetThreadStartForTests(nullptr); }
    RefusedThreadStarts(const RefusedThreadStarts&) = delete;
    RefusedThreadStarts& operator=(const RefusedThreadStarts&) = delete;

private:
    static std::thread start(std::function<void()> work) {
        if (s_allowed.fetch_sub(1) > 0)
            return std::thread(std::move(work));
        // What the standard library throws when pthread_create fails with EAGAIN.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    static inline std::atomic<int> s_allowed{0};
};

// While one lives, the record checks' first decode of element fails, as one that runs
// out of memory does; the decodes after it succeed.
class DecodeFailsOnce {
public:
    explicit DecodeFailsOnce(const QByteArray& element) {
        s_element = element;
        s_failed = false;
        DecodedRecordCache::setDecodeForTests(&decode);
    }
    ~DecodeFailsOnce() {
        DecodedRecordCache::setDecodeForTests(nullptr);
        s_failed = false;
    }
    DecodeFailsOnce(const DecodeFailsOnce&) = delete;
    DecodeFailsOnce& operator=(const DecodeFailsOnce&) = delete;

    // Whether the decode has failed yet (never once this is gone).
    static bool failed() { return s_failed; }

private:
    static QByteArray decode(const QByteArray& element) {
        if (element == s_element && !s_failed.exchange(true))
            throw std::bad_alloc();
        return QVCrypto::Decode(element, {});
    }
    static inline QByteArray s_element;
    static inline std::atomic<bool> s_failed{false};
};
