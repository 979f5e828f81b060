#pragma once
// HostSlot: where the application registers one of the engine's host interfaces. Get answers the
// registered host, else the interface's own default (its base class), and logs the slot's line the
// first time the default answers after start-up or after the host went away. Safe on any thread:
// devices, downloads and cameras ask from theirs. Constant-initialised, so a host may be
// registered before main.
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

template<class Host>
class HostSlot
{
public:
    explicit constexpr HostSlot(const char* absentLine) : m_AbsentLine(absentLine) {}
    HostSlot(const HostSlot&) = delete;
    HostSlot& operator=(const HostSlot&) = delete;

    Host& Get()
    {
        if (Host* host = m_Host.load(std::memory_order_acquire))
            return *host;
        static Host s_Default;
        if (!m_DefaultLogged.exchange(true, std::memory_order_relaxed))
            printf_console("%s\n", m_AbsentLine);
        return s_Default;
    }
    // Not owned; null removes the host.
    void Set(Host* host)
    {
        m_Host.store(host, std::memory_order_release);
        m_DefaultLogged.store(false, std::memory_order_relaxed);
    }

private:
    const char* m_AbsentLine;
    std::atomic<Host*> m_Host{nullptr};
    std::atomic<bool> m_DefaultLogged{false};
};
