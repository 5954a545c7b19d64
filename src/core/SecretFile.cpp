#include "SecretFile.h"

#include <QSaveFile>

namespace SecretFile {

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk, size limit) shows here; a buffered
    // device would only find out while committing, and can commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false; // the destructor throws the temporary file away
        done += n;
    }
    return file.commit();
}

} // namespace SecretFile
