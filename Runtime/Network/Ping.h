#pragma once
// One ICMP echo measurement, shared by the script that asked for it and the ping thread that
// makes it: the fields are read and written under the ping's lock, and the last Release frees it.
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <string>

class Ping
{
public:
    explicit Ping(const std::string& ip);
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    void Retain();
    // Frees the ping when this was the last reference.
    void Release();

    std::string GetIP();
    // Milliseconds; -1 until measured or when no answer came.
    int GetTime();
    bool GetIsDone();

    void SetTime(int time);
    void SetIsDone(bool done);

private:
    ~Ping() = default;

    int m_Time = -1;
    bool m_IsDone = false;
    std::string m_IP;
    std::atomic<int> m_RefCount{1};
    Mutex m_Mutex;
};

// The ping thread's body: measures the ping's round trip, stores it and releases the ping.
// The caller retains the ping before handing it over.
void* PingImpl(void* ping);
