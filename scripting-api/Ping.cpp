/*
 * Queries check the native pointer first, so a ping stays usable after DestroyPing: not done, time
 * -1, empty address.
 */
#include "scripting-api/Ping.h"

#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Ping.h"

namespace OrvaneEngine
{
Ping::Ping(const std::string& address) : m_Ping(new ::Ping(address))
{
    GetNetworkManager().PingWrapper(*m_Ping);
}

Ping::~Ping()
{
    DestroyPing();
}

bool Ping::get_isDone() const
{
    return m_Ping != nullptr && m_Ping->GetIsDone();
}
int Ping::get_time() const
{
    return m_Ping != nullptr ? m_Ping->GetTime() : -1;
}
std::string Ping::get_ip() const
{
    return m_Ping != nullptr ? m_Ping->GetIP() : std::string();
}

void Ping::DestroyPing()
{
    if (m_Ping == nullptr)
        return;
    m_Ping->Release();
    // Clearing the pointer turns a second call, such as the destructor's after an explicit
    // DestroyPing, into a no-op.
    m_Ping = nullptr;
}
} // namespace OrvaneEngine
