#pragma once
// An ordered set whose insertions and removals wait in a list until apply_delayed: walkers of
// the set are never disturbed by callbacks that register or unregister while they walk.
#include <set>
#include <utility>
#include <vector>

template<class T>
class delayed_set : public std::set<T>
{
public:
    void add_delayed(const T& value) { m_Pending.emplace_back(true, value); }
    void remove_delayed(const T& value) { m_Pending.emplace_back(false, value); }
    // The queued operations in call order; the list is then empty.
    void apply_delayed()
    {
        for (const auto& [add, value] : m_Pending)
        {
            if (add)
                this->insert(value);
            else
                this->erase(value);
        }
        m_Pending.clear();
    }
    size_t pending_count() const { return m_Pending.size(); }

private:
    std::vector<std::pair<bool, T>> m_Pending;
};
