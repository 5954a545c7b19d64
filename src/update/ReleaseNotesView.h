#pragma once

#include <QTextBrowser>

// Shows the release-notes page: a local HTML file rendered by Qt's rich text. It loads
// nothing else: no picture, style sheet or page named in the notes is fetched, from
// the network or from the disk, and a click on a link goes nowhere.
class ReleaseNotesView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ReleaseNotesView(QWidget* parent = nullptr);

    // Shows the page in file; false when it is no file or can't be read (the view is then
    // empty).
    bool LoadFile(const QString& path);
    // The page as given to the rich-text engine: sizes written "18.0px", which the
    // engine ignores, become "18px".
    static QString Normalised(const QString& html);

    QVariant loadResource(int type, const QUrl& name) override;
};
