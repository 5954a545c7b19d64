#pragma once

#include <QList>
#include <QString>

// The user guide's file: which file of the help folder is read, and how its text is cut
// into topics. The file is not read as XML: it is cut at four fixed markers, so a guide
// written as an XML list of titles and RTF texts reads the same as any text that puts
// the markers in that order.
namespace HelpFile {

struct Topic {
    QString title;
    // An RTF document; empty when the topic has no "<items>" part.
    QString text;
    bool operator==(const Topic&) const = default;
};

// Cuts a help text into its topics, in file order. Every "<key>" starts a topic and
// the text before the first one is skipped. A topic's title runs to its first "</key>"
// (the whole piece when there is none); its text runs from its first "<items>" to the
// next "</items>" or "<items>", whichever comes first, or to the end of the piece.
// Nothing is trimmed or decoded.
QList<Topic> Cut(const QString& text);

// The file read from folder: the first that exists of localisedName, "help_en.xml",
// "help_fr.xml" and "help.xml"; empty when none does (or the folder is missing).
QString Choose(const QString& folder, const QString& localisedName);

// The topics of the chosen file, read whole as UTF-8; none when no file was chosen or
// it can't be read.
QList<Topic> Read(const QString& folder, const QString& localisedName);

} // namespace HelpFile
