/*
 * Supplies the fuzz targets with scratch files and one key text, derived once per process.
 */
#include "FuzzTarget.h"

#include "core/Globale.h"

#include <QFile>

namespace Fuzz {

void writeScratchFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "can't write %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray seedKeyText() {
    static const QByteArray key = Globale::KeyTextOf(QStringLiteral("Fuzzing 1 2 3"));
    return key;
}

} // namespace Fuzz
