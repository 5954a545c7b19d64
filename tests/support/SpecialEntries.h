#pragma once

#include <QFile>
#include <QString>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

// What may stand at the name of one of the program's own files other than a file: each
// made by the test in its own folder, never a system's.
namespace SpecialEntries {

enum class Kind { Pipe, Socket, LinkToPipe, Device };

// The rows of a table of these entries, in a column "kind".
inline void addRows() {
    QTest::addColumn<Kind>("kind");
    QTest::newRow("pipe") << Kind::Pipe;
    QTest::newRow("socket") << Kind::Socket;
    QTest::newRow("link to a pipe") << Kind::LinkToPipe;
    QTest::newRow("character device") << Kind::Device;
}

enum class Made { Yes, No, Refused };

// Makes kind at path (a link to a pipe leads to path + "-pipe"); Refused where this user
// may not make device nodes (only a privileged one may).
inline Made make(Kind kind, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Kind::Pipe:
        return ::mkfifo(native.constData(), 0600) == 0 ? Made::Yes : Made::No;
    case Kind::LinkToPipe: {
        const QByteArray pipe = native + "-pipe";
        return ::mkfifo(pipe.constData(), 0600) == 0 && ::symlink(pipe.constData(), native.constData()) == 0 ? Made::Yes
                                                                                                             : Made::No;
    }
    case Kind::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(native.size()) >= sizeof address.sun_path)
            return Made::No;
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The socket's entry stays once the socket is closed; nobody answers there.
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound ? Made::Yes : Made::No;
    }
    case Kind::Device:
        // A node of the null device's numbers: opened, it would read as an empty file.
        if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
            return Made::Yes;
        return errno == EPERM ? Made::Refused : Made::No;
    }
    return Made::No;
}

// Makes kind at path in a test function: skips the row where a device can't be made.
#define SPECIAL_ENTRY_MAKE(kind, path)                                                                                 \
    do {                                                                                                               \
        const SpecialEntries::Made made_ = SpecialEntries::make(kind, path);                                           \
        if (made_ == SpecialEntries::Made::Refused)                                                                    \
            QSKIP("this user may not make device nodes");                                                              \
        QVERIFY2(made_ == SpecialEntries::Made::Yes, qPrintable(QStringLiteral("could not make ") + (path)));          \
    } while (false)

// Frees a reader stuck in the open of a pipe nobody writes to, so that a test that
// would hang fails instead: after the grace time it keeps opening the pipe for writing
// and closing it again, each time ending such an open (and the read after it) with an
// end of file. finish() says whether it had to. What is not a pipe it leaves alone.
class StuckReaderRelease {
public:
    explicit StuckReaderRelease(const QString& path, std::chrono::seconds grace = std::chrono::seconds(5))
        : m_thread([this, native = QFile::encodeName(path), grace] {
              std::unique_lock lock(m_mutex);
              if (m_ended.wait_for(lock, grace, [this] { return m_stop; }))
                  return;
              while (!m_stop) {
                  struct stat st {};
                  if (::stat(native.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                      // Succeeds only while a reader waits at the other end.
                      const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                      if (writer >= 0) {
                          m_released = true;
                          ::close(writer);
                      }
                  }
                  m_ended.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
              }
          }) {}
    ~StuckReaderRelease() { finish(); }
    StuckReaderRelease(const StuckReaderRelease&) = delete;
    StuckReaderRelease& operator=(const StuckReaderRelease&) = delete;
    // Stops it; true when it had to free a reader.
    bool finish() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_ended.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_stop = false;
    std::atomic<bool> m_released = false;
    std::thread m_thread;
};

} // namespace SpecialEntries

Q_DECLARE_METATYPE(SpecialEntries::Kind)
