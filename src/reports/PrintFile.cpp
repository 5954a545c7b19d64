#include "reports/PrintFile.h"

#include "core/SecretFile.h"

#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>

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

PrintFile::~PrintFile() {
    if (!m_written.isEmpty())
        ::unlink(QFile::encodeName(m_written).constData());
}

bool PrintFile::Prepare(QPrinter& printer) {
    if (printer.outputFileName().isEmpty())
        return true;
    // Through a link the file it names is replaced, not the link.
    const QFileInfo target(SecretFile::FileBehindLinks(printer.outputFileName()));
    if (target.isSymLink() || (target.exists() && (!target.isFile() || !target.isWritable())))
        return false;
    m_target = target.absoluteFilePath();
    const SecretFile::Temporary written = SecretFile::CreateTemporaryFor(m_target);
    if (written.fd < 0)
        return false;
    ::close(written.fd);
    m_written = written.path;
    printer.setOutputFileName(m_written);
    return true;
}

bool PrintFile::Commit() {
    if (m_written.isEmpty())
        return true;
    QFile file(m_written);
    if (!file.open(QIODevice::ReadOnly) || !holdsWholeDocument(file) || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    if (std::rename(QFile::encodeName(m_written).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_written.clear();
    // What a print killed before its rename left here holds the same secrets in clear.
    SecretFile::RemoveLeftovers(m_target);
    // The new file is in place and whole; a folder that can't be synced only leaves it
    // exposed to a power cut, as any file of the user is, and the job itself is done.
    SecretFile::SyncFolderOf(m_target);
    return true;
}
