/*
 * Finds a guide file in a folder, reads it whole and cuts it into titled topics. Read ties the
 * steps together: Choose settles on a path, and Cut walks the decoded text section by section,
 * handing each one to topicOf. No state is kept between calls, and a failure at any step gives an
 * empty result instead of an error.
 */
#include "core/HelpFile.h"

#include "core/MarkedSections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace HelpFile {

namespace {

const QString kKey = QStringLiteral("<key>");
const QString kKeyEnd = QStringLiteral("</key>");
const QString kItems = QStringLiteral("<items>");
const QString kItemsEnd = QStringLiteral("</items>");

// One topic from the section text[begin, end) that follows a "<key>".
Topic topicOf(QStringView section) {
    Topic t;
    // Without a "</key>" the title takes the whole section, even an "<items>" part, which is then
    // also cut out as the text.
    const qsizetype keyEnd = section.indexOf(kKeyEnd);
    t.title = (keyEnd < 0 ? section : section.left(keyEnd)).toString();
    const qsizetype items = section.indexOf(kItems);
    if (items >= 0) {
        const qsizetype from = items + kItems.size();
        const qsizetype close = section.indexOf(kItemsEnd, from);
        const qsizetype again = section.indexOf(kItems, from);
        qsizetype to = section.size();
        if (close >= 0)
            to = close;
        // A second "<items>" ends the text when it comes before the "</items>":
        // "<items>b<items>c</items>" gives "b".
        if (again >= 0 && again < to)
            to = again;
        t.text = section.mid(from, to - from).toString();
    }
    return t;
}

} // namespace

QList<Topic> Cut(const QString& text) {
    QList<Topic> topics;
    forEachMarkedSection(text, kKey, [&](qsizetype begin, qsizetype end) {
        topics.append(topicOf(QStringView(text).mid(begin, end - begin)));
    });
    return topics;
}

QString Choose(const QString& folder, const QString& localisedName) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QDir dir(folder);
    for (const QString& name :
         {localisedName, QStringLiteral("help_en.xml"), QStringLiteral("help_fr.xml"), QStringLiteral("help.xml")}) {
        // A name that climbs out of the folder or names a sub-folder is not a help file.
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            continue;
        const QFileInfo file(dir.filePath(name));
        // A folder that bears one of the names is passed over, and the next name is tried.
        if (file.isFile())
            return file.filePath();
    }
    return {};
}

QList<Topic> Read(const QString& folder, const QString& localisedName) {
    const QString path = Choose(folder, localisedName);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Cut(QString::fromUtf8(file.readAll()));
}

} // namespace HelpFile
