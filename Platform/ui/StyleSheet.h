#pragma once

#include <QColor>
#include <QHash>
#include <QString>

namespace Platform {

// The application style sheet with its named colours. A line `@name: value;` names a colour
// once; the rules write `@name`, replaced by the value when the sheet is read, so a shade is
// changed in one place and code asks for the same colours by name.
class StyleSheet {
public:
    // Reads a sheet: the naming lines are taken out and every `@name` in the rules replaced.
    // A name that is not defined stays as written (Qt then ignores that declaration).
    explicit StyleSheet(const QString &source);

    // The application's sheet (:/style/zelvo.qss), read once; empty where the program does
    // not carry it.
    static const StyleSheet &app();

    // The sheet as Qt reads it.
    const QString &text() const { return m_text; }
    // The colour of a name; invalid when the sheet does not name it.
    QColor color(const QString &name) const;
    const QHash<QString, QString> &tokens() const { return m_tokens; }

private:
    QString m_text;
    QHash<QString, QString> m_tokens;
};

} // namespace Platform
