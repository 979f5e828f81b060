/*
 * Stands in for the transport with in-memory hosts, each holding a queue of events that
 * ReceiveFromHost hands out in order. Tests script it through public fields such as refuseHost,
 * connectError and sendErrors, queue events with the Push methods, and check the recorded calls
 * and sent messages afterwards. Link joins two connections, so that Send on one end queues a data
 * event at the other, subject to simulated loss and reordering. The scope classes install the fake
 * and a hand-driven clock for their lifetime.
 */
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/networking/transport/EndPoint.h"

#include <algorithm>

namespace OrvaneEngine::Networking::Testing
{
namespace
{
// Shared by all ManualRealTime objects, because the clock source is a plain function that has no
// object to read from.
double s_ManualNow = 0.0;
double ManualNow()
{
    return s_ManualNow;
}
} // namespace

FakeTransport::FakeTransport() = default;
FakeTransport::~FakeTransport() = default;

void FakeTransport::Init()
{
    ++initCount;
    Record("Init");
}

void FakeTransport::Shutdown()
{
    Record("Shutdown");
}

// A refused host uses up no id, so the next accepted one continues the sequence without a gap.
// AddHostWithSimulator does not consult refuseHost.
int FakeTransport::AddHost(const HostTopology&, int port, const char* ip)
{
    if (refuseHost)
    {
        Record("AddHost " + std::to_string(port) + " refused");
        return -1;
    }
    const int id = m_NextHostId++;
    m_Hosts[id].port = port;
    Record("AddHost " + std::to_string(port) + (ip != nullptr ? std::string(" ") + ip : std::string()) + " -> " +
           std::to_string(id));
    return id;
}

int FakeTransport::AddHostWithSimulator(const HostTopology&, int minTimeout, int maxTimeout, int port)
{
    const int id = m_NextHostId++;
    Host& host = m_Hosts[id];
    host.port = port;
    host.simulator = true;
    host.minTimeout = minTimeout;
    host.maxTimeout = maxTimeout;
    Record("AddHostWithSimulator " + std::to_string(minTimeout) + " " + std::to_string(maxTimeout) + " -> " +
           std::to_string(id));
    return id;
}

// Leaves two records, this one and AddHost's, and is subject to refuseHost through that call.
int FakeTransport::AddWebsocketHost(const HostTopology& topology, int port, const char* ip)
{
    Record("AddWebsocketHost");
    return AddHost(topology, port, ip);
}

bool FakeTransport::RemoveHost(int hostId)
{
    Record("RemoveHost " + std::to_string(hostId));
    // The queue goes with the host, so events not yet received are dropped. The result is false
    // for an unknown id.
    return m_Hosts.erase(hostId) != 0;
}

// Shared by the connect methods that return an id. Ids count up separately on each host, and 0
// means no connection was made. An unknown host overrides connectError with 1.
int FakeTransport::NewConnection(int hostId, uint8_t& error)
{
    error = connectError;
    const auto host = m_Hosts.find(hostId);
    if (host == m_Hosts.end())
    {
        error = 1;
        return 0;
    }
    // A refusal uses up no id and leaves connectError in error. Without refuseConnect, a nonzero
    // connectError is reported together with a real id, so tests can set up either case.
    if (refuseConnect)
        return 0;
    return host->second.nextConnectionId++;
}

int FakeTransport::Connect(int hostId, const std::string& address, int port, int, uint8_t& error)
{
    const int id = NewConnection(hostId, error);
    Record("Connect " + std::to_string(hostId) + " " + address + ":" + std::to_string(port) + " -> " +
           std::to_string(id));
    return id;
}

int FakeTransport::ConnectWithSimulator(int hostId, const std::string& address, int port, int, uint8_t& error,
                                        const ConnectionSimulatorConfig& config)
{
    const int id = NewConnection(hostId, error);
    const ZarnetConnectionSimulatorConfig* sim = config.GetNative();
    Record("ConnectWithSimulator " + std::to_string(hostId) + " " + address + ":" + std::to_string(port) + " sim " +
           std::to_string(sim->MinOutgoingDelay) + "/" + std::to_string(sim->AvgOutgoingDelay) + "/" +
           std::to_string(sim->MinIncomingDelay) + "/" + std::to_string(sim->AvgIncomingDelay) + " -> " +
           std::to_string(id));
    return id;
}

int FakeTransport::ConnectEndPoint(int hostId, const EndPoint& endPoint, int, uint8_t& error)
{
    // Recorded before the type check, so the attempt is visible even when the call throws.
    Record("ConnectEndPoint " + std::to_string(hostId) + " " + endPoint.GetTypeFullName());
    if (endPoint.GetTypeFullName() == kPlatformSessionEndPointName)
        throw System::ArgumentException("platform end points are not supported");
    return NewConnection(hostId, error);
}

bool FakeTransport::DoesEndPointUsePlatformProtocols(const EndPoint&)
{
    return false;
}

int FakeTransport::ConnectToNetworkPeer(int hostId, const std::string& address, int port, int, int,
                                        Types::NetworkID network, Types::SourceID, Types::NodeID node, uint8_t& error)
{
    const int id = NewConnection(hostId, error);
    Record("ConnectToNetworkPeer " + std::to_string(hostId) + " " + address + ":" + std::to_string(port) + " network " +
           Types::ToString(network) + " node " + Types::ToString(node) + " -> " + std::to_string(id));
    return id;
}

void FakeTransport::ConnectAsNetworkHost(int hostId, const std::string& address, int port, Types::NetworkID network,
                                         Types::SourceID, Types::NodeID node, uint8_t& error)
{
    error = 0;
    Record("ConnectAsNetworkHost " + std::to_string(hostId) + " " + address + ":" + std::to_string(port) + " network " +
           Types::ToString(network) + " node " + Types::ToString(node));
}

// Returns the same relayEvent on every call until the test changes it; nothing is dequeued.
int FakeTransport::ReceiveRelayEventFromHost(int hostId, uint8_t& error)
{
    error = 0;
    Record("ReceiveRelayEventFromHost " + std::to_string(hostId));
    return relayEvent;
}

// The result tells only whether the host exists. The connection id is not checked, links stay in
// place and no event is queued for the other end.
bool FakeTransport::Disconnect(int hostId, int connectionId, uint8_t& error)
{
    error = 0;
    Record("Disconnect " + std::to_string(hostId) + " " + std::to_string(connectionId));
    return m_Hosts.count(hostId) != 0;
}

bool FakeTransport::Send(int hostId, int connectionId, int channelId, const uint8_t* bytes, int size, uint8_t& error)
{
    Record("Send " + std::to_string(hostId) + " " + std::to_string(connectionId) + " " + std::to_string(channelId) +
           " " + std::to_string(size));
    error = sendError;
    // A queued error takes precedence over sendError for one call, and a queued 0 lets that call
    // succeed. With sendErrors {0, 5} and sendError 2, three sends give 0, 5 and 2.
    if (!sendErrors.empty())
    {
        error = sendErrors.front();
        sendErrors.pop_front();
    }
    // A failed send appears among the recorded calls but not in sent, and it uses up neither
    // loseNext nor a reordering turn.
    if (error != 0)
        return false;
    // A null pointer or a size of 0 or less is stored as an empty message instead of being read.
    Sent record{hostId, connectionId, channelId,
                size > 0 && bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>()};
    sent.push_back(record);
    // Without a link the message ends here: it is kept in sent and reported as a success, but
    // nobody receives it.
    const auto link = m_Links.find({hostId, connectionId});
    if (link == m_Links.end())
        return true;
    // A lost message still counts as sent and returns true, so the sender cannot tell. It also
    // leaves any held message waiting.
    if (loseNext > 0)
    {
        --loseNext;
        return true;
    }
    Event event;
    event.kind = 0;
    // The receiver must see its own id for the connection, not the sender's.
    event.connectionId = link->second.second;
    event.channelId = channelId;
    event.bytes = record.bytes;
    // Holds one message back until the next delivered one has passed it, so A, B, C, D arrive as
    // B, A, D, C. A last message without a successor stays held.
    if (reorder && !m_HoldingReordered)
    {
        m_HeldHost = link->second.first;
        m_HeldEvent = std::move(event);
        m_HoldingReordered = true;
        return true;
    }
    Push(link->second.first, std::move(event));
    // Does not depend on reorder, so a message held before the flag was cleared still gets out
    // with the next delivery. It goes to its own saved host, which may differ from this message's
    // target.
    if (m_HoldingReordered)
    {
        m_HoldingReordered = false;
        Push(m_HeldHost, std::move(m_HeldEvent));
    }
    return true;
}

// Takes one event off the host's queue and returns its kind. An empty queue gives 3 with error 0,
// an unknown host 3 with error 1. Polling is not recorded.
int FakeTransport::ReceiveFromHost(int hostId, int& connectionId, int& channelId, uint8_t* buffer, int bufferSize,
                                   int& receivedSize, uint8_t& error)
{
    connectionId = 0;
    channelId = 0;
    receivedSize = 0;
    error = 0;
    const auto host = m_Hosts.find(hostId);
    if (host == m_Hosts.end())
    {
        error = 1;
        return 3;
    }
    if (host->second.events.empty())
        return 3;
    Event event = std::move(host->second.events.front());
    host->second.events.pop_front();
    connectionId = event.connectionId;
    channelId = event.channelId;
    error = event.error;
    // Clamping a negative bufferSize to 0 comes before the cast, which would otherwise turn it
    // into a huge size. Bytes beyond the buffer are dropped along with the event.
    const size_t copied = std::min(event.bytes.size(), static_cast<size_t>(std::max(bufferSize, 0)));
    std::copy_n(event.bytes.begin(), copied, buffer);
    // An overridden size is reported as it stands and may differ from the number of bytes copied.
    receivedSize = event.overrideSize ? event.receivedSize : static_cast<int>(copied);
    // Read before the event is moved from. A broadcast is kept per host so that the two
    // GetBroadcast methods can read it until the next broadcast replaces it.
    const int kind = event.kind;
    if (kind == 4)
        m_CurrentBroadcast[hostId] = std::move(event);
    return kind;
}

void FakeTransport::GetConnectionInfo(int hostId, int connectionId, std::string& address, int& port, uint8_t& error)
{
    Record("GetConnectionInfo " + std::to_string(hostId) + " " + std::to_string(connectionId));
    // An address set for this connection wins over the common peerAddress; the port is the same
    // for all connections. Unknown ids succeed as well.
    const auto own = connectionAddresses.find({hostId, connectionId});
    address = own != connectionAddresses.end() ? own->second : peerAddress;
    port = peerPort;
    error = 0;
}

int FakeTransport::GetCurrentRtt(int hostId, int connectionId, uint8_t& error)
{
    Record("GetCurrentRtt " + std::to_string(hostId) + " " + std::to_string(connectionId));
    error = 0;
    return rtt;
}

bool FakeTransport::StartBroadcastDiscovery(int hostId, int broadcastPort, int key, int version, int subversion,
                                            const uint8_t* buffer, int size, int timeout, uint8_t& error)
{
    Record("StartBroadcastDiscovery " + std::to_string(hostId) + " " + std::to_string(broadcastPort) + " " +
           std::to_string(key) + " " + std::to_string(version) + " " + std::to_string(subversion) + " " +
           std::to_string(size) + " " + std::to_string(timeout));
    error = broadcastError;
    // On failure the earlier payload and the broadcasting flag stay as they were.
    if (error != 0)
        return false;
    broadcastPayload.assign(buffer, buffer + std::max(size, 0));
    broadcasting = true;
    return true;
}

void FakeTransport::StopBroadcastDiscovery()
{
    Record("StopBroadcastDiscovery");
    broadcasting = false;
}

void FakeTransport::SetBroadcastCredentials(int hostId, int key, int version, int subversion, uint8_t& error)
{
    Record("SetBroadcastCredentials " + std::to_string(hostId) + " " + std::to_string(key) + " " +
           std::to_string(version) + " " + std::to_string(subversion));
    error = 0;
}

// Works only after ReceiveFromHost has returned a broadcast for this host; one still waiting in
// the queue gives error 6.
void FakeTransport::GetBroadcastConnectionInfo(int hostId, std::string& address, int& port, uint8_t& error)
{
    const auto current = m_CurrentBroadcast.find(hostId);
    if (current == m_CurrentBroadcast.end())
    {
        error = 6;
        return;
    }
    address = current->second.senderAddress;
    port = current->second.senderPort;
    error = 0;
}

void FakeTransport::GetBroadcastConnectionMessage(int hostId, uint8_t* buffer, int bufferSize, int& receivedSize,
                                                  uint8_t& error)
{
    receivedSize = 0;
    const auto current = m_CurrentBroadcast.find(hostId);
    if (current == m_CurrentBroadcast.end())
    {
        error = 6;
        return;
    }
    const Event& event = current->second;
    const int length = event.overrideSize ? event.receivedSize : static_cast<int>(event.bytes.size());
    receivedSize = length;
    // The full length is reported even though nothing is copied: a reported size of 2000 against a
    // buffer of 1024 gives receivedSize 2000 and error 7.
    if (length > bufferSize)
    {
        error = 7;
        return;
    }
    // The bytes are copied even when messageError is nonzero, so the caller has to check error.
    error = event.messageError;
    const size_t copied = std::min(event.bytes.size(), static_cast<size_t>(std::max(bufferSize, 0)));
    std::copy_n(event.bytes.begin(), copied, buffer);
}

void FakeTransport::PushBroadcast(int hostId, const std::string& sender, std::vector<uint8_t> bytes, int reportedSize)
{
    Event event;
    event.kind = 4;
    event.senderAddress = sender;
    event.senderPort = 47777;
    event.bytes = std::move(bytes);
    // Values from -1 up replace the real length, so a test can report a size that does not match
    // the bytes, even a negative one. Anything below -1 keeps the real length.
    if (reportedSize >= -1)
    {
        event.overrideSize = true;
        event.receivedSize = reportedSize;
    }
    Push(hostId, std::move(event));
}

void FakeTransport::Push(int hostId, Event event)
{
    // Indexing creates a missing host entry, so events can be queued for an id before AddHost
    // gives it out; AddHost sets only the port and keeps them.
    m_Hosts[hostId].events.push_back(std::move(event));
}

void FakeTransport::PushKind(int hostId, int kind, int connectionId, uint8_t error, int channelId,
                             std::vector<uint8_t> bytes)
{
    Event event;
    event.kind = kind;
    event.connectionId = connectionId;
    event.error = error;
    event.channelId = channelId;
    event.bytes = std::move(bytes);
    Push(hostId, std::move(event));
}

// Stores both directions. After Link(0, 1, 1, 2), a send on host 0, connection 1 arrives at host 1
// as data from connection 2. No connect events are queued, so a test pushes those itself.
void FakeTransport::Link(int hostA, int connectionA, int hostB, int connectionB)
{
    m_Links[{hostA, connectionA}] = {hostB, connectionB};
    m_Links[{hostB, connectionB}] = {hostA, connectionA};
}

const FakeTransport::Host* FakeTransport::GetHost(int hostId) const
{
    const auto found = m_Hosts.find(hostId);
    // The pointer leads into the host table and must not be used after RemoveHost for that id.
    return found != m_Hosts.end() ? &found->second : nullptr;
}

size_t FakeTransport::CountCalls(const std::string& prefix) const
{
    // A plain text prefix match: "AddHost" also counts AddHostWithSimulator, and "Disconnect 0 1"
    // also counts connection 10. Include the following space or the full text to narrow it.
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

FakeTransportScope::FakeTransportScope()
{
    SetTransportCalls(&m_Fake);
}

FakeTransportScope::~FakeTransportScope()
{
    // Runs before the member m_Fake is destroyed, so the installed pointer never dangles. It sets
    // null and not the previous pointer, so scopes must not be nested.
    SetTransportCalls(nullptr);
}

ManualRealTime::ManualRealTime()
{
    // Reset first, so that each new clock starts at 0 whatever an earlier test left behind.
    s_ManualNow = 0.0;
    SetTimeSinceStartupSource(&ManualNow);
}

ManualRealTime::~ManualRealTime()
{
    SetTimeSinceStartupSource(nullptr);
}

void ManualRealTime::Set(double seconds)
{
    s_ManualNow = seconds;
}

void ManualRealTime::Advance(double seconds)
{
    // Time moves only through Set and Advance: Set(1.5) followed by Advance(0.25) reads 1.75 until
    // the next change.
    s_ManualNow += seconds;
}
} // namespace OrvaneEngine::Networking::Testing
