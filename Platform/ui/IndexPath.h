/*
 * A small value type that can be compared, sorted, hashed and stored in a QVariant, so it can
 * serve as a key in Qt containers.
 */
#pragma once

#include <QHashFunctions>
#include <QMetaType>

namespace Platform {

// A row's place in a table: section and row, both zero-based.
class IndexPath {
public:
    constexpr IndexPath() = default;
    // The row comes first here, although sorting and hashing put the section first.
    constexpr IndexPath(int row, int section)
        : m_section(section)
        , m_row(row)
    {
    }
    static constexpr IndexPath indexPathForRow(int row, int inSection) { return IndexPath(row, inSection); }

    constexpr int section() const { return m_section; }
    constexpr int row() const { return m_row; }
    // A default-made path names no row.
    constexpr bool isValid() const { return m_section >= 0 && m_row >= 0; }

    friend constexpr bool operator==(const IndexPath &a, const IndexPath &b)
    {
        return a.m_section == b.m_section && a.m_row == b.m_row;
    }
    friend constexpr bool operator!=(const IndexPath &a, const IndexPath &b) { return !(a == b); }
    friend constexpr bool operator<(const IndexPath &a, const IndexPath &b)
    {
        // Section decides before row: section 0, row 9 sorts before section 1, row 0.
        return a.m_section != b.m_section ? a.m_section < b.m_section : a.m_row < b.m_row;
    }
    friend size_t qHash(const IndexPath &p, size_t seed = 0) noexcept { return qHashMulti(seed, p.m_section, p.m_row); }

private:
    // The -1 defaults make isValid() false and sort a default-made path before any valid one.
    int m_section = -1;
    int m_row = -1;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::IndexPath)
