#pragma once
// vector_map and vector_set: sorted vectors searched by binary search. Reading stored data
// appends entries in stored order without sorting, as the stored form is written in key
// order; data stored out of order therefore makes lookups miss instead of being repaired.
#include "Runtime/Serialize/SerializeTraits.h"

#include <algorithm>
#include <utility>
#include <vector>

template<class Key, class Value>
class vector_map
{
public:
    using value_type = std::pair<Key, Value>;
    using container = std::vector<value_type>;
    using iterator = typename container::iterator;
    using const_iterator = typename container::const_iterator;

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_t size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void swap(vector_map& other) { m_Data.swap(other.m_Data); }

    // Appends: the caller (a stored-data reader) keeps key order.
    void insert(value_type entry) { m_Data.push_back(std::move(entry)); }
    // Keeps the order: the key's place, replacing an equal key's value.
    void insert_sorted(const Key& key, Value value)
    {
        auto it = lower_bound(key);
        if (it != m_Data.end() && !(key < it->first))
            it->second = std::move(value);
        else
            m_Data.insert(it, value_type(key, std::move(value)));
    }
    const_iterator find(const Key& key) const
    {
        auto it = std::lower_bound(m_Data.begin(), m_Data.end(), key,
                                   [](const value_type& entry, const Key& k) { return entry.first < k; });
        return it != m_Data.end() && !(key < it->first) ? it : m_Data.end();
    }

private:
    iterator lower_bound(const Key& key)
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key,
                                [](const value_type& entry, const Key& k) { return entry.first < k; });
    }
    container m_Data;
};

template<class Key>
class vector_set
{
public:
    using value_type = Key;
    using container = std::vector<Key>;
    using iterator = typename container::iterator;
    using const_iterator = typename container::const_iterator;

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_t size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void insert(Key key) { m_Data.push_back(std::move(key)); }
    void insert_sorted(const Key& key)
    {
        auto it = std::lower_bound(m_Data.begin(), m_Data.end(), key);
        if (it == m_Data.end() || key < *it)
            m_Data.insert(it, key);
    }
    bool contains(const Key& key) const { return std::binary_search(m_Data.begin(), m_Data.end(), key); }

private:
    container m_Data;
};

template<class K, class V>
struct SerializeTraits<vector_map<K, V>> : SerializeTraitsMap<vector_map<K, V>, K, V>
{
};
template<class K>
struct SerializeTraits<vector_set<K>> : SerializeTraitsSet<vector_set<K>, K>
{
};
