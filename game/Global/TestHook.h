#pragma once
// A test seam: what a test installs, process-wide, in place of what the app otherwise asks the
// engine or the platform (a clock, the network's reachability, quitting, a message sent). Each
// hook is listed when it is first made, and the game's test program empties every one after
// each test, so a test that forgets to clear its hook cannot leak it into the next. The app
// itself never sets one: an empty hook means the real thing.
#include <utility>

namespace TestHooks
{
// Also takes other process-wide state no test may see from the one before it (a record of the
// lines logged once).
void Add(void (*reset)(void* hook), void* hook);
// Every hook made so far back to empty.
void ResetAll();
} // namespace TestHooks

template<class T>
class TestHook
{
public:
    TestHook()
    {
        TestHooks::Add([](void* hook) { static_cast<TestHook*>(hook)->m_Value = T(); }, this);
    }
    TestHook(const TestHook&) = delete;
    TestHook& operator=(const TestHook&) = delete;

    TestHook& operator=(T value)
    {
        m_Value = std::move(value);
        return *this;
    }
    const T& Get() const { return m_Value; }
    explicit operator bool() const { return static_cast<bool>(m_Value); }
    // Calls the installed function (check it is set first).
    template<class... Args>
    decltype(auto) operator()(Args&&... args) const
    {
        return m_Value(std::forward<Args>(args)...);
    }

private:
    T m_Value{};
};
