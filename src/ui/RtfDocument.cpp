/*
 * Reads RTF in a single pass and rebuilds it through a QTextCursor as the blocks and formatted
 * runs of a QTextDocument. The main loop sends braces, control words and plain characters to their
 * handlers, which share a stack of group states: an opening brace copies the top state, a closing
 * one drops it. The top state's destination decides whether a character becomes text, part of a
 * font name, a colour separator or nothing. Text gathers in a pending run until its format
 * changes, and paragraph formats are applied when a paragraph ends. The entry points first check
 * for the RTF signature and treat other input as plain text.
 */
#include "ui/RtfDocument.h"

#include "core/HexDigit.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Code page 1252 differs from Latin-1 only in 0x80-0x9F; its five unassigned bytes
// keep their C1 codes, as Windows does.
char16_t fromCodePage1252(unsigned char byte) {
    static constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Byte 0x80 takes entry 0 and 0x9F entry 31; a byte outside that range, such as 0xE9, is its
    // own code point.
    return byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : char16_t(byte);
}

// QChar::isLetter would accept accented letters too and pull them into a control word: in \bé the
// word must end at b and leave é as text.
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The parameter parser subtracts '0' from what passes here, so digits of other scripts must stay
// out.
bool isAsciiDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Destinations whose text is never shown: document information, styles, pictures,
// headers and the like.
const QSet<QString>& skippedDestinations() {
    static const QSet<QString> names = [] {
        const QStringList list =
            QStringLiteral("stylesheet info pict object header headerl headerr headerf footer footerl footerr "
                           "footerf footnote annotation listtable revtbl rsidtbl listoverridetable filetbl fldinst "
                           "xe tc nonshppict shpinst generator themedata colorschememapping author operator title "
                           "subject keywords comment doccomm company creatim revtim printim buptim bkmkstart bkmkend "
                           "latentstyles")
                .split(QLatin1Char(' '));
        return QSet<QString>(list.begin(), list.end());
    }();
    return names;
}

// Control words that stand for one character.
const QHash<QString, char16_t>& symbolWords() {
    // 0x2028 breaks the line inside the same text block, so \line doesn't end the paragraph as
    // \par does. Table cells become tabs, and \row ends the paragraph, which leaves one line of
    // text for each row.
    static const QHash<QString, char16_t> symbols = {
        {QStringLiteral("line"), 0x2028},      {QStringLiteral("tab"), u'\t'},
        {QStringLiteral("cell"), u'\t'},       {QStringLiteral("emdash"), 0x2014},
        {QStringLiteral("endash"), 0x2013},    {QStringLiteral("bullet"), 0x2022},
        {QStringLiteral("lquote"), 0x2018},    {QStringLiteral("rquote"), 0x2019},
        {QStringLiteral("ldblquote"), 0x201C}, {QStringLiteral("rdblquote"), 0x201D},
        {QStringLiteral("emspace"), 0x2003},   {QStringLiteral("enspace"), 0x2002},
        {QStringLiteral("qmspace"), 0x2005}};
    return symbols;
}

// Where emitted characters go. Nested groups inherit it with the copied state, so everything
// inside a skipped group is skipped too.
enum class Destination { Text, FontTable, ColourTable, Skip };

// The defaults here are what \plain goes back to.
struct CharacterState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 0; // 0: the widget's size
    int font = -1;      // -1: the document's default font
    // Index into the colour table. An index without an entry, or an entry without components,
    // leaves the text colour unset.
    int colour = 0;
    int vertical = 0; // -1 subscript, 1 superscript
};

// The defaults are what \pard goes back to. Lengths stay in twips, possibly negative, until
// blockFormat() converts them.
struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstLineTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
};

struct GroupState {
    CharacterState characters;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    int fallbackLength = 1; // \uc: characters that follow a \u for readers without Unicode
};

// Deeper groups are still matched brace for brace, but share the state of the deepest
// kept one, so a flood of braces costs no memory.
constexpr int maxKeptDepth = 200;
// Twips and half-points beyond this are nonsense; the cap also keeps the sums in range.
constexpr int maxParameter = 1000000;

// One reader serves one text: run() doesn't reset the position, the tables or the pending run, so
// it may be called only once.
class RtfReader {
public:
    RtfReader(QTextDocument* document, const QString& rtf) : text(rtf), cursor(document) {}

    void run() {
        // The state below the document's own group. closeGroup() leaves it in place, so state() is
        // valid even after stray closing braces.
        stack.push_back(GroupState());
        const qsizetype n = text.size();
        // Each branch steps past its character before calling a handler, so the handlers start at
        // the next unread one and the loop always advances.
        while (pos < n) {
            const QChar c = text.at(pos);
            if (c == QLatin1Char('{')) {
                ++pos;
                openGroup();
            } else if (c == QLatin1Char('}')) {
                ++pos;
                closeGroup();
            } else if (c == QLatin1Char('\\')) {
                ++pos;
                readControl();
            } else {
                ++pos;
                readPlainCharacter(c);
            }
        }
        finish();
    }

private:
    GroupState& state() { return stack.back(); }

    void openGroup() {
        fallbackToSkip = 0;
        groupJustOpened = true;
        if (stack.size() >= maxKeptDepth) {
            ++overflowDepth;
            return;
        }
        stack.push_back(stack.back());
    }

    void closeGroup() {
        fallbackToSkip = 0;
        groupJustOpened = false;
        // Openings that were only counted are closed first. With 203 nested groups the stack holds
        // the base state and 199 groups, and the first 4 closing braces only bring the count back
        // to 0.
        if (overflowDepth > 0) {
            --overflowDepth;
            return;
        }
        // Keeps a font name that was not ended by a semicolon.
        if (state().destination == Destination::FontTable)
            commitFontName();
        // The document's last paragraph may have no mark of its own; it keeps the
        // properties it had when the document's group closed.
        if (stack.size() == 2)
            documentEndParagraph = state().paragraph;
        // A stray closing brace at the outermost level is ignored.
        if (stack.size() > 1)
            stack.pop_back();
    }

    void readPlainCharacter(QChar c) {
        groupJustOpened = false;
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n')
            return;
        if (fallbackToSkip > 0) {
            --fallbackToSkip;
            return;
        }
        if (u == '\t')
            emitCharacter(u'\t');
        else if (u >= 0x20)
            emitCharacter(u);
    }

    void readControl() {
        const bool atGroupStart = groupJustOpened;
        groupJustOpened = false;
        if (pos >= text.size())
            return;
        const QChar c = text.at(pos);
        if (isAsciiLetter(c)) {
            fallbackToSkip = 0;
            readControlWord(atGroupStart);
            return;
        }
        ++pos;
        if (c == QLatin1Char('\'')) {
            readHexEscape();
            return;
        }
        fallbackToSkip = 0;
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            emitCharacter(c.unicode());
            break;
        case '~':
            emitCharacter(0x00A0);
            break;
        case '_':
            emitCharacter(0x2011);
            break;
        case '*':
            state().destination = Destination::Skip;
            break;
        // A backslash before a line break means \par. With CR LF the CR ends the paragraph and the
        // LF is then dropped as a bare line break.
        case '\r':
        case '\n':
            endParagraph();
            break;
        default: // \- (optional hyphen), \: and the others show nothing
            break;
        }
    }

    void readHexEscape() {
        int value = 0;
        int digits = 0;
        while (digits < 2 && pos < text.size() && hexDigitValue(text.at(pos).unicode()) >= 0) {
            // In \'e9 the digits give 14 * 16 + 9 = 233, which is é.
            value = value * 16 + hexDigitValue(text.at(pos).unicode());
            ++pos;
            ++digits;
        }
        if (digits < 2)
            return; // a cut-off or malformed escape shows nothing
        if (fallbackToSkip > 0) {
            --fallbackToSkip;
            return;
        }
        const char16_t u = fromCodePage1252(static_cast<unsigned char>(value));
        if (u == '\t' || u >= 0x20)
            emitCharacter(u);
    }

    void readControlWord(bool atGroupStart) {
        const qsizetype start = pos;
        while (pos < text.size() && isAsciiLetter(text.at(pos)))
            ++pos;
        const QString word = text.mid(start, pos - start);

        std::optional<int> parameter;
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the text as
        // a hyphen.
        if (pos + 1 < text.size() && text.at(pos) == QLatin1Char('-') && isAsciiDigit(text.at(pos + 1))) {
            negative = true;
            ++pos;
        }
        if (pos < text.size() && isAsciiDigit(text.at(pos))) {
            long long value = 0;
            while (pos < text.size() && isAsciiDigit(text.at(pos))) {
                // Capping after each digit means that no run of digits, however long, can
                // overflow: 999999 followed by 9 gives 9999999, cut to 1000000.
                value = std::min<long long>(value * 10 + (text.at(pos).unicode() - '0'), maxParameter);
                ++pos;
            }
            parameter = int(negative ? -value : value);
        }
        // One space only ends the control word and isn't shown; a second one is text.
        if (pos < text.size() && text.at(pos) == QLatin1Char(' '))
            ++pos;

        applyControlWord(word, parameter, atGroupStart);
    }

    void applyControlWord(const QString& word, std::optional<int> parameter, bool atGroupStart) {
        // A word without a number counts as switched on: \b gives 1 and bold, \b0 gives 0 and ends
        // it.
        const int value = parameter.value_or(1);
        // Both references point into the top of the stack. They stay valid because nothing called
        // from here opens or closes a group.
        CharacterState& chars = state().characters;
        ParagraphState& para = state().paragraph;

        if (word == QLatin1String("fonttbl")) {
            state().destination = Destination::FontTable;
        } else if (word == QLatin1String("colortbl")) {
            state().destination = Destination::ColourTable;
            colours.clear();
            pendingColour = QColor(0, 0, 0);
            colourHasComponent = false;
        } else if (atGroupStart && skippedDestinations().contains(word)) {
            // Names such as title or comment count only as the first word of a group. The skip
            // ends when the group's closing brace drops this state.
            state().destination = Destination::Skip;
        } else if (word == QLatin1String("u")) {
            if (!parameter)
                return;
            // The number is a signed 16-bit value, so codes above 32767 come as negatives: -3913 +
            // 65536 = 61623, or 0xF0B7.
            const int code = *parameter < 0 ? *parameter + 65536 : *parameter;
            if (code >= 0x20 && code <= 0xFFFF)
                emitCharacter(char16_t(code));
            // Set even when the code itself was not shown, since its replacement characters follow
            // all the same.
            fallbackToSkip = state().fallbackLength;
        } else if (word == QLatin1String("uc")) {
            state().fallbackLength = std::clamp(value, 0, 16);
        } else if (state().destination == Destination::FontTable) {
            if (word == QLatin1String("f")) {
                // Stores the previous font's name under its own number before the number changes.
                commitFontName();
                fontNumber = value;
            }
        } else if (state().destination == Destination::ColourTable) {
            const int component = std::clamp(value, 0, 255);
            if (word == QLatin1String("red"))
                pendingColour.setRed(component);
            else if (word == QLatin1String("green"))
                pendingColour.setGreen(component);
            else if (word == QLatin1String("blue"))
                pendingColour.setBlue(component);
            else
                return;
            // Marks the entry as a real colour; other words return above and leave it automatic.
            colourHasComponent = true;
        } else if (word == QLatin1String("par") || word == QLatin1String("page") || word == QLatin1String("sect") ||
                   word == QLatin1String("row")) {
            endParagraph();
        } else if (symbolWords().contains(word)) {
            emitCharacter(symbolWords().value(word));
        } else if (word == QLatin1String("pard")) {
            para = ParagraphState();
        } else if (word == QLatin1String("ql")) {
            para.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("qc")) {
            para.alignment = Qt::AlignHCenter;
        } else if (word == QLatin1String("qr")) {
            para.alignment = Qt::AlignRight;
        } else if (word == QLatin1String("qj")) {
            para.alignment = Qt::AlignJustify;
        } else if (word == QLatin1String("li")) {
            para.leftTwips = value;
        } else if (word == QLatin1String("ri")) {
            para.rightTwips = value;
        } else if (word == QLatin1String("fi")) {
            para.firstLineTwips = value;
        } else if (word == QLatin1String("sb")) {
            para.beforeTwips = value;
        } else if (word == QLatin1String("sa")) {
            para.afterTwips = value;
        } else if (word == QLatin1String("plain")) {
            chars = CharacterState();
        } else if (word == QLatin1String("b")) {
            chars.bold = value != 0;
        } else if (word == QLatin1String("i")) {
            chars.italic = value != 0;
        } else if (word == QLatin1String("ul")) {
            chars.underline = value != 0;
        } else if (word == QLatin1String("ulnone")) {
            chars.underline = false;
        } else if (word == QLatin1String("strike")) {
            chars.strike = value != 0;
        } else if (word == QLatin1String("fs")) {
            // \fs0 goes back to the widget's size, and \fs without a number means 24 half-points.
            chars.halfPoints = std::clamp(parameter.value_or(24), 0, 2000);
        } else if (word == QLatin1String("f")) {
            chars.font = value;
        } else if (word == QLatin1String("deff")) {
            defaultFont = value;
        } else if (word == QLatin1String("cf")) {
            chars.colour = value;
        } else if (word == QLatin1String("super")) {
            chars.vertical = 1;
        } else if (word == QLatin1String("sub")) {
            chars.vertical = -1;
        } else if (word == QLatin1String("nosupersub")) {
            chars.vertical = 0;
        }
        // Every other control word is formatting we do without.
    }

    void emitCharacter(char16_t u) {
        switch (state().destination) {
        case Destination::Text:
            // The run collected so far goes out in its own format before a character in a new one
            // starts the next run.
            if (!pending.isEmpty() && currentFormat() != pendingFormat)
                flush();
            if (pending.isEmpty())
                pendingFormat = currentFormat();
            pending.append(QChar(u));
            break;
        case Destination::FontTable:
            if (u == ';')
                commitFontName();
            else
                fontName.append(QChar(u));
            break;
        case Destination::ColourTable:
            if (u == ';') {
                // An entry without components stays in the list as empty, which keeps the
                // numbering right: in \colortbl;\red255\green0\blue0; entry 0 is automatic and
                // \cf1 is red.
                colours.append(colourHasComponent ? std::optional<QColor>(pendingColour) : std::nullopt);
                pendingColour = QColor(0, 0, 0);
                colourHasComponent = false;
            }
            break;
        case Destination::Skip:
            break;
        }
    }

    // Called at a semicolon, at the next \f and at the end of a group. The name is cleared each
    // time, so a repeated call finds it empty and stores nothing. A name that comes before any \f
    // is dropped.
    void commitFontName() {
        const QString name = fontName.trimmed();
        if (fontNumber >= 0 && !name.isEmpty())
            fonts.insert(fontNumber, name);
        fontName.clear();
    }

    QTextCharFormat currentFormat() const {
        const CharacterState& chars = stack.back().characters;
        QTextCharFormat format;
        if (chars.bold)
            format.setFontWeight(QFont::Bold);
        if (chars.italic)
            format.setFontItalic(true);
        if (chars.underline)
            format.setFontUnderline(true);
        if (chars.strike)
            format.setFontStrikeOut(true);
        // A size of n points is n pixels throughout the program.
        if (chars.halfPoints > 0)
            format.setProperty(QTextFormat::FontPixelSize, std::max(1, (chars.halfPoints + 1) / 2));
        // Fonts are looked up when text is formatted, so \deff may come before the font table. A
        // number with no entry leaves the family unset.
        const QString family = fonts.value(chars.font >= 0 ? chars.font : defaultFont);
        if (!family.isEmpty())
            format.setFontFamilies(QStringList{family});
        if (chars.colour >= 0 && chars.colour < colours.size() && colours.at(chars.colour)) {
            const QColor colour = *colours.at(chars.colour);
            if (colour != QColor(Qt::black))
                format.setForeground(colour);
        }
        if (chars.vertical != 0)
            format.setVerticalAlignment(chars.vertical > 0 ? QTextCharFormat::AlignSuperScript
                                                           : QTextCharFormat::AlignSubScript);
        return format;
    }

    QTextBlockFormat blockFormat(const ParagraphState& para) const {
        QTextBlockFormat format;
        format.setAlignment(para.alignment);
        // Twips are twentieths of a point, and a point is a pixel here.
        format.setLeftMargin(std::max(0, para.leftTwips) / 20.0);
        format.setRightMargin(std::max(0, para.rightTwips) / 20.0);
        // Not held at 0 like the margins, since a hanging indent is negative: \li360\fi-360 gives
        // a margin of 18 and an indent of -18, so the first line starts at the edge.
        format.setTextIndent(para.firstLineTwips / 20.0);
        format.setTopMargin(std::max(0, para.beforeTwips) / 20.0);
        format.setBottomMargin(std::max(0, para.afterTwips) / 20.0);
        return format;
    }

    void flush() {
        if (pending.isEmpty())
            return;
        cursor.insertText(pending, pendingFormat);
        pending.clear();
    }

    // RTF gives a paragraph the properties in force at its end, so the block takes its
    // format only now.
    void closeBlock(const ParagraphState& para) {
        // The pending run belongs to this block and must be in it before its length is tested.
        flush();
        cursor.setBlockFormat(blockFormat(para));
        // An empty paragraph is as tall as the text around it.
        if (cursor.block().length() <= 1)
            cursor.setBlockCharFormat(currentFormat());
    }

    void endParagraph() {
        // A backslash with a line break reaches this from the tables and skipped groups too, where
        // it must not split the text.
        if (state().destination != Destination::Text)
            return;
        closeBlock(state().paragraph);
        // The new block starts with a copy of this one's format; closeBlock() replaces it when
        // that paragraph ends.
        cursor.insertBlock();
        blockOpenedByParagraphMark = true;
    }

    void finish() {
        flush();
        // A block's length includes its separator, so 1 means empty. In {\rtf1 a\par} the block
        // after a is removed; in {\rtf1 a\par b} the last block has length 2 and is closed
        // normally.
        const bool trailingEmptyBlock = blockOpenedByParagraphMark && cursor.block().length() <= 1;
        if (trailingEmptyBlock) {
            // The mark that ended the last paragraph does not start another one.
            cursor.deletePreviousChar();
        } else {
            // A group still open means that the text was cut off, so the innermost state counts.
            // Otherwise the document's group has already been dropped and its saved properties are
            // used.
            closeBlock(stack.size() > 1 ? state().paragraph : documentEndParagraph.value_or(state().paragraph));
        }
    }

    // A reference, not a copy: the string must outlive the reader.
    const QString& text;
    qsizetype pos = 0;
    QTextCursor cursor;

    std::vector<GroupState> stack;
    int overflowDepth = 0;
    bool groupJustOpened = false;
    int fallbackToSkip = 0;

    QString pending;
    QTextCharFormat pendingFormat;
    // Set at the first paragraph mark and not cleared again. Without it finish() would take the
    // sole block of an empty document for a leftover one.
    bool blockOpenedByParagraphMark = false;
    std::optional<ParagraphState> documentEndParagraph;

    QHash<int, QString> fonts;
    int defaultFont = 0;
    int fontNumber = -1;
    QString fontName;

    QList<std::optional<QColor>> colours;
    QColor pendingColour = QColor(0, 0, 0);
    bool colourHasComponent = false;
};

} // namespace

bool RtfDocument::isRtf(const QString& text) {
    // White space before the signature is allowed, and the version digit isn't checked, so both
    // {\rtf1 and a bare {\rtf pass.
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

void RtfDocument::fill(QTextDocument* document, const QString& rtf) {
    if (!document)
        return;
    if (!isRtf(rtf)) {
        document->setPlainText(rtf);
        return;
    }
    // The reader only inserts, so the old content has to go first.
    document->clear();
    RtfReader reader(document, rtf);
    reader.run();
}

QString RtfDocument::toHtml(const QString& rtf) {
    QTextDocument document;
    // Text that isn't RTF passes through here as well and comes out as the HTML of a plain text
    // document.
    fill(&document, rtf);
    return document.toHtml();
}
