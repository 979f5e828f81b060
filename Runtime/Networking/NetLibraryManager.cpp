/*
 * Routes each call by host id to that host's VirtualUserHost and passes hosts to and from the
 * reactor. A host's int state and the table flag m_RemovalRequested record how far a hand-over has
 * got, and the two pending lists hold hosts whose add or removal the reactor has not yet accepted.
 * DispatchHosts moves this along: it collects a finished order and retries the pending ones, so a
 * host gets running or deleted only if Update, the data pops, AddHost or RemoveHost keep being
 * called. The host table owns the hosts, while the other lists hold raw pointers that Destroy must
 * clear before the object goes. Broadcast discovery is separate: one socket and one packet shared
 * with the reactor, guarded by an atomic state.
 */
#include "Runtime/Networking/NetLibraryManager.h"

#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace Zarnet
{
namespace
{
void LogManagerError(const std::string& text)
{
    ErrorString(text.c_str());
}

// Erases the pointer from the list and keeps the order of the rest. An absent item changes
// nothing, so Destroy can call it without knowing which list holds the host. The object itself is
// not deleted.
template<class T>
void ForgetHost(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
} // namespace

// Builds the buses that hosts will share, then the reactor. In the main-thread model no thread is
// started and the passes come from Update instead.
NetLibraryManager::NetLibraryManager(const ZarnetGlobalProfile& profile)
{
    m_Config.m_Profile = profile;
    m_Buses = std::make_unique<CommunicationBuses>(profile.MaxPacketSize, profile.ReactorMaximumReceivedMessages,
                                                   profile.ReactorMaximumSentMessages);
    m_Reactor = std::make_unique<Reactor>(profile);
    if (m_Reactor->GetModel() != kReactorMainThread)
        m_Reactor->StartThread();
    // A negative result becomes 0, which StartBroadcastDiscovery later reports as having no
    // broadcast addresses.
    m_BroadcastAddressCount = std::max(0, GetHostBroadcastAddresses(m_BroadcastAddresses, kMaxHosts));
    m_Started = true;
}

// The order of teardown matters: the reactor ends first so that nothing else uses the hosts, then
// the hosts send their last packets, and the buses go last because every host was built with a
// reference to them.
NetLibraryManager::~NetLibraryManager()
{
    if (m_Reactor->GetModel() != kReactorMainThread)
        m_Reactor->Stop();
    m_Reactor.reset();
    // The reactor is gone, so this thread owns the hosts: disconnects asked for just before
    // the shutdown still leave, as they would had the hosts been removed first.
    for (const std::unique_ptr<VirtualUserHost>& host : m_Hosts)
        if (host != nullptr && host->GetHost() != nullptr)
            host->GetHost()->SendBeforeClose();
    // These lists point into m_Hosts without owning anything, so they are emptied before the hosts
    // are freed.
    m_PendingAdd.clear();
    m_PendingRemove.clear();
    m_Running.clear();
    m_Hosts.clear();
    // The reactor was given this object's address in StartBroadcastDiscovery, so the socket is
    // closed only after the reactor is gone.
    if (m_Discovery != nullptr && m_Discovery->m_Socket >= 0)
        close(m_Discovery->m_Socket);
    m_Discovery.reset();
    m_Started = false;
    m_Buses.reset();
}

// Tells whether calls may reach the host, and logs the reason if not. A host still waiting for the
// reactor to take it passes, because only the table and the removal flag are looked at.
bool NetLibraryManager::CheckHost(int hostId) const
{
    // This id, 65,534, would also fail the range check below; testing it first gives it its own
    // log text.
    if (hostId == kWebSocketHostId)
    {
        LogManagerError("web socket host doesn't exist");
        return false;
    }
    if (hostId < 0 || static_cast<size_t>(hostId) >= m_Hosts.size())
    {
        LogManagerError(Format("host id out of bound id {%d} max id should be greater 0 and less than {%d}", hostId,
                        static_cast<int>(m_Hosts.size())));
        return false;
    }
    // An id is refused as soon as RemoveHost accepts it, although the object lives on until the
    // reactor gives it back and Destroy runs.
    if (m_Hosts[hostId] == nullptr || m_RemovalRequested[hostId])
    {
        LogManagerError(Format("host id {%d} has been already deleted", hostId));
        return false;
    }
    return true;
}

// Checks everything first, then creates the host, puts it in the table and orders the reactor to
// take it. The id is returned even if the reactor has not accepted the order yet; the host then
// waits in m_PendingAdd.
int NetLibraryManager::AddHost(const ZarnetHostTopology& topology, const char* address, uint16_t port, int minDelay,
                               int maxDelay)
{
    // Special connections count on top of the default ones: 65,530 default and 5 special make
    // 65,535, which is refused.
    const uint32_t connections = topology.MaxDefaultConnections + static_cast<uint32_t>(topology.SpecialConfigs.size());
    if (connections < 1 || connections > 65534)
    {
        LogManagerError("Number of connections should be > 0 and < 65535");
        return -1;
    }
    // A pool element holds MaxPacketSize bytes: a larger packet would run past its buffer.
    const uint16_t maxPacket = m_Config.m_Profile.MaxPacketSize;
    auto tooLarge = [&](const ZarnetConnectionConfig& config)
    {
        if (config.PacketSize <= maxPacket)
            return false;
        LogManagerError(Format("PacketSize {%d} exceeds MaxPacketSize {%d}", config.PacketSize, maxPacket));
        return true;
    };
    if (tooLarge(topology.DefaultConfig) ||
        std::any_of(topology.SpecialConfigs.begin(), topology.SpecialConfigs.end(), tooLarge))
        return -1;
    // Collects a finished removal first, so that its slot counts as free in the limit below.
    DispatchHosts();
    // Counts filled entries, not the table's size, because deleted hosts leave empty ones behind.
    // A host being removed still counts until Destroy empties its entry.
    const size_t hostCount =
        static_cast<size_t>(std::count_if(m_Hosts.begin(), m_Hosts.end(), [](const auto& h) { return h != nullptr; }));
    if (hostCount >= static_cast<size_t>(kMaxHosts))
    {
        LogManagerError(Format("maximum hosts cannot exceed {%d}", kMaxHosts));
        return -1;
    }
    if (minDelay != 0 || maxDelay != 0)
    {
        LogManagerError("network simulation allowed only for editor or developer build or in debug mode only");
        return -1;
    }
    // Finds the lowest free id. With ids 0 and 2 in use the new host gets 1; with 0, 1 and 2 in
    // use the search ends at 3, the table's size, and the table grows by one below.
    size_t id = 0;
    while (id < m_Hosts.size() && m_Hosts[id] != nullptr)
        ++id;
    // All hosts get the same buses and the same two counters, so the message amounts are totals
    // for the whole manager.
    auto host = std::make_unique<VirtualUserHost>(topology, *m_Buses, &m_IncomingMessages, &m_OutgoingMessages);
    host->SetId(static_cast<int32_t>(id));
    // Init runs before the table is touched: on failure the host is freed here and no id is used
    // up.
    if (!host->Init(address, port))
        return -1;
    // m_Hosts and m_RemovalRequested are indexed by the same id, so they must grow together.
    if (id == m_Hosts.size())
    {
        m_Hosts.emplace_back();
        m_RemovalRequested.push_back(false);
    }
    VirtualUserHost* added = host.get();
    m_Hosts[id] = std::move(host);
    m_RemovalRequested[id] = false;
    // Read before the order is placed. With no host running, DispatchHosts may have suspended the
    // reactor, so an accepted order is followed by Resume.
    const bool wasIdle = m_Running.empty();
    // Set before the order is placed, because DispatchHosts tells a finished add from a finished
    // removal by this state. A refused order puts the state back and leaves the host to be
    // retried.
    added->SetIntState(kHostAddRequested);
    if (!m_Reactor->AddOrder(added))
    {
        added->SetIntState(kHostNotInReactor);
        m_PendingAdd.push_back(added);
    }
    else if (wasIdle)
        m_Reactor->Resume();
    DispatchHosts();
    return static_cast<int>(id);
}

// Deletes a host that the reactor does not hold, after dropping its pointer from every list. The
// table entry stays, empty, so that the other hosts keep their ids.
void NetLibraryManager::Destroy(VirtualUserHost* host)
{
    const int32_t id = host->GetId();
    ForgetHost(m_PendingAdd, host);
    ForgetHost(m_PendingRemove, host);
    const auto at = std::find(m_Running.begin(), m_Running.end(), host);
    if (at != m_Running.end())
    {
        const size_t index = static_cast<size_t>(at - m_Running.begin());
        m_Running.erase(at);
        // Keeps the turn with the same host after the list closes up. With hosts A, B and C and
        // position 2 (C), erasing A moves C to index 1 and the position follows. If the erased
        // host was itself next, its successor slides into its place and nothing needs to change.
        if (m_ReceivePosition > index)
            --m_ReceivePosition;
    }
    // Erasing the last entry can leave the position one past the end, so it starts over at 0.
    if (m_ReceivePosition >= m_Running.size())
        m_ReceivePosition = 0;
    m_Hosts[id].reset();
    m_RemovalRequested[id] = false;
}

// Starts a removal according to how far the host has got with the reactor. True means the removal
// was accepted; the object may be deleted only in a later DispatchHosts.
bool NetLibraryManager::RemoveHost(int hostId)
{
    DispatchHosts();
    if (m_Hosts.empty())
    {
        LogManagerError(Format("host id out of bound id {%d} no host exists", hostId));
        return false;
    }
    if (hostId < 0 || static_cast<size_t>(hostId) >= m_Hosts.size())
    {
        LogManagerError(Format("host id out of bound id {%d} max id {%d}", hostId, static_cast<int>(m_Hosts.size())));
        return false;
    }
    VirtualUserHost* host = m_Hosts[hostId].get();
    if (host == nullptr)
    {
        LogManagerError(Format("host id {%d} has been already deleted", hostId));
        return false;
    }
    if (m_RemovalRequested[hostId])
    {
        LogManagerError(
            Format("host id {%d} has been already in removed queue, wait for notification please", hostId));
        return false;
    }
    switch (host->GetIntState())
    {
    // The reactor never accepted this host, so no order is needed and it can be deleted at once.
    // Destroy also takes it out of m_PendingAdd.
    case kHostNotInReactor:
        Destroy(host);
        break;
    // The add order is still with the reactor. The removal waits in m_PendingRemove until
    // DispatchHosts has seen the add finish.
    case kHostAddRequested:
        m_RemovalRequested[hostId] = true;
        m_PendingRemove.push_back(host);
        break;
    case kHostRemoveRequested:
        m_RemovalRequested[hostId] = true;
        LogManagerError(Format("host id {%d} has been already in removed queue, wait for notification please", hostId));
        return false;
    default:
        host->SetIntState(kHostRemoveRequested);
        m_RemovalRequested[hostId] = true;
        if (!m_Reactor->AddOrder(host))
        {
            // The order was refused, so the reactor still runs the host. The state says so again,
            // and DispatchHosts will retry from m_PendingRemove.
            host->SetIntState(kHostRunning);
            m_PendingRemove.push_back(host);
        }
        break;
    }
    DispatchHosts();
    return true;
}

// Collects one finished order, then offers the waiting adds and removals to the reactor again. A
// host whose add finishes here can have its waiting removal ordered in the same call.
void NetLibraryManager::DispatchHosts()
{
    // At most one result is taken per call, so several finished orders need several calls.
    if (ReactorOrder* order = m_Reactor->GetOrderResult())
    {
        // The cast relies on hosts being the only orders this manager places.
        VirtualUserHost* host = static_cast<VirtualUserHost*>(order);
        if (host->GetIntState() == kHostRemoveRequested)
            Destroy(host);
        else if (host->GetIntState() == kHostAddRequested)
        {
            host->SetIntState(kHostRunning);
            m_Running.push_back(host);
        }
        // With no host running and none waiting in either pending list, the reactor has nothing to
        // serve and is suspended until AddHost resumes it.
        if (m_Running.empty() && m_PendingAdd.empty() && m_PendingRemove.empty())
            m_Reactor->Suspend();
    }
    // The index advances only past a refused host; after an erase the next host is already at the
    // same index.
    for (size_t i = 0; i < m_PendingAdd.size();)
    {
        VirtualUserHost* host = m_PendingAdd[i];
        host->SetIntState(kHostAddRequested);
        if (!m_Reactor->AddOrder(host))
        {
            // Back to this state between attempts, so that RemoveHost can still delete the host
            // directly.
            host->SetIntState(kHostNotInReactor);
            ++i;
        }
        else
            m_PendingAdd.erase(m_PendingAdd.begin() + static_cast<long>(i));
    }
    for (size_t i = 0; i < m_PendingRemove.size();)
    {
        VirtualUserHost* host = m_PendingRemove[i];
        // A host is a single order object, and its add is still under way. Changing its state now
        // would make the finished add look like a finished removal and delete the host.
        if (host->GetIntState() == kHostAddRequested)
        {
            ++i;
            continue;
        }
        host->SetIntState(kHostRemoveRequested);
        if (!m_Reactor->AddOrder(host))
        {
            // Refused, so the host is still running and stays in the list for the next call.
            host->SetIntState(kHostRunning);
            ++i;
        }
        else
            m_PendingRemove.erase(m_PendingRemove.begin() + static_cast<long>(i));
    }
}

// Returns connection id 0 for a refused host. Like most calls here it writes error itself only on
// refusal; otherwise the host's method has charge of it.
uint16_t NetLibraryManager::Connect(int hostId, const char* address, uint16_t port, uint16_t exceptionId,
                                    uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return 0;
    }
    return m_Hosts[hostId]->Connect(address, port, exceptionId, error);
}

bool NetLibraryManager::Disconnect(int hostId, uint16_t connectionId, uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    return m_Hosts[hostId]->Disconnect(connectionId, error);
}

bool NetLibraryManager::Send(int hostId, uint16_t connectionId, uint8_t channelId, const uint8_t* data, uint32_t size,
                             uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    // Must come before the narrowing below: a size of 65,540 would turn into 4 as a 16-bit value,
    // while the largest accepted size, 65,527, fits.
    if (!CheckMessageSize(size, error))
        return false;
    return m_Hosts[hostId]->Send(connectionId, channelId, data, static_cast<uint16_t>(size), error);
}

bool NetLibraryManager::CheckMessageSize(uint32_t size, uint8_t& error)
{
    if (size > kMaxMessageSize)
    {
        LogManagerError(Format("Max message size cannot be greater than %d", static_cast<int>(kMaxMessageSize)));
        error = kErrorMessageToLong;
        return false;
    }
    if (size == 0)
    {
        LogManagerError("Cannot send message of 0 bytes length");
        error = kErrorBadMessage;
        return false;
    }
    return true;
}

// Opens a multicast. The payload is given only here; SendMulticast then names one connection per
// call, and FinishSendMulticast ends the series.
bool NetLibraryManager::StartSendMulticast(int hostId, uint8_t channelId, const uint8_t* data, uint32_t size,
                                           uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    if (!CheckMessageSize(size, error))
        return false;
    return m_Hosts[hostId]->StartSendMulticast(channelId, data, static_cast<uint16_t>(size), error);
}

bool NetLibraryManager::SendMulticast(int hostId, uint16_t connectionId, uint8_t& error)
{
    return OnHost(hostId, error, false,
                  [&](VirtualUserHost& host) { return host.SendMulticast(connectionId, error); });
}

bool NetLibraryManager::FinishSendMulticast(int hostId, uint8_t& error)
{
    return OnHost(hostId, error, false, [&](VirtualUserHost& host) { return host.FinishSendMulticast(error); });
}

// Asks each running host at most once, starting at m_ReceivePosition, and returns the first event
// found. hostId is written only when there is one. A host being removed is still asked until
// Destroy takes it off m_Running.
int NetLibraryManager::PopData(int& hostId, uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer,
                               uint16_t bufferSize, uint16_t& received, uint8_t& error)
{
    error = kErrorOk;
    DispatchHosts();
    const size_t count = m_Running.size();
    for (size_t visited = 0; visited < count; ++visited)
    {
        // With three hosts and position 2 the order is 2, 0, 1. If the host at 0 answers, the next
        // call starts at 1, so a busy host cannot starve the others. With no host running the loop
        // is skipped, so there is no division by zero.
        const size_t index = (m_ReceivePosition + visited) % count;
        VirtualUserHost* host = m_Running[index];
        const int kind = host->PopData(connectionId, channelId, buffer, bufferSize, received, error);
        if (kind != kEventNothing)
        {
            hostId = host->GetId();
            m_ReceivePosition = index + 1 < count ? index + 1 : 0;
            return kind;
        }
    }
    return kEventNothing;
}

// Asks one host and leaves the turn kept for PopData alone. Unlike PopData it refuses a host whose
// removal was requested.
int NetLibraryManager::PopDataFromHost(int hostId, uint16_t& connectionId, uint8_t& channelId, uint8_t* buffer,
                                       uint16_t bufferSize, uint16_t& received, uint8_t& error)
{
    error = kErrorOk;
    DispatchHosts();
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return kEventNothing;
    }
    return m_Hosts[hostId]->PopData(connectionId, channelId, buffer, bufferSize, received, error);
}

uint32_t NetLibraryManager::GetCurrentRtt(int hostId, uint16_t connectionId, uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return 0;
    }
    return m_Hosts[hostId]->GetCurrentRtt(connectionId, error);
}

// The outputs are cleared first, so a refused host leaves no address or port from an earlier call.
bool NetLibraryManager::GetConnectionInfo(int hostId, uint16_t connectionId, std::string& address, int& port,
                                          uint8_t& error)
{
    address.clear();
    port = 0;
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    return m_Hosts[hostId]->GetConnectionInfo(connectionId, address, port, error);
}

bool NetLibraryManager::ConnectAsNetworkHost(int hostId, const char* relayAddress, uint16_t port, uint64_t networkId,
                                             uint64_t sourceId, uint16_t nodeId, uint8_t& error)
{
    if (hostId < 0 || static_cast<size_t>(hostId) >= m_Hosts.size() || m_Hosts[hostId] == nullptr)
    {
        LogManagerError("Host doesn't exist");
        error = kErrorWrongHost;
        return false;
    }
    return m_Hosts[hostId]->ConnectAsNetworkHost(relayAddress, port, networkId, sourceId, nodeId, error);
}

// Does not call DispatchHosts, so polling this alone does not move host adds and removals along.
int NetLibraryManager::PopRelayHostData(int hostId, uint8_t& error)
{
    error = kErrorOk;
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return kEventNothing;
    }
    return m_Hosts[hostId]->PopRelayHostData();
}

// Prepares the packet that the reactor will repeat and then marks the discovery as running. Socket
// and discovery object are made on the first call and kept for later ones, until the destructor.
bool NetLibraryManager::StartBroadcastDiscovery(int hostId, int broadcastPort, int64_t key, int64_t version,
                                                int64_t subversion, const uint8_t* data, uint32_t size,
                                                uint32_t interval, uint8_t& error)
{
    error = kErrorOk;
    // Ports 1 to 65,534 and values 0 to 0xFFFFFFFE pass. The 64-bit parameters let too large
    // values be caught here, before they are cut to 32 bits for the packet.
    if (broadcastPort < 1 || broadcastPort > 65534 || key < 0 || version < 0 || subversion < 0 ||
        key >= 0xFFFFFFFFll || version >= 0xFFFFFFFFll || subversion >= 0xFFFFFFFFll)
    {
        LogManagerError("check parameters, all parameters should be > 0 and broadcastPort < 0xFFFF, key, version, "
                        "subversion < 0xFFFFFFFF");
        error = kErrorWrongOperation;
        return false;
    }
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    if (m_BroadcastAddressCount <= 0)
    {
        LogManagerError("By some reason host doesn't have broadcast addreses");
        error = kErrorWrongOperation;
        return false;
    }
    // The payload shares one packet with the broadcast head, so only the remainder is available.
    // Null data is accepted only with size 0.
    const uint32_t room = m_Config.m_Profile.MaxPacketSize - kBroadcastHeadSize;
    if (size > room || (data == nullptr && size > 0))
    {
        LogManagerError("Broadcast message is too long to be sent");
        error = kErrorMessageToLong;
        return false;
    }
    if (m_Discovery == nullptr)
    {
        auto discovery = std::make_unique<LocalBroadcastDiscoveryHost>();
        // Non-blocking, so that a send cannot hold up the reactor's pass.
        discovery->m_Socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (discovery->m_Socket < 0)
        {
            LogManagerError("Cannot open broadcasting socket");
            error = kErrorNoResources;
            return false;
        }
        // Without this option the system refuses sends to a broadcast address.
        const int on = 1;
        if (setsockopt(discovery->m_Socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0)
        {
            // Closed by hand because m_Discovery, whose socket the destructor closes, is not set
            // yet. The next call starts again with a new socket.
            close(discovery->m_Socket);
            LogManagerError("Cannot set broadcast option for socket");
            error = kErrorNoResources;
            return false;
        }
        m_Discovery = std::move(discovery);
        // Done once, right after creation; later starts reuse the same object and only change its
        // state.
        m_Reactor->SetBroadcastDiscovery(m_Discovery.get(), m_BroadcastAddresses, m_BroadcastAddressCount);
    }
    // The reactor reads the packet only while the discovery runs: it is written while stopped.
    if (m_Discovery->m_State.load(std::memory_order_acquire) != LocalBroadcastDiscoveryHost::kStopped)
    {
        LogManagerError("Broadcast discovery has been already running. Stop discovery first before repeat this call");
        error = kErrorWrongOperation;
        return false;
    }
    std::vector<uint8_t>& packet = m_Discovery->m_Packet;
    // Also clears what an earlier discovery left in the packet. Bytes not written below, such as 9
    // to 40, go out as zero.
    packet.assign(kBroadcastHeadSize + size, 0);
    packet[2] = kPacketBroadcast;
    // The port of the host being announced, not the port the broadcast is sent to.
    WriteU16(&packet[3], m_Hosts[hostId]->GetHost()->GetPort());
    WriteU32(&packet[5], static_cast<uint32_t>(key));
    WriteU32(&packet[41], static_cast<uint32_t>(version));
    WriteU32(&packet[45], static_cast<uint32_t>(subversion));
    if (size > 0)
        std::memcpy(&packet[kBroadcastHeadSize], data, size);
    // Kept in network byte order, as a socket address needs it.
    m_Discovery->m_BroadcastPort = htons(static_cast<uint16_t>(broadcastPort));
    m_Discovery->m_Interval = interval;
    // The first packet leaves with the next pass.
    m_Discovery->m_LastSend = GetCurrentTimeStamp() - interval;
    // Must stay the last write: it hands the packet, port and interval over to the reactor, which
    // may read them from another thread as soon as it sees this state.
    m_Discovery->m_State.store(LocalBroadcastDiscoveryHost::kRunning, std::memory_order_seq_cst);
    return true;
}

// Only asks for the stop. The discovery counts as running until its state becomes stopped, so a
// start straight after this call can still be refused.
void NetLibraryManager::StopBroadcastDiscovery()
{
    if (m_Discovery == nullptr)
    {
        LogManagerError("Broadcasting socket doesn't exist");
        return;
    }
    int32_t running = LocalBroadcastDiscoveryHost::kRunning;
    // Changes the state only if it is running. A plain store would also turn an already stopped
    // discovery into one waiting to stop, and StartBroadcastDiscovery would refuse it.
    m_Discovery->m_State.compare_exchange_strong(running, LocalBroadcastDiscoveryHost::kStopRequested,
                                                 std::memory_order_seq_cst);
}

// Also true while a requested stop is not finished, the same test StartBroadcastDiscovery uses to
// refuse a restart.
bool NetLibraryManager::IsBroadcastDiscoveryRunning() const
{
    return m_Discovery != nullptr &&
           m_Discovery->m_State.load(std::memory_order_acquire) != LocalBroadcastDiscoveryHost::kStopped;
}

// The pass runs first, so an order it finishes can be collected in the same call. With a threaded
// reactor only the collecting is done here.
void NetLibraryManager::Update()
{
    if (m_Reactor->GetModel() == kReactorMainThread)
        m_Reactor->Run();
    DispatchHosts();
}
uint16_t NetLibraryManager::ConnectSockAddr(int hostId, const sockaddr* address, uint32_t length,
                                            uint16_t exceptionId, uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return 0;
    }
    return m_Hosts[hostId]->ConnectSockAddr(address, length, exceptionId, error);
}

uint16_t NetLibraryManager::ConnectToNetworkPeer(int hostId, const char* relayAddress, uint16_t port,
                                                 uint16_t exceptionId, uint16_t relaySlotId, uint64_t networkId,
                                                 uint64_t sourceId, uint16_t nodeId, uint32_t bytesPerSec,
                                                 float bucketSizeFactor, uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return 0;
    }
    return m_Hosts[hostId]->ConnectToNetworkPeer(relayAddress, port, exceptionId, relaySlotId, networkId, sourceId,
                                                 nodeId, bytesPerSec, bucketSizeFactor, error);
}

bool NetLibraryManager::DisconnectNetworkHost(int hostId, uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    return m_Hosts[hostId]->DisconnectNetworkHost(error);
}

uint32_t NetLibraryManager::GetNetworkLostPacketNum(int hostId, uint16_t connectionId, uint8_t& error)
{
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return 0;
    }
    return m_Hosts[hostId]->GetNetworkLostPacketNum(connectionId, error);
}

uint32_t NetLibraryManager::GetPacketSentRate(int hostId, uint16_t connectionId, uint8_t& error)
{
    // The 0u also sets OnHost's result type to uint32_t; a plain 0 would pass the rate through a
    // signed int.
    return OnHost(hostId, error, 0u,
                  [&](VirtualUserHost& host) { return host.GetPacketSentRate(connectionId, error); });
}

uint32_t NetLibraryManager::GetPacketReceivedRate(int hostId, uint16_t connectionId, uint8_t& error)
{
    return OnHost(hostId, error, 0u,
                  [&](VirtualUserHost& host) { return host.GetPacketReceivedRate(connectionId, error); });
}

uint32_t NetLibraryManager::GetRemotePacketReceivedRate(int hostId, uint16_t connectionId, uint8_t& error)
{
    return OnHost(hostId, error, 0u,
                  [&](VirtualUserHost& host) { return host.GetRemotePacketReceivedRate(connectionId, error); });
}

uint32_t NetLibraryManager::GetRemoteDelayTimeMS(int hostId, uint16_t connectionId, uint32_t remoteTime,
                                                 uint8_t& error)
{
    return OnHost(hostId, error, 0u,
                  [&](VirtualUserHost& host) { return host.GetRemoteDelayTimeMS(connectionId, remoteTime, error); });
}

// Turns the average from milliseconds into whole microseconds, dropping the fraction: 0.25 ms
// gives 250, and 0.0004 ms gives 0.
uint32_t NetLibraryManager::GetNetIOTimeuS() const
{
    // Held within 32 bits: the cast of a value outside them would be undefined.
    const double us = std::clamp(m_Reactor->GetAverageIOTime() * 1000.0, 0.0, 4294967295.0);
    return static_cast<uint32_t>(us);
}

// The same clock that StartBroadcastDiscovery uses for its send times.
uint32_t NetLibraryManager::GetNetworkTimestamp() const
{
    return GetCurrentTimeStamp();
}

// True means only that the host was found; the host's own method reports nothing back.
bool NetLibraryManager::SetBroadcastCredentials(int hostId, uint32_t key, uint32_t version, uint32_t subversion,
                                                uint8_t& error)
{
    error = kErrorOk;
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    m_Hosts[hostId]->SetBroadcastCredentials(key, version, subversion);
    return true;
}

bool NetLibraryManager::GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error)
{
    address.clear();
    port = 0;
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    return m_Hosts[hostId]->GetBroadcastConnectionInfo(address, port, error);
}

bool NetLibraryManager::GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, uint16_t bufferSize,
                                                      uint16_t& received, uint8_t& error)
{
    // Set before the host check, so a refused call reports no bytes instead of leaving the
    // caller's old value.
    received = 0;
    if (!CheckHost(hostId))
    {
        error = kErrorWrongHost;
        return false;
    }
    return m_Hosts[hostId]->GetBroadcastConnectionMessage(buffer, bufferSize, received, error);
}

// Replaces the stored count and does not add to it: 5 followed by 3 for the same id leaves 3.
void NetLibraryManager::SetPacketStat(int direction, int packetStatId, int numMsgs, int)
{
    if (packetStatId < 0 || packetStatId >= kPacketStatIds)
        return;
    if (direction == 0)
        m_IncomingPacketStats[packetStatId] = numMsgs;
    else if (direction == 1)
        m_OutgoingPacketStats[packetStatId] = numMsgs;
}

int NetLibraryManager::GetPacketStatForTests(int direction, int packetStatId) const
{
    if (packetStatId < 0 || packetStatId >= kPacketStatIds)
        return 0;
    // Any direction other than 0 reads the outgoing counts, whereas SetPacketStat stores only for
    // 0 and 1.
    return direction == 0 ? m_IncomingPacketStats[packetStatId] : m_OutgoingPacketStats[packetStatId];
}
} // namespace Zarnet
