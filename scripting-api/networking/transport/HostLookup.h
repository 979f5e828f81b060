#pragma once
// HostLookup: the asynchronous name lookup of a client's server. The lookup runs on a thread of
// its own and hands its result over through a record the client and the thread share: the
// address first, then the state with release ordering; the client's Update reads the state with
// acquire ordering and only then the address. The thread never touches the client, so a client
// that shuts down just drops its share of the record.
#include <atomic>
#include <memory>
#include <string>

namespace OrvaneEngine::Networking
{
struct HostLookupRecord
{
    enum State : int
    {
        kPending = 0,
        kResolved = 1,
        kFailed = 2,
    };

    std::string requestedHost;
    std::string address; // dotted IPv4, written before the state
    std::atomic<int> state{kPending};

    // Called by the lookup, once.
    void Resolve(std::string dottedAddress)
    {
        address = std::move(dottedAddress);
        state.store(kResolved, std::memory_order_release);
    }
    void Fail() { state.store(kFailed, std::memory_order_release); }
};

// Starts a lookup of the host; it completes the record later, from any thread.
using HostLookupFunction = void (*)(const std::shared_ptr<HostLookupRecord>& record);

class HostLookup
{
public:
    // A record for the host, with its lookup started.
    static std::shared_ptr<HostLookupRecord> Start(const std::string& host);
    // IPv4 addresses of the host from getaddrinfo, on a thread of its own.
    static void SystemLookup(const std::shared_ptr<HostLookupRecord>& record);
    // Tests only: another lookup (a failing or delayed one); null restores the system's.
    static void SetLookupForTests(HostLookupFunction lookup);
};
} // namespace OrvaneEngine::Networking
