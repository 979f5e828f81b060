#pragma once
// ListPool: one static pool of empty lists per element type. Lists are cleared when released
// and keep their capacity, so the per-frame UI passes borrow scratch lists without allocating.
#include "scripting-api/UI/ObjectPool.h"

#include <vector>

namespace OrvaneEngine::UI
{
// Every list pool registers its reset here on first use; the UI reset hook runs them.
void RegisterListPoolReset(void (*reset)());

template<class T>
class ListPool
{
public:
    using List = std::vector<T>;

    static List* Get() { return Pool().Get(); }
    // The caller must not use the list afterwards.
    static void Release(List* list) { Pool().Release(list); }
    static ObjectPool<List>& Pool()
    {
        if (!s_Pool)
        {
            s_Pool = std::make_unique<ObjectPool<List>>(typename ObjectPool<List>::Action(),
                                                        ObjectPool<List>::Action::template Bind<&ClearList>());
            RegisterListPoolReset(&Reset);
        }
        return *s_Pool;
    }

private:
    static void Reset() { s_Pool.reset(); }
    static void ClearList(List& list) { list.clear(); }
    static inline std::unique_ptr<ObjectPool<List>> s_Pool;
};

// A list borrowed for one scope.
template<class T>
class PooledList
{
public:
    PooledList() : m_List(ListPool<T>::Get()) {}
    ~PooledList() { ListPool<T>::Release(m_List); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;
    std::vector<T>& operator*() const { return *m_List; }
    std::vector<T>* operator->() const { return m_List; }

private:
    std::vector<T>* m_List;
};
} // namespace OrvaneEngine::UI
