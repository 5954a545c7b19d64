#include "SecretFile.h"

#include <QSaveFile>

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
    return file.commit();
}

} // namespace SecretFile
