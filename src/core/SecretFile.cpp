#include "core/SecretFile.h"

#include "core/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What follows the target's name in the name of a temporary file of ours; no user names
// a copy like this, so the clean-up of leftovers can't take one of theirs.
const QString& temporaryMark() {
    static const QString mark = QStringLiteral(".corvane-tmp-");
    return mark;
}
constexpr int kRandomPart = 6;

std::function<bool(const QString&)>& folderSyncForTests() {
    static std::function<bool(const QString&)> sync;
    return sync;
}

// The rename that replaced the file is an entry of its folder; only syncing the folder
// makes it last.
bool syncFolderOf(const QString& path) {
    if (folderSyncForTests())
        return folderSyncForTests()(path);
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

bool isAlphanumeric(char16_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The beginning of the names of base's temporary files: base, cut to whole characters
// where the file system's limit of 255 bytes a name leaves no room for the rest.
QString temporaryStem(const QString& base) {
    constexpr qsizetype kNameLimit = 255;
    const qsizetype room = kNameLimit - temporaryMark().size() - kRandomPart;
    QString kept = base;
    while (QFile::encodeName(kept).size() > room) {
        const bool pair = kept.size() >= 2 && kept.back().isLowSurrogate() && kept[kept.size() - 2].isHighSurrogate();
        kept.chop(pair ? 2 : 1);
    }
    return kept + temporaryMark();
}

bool isTemporaryName(const QString& name, const QString& base) {
    const QString stem = temporaryStem(base);
    if (name.size() != stem.size() + kRandomPart || !name.startsWith(stem))
        return false;
    for (qsizetype i = stem.size(); i < name.size(); ++i) {
        if (!isAlphanumeric(name[i].unicode()))
            return false;
    }
    return true;
}

QString drawRandomPart() {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < kRandomPart; ++i)
        part += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet - 1))]);
    return part;
}

SecretFile::SystemCalls withRealCalls(SecretFile::SystemCalls calls) {
    if (!calls.write)
        calls.write = [](int fd, const void* bytes, size_t n) { return ::write(fd, bytes, n); };
    if (!calls.read)
        calls.read = [](int fd, void* bytes, size_t n) { return ::read(fd, bytes, n); };
    if (!calls.fsync)
        calls.fsync = ::fsync;
    if (!calls.close)
        calls.close = ::close;
    if (!calls.randomPart)
        calls.randomPart = drawRandomPart;
    return calls;
}

SecretFile::SystemCalls& systemCalls() {
    static SecretFile::SystemCalls calls = withRealCalls({});
    return calls;
}

// Unbuffered, so a short write (full disk, size limit) shows at once.
bool writeAll(int fd, const char* bytes, qsizetype n) {
    for (qsizetype done = 0; done < n;) {
        const ssize_t wrote = systemCalls().write(fd, bytes + done, size_t(n - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

bool copyAll(int in, int out) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = systemCalls().read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!writeAll(out, buffer, got))
            return false;
    }
}

// Gives from the name to, which must be new. File systems that can't refuse a taken name
// in a rename can still make a second name that must be new.
bool renameToNew(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

namespace SecretFile {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    return WriteWith(path, [&bytes](const Sink& sink) { return sink(bytes.constData(), bytes.size()); });
}

QString FileBehindLinks(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.absoluteFilePath();
}

bool WriteWith(const QString& path, const std::function<bool(const Sink& sink)>& fill) {
    const QString target = FileBehindLinks(path);
    const QFileInfo info(target);
    if (info.isSymLink() || info.isDir() || (info.exists() && !info.isWritable()))
        return false;
    // The rename opens nothing, and what stands at the name itself (a pipe, say) gives way
    // to the file as a damaged file would; what a link leads to, if not a file (a device of
    // the system), is not this program's to replace.
    if (target != QFileInfo(path).absoluteFilePath() && info.exists() && !info.isFile())
        return false;
    const Temporary file = CreateTemporaryFor(target);
    if (file.fd < 0)
        return false;
    const Sink sink = [fd = file.fd](const char* bytes, qsizetype n) { return writeAll(fd, bytes, n); };
    bool written = false;
    try {
        written = fill(sink);
    } catch (...) {
        // Memory running out while the text is made fails the write like a full disk:
        // every caller reports a false write and keeps the changes, while an exception
        // would pass its report by on the way to the event loop.
        written = false;
    }
    written = written && systemCalls().fsync(file.fd) == 0;
    written = systemCalls().close(file.fd) == 0 && written;
    const QByteArray temporary = QFile::encodeName(file.path);
    if (!written || std::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    if (!syncFolderOf(target))
        return false;
    // A write of this target that was killed before its rename left a temporary copy,
    // possibly complete and, for a CSV file, in clear; this one supersedes it.
    RemoveLeftovers(target);
    return true;
}

Temporary CreateTemporaryFor(const QString& target) {
    const QFileInfo file(target);
    const QString stem = file.absoluteDir().filePath(temporaryStem(file.fileName()));
    constexpr int kTries = 100;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const QString path = stem + systemCalls().randomPart();
        const QByteArray native = QFile::encodeName(path);
        const int fd =
            ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {};
        // The umask can only have taken bits away; the owner still needs to write.
        if (::fchmod(fd, S_IRUSR | S_IWUSR) == 0)
            return {fd, path};
        ::close(fd);
        ::unlink(native.constData());
        return {};
    }
    return {};
}

QString CopyToNew(const QString& from, const QStringList& names) {
    const int in = RegularFile::OpenForReading(from);
    if (in < 0)
        return {};
    const Temporary copy = CreateTemporaryFor(from);
    if (copy.fd < 0) {
        ::close(in);
        return {};
    }
    bool copied = copyAll(in, copy.fd) && systemCalls().fsync(copy.fd) == 0;
    copied = systemCalls().close(copy.fd) == 0 && copied;
    ::close(in);
    const QByteArray temporary = QFile::encodeName(copy.path);
    for (qsizetype i = 0; copied && i < names.size(); ++i) {
        const QString& name = names[i];
        const QByteArray native = QFile::encodeName(name);
        if (renameToNew(temporary, native)) {
            if (syncFolderOf(name))
                return name;
            ::unlink(native.constData());
            return {};
        }
        copied = errno == EEXIST;
    }
    ::unlink(temporary.constData());
    return {};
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
        // temporary files of a write are owner-only regular files.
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

void setFolderSyncForTests(std::function<bool(const QString& path)> sync) {
    folderSyncForTests() = std::move(sync);
}

void setSystemCallsForTests(SystemCalls calls) {
    systemCalls() = withRealCalls(std::move(calls));
}

} // namespace SecretFile
