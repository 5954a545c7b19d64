#include "core/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Entry At(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry::Missing : Entry::Other;
    return S_ISREG(st.st_mode) ? Entry::File : Entry::Other;
}

int OpenForReading(const QString& path) {
    // Looked at first, so that a device there is not even opened.
    if (At(path) != Entry::File)
        return -1;
    // The name may be given to a pipe between the look and the open, and an open of a
    // pipe waits for a writer. A handle that only names what stands there opens nothing
    // and waits for nothing; what it names is then opened again through it, the very
    // same file whatever comes to the name meanwhile. That second open waits as any open
    // does for a file server or a sync tool that holds the file to let go of it.
    const int named = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    if (named < 0)
        return -1;
    struct stat found {};
    int fd = -1;
    if (::fstat(named, &found) == 0 && S_ISREG(found.st_mode)) {
        const QByteArray again = "/proc/self/fd/" + QByteArray::number(named);
        fd = ::open(again.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        // Without the process file system (some sandboxes), the name is opened again
        // without waiting; what was opened must still be what was looked at.
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
            if (fd >= 0 && (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)) {
                ::close(fd);
                fd = -1;
            }
        }
    }
    ::close(named);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != found.st_dev ||
                    opened.st_ino != found.st_ino)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool OpenForReading(QFile& file, const QString& path) {
    const int fd = OpenForReading(path);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}

} // namespace RegularFile
