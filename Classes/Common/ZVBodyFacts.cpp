/*
 * Fills each picker's list by counting through a fixed range, both ends included.
 */
#include "ZVBodyFacts.h"

namespace {

QStringList numbered(int from, int to, const QString &format)
{
    QStringList items;
    items.reserve(to - from + 1);
    for (int n = from; n <= to; ++n)
        items.append(format.arg(n));
    return items;
}

} // namespace

QStringList ZVBodyFacts::ageChoices()
{
    return numbered(0, 99, QStringLiteral("%1岁"));
}

QStringList ZVBodyFacts::heightChoices()
{
    // Row 40 reads 160cm (120 + 40), so another lower bound would move the row that
    // kHeightChoiceShown opens on.
    return numbered(120, 239, QStringLiteral("%1cm"));
}

QStringList ZVBodyFacts::weightChoices()
{
    return numbered(30, 99, QStringLiteral("%1kg"));
}
