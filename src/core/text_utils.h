#pragma once

#include <QString>
#include <QStringList>

// Small text procedures used all over the program. Positions count from 1; "trim"
// removes blanks (the space character) at both ends only.
namespace core {

// Every occurrence of find in text replaced by replacement, left to right, exact case;
// inserted text is not searched again. An empty text gives ""; an empty find gives the
// text unchanged.
QString ReplaceText(const QString& text, const QString& find, const QString& replacement);

// The parts of text between occurrences of separator, as many as there are separators
// plus one (a trailing separator gives an empty last part).
QStringList SplitText(const QString& text, const QString& separator);

// The last position at or before start at which find begins in text, 0 when there is
// none; a negative start searches from the end.
int InStrReverse(int start, const QString& text, const QString& find);

// text without its last n characters.
QString CutRight(const QString& text, int n);

// text trimmed, then without leading and trailing carriage-return/line-feed pairs and
// the blanks around them; line breaks inside the text stay.
QString TrimCrLf(const QString& text);

// text cut before its first NUL character, then trimmed.
QString TrimNullChar(const QString& text);

// text without double quotes and apostrophes.
QString RemoveQuotes(const QString& text);

// text with every character other than "0" to "9" removed.
QString GetDigitsOnly(const QString& text);

// Every carriage return replaced by " / ", every line feed removed: the text on one line.
QString ReplaceLineBreaks(const QString& text);

// Removes blanks (only the space character) at both ends.
QString TrimBlanks(const QString& text);

}  // namespace core
