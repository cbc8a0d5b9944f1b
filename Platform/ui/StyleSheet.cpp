/*
 * Splits a style sheet into a table of named values and rule text with those values filled in. The
 * constructor first collects and cuts out the definition lines, then substitutes names, so a rule
 * may use a name defined further down. color() reads the same table and parses the stored string
 * on request.
 */
#include "StyleSheet.h"

#include <QFile>
#include <QRegularExpression>

namespace Platform {

namespace {

// "rgb(51, 51, 51)", "rgba(0, 0, 0, 110)", "#rrggbb" or a colour name.
QColor parseColor(const QString &value)
{
    static const QRegularExpression rgb(
        QStringLiteral(R"(^rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*(?:,\s*(\d+)\s*)?\)$)"));
    const QRegularExpressionMatch m = rgb.match(value);
    if (m.hasMatch()) {
        // The fourth number is an alpha from 0 to 255, not a fraction; without it the colour is
        // opaque.
        const int alpha = m.capturedLength(4) > 0 ? m.captured(4).toInt() : 255;
        return QColor(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), alpha);
    }
    return QColor::fromString(value);
}

} // namespace

StyleSheet::StyleSheet(const QString &source)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^[ \t]*@([A-Za-z][A-Za-z0-9]*)[ \t]*:[ \t]*([^;\n]+);[ \t]*(?:/\*[^\n]*\*/[ \t]*)?$)"),
        QRegularExpression::MultilineOption);
    QString rules = source;
    for (auto it = definition.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A name defined twice keeps its last value.
        m_tokens.insert(m.captured(1), m.captured(2).trimmed());
    }
    rules.remove(definition);
    static const QRegularExpression use(QStringLiteral("@([A-Za-z][A-Za-z0-9]*)"));
    m_text.reserve(rules.size());
    qsizetype from = 0;
    for (auto it = use.globalMatch(rules); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto value = m_tokens.constFind(m.captured(1));
        // `from` stays put here, so the unknown name is copied along with the next stretch of
        // text.
        if (value == m_tokens.constEnd())
            continue;
        m_text += QStringView(rules).sliced(from, m.capturedStart() - from);
        // Inserted text is not scanned again: an `@name` inside a value stays as it is.
        m_text += *value;
        from = m.capturedEnd();
    }
    m_text += QStringView(rules).sliced(from);
}

const StyleSheet &StyleSheet::app()
{
    static const StyleSheet sheet = [] {
        QFile file(QStringLiteral(":/style/zelvo.qss"));
        return StyleSheet(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }();
    return sheet;
}

QColor StyleSheet::color(const QString &name) const
{
    const auto value = m_tokens.constFind(name);
    return value == m_tokens.constEnd() ? QColor() : parseColor(*value);
}

} // namespace Platform
