/*
 * Holds one process-wide profile name and appends it to base names. Apply the arguments before
 * anything derives a name from it, since names already handed out do not change.
 */
#include "Profile.h"

#include <QRegularExpression>

namespace Platform {

namespace {
QString &profileName()
{
    static QString name;
    return name;
}
} // namespace

QString Profile::name()
{
    return profileName();
}

void Profile::setName(const QString &name)
{
    profileName() = name;
}

bool Profile::applyArguments(const QStringList &arguments, QString *error)
{
    QString value;
    bool given = false;
    // Starts after the program name; when the option is repeated, the last one wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--profile")) {
            given = true;
            // With no argument left this yields an empty string, which the pattern below refuses.
            value = arguments.value(i + 1);
            ++i;
        } else if (a.startsWith(QLatin1String("--profile="))) {
            given = true;
            value = a.mid(int(qstrlen("--profile=")));
        }
    }
    if (!given)
        return true;
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    if (!valid.match(value).hasMatch()) {
        if (error)
            *error = QStringLiteral("--profile wants a name of 1 to 32 letters, digits, '-' or '_'");
        return false;
    }
    // Reached only with an accepted name, so a refused one leaves the current profile unchanged.
    setName(value);
    return true;
}

QString Profile::qualified(const QString &base)
{
    return profileName().isEmpty() ? base : base + QLatin1Char('-') + profileName();
}

} // namespace Platform
