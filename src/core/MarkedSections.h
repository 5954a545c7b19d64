#pragma once

#include <QtGlobal>

// Visits the sections of text that follow each occurrence of marker: a section runs from just
// after one marker to the next one or to the end of the text, and what stands before the
// first marker belongs to no section. visit(begin, end) receives each section's bounds in
// text. The help file's topics and the update feed's releases are cut this way. An empty
// marker marks nothing.
template <typename Text, typename Marker, typename Visit>
void forEachMarkedSection(const Text& text, const Marker& marker, Visit&& visit) {
    if (marker.isEmpty())
        return;
    qsizetype at = text.indexOf(marker);
    while (at >= 0) {
        const qsizetype begin = at + marker.size();
        const qsizetype next = text.indexOf(marker, begin);
        visit(begin, next < 0 ? text.size() : next);
        at = next;
    }
}
