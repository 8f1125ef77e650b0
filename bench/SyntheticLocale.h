#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The naming and address habits of one part of the world, as raw material for synthetic
// contacts. Lists are plain words; "male/female" pairs give gendered forms (Kowalski/Kowalska),
// "written:reading" pairs give a phonetic reading (田中:タナカ).
struct SyntheticLocale
{
    enum class Order {
        GivenFirst, // "Anna Müller"
        FamilyFirst, // "王小明": the display name puts the family name first, without a space
    };

    QString code;
    int weight = 0; // relative share of the contacts
    Order order = Order::GivenFirst;
    QStringList female; // given names, or their first part when endings are set
    QStringList male;
    QStringList femaleEndings; // second parts of given names (小明 = 小 + 明)
    QStringList maleEndings;
    int givenEndingPermille = 0;
    QStringList surnames; // whole surnames
    QStringList roots; // surname roots, completed by one of suffixes
    QStringList suffixes;
    int composedSurnamePermille = 0; // how often a surname is root + suffix rather than whole
    int secondSurnamePermille = 0; // "García López": a second whole surname after the first
    QStringList middles; // middle names or patronymics
    int middlePermille = 0;
    QStringList streets;
    bool numberBeforeStreet = false;
    QStringList cities; // "city|region|postcode pattern", optionally "|country|country code"
    QString country;
    QString countryCode;
    QStringList phonePatterns; // '#' is a digit
};

// Every locale, in a fixed order: the generator's choices index into this list.
[[nodiscard]] const QList<SyntheticLocale> &syntheticLocales();

// Material shared by every locale: e-mail domains, companies, notes, custom labels.
[[nodiscard]] const QStringList &syntheticEmailDomains();
[[nodiscard]] const QStringList &syntheticCompanies();
[[nodiscard]] const QStringList &syntheticJobTitles();
[[nodiscard]] const QStringList &syntheticDepartments();
[[nodiscard]] const QStringList &syntheticNotes();
[[nodiscard]] const QStringList &syntheticCustomPhoneLabels();
// Whole-name entries of the kind people type for a plumber or their mother.
[[nodiscard]] const QStringList &syntheticNicknameContacts();
// Syllables for e-mail handles of names that have no Latin spelling.
[[nodiscard]] const QStringList &syntheticHandleSyllables();
