// Character classes of the text that the library reads (numbers, names,
// dates, scanned values): ASCII only, the same in every locale and for either
// sign of char, unlike <cctype>.
#ifndef YV_BASE_CHAR_CLASSES_H
#define YV_BASE_CHAR_CLASSES_H

namespace chars {

inline bool isDigit(int c) { return c >= '0' && c <= '9'; }
inline bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Blank, tab, newline, carriage return, form feed and vertical tab.
inline bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace chars

#endif
