#include "reports/PrintFile.h"

#include "core/SecretFile.h"

#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace {

// A document ends with the offset of its cross-reference table and "%%EOF"; a write cut
// short loses that end, or a piece before it and with it the table's place.
bool holdsWholeDocument(QFile& file) {
    constexpr qint64 kTail = 64;
    const qint64 size = file.size();
    if (!file.seek(std::max<qint64>(0, size - kTail)))
        return false;
    static const QRegularExpression end(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch match = end.match(QString::fromLatin1(file.read(kTail)));
    if (!match.hasMatch())
        return false;
    const qint64 table = match.captured(1).toLongLong();
    return table > 0 && table < size && file.seek(table) && file.read(4) == "xref";
}

} // namespace

PrintFile::PrintFile() = default;

PrintFile::~PrintFile() = default;

bool PrintFile::Prepare(QPrinter& printer) {
    if (printer.outputFileName().isEmpty())
        return true;
    QFileInfo target(printer.outputFileName());
    // Through a link the file it names is replaced, not the link.
    for (int depth = 0; depth < 40 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    if (target.exists() && !target.isFile())
        return true;
    if (target.exists() && !target.isWritable())
        return false;
    m_target = target.absoluteFilePath();
    // A temporary file is made readable and writable by its owner only.
    m_written = std::make_unique<QTemporaryFile>(m_target + QStringLiteral(".XXXXXX"));
    if (!m_written->open())
        return false;
    m_written->close();
    printer.setOutputFileName(m_written->fileName());
    return true;
}

bool PrintFile::Commit() {
    if (!m_written)
        return true;
    QFile file(m_written->fileName());
    if (!file.open(QIODevice::ReadOnly) || !holdsWholeDocument(file) || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_written->setAutoRemove(false);
    // What a print killed before its rename left here holds the same secrets in clear.
    SecretFile::RemoveLeftovers(m_target);
    return SecretFile::SyncFolderOf(m_target);
}
