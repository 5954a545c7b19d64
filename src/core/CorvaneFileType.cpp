/*
 * Keeps three file types in one function-local array and turns a text of type names into a
 * dialog's filter list. The accessors return references into that array by fixed position, so the
 * order in which _Initialize fills the slots must match them.
 */
#include "core/CorvaneFileType.h"

#include <QStringList>

#include <array>

namespace CorvaneFileType {

namespace {

std::array<FileType, 3>& types() {
    static std::array<FileType, 3> stored;
    return stored;
}

} // namespace

void _Initialize() {
    auto& t = types();
    t[0] = FileType{QStringLiteral("QV Corvane Data"), QStringLiteral(".corvanedata"), {}, {}, {}, {}, false};
    t[1] = FileType{QStringLiteral("QV Backup"), QStringLiteral(".bak"), {}, {}, {}, {}, true};
    t[2] = FileType{QStringLiteral("CSV"), QStringLiteral(".csv"), QStringLiteral("TEXT"), {}, {}, {}, true};
}

const FileType& QVCorvane() {
    return types()[0];
}

const FileType& QVBackup() {
    return types()[1];
}

const FileType& CSV() {
    return types()[2];
}

QString All() {
    return QStringLiteral("QV Corvane Data;QV Backup;CSV;");
}

DialogFilter DialogFilterOf(const QString& filterText) {
    DialogFilter out;
    QStringList lines;
    for (const QString& name : filterText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        for (const FileType& t : types()) {
            if (t.Name.isEmpty() || t.Name != name)
                continue;
            lines << QStringLiteral("%1 (*%2)").arg(t.Name, t.Extensions);
            // Filters follow the order of the names, and the first match alone sets the suffix:
            // "CSV;QV Backup;" gives "CSV (*.csv);;QV Backup (*.bak)" and "csv".
            if (out.defaultSuffix.isEmpty())
                out.defaultSuffix = t.Extensions.mid(1);
        }
    }
    out.filters = lines.join(QStringLiteral(";;"));
    return out;
}

} // namespace CorvaneFileType
