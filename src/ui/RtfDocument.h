#pragma once

#include <QString>

class QTextDocument;

// Reads the part of RTF that our licence agreement and help topics are written in
// and turns it into a QTextDocument, since Qt has no RTF reader of its own.
//
// Understood: groups; the font and colour tables; \pard, \ql, \qc, \qr, \qj, \li, \ri,
// \fi, \sb, \sa, \par, \line, \tab; \plain, \b, \i, \ul, \ulnone, \strike, \fs, \f, \cf,
// \super, \sub, \nosupersub; \u with \uc; \'hh in code page 1252; escaped braces and
// backslashes and the usual typographic symbols. Destinations marked \* and those
// that hold no text (style sheet, document information, pictures, ...) are skipped,
// other unknown control words are ignored. Any input is safe: unbalanced braces and
// cut-off escapes give what was readable up to them.
class RtfDocument {
public:
    // Replaces the content of document by the text of rtf. A text that is not RTF (it
    // does not start with "{\rtf") is shown as it is, as plain text. Black and automatic
    // text colours are left unset so the text takes the colour of the widget showing
    // it, which keeps documents written for a white page readable in the dark
    // appearance.
    static void fill(QTextDocument* document, const QString& rtf);

    // The HTML of the document that fill() would make.
    static QString toHtml(const QString& rtf);

    static bool isRtf(const QString& text);
};
