#pragma once
// CallbackArrayBase: a fixed list of at most kMaxCallback plain function pointers, run in
// registration order. Registering and running never allocate, so lists can be filled and
// run anywhere, including from static initialisation (an instance is all zero at start).
// There is no lock: one thread at a time registers, unregisters and runs a list.
#include <cstdint>
#include <utility>

enum
{
    kMaxCallback = 64
};

// Logs the refusal of a registration into a full list.
void CallbackArrayRegistrationFailed();

template<typename F>
class CallbackArrayBase
{
public:
    using FunctionType = F;

    constexpr CallbackArrayBase() = default;

    // Appends the callback; the same function may be registered twice. A full list refuses
    // it with a logged error and returns false: nothing is stored past the last slot.
    bool Register(F callback)
    {
        if (m_NumRegistered >= kMaxCallback)
        {
            CallbackArrayRegistrationFailed();
            return false;
        }
        m_Callbacks[m_NumRegistered++] = callback;
        return true;
    }

    // Removes the first entry equal to the callback, keeping the order of the others.
    // A callback that is not registered is ignored.
    void Unregister(F callback)
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
        {
            if (m_Callbacks[i] != callback)
                continue;
            for (uint32_t j = i + 1; j < m_NumRegistered; ++j)
                m_Callbacks[j - 1] = m_Callbacks[j];
            --m_NumRegistered;
            m_Callbacks[m_NumRegistered] = nullptr;
            return;
        }
    }

    bool IsRegistered(F callback) const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i] == callback)
                return true;
        return false;
    }

    uint32_t GetNumRegistered() const { return m_NumRegistered; }
    F operator[](uint32_t index) const { return m_Callbacks[index]; }

    // Calls every callback in registration order. The count is read again after each call,
    // so a callback registered while the list runs is called too.
    template<typename... Args>
    void Invoke(Args&&... args) const
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            m_Callbacks[i](args...);
    }

    void Clear()
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            m_Callbacks[i] = nullptr;
        m_NumRegistered = 0;
    }

private:
    F m_Callbacks[kMaxCallback] = {};
    uint32_t m_NumRegistered = 0;
};

// The common case: a list of functions without arguments.
using CallbackArray = CallbackArrayBase<void (*)()>;
