#include "core/SecretFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The rename that replaced the file is an entry of its folder; only syncing the folder
// makes it last.
bool syncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems can't sync a folder and say so with EINVAL; they have nothing
    // better to offer, and the file itself was synced.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

bool isTemporaryName(const QString& name, const QString& base) {
    constexpr int kRandomPart = 6;
    if (name.size() != base.size() + 1 + kRandomPart || !name.startsWith(base) || name[base.size()] != u'.')
        return false;
    for (qsizetype i = base.size() + 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

namespace SecretFile {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    return WriteWith(path, [&bytes](const Sink& sink) { return sink(bytes.constData(), bytes.size()); });
}

bool WriteWith(const QString& path, const std::function<bool(const Sink& sink)>& fill) {
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk, size limit) shows here; a buffered
    // device would only find out while committing, and can commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const Sink sink = [&file](const char* bytes, qsizetype n) {
        qsizetype done = 0;
        while (done < n) {
            const qint64 wrote = file.write(bytes + done, n - done);
            if (wrote <= 0)
                return false;
            done += wrote;
        }
        return true;
    };
    if (!fill(sink))
        return false; // the destructor throws the temporary file away
    if (!file.commit() || !syncFolderOf(path))
        return false;
    // A write of this target that was killed before its rename left a temporary copy,
    // possibly complete and, for a CSV file, in clear; this one supersedes it.
    RemoveLeftovers(path);
    return true;
}

bool CopyToNew(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool copied = ::fchmod(out, S_IRUSR | S_IWUSR) == 0;
    char buffer[65536];
    while (copied) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        for (ssize_t done = 0; copied && done < got;) {
            const ssize_t wrote = ::write(out, buffer + done, size_t(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            copied = wrote > 0;
            done += wrote;
        }
    }
    copied = copied && ::fsync(out) == 0;
    copied = ::close(out) == 0 && copied;
    ::close(in);
    if (copied && syncFolderOf(to))
        return true;
    ::unlink(target.constData());
    return false;
}

int RemoveLeftovers(const QString& path) {
    const QFileInfo target(path);
    const QString base = target.fileName();
    const QDir folder = target.absoluteDir();
    int removed = 0;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!isTemporaryName(name, base))
            continue;
        const QByteArray native = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        // Not through a link, nothing of another user, nothing anyone else may read: the
        // temporary copies of a save are owner-only regular files.
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            (st.st_mode & 07777) != (S_IRUSR | S_IWUSR))
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    if (removed > 0)
        syncFolderOf(path);
    return removed;
}

bool SyncFolderOf(const QString& path) {
    return syncFolderOf(path);
}

} // namespace SecretFile
