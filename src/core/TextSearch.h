#pragma once

#include <QStringView>

// Finding a word in a long text: the search of the main window looks for each typed
// word once in the texts of every record laid end to end.
namespace TextSearch {

// The first position at or after from where needle occurs in text, or -1: what
// text.indexOf(needle, from) gives (exact code units, no case folding), found by
// comparing eight positions at a time against the needle's first and last units.
qsizetype Find(QStringView text, qsizetype from, QStringView needle);

} // namespace TextSearch
