#pragma once
// A set of things realtime GI tracks (loaded systems and probe sets, data in memory, lights sent
// to the kit), kept as a flat array keyed by a 128-bit hash with a cached combined hash of the
// whole set: an unchanged set compares in one 16-byte comparison, and only a changed one is
// walked to list what was added and removed.
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace gi
{
// The key of an element: a bare hash is its own key; a record starts with its key.
inline const Hash128& KeyOf(const Hash128& element)
{
    return element;
}
template<class T>
const Hash128& KeyOf(const T& element)
{
    return element.hash;
}

template<class T>
class SortedHashArray
{
public:
    using iterator = T*;
    using const_iterator = const T*;

    void push_back(const T& element)
    {
        m_Data.push_back(element);
        m_NeedsSort = true;
        m_HashChanged = true;
    }

    // Sorts by key and keeps one element per key; only when something was added or removed.
    void sort()
    {
        if (!m_NeedsSort)
            return;
        const auto byKey = [](const T& a, const T& b) { return KeyOf(a) < KeyOf(b); };
        // Equal bare hashes are the same value, so only records need the first of equal keys kept.
        if constexpr (std::is_same_v<T, Hash128>)
            std::sort(m_Data.begin(), m_Data.end(), byKey);
        else
            std::stable_sort(m_Data.begin(), m_Data.end(), byKey);
        const auto last =
            std::unique(m_Data.begin(), m_Data.end(), [](const T& a, const T& b) { return KeyOf(a) == KeyOf(b); });
        m_Data.resize_uninitialized(static_cast<size_t>(last - m_Data.begin()));
        m_NeedsSort = false;
    }

    iterator find(const Hash128& key)
    {
        sort();
        iterator found = std::lower_bound(m_Data.begin(), m_Data.end(), key,
                                          [](const T& element, const Hash128& k) { return KeyOf(element) < k; });
        return found != m_Data.end() && KeyOf(*found) == key ? found : m_Data.end();
    }

    // The last element takes the removed one's place.
    void remove(const Hash128& key)
    {
        iterator found = find(key);
        if (found == m_Data.end())
            return;
        *found = m_Data.back();
        m_Data.pop_back();
        m_NeedsSort = true;
        m_HashChanged = true;
    }

    // The keys hashed in sorted order, each with the state so far as seeds; zero when empty.
    const Hash128& GetCombinedHash()
    {
        if (m_HashChanged)
        {
            sort();
            uint64_t h1 = 0, h2 = 0;
            for (const T& element : m_Data)
                SpookyHash::Hash128(&KeyOf(element), sizeof(Hash128), &h1, &h2);
            m_CombinedHash = Hash128(h1, h2);
            m_HashChanged = false;
        }
        return m_CombinedHash;
    }

    void clear()
    {
        m_Data.clear();
        m_NeedsSort = false;
        m_HashChanged = true;
    }

    // Whether GetCombinedHash() answers without hashing the set again.
    bool HasCombinedHash() const { return !m_HashChanged; }

    size_t size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

private:
    dynamic_array<T> m_Data;
    Hash128 m_CombinedHash;
    bool m_NeedsSort = false;
    bool m_HashChanged = false;
};

// What a comparison found: the wanted elements not yet current and the current ones no longer wanted.
template<class A, class R>
struct JobArray
{
    dynamic_array<A> added;
    dynamic_array<R> removed;
};

// Lists the differences of the two sets; none without a walk when their combined hashes are known
// and agree. A set refilled since its last hash is walked instead: the walk finds equal sets as
// surely as the hash, and costs less than hashing every key.
template<class A, class R>
size_t CompareHashes(SortedHashArray<R>& current, SortedHashArray<A>& wanted, JobArray<A, R>& result)
{
    if (current.HasCombinedHash() && wanted.HasCombinedHash() && current.GetCombinedHash() == wanted.GetCombinedHash())
        return 0;
    current.sort();
    wanted.sort();
    const R* c = current.begin();
    const A* w = wanted.begin();
    size_t count = 0;
    while (c != current.end() && w != wanted.end())
    {
        const Hash128& ck = KeyOf(*c);
        const Hash128& wk = KeyOf(*w);
        if (wk < ck)
        {
            result.added.push_back(*w++);
            ++count;
        }
        else if (ck < wk)
        {
            result.removed.push_back(*c++);
            ++count;
        }
        else
        {
            ++c;
            ++w;
        }
    }
    for (; w != wanted.end(); ++w, ++count)
        result.added.push_back(*w);
    for (; c != current.end(); ++c, ++count)
        result.removed.push_back(*c);
    return count;
}
} // namespace gi
