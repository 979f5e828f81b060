#pragma once
// IndexedSet: an ordered set with constant-time membership, addition and removal. Removal
// moves the last item into the freed place, so the order is not stable under removal. Users
// walk it by index; it has no insertion at a position and no enumerator.
#include "Platform/ManagedRuntime/Corlib.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

namespace OrvaneEngine::UI::Collections
{
template<class T, class Hash = std::hash<T>, class Equal = std::equal_to<T>>
class IndexedSet
{
public:
    // The item must not be in the set yet; AddUnique is for callers that may repeat.
    void Add(const T& item)
    {
        m_ItemList.push_back(item);
        m_IndexLookup[item] = static_cast<int>(m_ItemList.size()) - 1;
    }
    bool AddUnique(const T& item)
    {
        if (m_IndexLookup.find(item) != m_IndexLookup.end())
            return false;
        Add(item);
        return true;
    }
    bool Remove(const T& item)
    {
        auto found = m_IndexLookup.find(item);
        if (found == m_IndexLookup.end())
            return false;
        RemoveAt(found->second);
        return true;
    }
    void RemoveAt(int index)
    {
        CheckIndex(index);
        m_IndexLookup.erase(m_ItemList[static_cast<size_t>(index)]);
        const int last = Count() - 1;
        if (index != last)
        {
            m_ItemList[static_cast<size_t>(index)] = m_ItemList.back();
            m_IndexLookup[m_ItemList[static_cast<size_t>(index)]] = index;
        }
        m_ItemList.pop_back();
    }
    // Each match is removed and the same position tested again: it now holds the former last item.
    template<class Predicate>
    void RemoveAll(Predicate match)
    {
        int i = 0;
        while (i < Count())
        {
            if (match(m_ItemList[static_cast<size_t>(i)]))
                Remove(m_ItemList[static_cast<size_t>(i)]);
            else
                ++i;
        }
    }
    // comparison(a, b) < 0 when a goes first.
    template<class Comparison>
    void Sort(Comparison comparison)
    {
        std::stable_sort(m_ItemList.begin(), m_ItemList.end(),
                         [&](const T& a, const T& b) { return comparison(a, b) < 0; });
        for (size_t i = 0; i < m_ItemList.size(); ++i)
            m_IndexLookup[m_ItemList[i]] = static_cast<int>(i);
    }

    const T& operator[](int index) const
    {
        CheckIndex(index);
        return m_ItemList[static_cast<size_t>(index)];
    }
    void Set(int index, const T& item)
    {
        CheckIndex(index);
        m_IndexLookup.erase(m_ItemList[static_cast<size_t>(index)]);
        m_ItemList[static_cast<size_t>(index)] = item;
        m_IndexLookup[item] = index;
    }
    void Clear()
    {
        m_ItemList.clear();
        m_IndexLookup.clear();
    }
    bool Contains(const T& item) const { return m_IndexLookup.find(item) != m_IndexLookup.end(); }
    int IndexOf(const T& item) const
    {
        auto found = m_IndexLookup.find(item);
        return found == m_IndexLookup.end() ? -1 : found->second;
    }
    void CopyTo(T* array, int arrayIndex) const { std::copy(m_ItemList.begin(), m_ItemList.end(), array + arrayIndex); }
    int Count() const { return static_cast<int>(m_ItemList.size()); }
    // The items in order, read-only.
    const std::vector<T>& AsList() const { return m_ItemList; }
    bool IsReadOnly() const { return false; }
    // A position would break the constant-time removal's order, so there is none to insert at.
    [[noreturn]] void Insert(int, const T&)
    {
        throw System::NotSupportedException("An indexed set has no insertion at a position: use Add.");
    }
    // Users walk the set by index from 0 to Count() - 1.
    [[noreturn]] typename std::vector<T>::const_iterator GetEnumerator() const
    {
        throw System::NotImplementedException("The method or operation is not implemented.");
    }

    // Invariant: every item once, its lookup entry its position.
    bool CheckConsistency() const
    {
        if (m_IndexLookup.size() != m_ItemList.size())
            return false;
        for (size_t i = 0; i < m_ItemList.size(); ++i)
        {
            auto found = m_IndexLookup.find(m_ItemList[i]);
            if (found == m_IndexLookup.end() || found->second != static_cast<int>(i))
                return false;
        }
        return true;
    }

private:
    void CheckIndex(int index) const
    {
        if (index < 0 || index >= Count())
            throw System::ArgumentException("Index was out of range. Must be non-negative and less than the size of "
                                            "the collection. (index)");
    }

    std::vector<T> m_ItemList;
    std::unordered_map<T, int, Hash, Equal> m_IndexLookup;
};
} // namespace OrvaneEngine::UI::Collections
