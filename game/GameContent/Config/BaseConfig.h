// The base of the configuration table objects: each is filled from one decoded table message
// (an ...Array of rows) and answers lookups by key; the first row of a key wins.
#pragma once

#include "game/Messages/IExtensible.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace GameContent::Config
{
class BaseConfig
{
public:
    virtual ~BaseConfig() = default;
    // A message of another type than type() leaves the table empty.
    virtual void Load(const std::shared_ptr<IExtensible>& message) = 0;
    // The table's name, from which its asset name is built.
    virtual std::string name() const = 0;
    // The array message type the table decodes.
    virtual std::type_index type() const = 0;

    // What a text lookup answers for a key the table lacks.
    static std::string MissingText(uint32_t key) { return kMissingMarker + std::to_string(key); }
    static constexpr const char* kMissingMarker = "#NoStr:";
};

// A table of rows of Array's items keyed by KeyOf(row), in the order they were first added.
template<class Array, class Row, class Key, Key (*KeyOf)(const Row&)>
class KeyedConfig : public BaseConfig
{
public:
    void Load(const std::shared_ptr<IExtensible>& message) override
    {
        m_Rows.clear();
        m_Order.clear();
        const auto* array = dynamic_cast<const Array*>(message.get());
        if (array == nullptr)
            return;
        for (const std::shared_ptr<Row>& row : array->items)
        {
            if (row && m_Rows.emplace(KeyOf(*row), row).second)
                m_Order.push_back(row);
        }
    }
    std::type_index type() const override { return typeid(Array); }
    size_t Count() const { return m_Rows.size(); }

protected:
    const Row* Find(const Key& key) const
    {
        const auto found = m_Rows.find(key);
        return found == m_Rows.end() ? nullptr : found->second.get();
    }
    std::map<Key, std::shared_ptr<Row>> m_Rows;
    std::vector<std::shared_ptr<Row>> m_Order;
};

template<class Row>
uint32_t StringIdOf(const Row& row)
{
    return row.stringID;
}

// The tables whose rows are an id and its text.
template<class Array, class Row>
class StringTableConfig : public KeyedConfig<Array, Row, uint32_t, &StringIdOf<Row>>
{
public:
    std::string GetStrById(uint32_t id) const
    {
        const Row* row = this->Find(id);
        return row ? row->Content.value_or(std::string()) : BaseConfig::MissingText(id);
    }
};
} // namespace GameContent::Config
