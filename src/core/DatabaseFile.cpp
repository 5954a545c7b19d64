#include "core/DatabaseFile.h"

#include "core/CheckSum.h"
#include "core/Clock.h"
#include "core/DatabaseCipher.h"
#include "core/DatabaseDecoder.h"
#include "core/DatabaseEncoder.h"
#include "core/GlobaleState.h"
#include "core/PrivateFolder.h"
#include "core/QVCrypto.h"
#include "core/RegularFile.h"
#include "core/SecretFile.h"
#include "core/SharedDecodedRecords.h"
#include "core/VaultRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kHeader[] = "FileCheck:";
constexpr qsizetype kHeaderLength = 10;
constexpr char kSectionMark = '\x01';

std::function<void()>& checkErrorNotice() {
    static std::function<void()> notice;
    return notice;
}

std::function<void(const QString&)>& damagedKeptNotice() {
    static std::function<void(const QString&)> notice;
    return notice;
}

// The database that opened with a wrong check sum, until its file has been kept aside:
// what is on disk then is all that is left of the records the load could not read.
QString& damagedOnDisk() {
    static QString path;
    return path;
}

// Keeps the damaged database beside it under a name no earlier copy has; the path of
// the copy, or an empty text when none could be made.
QString keepDamaged(const QString& database) {
    const QString name = Globale::DamagedCopyName(database, Clock::Now());
    // Two copies in the same second (a second run, a clock set back) get a number.
    constexpr int kTries = 100;
    QStringList names{name};
    for (int n = 2; n <= kTries; ++n)
        names.append(name + u'-' + QString::number(n));
    return SecretFile::CopyToNew(database, names);
}

bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

bool sameFileBehindLinks(const QString& a, const QString& b) {
    return SecretFile::FileBehindLinks(a) == SecretFile::FileBehindLinks(b);
}

std::function<bool()>& sharedDatabaseGuard() {
    static std::function<bool()> guard;
    return guard;
}

std::function<void()>& beforeLock() {
    static std::function<void()> hook;
    return hook;
}

// What tells one version of the database file from another: a save puts a new file in
// its place, and a write into the file itself changes its time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The file at path, through links as a save follows them; none when there is none.
std::optional<FileIdentity> identityAt(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

// The database file as this program last read or wrote it, and the DataPath it had.
struct KnownDatabase {
    QString path;
    FileIdentity identity;
};

std::optional<KnownDatabase>& knownDatabase() {
    static std::optional<KnownDatabase> known;
    return known;
}

void rememberDatabase(const std::optional<FileIdentity>& identity) {
    if (identity)
        knownDatabase() = KnownDatabase{Globale::DataPath, *identity};
    else
        knownDatabase().reset();
}

// A save of the database by a program that may share it with a copy it can't see. The
// file it replaces stays locked from the check until the new one is in place, so that
// two copies can't both find it unchanged and then both replace it.
class SharedDatabaseClaim {
public:
    SharedDatabaseClaim() = default;
    SharedDatabaseClaim(const SharedDatabaseClaim&) = delete;
    SharedDatabaseClaim& operator=(const SharedDatabaseClaim&) = delete;
    ~SharedDatabaseClaim() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // False when the save must not go on: another program holds the folder or is saving
    // the file now, or the file is not the one this program last read or wrote.
    bool take(const QString& path) {
        if (!sharedDatabaseGuard()())
            return false;
        // Not blocking: a pipe put in the file's place must not hold the save for ever.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (beforeLock())
            beforeLock()();
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            return false;
        const std::optional<FileIdentity> now = identityAt(path);
        struct stat locked {};
        // Replaced between the open and the lock: the lock guards nothing any more.
        if (m_fd >= 0 && (::fstat(m_fd, &locked) != 0 || !now || identityOf(locked) != *now))
            return false;
        const std::optional<KnownDatabase>& known = knownDatabase();
        // Nothing read yet (the first run): only where there is no database, so that
        // two first runs can't both make one.
        if (!known || known->path != Globale::DataPath)
            return !now || now->size <= kHeaderLength;
        return now == known->identity;
    }

private:
    int m_fd = -1;
};

bool isBlank(const char* p, qsizetype n) {
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return false;
    }
    return true;
}

// A database's content as it streams in: the header section with the check sum, then
// one record element per section. Blank sections are skipped; the check sum is made
// from the kept elements as they arrive, and every batch of elements is handed to the
// record cache, which checks them on the other cores while the file is still read.
class DatabaseContent {
public:
    explicit DatabaseContent(bool decodeAhead = false) : m_decodeAhead(decodeAhead) {}

    // False once the content can't be a database (it doesn't start with the header).
    bool add(const char* p, qsizetype n) {
        while (n > 0) {
            const char* mark = static_cast<const char*>(std::memchr(p, kSectionMark, size_t(n)));
            const qsizetype len = mark ? mark - p : n;
            if (m_header && !addToHeader(p, len, mark != nullptr))
                return false;
            if (!m_header) {
                if (m_carry.isEmpty() && mark)
                    endSection(p, len);
                else
                    m_carry.append(p, len);
                if (mark && !m_carry.isEmpty()) {
                    endSection(m_carry.constData(), m_carry.size());
                    m_carry.clear();
                }
            }
            if (!mark)
                break;
            m_header = false;
            p = mark + 1;
            n -= len + 1;
        }
        return true;
    }

    // True when the whole header was read.
    bool complete() {
        if (m_header && !addToHeader(nullptr, 0, true))
            return false;
        if (!m_carry.isEmpty())
            endSection(m_carry.constData(), m_carry.size());
        m_carry.clear();
        handOver();
        return true;
    }

    bool checkSumMatches() { return m_sum.result() == m_checkSum; }
    QByteArrayList takeRecords() { return std::exchange(m_records, {}); }

private:
    bool addToHeader(const char* p, qsizetype n, bool ends) {
        m_checkSum.append(p, n);
        const qsizetype known = std::min(m_checkSum.size(), kHeaderLength);
        if (std::memcmp(m_checkSum.constData(), kHeader, size_t(known)) != 0)
            return false;
        if (ends && known < kHeaderLength)
            return false;
        if (ends)
            m_checkSum.remove(0, kHeaderLength);
        return true;
    }

    void endSection(const char* p, qsizetype n) {
        if (isBlank(p, n))
            return;
        m_records.append(QByteArray(p, n));
        m_sum.add(p, n);
        if (m_records.size() - m_handedOver >= kDecodeBatch)
            handOver();
    }

    // Hands the elements not handed over yet to the record cache's background checks.
    void handOver() {
        if (!m_decodeAhead || m_handedOver == m_records.size())
            return;
        Globale::DecodeInBackground(m_records.sliced(m_handedOver));
        m_handedOver = m_records.size();
    }

    static constexpr qsizetype kDecodeBatch = 1024;
    const bool m_decodeAhead;
    qsizetype m_handedOver = 0;

    bool m_header = true;
    QByteArray m_checkSum;
    QByteArray m_carry;
    QByteArrayList m_records;
    CheckSum m_sum;
};

// Reads a database piece by piece into content; false when its text is not plain Base64
// (a damaged file), which only the whole-file decoder reads.
bool readStreamed(QFile& file, const QByteArray& key, DatabaseContent& content) {
    const qint64 size = file.size();
    if (key.isEmpty() || size == 0 || size % 4 != 0)
        return false;
    DatabaseDecoder decoder(key, [&content](const char* p, qsizetype n) { return content.add(p, n); });
    for (qint64 done = 0; done < size;) {
        const qsizetype want = qsizetype(std::min<qint64>(DatabaseCipher::kPieceText, size - done));
        qsizetype got = 0;
        while (got < want) {
            const qint64 n = file.read(decoder.text() + got, want - got);
            if (n <= 0)
                return false; // the file changed under us: read it whole
            got += qsizetype(n);
        }
        done += got;
        switch (decoder.decode(got, done == size)) {
        case DatabaseDecoder::Result::Done:
            break;
        case DatabaseDecoder::Result::Stopped:
            return true; // not a database under this key
        case DatabaseDecoder::Result::NotWellFormed:
            return false;
        }
    }
    return true;
}

// False when the file can't be read.
bool readWhole(QFile& file, const QByteArray& key, DatabaseContent& content) {
    if (!file.seek(0))
        return false;
    QByteArray stored = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const QByteArray plain = Globale::DecodeDB(std::move(stored), key);
    content.add(plain.constData(), plain.size());
    return true;
}

} // namespace

namespace Globale {

void SetCheckErrorNotice(std::function<void()> notice) {
    checkErrorNotice() = std::move(notice);
}

void SetSharedDatabaseGuard(std::function<bool()> mayReplace) {
    sharedDatabaseGuard() = std::move(mayReplace);
}

void setBeforeLockForTests(std::function<void()> hook) {
    beforeLock() = std::move(hook);
}

void SetDamagedKeptNotice(std::function<void(const QString&)> notice) {
    damagedKeptNotice() = std::move(notice);
}

QString DamagedCopyName(const QString& databasePath, const QDateTime& now) {
    return databasePath + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

SaveResult SubSave(const QString& path) {
    const QString target = path.isEmpty() ? DataPath : path;
    if (target.isEmpty() || UserPass.isEmpty())
        return SaveResult::Failed;
    const bool replacesDatabase = samePath(target, DataPath);
    // Saves that replace the database, also by a link to it; not backups.
    const bool checked = sharedDatabaseGuard() && (replacesDatabase || sameFileBehindLinks(target, DataPath));
    SharedDatabaseClaim claim;
    if (checked && !claim.take(target))
        return SaveResult::Refused;
    QString kept;
    if (replacesDatabase && !damagedOnDisk().isEmpty() && samePath(target, damagedOnDisk())) {
        // A name that no longer holds a file has lost the damaged one: nothing is left to
        // keep, and the vault written now is a good one.
        if (QFileInfo(target).isFile()) {
            kept = keepDamaged(target);
            if (kept.isEmpty())
                return SaveResult::Failed;
        }
        damagedOnDisk().clear();
    }

    // The check sum heads the file, so it is had first; then the content is enciphered
    // and written piece by piece. An empty list still gets its header, so the file reads
    // back as an empty list instead of being cut to nothing.
    const QByteArray checkSum = QVCrypto::HashOfParts(ListData);
    const bool written = SecretFile::WriteWith(target, [&checkSum](const SecretFile::Sink& sink) {
        DatabaseEncoder encoder(UserPass, sink);
        encoder.append(kHeader, kHeaderLength);
        encoder.append(checkSum);
        for (const QByteArray& e : std::as_const(ListData)) {
            encoder.append(&kSectionMark, 1);
            if (!encoder.append(e))
                return false;
        }
        return encoder.finish();
    });
    // The copy is there whether or not the save went through.
    if (!kept.isEmpty() && damagedKeptNotice())
        damagedKeptNotice()(kept);
    if (!written)
        return SaveResult::Failed;
    if (checked || replacesDatabase)
        rememberDatabase(identityAt(target));
    if (replacesDatabase)
        SaveMain = false;
    return SaveResult::Saved;
}

bool SubOpen(RecordChecks checks) {
    if (DataPath.isEmpty())
        return false;
    // A pipe put at the vault's name would hold the login for ever; it, or anything else
    // but a file, is an unreadable vault.
    QFile file;
    if (!RegularFile::OpenForReading(file, DataPath))
        return false;
    struct stat opened {};
    const bool identified = ::fstat(file.handle(), &opened) == 0;
    // Checks of a list read before are given up. A file that has to be read again whole
    // (a damaged one) has its records checked when they are first asked for.
    DropBackgroundDecodes();
    std::optional<DatabaseContent> content(std::in_place, checks == RecordChecks::WhileReading);
    if (!readStreamed(file, UserPass, *content)) {
        DropBackgroundDecodes();
        content.emplace();
        if (!readWhole(file, UserPass, *content))
            return false;
    }
    if (!content->complete()) {
        DropBackgroundDecodes();
        return false;
    }

    ListData = content->takeRecords();
    PruneDecodedRecords();
    rememberDatabase(identified ? std::optional(identityOf(opened)) : std::nullopt);
    const bool damaged = !content->checkSumMatches();
    damagedOnDisk() = damaged ? DataPath : QString();
    if (damaged && checkErrorNotice())
        checkErrorNotice()();
    return true;
}

bool SubCheckDB() {
    if (DataPath.isEmpty())
        return false;
    const QFileInfo info(DataPath);
    return info.isFile() && info.size() > kHeaderLength;
}

bool SubCreateNewDB() {
    const QString now = QString::number(VaultRecord::NowSeconds());
    const VaultRecord demo{QStringLiteral("TP1"),
                           now,
                           QStringLiteral("Demo"),
                           QStringLiteral("DemoName"),
                           QStringLiteral("tulipQuern"),
                           QStringLiteral("https://www.example.com"),
                           QString()};
    const VaultRecord visa{QStringLiteral("TP2"),
                           now,
                           QStringLiteral("Visa"),
                           QStringLiteral("8056 2097 4318 6092"),
                           QStringLiteral("123"),
                           QStringLiteral("4321"),
                           QString()};
    ListData.clear();
    ListData.append(QVCrypto::Encode(demo.toText(), {}));
    ListData.append(QVCrypto::Encode(visa.toText(), {}));
    PruneDecodedRecords();
    return bool(SubSave());
}

QString DataFolderPath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString tail = QStringLiteral("QuilorSoftware/Corvane");
    return base.isEmpty() ? tail : base + QLatin1Char('/') + tail;
}

std::optional<QString> SubDataFolder() {
    const QString folder = DataFolderPath();
    if (QDir::isRelativePath(folder))
        return std::nullopt;
    const bool existed = QFileInfo(folder).isDir();
    if (!existed && !PrivateFolder::MakePath(folder))
        return std::nullopt;
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    if (!existed)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

} // namespace Globale
