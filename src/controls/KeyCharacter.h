#pragma once

#include <QString>

class QKeyEvent;

// The one-character key text that the record list, the search field and their holders
// work with: the arrows are characters 28 to 31, Home 1, End 4, Page Up 11, Page Down
// 12, Return 13, Tab 9, Backspace 8, Delete 127, Escape 27 and Space a blank; a letter
// with Ctrl or Meta held is that letter (upper case with Shift); any other key gives its
// own text ("" for keys without one).
namespace KeyCharacter {

// The keypad's Enter. The record list tells it from Return, as code 3; the search field
// gives it the code of Return, since both end a search the same way.
enum class Enter { OwnCode, AsReturn };

QString Of(const QKeyEvent& event, Enter enter);

} // namespace KeyCharacter
