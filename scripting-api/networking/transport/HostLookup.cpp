/*
 * Resolves a host name to dotted IPv4 text away from the caller's thread. Start makes a shared
 * record and passes it to a lookup function, which finishes by calling Resolve or Fail on it.
 */
#include "scripting-api/networking/transport/HostLookup.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

namespace OrvaneEngine::Networking
{
namespace
{
// Null makes Start use SystemLookup.
HostLookupFunction s_Lookup = nullptr;

void Resolve(const std::shared_ptr<HostLookupRecord>& record)
{
    addrinfo hints{};
    hints.ai_family = AF_INET; // the transport is IPv4
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(record->requestedHost.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        record->Fail();
        return;
    }
    char text[INET_ADDRSTRLEN] = {};
    sockaddr_in address;
    static_assert(sizeof(address) <= sizeof(sockaddr_storage));
    // Only the first address found is used, and its length is checked before the copy.
    const bool ok = found->ai_addrlen >= sizeof(address);
    if (ok)
        std::memcpy(&address, found->ai_addr, sizeof(address));
    // The address was copied out above because this call releases the list; freeing here covers
    // success and failure alike.
    freeaddrinfo(found);
    if (!ok || inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text)) == nullptr)
    {
        record->Fail();
        return;
    }
    record->Resolve(text);
}
} // namespace

std::shared_ptr<HostLookupRecord> HostLookup::Start(const std::string& host)
{
    auto record = std::make_shared<HostLookupRecord>();
    // Set before the lookup starts, because the other thread reads it without a lock.
    record->requestedHost = host;
    (s_Lookup != nullptr ? s_Lookup : &SystemLookup)(record);
    return record;
}

void HostLookup::SystemLookup(const std::shared_ptr<HostLookupRecord>& record)
{
    // The thread holds its own share of the record; nothing else.
    std::thread([record] { Resolve(record); }).detach();
}

void HostLookup::SetLookupForTests(HostLookupFunction lookup)
{
    s_Lookup = lookup;
}
} // namespace OrvaneEngine::Networking
