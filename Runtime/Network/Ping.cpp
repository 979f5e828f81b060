#include "Runtime/Network/Ping.h"

#include "Platform/Transport/GetTime.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

Ping::Ping(const std::string& ip) : m_IP(ip) {}

void Ping::Retain()
{
    Mutex::AutoLock lock(m_Mutex);
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void Ping::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

std::string Ping::GetIP()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IP;
}

int Ping::GetTime()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Time;
}

bool Ping::GetIsDone()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IsDone;
}

void Ping::SetTime(int time)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Time = time;
}

void Ping::SetIsDone(bool done)
{
    Mutex::AutoLock lock(m_Mutex);
    m_IsDone = done;
}

namespace
{
// A ping that cannot be made still ends, with no time, so that a script polling it stops.
void EndWithoutAnswer(Ping& ping)
{
    ping.SetTime(-1);
    ping.SetIsDone(true);
    ping.Release();
}
} // namespace

void* PingImpl(void* data)
{
    Ping& ping = *static_cast<Ping*>(data);
    ping.SetTime(-1);
    ping.SetIsDone(false);
    const std::string ip = ping.GetIP();
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
        EndWithoutAnswer(ping);
        return nullptr;
    }

    const int descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (descriptor < 0)
    {
        printf_console("Ping: Error creating socket: %s\n", std::strerror(errno));
        EndWithoutAnswer(ping);
        return nullptr;
    }
    timeval timeout{};
    timeout.tv_sec = 1;
    if (setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) != 0)
    {
        printf_console("Ping: Error setting socket options: %s\n", std::strerror(errno));
        close(descriptor);
        EndWithoutAnswer(ping);
        return nullptr;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, ip.c_str(), &target.sin_addr) != 1 ||
        connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) != 0)
    {
        printf_console("Ping: Error during connect: %s\n", std::strerror(errno));
        close(descriptor);
        EndWithoutAnswer(ping);
        return nullptr;
    }

    // Type 8 (echo request), code 0, checksum, identifier 0 (the system sets it on an ICMP
    // datagram socket), sequence 0, then 56 payload bytes: 55 'X' and a closing 0.
    uint16_t request[32] = {};
    auto* bytes = reinterpret_cast<uint8_t*>(request);
    bytes[0] = 8;
    std::memset(bytes + 8, 'X', 55);
    const uint16_t checksum = makeChecksum(request, sizeof(request));
    std::memcpy(bytes + 2, &checksum, 2);

    const PeerKit::Time sentAt = PeerKit::GetTime();
    if (send(descriptor, request, sizeof(request), MSG_NOSIGNAL) < static_cast<ssize_t>(sizeof(request)))
    {
        printf_console("Ping: Error sending ICMP packet\n");
        close(descriptor);
        EndWithoutAnswer(ping);
        return nullptr;
    }
    uint8_t answer[64];
    const ssize_t received = recv(descriptor, answer, sizeof(answer), 0);
    int time = -1;
    if (received < 0)
        printf_console("Ping: Error receiving ICMP packet response. Possibly a timeout.\n");
    else if (received == 0)
    {
        printf_console("Ping: Nothing to receive\n");
        close(descriptor);
        EndWithoutAnswer(ping);
        return nullptr;
    }
    else
        time = static_cast<int>(PeerKit::GetTime() - sentAt);

    if (close(descriptor) != 0)
        printf_console("Ping: Error closing socket\n");
    ping.SetTime(time);
    ping.SetIsDone(true);
    ping.Release();
    return nullptr;
}
