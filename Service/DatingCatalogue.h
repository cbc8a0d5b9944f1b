#pragma once

#include <QStringList>

// The appointment items and places a user may offer, the same for everyone.
class DatingCatalogue {
public:
    static const QStringList &items();
    static const QStringList &places();
};
