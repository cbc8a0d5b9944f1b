#pragma once

#include <QStringList>

// The body facts' picker choices, as registration and profile editing offer them, and the
// row each picker opens on (20岁, 160cm, 50kg).
class ZVBodyFacts {
public:
    ZVBodyFacts() = delete;

    static QStringList ageChoices(); // "0岁" to "99岁"
    static QStringList heightChoices(); // "120cm" to "239cm"
    static QStringList weightChoices(); // "30kg" to "99kg"
    static constexpr quint32 kAgeChoiceShown = 20;
    static constexpr quint32 kHeightChoiceShown = 40;
    static constexpr quint32 kWeightChoiceShown = 20;
};
