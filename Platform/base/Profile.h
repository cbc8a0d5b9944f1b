#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Which of the user's clients this is. `zelvo --profile NAME` keeps its settings file, its
// credential-store entries, its picture cache and its URL hand-over socket apart from the
// default client's, so two people can use the app side by side on one desktop.
class Profile {
public:
    Profile() = delete;

    // Empty for the default client.
    static QString name();
    // Reads --profile NAME (or --profile=NAME). A name is 1 to 32 letters, digits, '-' or '_',
    // as it becomes part of file names; anything else is refused with a message.
    static bool applyArguments(const QStringList &arguments, QString *error = nullptr);
    static void setName(const QString &name);
    // `base` for the default client, "base-NAME" for a named one.
    static QString qualified(const QString &base);
};

} // namespace Platform
