#pragma once

#include "ZVDictionary.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QStringView>

#include <initializer_list>
#include <vector>

// Reads a record from a JSON object in one pass over the object's members: a member whose key
// names a field goes to that field's setter, any other member is skipped. A record of many
// fields costs one look at each member instead of a search of the object for each field.
//
// Made once per record type (a function-local static) from its fields; keys are ASCII and
// distinct. Setters read the value with ZVDictionary's value readers, so a field gets exactly
// what the keyed reader of the same kind would give.
template <typename Record> class ZVRecordReader {
public:
    using Setter = void (*)(Record &, QJsonValueConstRef);
    struct Field {
        QLatin1StringView key;
        Setter set = nullptr;
    };

    ZVRecordReader(std::initializer_list<Field> fields)
    {
        // Open addressing at a quarter full: a key is almost always found at its first slot.
        size_t size = 8;
        while (size < fields.size() * 4)
            size *= 2;
        m_mask = size - 1;
        m_slots.resize(size);
        for (const Field &field : fields) {
            size_t i = hash(field.key) & m_mask;
            while (m_slots[i].set)
                i = (i + 1) & m_mask;
            m_slots[i] = field;
        }
    }

    void read(Record &record, const QJsonObject &object) const
    {
        for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
            const QString key = it.key();
            if (const Field *field = find(key))
                field->set(record, it.value());
        }
    }

private:
    const Field *find(QStringView key) const
    {
        for (size_t i = hash(key) & m_mask; m_slots[i].set; i = (i + 1) & m_mask) {
            if (m_slots[i].key == key)
                return &m_slots[i];
        }
        return nullptr;
    }

    // From the length and three of the characters: cheap, and distinct enough for a record's
    // keys that a probe rarely goes past the first slot. A Latin-1 key and its QString agree.
    template <typename Text> static size_t hash(Text text)
    {
        const qsizetype n = text.size();
        if (n == 0)
            return 0;
        const auto at = [&](qsizetype i) { return size_t(QChar(text.at(i)).unicode()); };
        return size_t(n) * 0x9E5u ^ at(0) * 0x1Fu ^ at(n / 2) * 0x3Bu ^ at(n - 1);
    }

    std::vector<Field> m_slots;
    size_t m_mask = 0;
};
