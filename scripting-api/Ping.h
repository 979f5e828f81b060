#pragma once
// Ping: a script's ICMP echo measurement of one address. The network manager's ping thread
// makes it; the script polls isDone and reads the time. The native ping is shared with that
// thread, so destroying the script's ping before the answer only gives up the script's share.
#include <string>

class Ping;

namespace OrvaneEngine
{
class Ping
{
public:
    explicit Ping(const std::string& address);
    ~Ping();
    Ping(const Ping&) = delete;
    Ping& operator=(const Ping&) = delete;

    // False without a native ping.
    bool get_isDone() const;
    // Milliseconds; -1 until answered or without a native ping.
    int get_time() const;
    std::string get_ip() const;
    // Gives up the native ping; nothing once it is gone.
    void DestroyPing();

private:
    ::Ping* m_Ping = nullptr;
};
} // namespace OrvaneEngine
