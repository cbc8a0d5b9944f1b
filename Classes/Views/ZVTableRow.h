#pragma once

#include "ZVBaseTableRowItem.h"

#include <QString>

#include <memory>
#include <type_traits>

// An entry of a section's rows: a row item (ZVBaseTableRowItem or a subclass) or a plain text,
// which ZVSimpleStringTableViewCell shows. A default-made entry is nothing (an index past the end).
class ZVTableRow {
public:
    ZVTableRow() = default;
    ZVTableRow(const QString &text)
        : m_kind(Kind::Text)
        , m_text(text)
    {
    }
    template <typename T, typename = std::enable_if_t<std::is_base_of_v<ZVBaseTableRowItem, T>>>
    ZVTableRow(std::shared_ptr<T> item)
        : m_kind(item ? Kind::Item : Kind::None)
        , m_item(std::move(item))
    {
    }

    bool isNull() const { return m_kind == Kind::None; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isItem() const { return m_kind == Kind::Item; }
    QString text() const { return m_text; }
    const std::shared_ptr<ZVBaseTableRowItem> &item() const { return m_item; }

    // The row item if it is a T (or derives from one), else null.
    template <typename T> std::shared_ptr<T> itemAs() const { return std::dynamic_pointer_cast<T>(m_item); }

    friend bool operator==(const ZVTableRow &a, const ZVTableRow &b)
    {
        return a.m_kind == b.m_kind && a.m_text == b.m_text && a.m_item == b.m_item;
    }

private:
    enum class Kind { None, Text, Item };
    Kind m_kind = Kind::None;
    QString m_text;
    std::shared_ptr<ZVBaseTableRowItem> m_item;
};
