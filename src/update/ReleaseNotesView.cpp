/*
 * Reads a local page, rewrites its pixel sizes and gives it to the rich-text engine, which gets no
 * further resource.
 */
#include "update/ReleaseNotesView.h"

#include "core/RegularFile.h"

#include <QFile>
#include <QRegularExpression>

ReleaseNotesView::ReleaseNotesView(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
}

bool ReleaseNotesView::LoadFile(const QString& path) {
    QFile file;
    if (!RegularFile::OpenForReading(file, path)) {
        clear();
        return false;
    }
    setHtml(Normalised(QString::fromUtf8(file.readAll())));
    return true;
}

QString ReleaseNotesView::Normalised(const QString& html) {
    // Only all-zero decimals match: "18.00px" becomes "18px", while "18.5px" stays as written.
    static const QRegularExpression decimalPixels(QStringLiteral("(\\d+)\\.0+px"));
    QString text = html;
    return text.replace(decimalPixels, QStringLiteral("\\1px"));
}

// Replaces QTextBrowser's own lookup, which would read local files.
QVariant ReleaseNotesView::loadResource(int, const QUrl&) {
    return {};
}
