#pragma once
// ObjectPool: a stack of reusable objects with optional hooks on hand-out and return. A
// release of an element that is already in the pool, wherever it sits in the stack, is
// logged once and not pushed again, so the element is never handed out twice.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Delegate.h"

#include <memory>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace OrvaneEngine::UI
{
// The one log text of a repeated release (kept out of the template).
void LogPoolDoubleRelease();

template<class T>
class ObjectPool
{
public:
    // Either may be null (a default-made delegate).
    using Action = OrvaneAction<T&>;

    ObjectPool(Action onGet, Action onRelease) : m_OnGet(std::move(onGet)), m_OnRelease(std::move(onRelease)) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T* Get()
    {
        T* element = nullptr;
        if (m_FreeStack.empty())
        {
            m_All.push_back(Owner(new T()));
            element = &*m_All.back();
        }
        else
        {
            element = m_FreeStack.back();
            m_FreeStack.pop_back();
            m_Free.erase(element);
        }
        if (m_OnGet)
            m_OnGet(*element);
        return element;
    }
    void Release(T* element)
    {
        if (element == nullptr)
            return;
        if (m_Free.count(element) != 0)
        {
            LogPoolDoubleRelease();
            return;
        }
        if (m_OnRelease)
            m_OnRelease(*element);
        m_FreeStack.push_back(element);
        m_Free.insert(element);
    }

    int countAll() const { return static_cast<int>(m_All.size()); }
    int countInactive() const { return static_cast<int>(m_FreeStack.size()); }
    int countActive() const { return countAll() - countInactive(); }

private:
    Action m_OnGet;
    Action m_OnRelease;
    // The pool owns what it created; a script object is held by a counted reference, so other
    // references to it may come and go.
    using Owner = std::conditional_t<std::is_base_of_v<MonoObject, T>, ScriptRef<T>, std::unique_ptr<T>>;
    std::vector<Owner> m_All;
    std::vector<T*> m_FreeStack;
    std::unordered_set<T*> m_Free;
};
} // namespace OrvaneEngine::UI
