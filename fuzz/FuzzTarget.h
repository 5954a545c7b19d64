#pragma once

// What every fuzz target shares: the entry points libFuzzer calls, a check that stops
// the run with a message when a property fails (so libFuzzer and the corpus replay both
// report it as a crash), and a private scratch folder for targets that read files.

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace Fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A folder of this process that lives as long as the process; each fuzzing worker
// gets its own. In memory where the system offers it: a save syncs its file to the
// disk, which would otherwise make a run of a database target crawl.
inline QString scratchPath(const QString& name) {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/corvane-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/corvane-fuzz-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        std::abort();
    }
    return dir.path() + u'/' + name;
}

// Writes bytes to path, replacing what was there; aborts when that fails, since the
// input would then not be what the target reads.
void writeScratchFile(const QString& path, const QByteArray& bytes);

// The key text the seed databases are saved under.
QByteArray seedKeyText();

} // namespace Fuzz
