/*
 * Translates between the program's label codes and the lower-case TYPE words of vCard properties,
 * in both directions. The writing functions map a code to words through fixed switches or lazily
 * built function-local tables. The reading functions take one property's already lower-cased words
 * and pick a code by a fixed order of precedence. Codes written by a writing function are meant to
 * read back to the same code. standardLabelCode matches wrapped "_$!<...>!$_" labels against the
 * shared label tables of Labels.h instead.
 */
#include "files/export/VCardTypes.h"

#include "core/model/EntityType.h"
#include "core/model/Labels.h"

#include <QHash>

namespace vcardtypes {

namespace {

using Words = QHash<int, QByteArray>;

// Some values hold two comma-separated words (code 4 is written "work,fax"). codeOfWord compares
// whole values with single words, so such entries can never match on reading; phoneCode only
// searches this table for "x-" words.
const Words &phoneWords()
{
    static const Words words{{1, "home,voice"},  {2, "cell"},         {3, "work,voice"},   {4, "work,fax"},
                             {5, "home,fax"},    {6, "pager"},        {8, "x-callback"},   {9, "car"},
                             {10, "x-company-main"}, {11, "isdn"},    {12, "main"},        {13, "fax"},
                             {14, "x-radio"},    {15, "x-telex"},     {16, "textphone"},   {17, "work,cell"},
                             {18, "work,pager"}, {19, "x-assistant"}, {20, "x-mms"},       {0, "other"}};
    return words;
}

// Codes missing from this table give an empty array in imProtocolType, and a word missing from it
// gives -1 in imProtocolCode.
const Words &protocolWords()
{
    static const Words words{{1, "aim"},        {2, "msn"}, {3, "yahoo"},      {4, "skype"},
                             {5, "qq"},         {6, "googletalk"}, {7, "icq"}, {8, "jabber"},
                             {9, "netmetting"}, {10, "gadugadu"}, {11, "facebook"}};
    return words;
}

const Words &relationWords()
{
    static const Words words{{1, "assistant"}, {2, "brother"}, {3, "child"},    {4, "dompartner"}, {5, "father"},
                             {6, "friend"},    {7, "manager"}, {8, "mother"},   {9, "parent"},     {10, "partner"},
                             {11, "ref"},      {12, "relative"}, {13, "sister"}, {14, "spouse"}};
    return words;
}

const Words &websiteWords()
{
    static const Words words{{1, "homepage"}, {2, "blog"}, {3, "profile"}, {4, "home"}, {5, "work"}, {6, "ftp"}};
    return words;
}

// Walks the property's few words, not the table: this runs for every TEL of every card.
int codeOfWord(const Words &words, const TypeWords &types, int otherwise)
{
    // The first property word that equals any table value decides, in the property's word order.
    // For example, {"x-foo", "blog"} against websiteWords gives 2, and no match returns the
    // caller's fallback.
    for (const QByteArray &type : types) {
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            if (it.value() == type)
                return it.key();
        }
    }
    return otherwise;
}

// Drops every whitespace character and lower-cases the rest, so "Home Fax" and "homefax" compare
// equal.
QString squeezed(const QString &word)
{
    QString out;
    for (const QChar c : word) {
        if (!c.isSpace())
            out.append(c.toLower());
    }
    return out;
}

} // namespace

// Any code not in the table, such as 7 or a negative code, gives an empty array, so the caller
// writes no TYPE.
QByteArray phoneTypes(int code)
{
    return phoneWords().value(code);
}

// Every result carries "internet". A code outside the four known ones still gets that word alone,
// and reading it back gives 1.
QByteArray emailTypes(int code)
{
    switch (code) {
    case 1:
        return "internet,home";
    case 2:
        return "internet,work";
    case 4:
        return "internet,cell";
    case 0:
        return "internet,other";
    default:
        return "internet";
    }
}

QByteArray imProtocolType(int code)
{
    return protocolWords().value(code);
}

// Empty for unknown codes, unlike emailTypes, which always has a word.
QByteArray imTypeWord(int code)
{
    switch (code) {
    case 1:
        return "home";
    case 2:
        return "work";
    case 0:
        return "other";
    default:
        return {};
    }
}

QByteArray relationType(int code)
{
    return relationWords().value(code);
}

// Every code but 1 and 2, including 0, is written as "intl". postalCode reads that back as 0
// because "intl" is neither home nor work.
QByteArray postalType(int code)
{
    switch (code) {
    case 1:
        return "home";
    case 2:
        return "work";
    default:
        return "intl";
    }
}

// Unknown codes, 0 included, fall back to "other", which websiteCode reads back as 0 since "other"
// is not in the table.
QByteArray websiteType(int code)
{
    return websiteWords().value(code, "other");
}

// Only "x-" words are looked up in the table, so extension words such as "x-assistant" (19) win
// over any plain word the card also carries.
int phoneCode(const TypeWords &types)
{
    for (const QByteArray &type : types) {
        if (!type.startsWith("x-"))
            continue;
        for (auto it = phoneWords().cbegin(); it != phoneWords().cend(); ++it) {
            if (it.value() == type)
                return it.key();
        }
    }
    // Kinds are tried in order: fax, pager, cell, main, car, isdn, textphone, then plain home or
    // work. {"work","fax"} gives 4, {"home","work","fax"} gives 5, and {"voice"} alone falls
    // through to 2.
    const bool home = types.contains("home");
    const bool work = types.contains("work");
    if (types.contains("fax"))
        return home ? 5 : work ? 4 : 13;
    if (types.contains("pager"))
        return work ? 18 : 6;
    if (types.contains("cell") || types.contains("mobile") || types.contains("iphone"))
        return work ? 17 : 2;
    if (types.contains("main"))
        return 12;
    if (types.contains("car"))
        return 9;
    if (types.contains("isdn"))
        return 11;
    if (types.contains("textphone"))
        return 16;
    if (home)
        return 1;
    if (work)
        return 3;
    if (types.contains("other"))
        return 0;
    // Phones without a kind are mostly mobiles nowadays.
    return 2;
}

// "work" wins over "home". A property with only "internet" gets 1, and the "internet,other" that
// emailTypes writes for 0 reads back as 0.
int emailCode(const TypeWords &types)
{
    if (types.contains("work"))
        return 2;
    if (types.contains("home"))
        return 1;
    if (types.contains("cell") || types.contains("mobile"))
        return 4;
    if (types.contains("other"))
        return 0;
    return 1;
}

int imProtocolCode(const TypeWords &types)
{
    return codeOfWord(protocolWords(), types, -1);
}

// Home is the default, so an IM property with no words reads as 1.
int imTypeCode(const TypeWords &types)
{
    if (types.contains("work"))
        return 2;
    if (types.contains("other"))
        return 0;
    return 1;
}

// A relation with no known word reads as 0.
int relationCode(const TypeWords &types)
{
    return codeOfWord(relationWords(), types, 0);
}

int postalCode(const TypeWords &types)
{
    if (types.contains("home"))
        return 1;
    if (types.contains("work"))
        return 2;
    return 0;
}

int websiteCode(const TypeWords &types)
{
    return codeOfWord(websiteWords(), types, 0);
}

// For "_$!<Mobile>!$_", mid(4, size - 8) keeps "Mobile", and squeezing gives "mobile", which is
// compared with each squeezed table text.
int standardLabelCode(pim::EntityType entityType, const QString &label)
{
    if (!label.startsWith(u"_$!<") || !label.endsWith(u">!$_"))
        return -1;
    const QString word = squeezed(label.mid(4, label.size() - 8));
    // "iPhone" is not in any label table, so for phones it is mapped to 2 before the table search.
    if (entityType == pim::ENTITY_PHONE && word == u"iphone")
        return 2;
    // IM labels use imTypeLabels rather than labelTableOf. The first entry whose squeezed text
    // matches wins, and no match gives -1.
    const LabelTable &table = entityType == pim::ENTITY_IM ? imTypeLabels() : labelTableOf(entityType);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (squeezed(it.value()) == word)
            return it.key();
    }
    return -1;
}

} // namespace vcardtypes
