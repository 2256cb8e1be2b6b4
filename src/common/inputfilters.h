// Key filters for numeric text boxes and the form check of ID-card numbers.
//
// The filters take the character code of a typed key (Backspace 8, Enter 13,
// Ctrl+C 3, Ctrl+V 22, Escape 27, '.' 46, '-' 45, digits 48–57) and the box
// typed in, and return the code to keep or 0 to drop the key. Screens install
// them on a QLineEdit with InstallNumberKeyFilter; keys that type no
// character (arrows, Delete, Home, …) and shortcuts (Ctrl+A, Ctrl+C, …)
// never reach them.
#pragma once

#include <QString>

class QKeyEvent;
class QLineEdit;
class QObject;

// Digits, Backspace, Enter and one decimal point. Any other key shows
// "只能输入数字和小数点"; a second '.' shows "小数点已经存在".
int FilterNumberKey(int keyAscii, const QLineEdit *box);
// Digits, Backspace, Enter, '-' (anywhere, any number of times) and one
// decimal point. Other keys are dropped silently; a second '.' shows
// "小数点已经存在".
int FilterSignedNumberKey(int keyAscii, const QLineEdit *box);

// The form of a mainland ID-card number: 15 or 18 characters, ASCII digits
// but the last, which is a digit, 'x' or 'X'. No check digit, date or region
// is tested.
bool CheckIdCardNo(const QString &idCardNo);

namespace common {

// Whether an 18-character ID-card number's last character is the check
// character of its first seventeen digits (ISO 7064 MOD 11-2). False for any
// text that fails CheckIdCardNo or is 15 characters long.
bool IdCardCheckDigitOk(const QString &idCardNo);

// The character code a key event types, as the filters take it; 0 for a key
// that types no character (navigation and editing keys, function keys, Alt
// or Meta with one of those) and for a shortcut (a key with Ctrl held: select
// all, copy, cut, undo), which the box handles as always; a paste (Ctrl+V,
// Shift+Insert) is Ctrl+V's code 22.
int KeyAsciiOf(const QKeyEvent *event);

enum class NumberKeys { Unsigned, Signed };

// Filters the key presses (and input-method text) typed into `box` through
// FilterNumberKey or FilterSignedNumberKey: a dropped key never reaches the
// box; shortcuts pass; a paste's text is filtered as if typed. The filter
// object is owned by the box.
QObject *InstallNumberKeyFilter(QLineEdit *box, NumberKeys keys = NumberKeys::Unsigned);

} // namespace common
