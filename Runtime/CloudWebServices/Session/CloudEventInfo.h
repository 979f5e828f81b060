#pragma once
// One queued analytics event: its JSON text and flags, shared by reference count between the
// script call that made it, the scheduler job that files it and the container holding it.
#include <atomic>
#include <string>

class SessionEventManager;

enum CloudEventFlags : int
{
    kCloudEventFlagNone = 0,
    kCloudEventFlagHighPriority = 1,     // close the session and hand it over now
    kCloudEventFlagCacheImmediately = 2, // write the open session to disk now
};

struct CloudEventInfo
{
    CloudEventInfo(std::string data, int flags) : m_Data(std::move(data)), m_Flags(flags) {}

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    std::string m_Data;
    std::string m_Group; // never set here
    int m_Flags = 0;
    SessionEventManager* m_Owner = nullptr;

private:
    ~CloudEventInfo() = default;
    std::atomic<int> m_RefCount{1};
};
