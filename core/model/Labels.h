#pragma once

#include "core/model/EntityType.h"

#include <QMap>
#include <QString>

class Entity;

// Label code -> display word, per labelled column. Plain English: these words are also
// CSV/text column headers, so they are not translated.
using LabelTable = QMap<int, QString>;

[[nodiscard]] const LabelTable &phoneLabels();
[[nodiscard]] const LabelTable &emailLabels();
[[nodiscard]] const LabelTable &eventLabels();
[[nodiscard]] const LabelTable &imTypeLabels();
[[nodiscard]] const LabelTable &imProtocolLabels();
[[nodiscard]] const LabelTable &organizationLabels();
[[nodiscard]] const LabelTable &relationLabels();
[[nodiscard]] const LabelTable &addressLabels();
[[nodiscard]] const LabelTable &websiteLabels();

// The table that names data2 of an entity type; an empty table for unlabelled types.
[[nodiscard]] const LabelTable &labelTableOf(pim::EntityType type);

// data3 when set, else the table's word for data2 (empty when the code has no word).
[[nodiscard]] QString displayedLabel(pim::EntityType type, const Entity &entity);
// "label:value", e.g. "Mobile:555"; IM entities as "label:handle(protocol)".
[[nodiscard]] QString formatLabelledValue(pim::EntityType type, const Entity &entity);
// data6 when set, else the protocol table's word for data5.
[[nodiscard]] QString imProtocolName(const Entity &entity);
