#include "core/localdb/SearchText.h"

#include "core/localdb/Sqlite3DB.h"

#include <QChar>

#include <sqlite3.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace searchtext {
namespace {

// Combining marks that put accents on Latin, Greek and Cyrillic letters. Marks of other
// scripts (kana voicing, Indic vowel signs) change the letter and are kept.
bool isAccentMark(char32_t u)
{
    return (u >= 0x0300 && u <= 0x036F) || (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF)
           || (u >= 0x20D0 && u <= 0x20FF) || (u >= 0xFE20 && u <= 0xFE2F);
}

// Follows canonical decompositions whose other parts are all accents: "é" to "e", "Å" to "A".
char16_t stripAccents(char16_t unit)
{
    // The short i of Cyrillic is a letter of its own, not an accented и.
    if (unit == 0x0419 || unit == 0x0439)
        return unit;
    for (;;) {
        const QChar ch(unit);
        if (ch.isSurrogate() || ch.decompositionTag() != QChar::Canonical)
            return unit;
        const QString parts = ch.decomposition();
        if (parts.isEmpty() || parts.at(0).isSurrogate())
            return unit;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (!isAccentMark(parts.at(i).unicode()))
                return unit;
        }
        unit = parts.at(0).unicode();
    }
}

// Letters without a decomposition that people still type without their stroke.
char16_t plainLetter(char16_t unit)
{
    switch (unit) {
    case 0x00F8: // ø
        return u'o';
    case 0x0111: // đ
        return u'd';
    case 0x0131: // dotless ı
        return u'i';
    case 0x0142: // ł
        return u'l';
    default:
        return unit;
    }
}

// The folded unit of every UTF-16 code unit; 0 for an accent, which folding drops.
// Surrogates stand for themselves: characters outside the BMP are kept as they are.
using FoldTable = std::array<char16_t, 0x10000>;

const FoldTable &foldTable()
{
    static const std::unique_ptr<FoldTable> table = [] {
        auto t = std::make_unique<FoldTable>();
        for (char32_t u = 0; u < 0x10000; ++u) {
            const auto unit = char16_t(u);
            if (isAccentMark(u)) {
                (*t)[u] = 0;
                continue;
            }
            if (QChar(unit).isSurrogate()) {
                (*t)[u] = unit;
                continue;
            }
            char16_t folded = stripAccents(unit);
            folded = QChar(folded).toCaseFolded().unicode();
            folded = plainLetter(stripAccents(folded));
            (*t)[u] = folded;
        }
        (*t)[0] = 0;
        return t;
    }();
    return *table;
}

// Appends the folded form of UTF-8 bytes. Malformed bytes count as U+FFFD.
void foldUtf8(const unsigned char *p, const unsigned char *end, std::u16string &out)
{
    const FoldTable &table = foldTable();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            out.push_back(b >= 'A' && b <= 'Z' ? char16_t(b + ('a' - 'A')) : char16_t(b));
            continue;
        }
        int length = 0;
        char32_t u = 0;
        if ((b & 0xE0) == 0xC0) {
            length = 2;
            u = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            u = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            u = b & 0x07;
        }
        bool valid = length > 0 && end - p >= length;
        for (int i = 1; valid && i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                valid = false;
            else
                u = (u << 6) | (p[i] & 0x3F);
        }
        if (!valid || u > 0x10FFFF) {
            ++p;
            out.push_back(u'\uFFFD');
            continue;
        }
        p += length;
        if (u < 0x10000) {
            if (const char16_t folded = table[u])
                out.push_back(folded);
        } else {
            u -= 0x10000;
            out.push_back(char16_t(0xD800 + (u >> 10)));
            out.push_back(char16_t(0xDC00 + (u & 0x3FF)));
        }
    }
}

void appendDigits(const unsigned char *p, const unsigned char *end, std::string &out)
{
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9')
            out.push_back(char(*p));
    }
}

template<typename Text>
void deleteNeedle(void *needle)
{
    delete static_cast<Text *>(needle);
}

template<typename Text>
using Append = void (*)(const unsigned char *p, const unsigned char *end, Text &out);

// The second argument, prepared once per statement run: SQLite keeps it while the argument
// stays the same (a bound keyword does), so a search of a million rows prepares it once.
// Null for a NULL argument.
template<typename Text, Append<Text> append>
const Text *needleOf(sqlite3_context *context, sqlite3_value *argument, Text &fallback)
{
    if (const auto *kept = static_cast<const Text *>(sqlite3_get_auxdata(context, 1)))
        return kept;
    const auto *raw = sqlite3_value_text(argument);
    if (!raw)
        return nullptr;
    const int bytes = sqlite3_value_bytes(argument);
    auto *needle = new Text;
    append(raw, raw + bytes, *needle);
    sqlite3_set_auxdata(context, 1, needle, &deleteNeedle<Text>);
    if (sqlite3_get_auxdata(context, 1) == needle)
        return needle;
    // SQLite let it go at once (out of memory): this row uses a copy of its own.
    append(raw, raw + bytes, fallback);
    return &fallback;
}

// fn(text, needle): 1 when the prepared text contains the prepared needle; 0 for NULL.
template<typename Text, Append<Text> append>
void containsFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    const auto *text = sqlite3_value_text(argv[0]);
    const int bytes = sqlite3_value_bytes(argv[0]);
    Text fallback;
    const Text *needle = text ? needleOf<Text, append>(context, argv[1], fallback) : nullptr;
    if (!needle) {
        sqlite3_result_int(context, 0);
        return;
    }
    thread_local Text haystack;
    haystack.clear();
    append(text, text + bytes, haystack);
    using View = std::basic_string_view<typename Text::value_type>;
    sqlite3_result_int(context, View(haystack).find(*needle) != View::npos);
}

} // namespace

QString fold(const QString &text)
{
    const FoldTable &table = foldTable();
    QString folded;
    folded.reserve(text.size());
    for (const QChar ch : text) {
        if (const char16_t unit = table[ch.unicode()])
            folded.append(QChar(unit));
    }
    return folded;
}

bool isPhoneNumberLike(const QString &keyword)
{
    bool digit = false;
    for (const QChar ch : keyword) {
        if (ch >= u'0' && ch <= u'9')
            digit = true;
        else if (!QStringView(u" +-./()").contains(ch))
            return false;
    }
    return digit;
}

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9')
            digits.append(ch);
    }
    return digits;
}

void registerFunctions(Sqlite3DB &db)
{
    db.addFunction(kFoldedContains, 2, &containsFunction<std::u16string, foldUtf8>);
    db.addFunction(kDigitsContains, 2, &containsFunction<std::string, appendDigits>);
}

} // namespace searchtext
