#pragma once

#include <QString>

class Sqlite3DB;

// How the search box compares what people type with what is stored: accents and case do not
// matter ("adrian" finds "Adrián"), and a number finds a phone number however it is punctuated
// ("3899482" finds "019-389-9482"). Nothing typed is a wildcard.
namespace searchtext {

// The text with letters case-folded and accents (combining marks of Latin, Greek and Cyrillic
// letters) removed; other characters are kept. Hangul, kana and other scripts whose
// decompositions change the letter are left as they are.
[[nodiscard]] QString fold(const QString &text);

// True when the keyword looks like a phone number: at least one digit and otherwise only the
// punctuation people put in numbers (spaces, + - . / and parentheses).
[[nodiscard]] bool isPhoneNumberLike(const QString &keyword);
// The ASCII digits of the text, in order.
[[nodiscard]] QString digitsOf(const QString &text);

// SQL functions of the connection, for searches:
//   qcp_folded_contains(text, keyword): 1 when fold(text) contains fold(keyword), else 0;
//   qcp_digits_contains(text, digits): 1 when the digits of text contain those of digits.
// NULL text is 0. Registered on every connection a LocalDb opens; they are used only in
// queries, never in the schema, so files stay readable by any SQLite program.
inline constexpr const char *kFoldedContains = "qcp_folded_contains";
inline constexpr const char *kDigitsContains = "qcp_digits_contains";
void registerFunctions(Sqlite3DB &db);

} // namespace searchtext
