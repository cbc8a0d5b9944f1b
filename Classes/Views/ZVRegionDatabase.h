#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The read-only region database "zone" (tables T_Province and T_City) shipped with the client.
//
// Where it is found, first match wins: the path set with setDatabasePath(); "zone" next to the
// program; ../share/zelvo/zone from the program (installed); Resources/zone in the build tree,
// one or two folders up from the program (the app, the tests and the gallery all run there).
//
// Each query opens the file read-only, runs with bound parameters and closes it again.
class ZVRegionDatabase {
public:
    // The file the next query opens; empty when none of the places holds one.
    static QString databasePath();
    // Overrides the search (tests point it at a missing or a broken file); empty restores it.
    static void setDatabasePath(const QString &path);

    // Every province as {"ProName", "ProSort"}, in stored order. False when the database cannot
    // be opened or read (the list is then empty).
    static bool loadProvinces(QList<QJsonObject> *rows);
    // The cities whose ProID equals `provinceKey` as {"CityName", "CitySort"}, in stored order.
    static bool loadCities(const QString &provinceKey, QList<QJsonObject> *rows);
};
