/*
 * Orders rows by their text with a locale collator set to numeric, case-insensitive comparison.
 * sortedPositions asks for each text once, sets blank ones aside, sorts the rest by precomputed
 * collation keys and then appends the blanks.
 */
#include "ui/common/NameOrder.h"

#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>

namespace nameorder {

QCollator collator()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(locale);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // Punctuation takes part in the comparison rather than being skipped.
    c.setIgnorePunctuation(false);
    return c;
}

bool isBlank(const QString &text)
{
    // An empty string also counts as blank, because all_of is true on an empty range.
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isSpace(); });
}

std::vector<int> sortedPositions(int count, const std::function<QString(int)> &textAt, Qt::SortOrder order)
{
    const QCollator c = collator();
    // A sort key per text, made once: comparing keys is a byte comparison, where comparing
    // the texts themselves would run the collation again for every one of the n log n pairs.
    std::vector<QCollatorSortKey> keys;
    std::vector<int> filled;
    std::vector<int> blank;
    keys.reserve(std::size_t(count));
    filled.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString text = textAt(i);
        if (isBlank(text)) {
            blank.push_back(i);
        } else {
            keys.push_back(c.sortKey(text));
            filled.push_back(i);
        }
    }
    // keys and filled run in parallel, so sorting these indices orders both without moving any
    // sort keys.
    std::vector<int> byKey(filled.size());
    for (std::size_t i = 0; i < byKey.size(); ++i)
        byKey[i] = int(i);
    const bool ascending = order == Qt::AscendingOrder;
    // The comparator is strict in both directions, so stable_sort keeps tied texts in their given
    // order even when descending.
    std::stable_sort(byKey.begin(), byKey.end(), [&keys, ascending](int a, int b) {
        const int r = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
        return ascending ? r < 0 : r > 0;
    });
    std::vector<int> positions;
    positions.reserve(std::size_t(count));
    for (const int k : byKey)
        positions.push_back(filled[std::size_t(k)]);
    // Blanks keep their given order. For example, texts "b", "", "a" sorted ascending give filled
    // [0,2] and byKey [1,0], so positions become [2,0], then [2,0,1].
    positions.insert(positions.end(), blank.cbegin(), blank.cend());
    return positions;
}

} // namespace nameorder
