/*
 * Holds fixed code-to-word tables for the labelled entity types. labelTableOf chooses one by type,
 * and the display helpers turn an entity's label code, custom label and IM protocol into text.
 * formatLabelledValue joins those pieces with the value. Each table is built on its first call and
 * returned by reference, so callers may keep the reference.
 */
#include "core/model/Labels.h"

#include "core/model/Entity.h"
#include "core/model/EntityType.h"

// Function-local statics: built once, thread-safe, read-only afterwards.
const LabelTable &phoneLabels()
{
    // QMap sorts the entries by code, whatever order they are written in. Looking up a code that
    // is not listed gives an empty string.
    static const LabelTable t{{1, QStringLiteral("Home")},        {2, QStringLiteral("Mobile")},
                              {3, QStringLiteral("Work")},        {4, QStringLiteral("Work Fax")},
                              {5, QStringLiteral("Home Fax")},    {6, QStringLiteral("Pager")},
                              {8, QStringLiteral("Callback")},    {9, QStringLiteral("Car")},
                              {10, QStringLiteral("Company Main")}, {11, QStringLiteral("ISDN")},
                              {12, QStringLiteral("Main")},       {13, QStringLiteral("Other Fax")},
                              {14, QStringLiteral("Radio")},      {15, QStringLiteral("Telex")},
                              {16, QStringLiteral("TTY TDD")},    {17, QStringLiteral("Work Mobile")},
                              {18, QStringLiteral("Work Pager")}, {19, QStringLiteral("Assistant")},
                              {20, QStringLiteral("MMS")},        {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &emailLabels()
{
    static const LabelTable t{{1, QStringLiteral("Home")},
                              {2, QStringLiteral("Work")},
                              {4, QStringLiteral("Mobile")},
                              {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &eventLabels()
{
    static const LabelTable t{
        {1, QStringLiteral("Anniversary")}, {3, QStringLiteral("Birthday")}, {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &imTypeLabels()
{
    static const LabelTable t{
        {1, QStringLiteral("Home")}, {2, QStringLiteral("Work")}, {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &imProtocolLabels()
{
    static const LabelTable t{{1, QStringLiteral("AIM")},         {2, QStringLiteral("MSN")},
                              {3, QStringLiteral("Yahoo")},       {4, QStringLiteral("Skype")},
                              {5, QStringLiteral("QQ")},          {6, QStringLiteral("Google Talk")},
                              {7, QStringLiteral("ICQ")},         {8, QStringLiteral("Jabber")},
                              {9, QStringLiteral("Net Meeting")}, {10, QStringLiteral("Gadu Gadu")},
                              {11, QStringLiteral("Facebook")},   {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &organizationLabels()
{
    static const LabelTable t{{1, QStringLiteral("Work")}, {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &relationLabels()
{
    static const LabelTable t{{1, QStringLiteral("Assistant")}, {2, QStringLiteral("Brother")},
                              {3, QStringLiteral("Child")},     {4, QStringLiteral("Domestic Partner")},
                              {5, QStringLiteral("Father")},    {6, QStringLiteral("Friend")},
                              {7, QStringLiteral("Manager")},   {8, QStringLiteral("Mother")},
                              {9, QStringLiteral("Parent")},    {10, QStringLiteral("Partner")},
                              {11, QStringLiteral("Referred by")}, {12, QStringLiteral("Relative")},
                              {13, QStringLiteral("Sister")},   {14, QStringLiteral("Spouse")},
                              {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &addressLabels()
{
    static const LabelTable t{
        {1, QStringLiteral("Home")}, {2, QStringLiteral("Work")}, {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &websiteLabels()
{
    static const LabelTable t{{1, QStringLiteral("Home page")}, {2, QStringLiteral("Blog")},
                              {3, QStringLiteral("Profile")},   {4, QStringLiteral("Home")},
                              {5, QStringLiteral("Work")},      {6, QStringLiteral("FTP")},
                              {0, QStringLiteral("Other")}};
    return t;
}

const LabelTable &labelTableOf(pim::EntityType type)
{
    // Static, so the reference returned for unlabelled types stays valid after the call.
    static const LabelTable none;
    switch (type) {
    case pim::ENTITY_PHONE:
        return phoneLabels();
    case pim::ENTITY_EMAIL:
        return emailLabels();
    case pim::ENTITY_EVENT:
        return eventLabels();
    case pim::ENTITY_IM:
        // IM entities are labelled here by their Home/Work code in data2. The protocol has its own
        // table, read by imProtocolName.
        return imTypeLabels();
    case pim::ENTITY_ORGANIZATION:
        return organizationLabels();
    case pim::ENTITY_RELATION:
        return relationLabels();
    case pim::ENTITY_POSTAL:
        return addressLabels();
    case pim::ENTITY_WEBSITE:
        return websiteLabels();
    default:
        // Name, photo, nickname, group and note land here, so their displayed label is always
        // empty unless data3 is set.
        return none;
    }
}

QString displayedLabel(pim::EntityType type, const Entity &entity)
{
    const QString custom = entity.text(pim::labelled::CustomLabel);
    // A non-empty custom label always wins. Otherwise an absent code reads as 0, which every table
    // above names "Other". Example: phone code 2 with no custom label gives "Mobile".
    if (!custom.isEmpty())
        return custom;
    return labelTableOf(type).value(entity.value(pim::labelled::Label).toInt());
}

QString imProtocolName(const Entity &entity)
{
    const QString custom = entity.text(pim::im::CustomProtocol);
    // The same pattern for protocols. For example, code 4 gives "Skype", and an absent code gives
    // "Other".
    if (!custom.isEmpty())
        return custom;
    return imProtocolLabels().value(entity.value(pim::im::Protocol).toInt());
}

QString formatLabelledValue(pim::EntityType type, const Entity &entity)
{
    if (type == pim::ENTITY_IM) {
        // The multi-argument arg fills all placeholders in one pass, so a "%" in a handle is not
        // substituted again. Example: label 2, handle "ann", protocol 8 gives "Work:ann(Jabber)".
        return QStringLiteral("%1:%2(%3)")
            .arg(displayedLabel(type, entity), entity.text(pim::im::Handle), imProtocolName(entity));
    }
    // A code with no word leaves the label part empty, as in ":555".
    return QStringLiteral("%1:%2").arg(displayedLabel(type, entity), entity.text(pim::labelled::Value));
}
