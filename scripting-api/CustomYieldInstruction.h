#pragma once
// Yield instructions a script writes itself: a CustomYieldInstruction is an enumerator that
// keeps a coroutine waiting, one frame at a time, while keepWaiting is true. WaitWhile waits
// while its predicate holds, WaitUntil until it does.
#include "Platform/ManagedRuntime/Corlib.h"

#include <functional>
#include <utility>

namespace OrvaneEngine
{
struct CustomYieldInstruction : MonoObject, System::Collections::IEnumerator
{
    virtual bool get_keepWaiting() = 0;

    MonoObject* get_Current() override { return nullptr; }
    bool MoveNext() override { return get_keepWaiting(); }
    void Reset() override {}
};

// Without a predicate neither waits.
struct WaitWhile final : CustomYieldInstruction
{
    WaitWhile() = default;
    explicit WaitWhile(std::function<bool()> predicate) : m_Predicate(std::move(predicate)) {}
    bool get_keepWaiting() override { return m_Predicate && m_Predicate(); }

    std::function<bool()> m_Predicate;
};

struct WaitUntil final : CustomYieldInstruction
{
    WaitUntil() = default;
    explicit WaitUntil(std::function<bool()> predicate) : m_Predicate(std::move(predicate)) {}
    bool get_keepWaiting() override { return m_Predicate && !m_Predicate(); }

    std::function<bool()> m_Predicate;
};

// Their classes in the engine library, implementing System.Collections.IEnumerator. A
// script's own instruction class registers itself the same way, with this class as parent.
void RegisterCustomYieldInstructions();
} // namespace OrvaneEngine
