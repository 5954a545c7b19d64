#pragma once

#include <QStringView>

// The number a text begins with, read the way each stored format writes its numbers.
// Readers stop at the first character that can't continue the number and never fail:
// a text that begins with no number reads as 0.
namespace LeadingNumber {

// The run of ASCII digits at the very start (no blanks, no sign), as a whole number.
// Numbers too large for 64 bits stop growing at the largest value.
qint64 Whole(QStringView text);

// What follows the digits of a decimal number.
enum class Exponent {
    Read,   // "2e3" is 2000, as the settings file's numbers are read
    Ignore, // "2e3" is 2: the list's number columns take digits and a fraction only
};

// Blanks around, an optional sign, ASCII digits with an optional fraction and, when
// asked, an exponent: "  -12.5kg" is -12.5. A number that is not finite reads as 0.
double Decimal(QStringView text, Exponent exponent = Exponent::Read);

} // namespace LeadingNumber
