#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Finding a word in a long text: the search of the main window looks for each typed
// word once in the texts of every record laid end to end, as UTF-8 (half the bytes of
// the same texts in UTF-16, so half the memory to stream through per keystroke).
namespace TextSearch {

// The first position at or after from where needle occurs in text, or -1: what
// text.indexOf(needle, from) gives, found by comparing sixteen positions at a time
// against the needle's first and last bytes.
qsizetype Find(QByteArrayView text, qsizetype from, QByteArrayView needle);

// For a UTF-8 text that is all ASCII (every byte below 128): lower-cases A to Z in place
// and returns true. That is exactly what QString's toCaseFolded and toLower give for such
// a text, without going through UTF-16. Any other text is left as it was (false).
bool FoldAscii(QByteArray& text);
// The same on the n bytes at text.
bool FoldAscii(char* text, qsizetype n);

} // namespace TextSearch
