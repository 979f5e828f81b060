/*
 * Runs a multiplayer session on top of one transport peer. NetworkUpdate drives it: it starts a
 * waiting ping, takes packets from the peer, hands each to the master server interface or to
 * ProcessPacket, and then sends the state of the network views. m_Packet and m_Stream are shared
 * scratch members that the dispatch code fills before it calls a message handler, so those
 * handlers depend on being reached through it. m_Players ties together a player's address, index,
 * group masks and init slot, while m_RPCBuffer keeps calls that SendRPCBuffer replays to a player.
 * Disconnect puts the session fields back to idle and also serves the constructor, so both paths
 * start from the same state.
 */
#include "Runtime/Network/NetworkManager.h"

#include "Platform/Transport/GetTime.h"
#include "Platform/Transport/NatPunchthroughClient.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkEvents.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewRPC.h"
#include "Runtime/Network/Ping.h"
#include "Runtime/Network/RPCPacking.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <utility>

namespace
{
// One listener for the whole process, not one per manager. SendEvent loads it once into a local,
// so the pointer it tests is the pointer it calls even if another thread swaps it in between.
std::atomic<NetworkManager::EventListener> s_EventListener{nullptr};

// Falls back to 0 while no manager exists, which leaves only the messages written at level 0.
int DebugLevel()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

// Written only when the manager's debug level reaches minimumLevel.
void WriteNetworkLog(int minimumLevel, int mode, const Object* context, const char* format, va_list args)
{
    // A minimum level of 0 skips the lookup altogether, so errors are written without a manager
    // too. At debug level 1 an info line (1) passes and a log line (2) is dropped.
    if (minimumLevel > 0 && DebugLevel() < minimumLevel)
        return;
    char text[4096];
    // Longer messages are cut to 4095 characters plus the terminator; vsnprintf never writes past
    // the size it is given.
    std::vsnprintf(text, sizeof(text), format, args);
    DebugStringToFile(text, 0, "", 0, mode, context != nullptr ? context->GetInstanceID() : 0);
}

// The state pass counts in the engine's real time, which tests step by hand.
double RealTime()
{
    // The cast gives null when the context holds no time manager, and the platform clock takes
    // over.
    if (TimeManager* time = dynamic_object_cast<TimeManager>(GetManagerPtrFromContext(ManagerContext::kTimeManager)))
        return time->GetRealtime();
    return GetTimeSinceStartup();
}

// Group numbers are taken modulo 256; 32 and above select no bit.
uint32_t GroupBit(uint32_t group)
{
    // Group 257 becomes 1 and gives the mask 0x2; group 40 gives 0. The range test is needed
    // because shifting a 32-bit value by 32 or more is undefined in C++.
    const uint32_t g = group & 0xFFu;
    return g < 32 ? (1u << g) : 0u;
}
} // namespace

// ---- Log helpers ----

void NetworkError(const Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteNetworkLog(0, kLogModeError, context, format, args);
    va_end(args);
}

// Kept as an error entry: scripts and tools filter the layer's problems by that type.
void NetworkWarning(const Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteNetworkLog(0, kLogModeError, context, format, args);
    va_end(args);
}

// Appears from debug level 1 upwards.
void NetworkInfo(const Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteNetworkLog(1, kLogModeLog, context, format, args);
    va_end(args);
}

// Appears from debug level 2 upwards, for detail that would crowd the info lines.
void NetworkLog(const Object* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteNetworkLog(2, kLogModeLog, context, format, args);
    va_end(args);
}

// ---- Object ----

ORVANE_IMPLEMENT_OBJECT(NetworkManager, false)

void RegisterClass_NetworkManager()
{
    RegisterInitializeClassCallback(NetworkManager::kClassID, &NetworkManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

NetworkManager& GetNetworkManager()
{
    return static_cast<NetworkManager&>(GetManagerFromContext(ManagerContext::kNetworkManager));
}

// Yields null when there is no manager, which DebugLevel relies on when something is logged early
// or late in the engine's life.
NetworkManager* GetNetworkManagerPtr()
{
    return dynamic_object_cast<NetworkManager>(GetManagerPtrFromContext(ManagerContext::kNetworkManager));
}

void NetworkManager::SetEventListener(EventListener listener)
{
    s_EventListener.store(listener);
}

// The peer has to come first: the RPC registrations and Disconnect all work on it.
NetworkManager::NetworkManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    m_Peer = PeerKit::GetRakPeerInterface();
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkInstantiate", &::RPCNetworkInstantiate);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCReceiveViewIDBatch", &::RPCReceiveViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCRequestViewIDBatch", &::RPCRequestViewIDBatch);
    m_Peer->RegisterAsRemoteProcedureCall("__RPCNetworkDestroy", &::RPCNetworkDestroy);
    // Script methods seen before this manager existed.
    for (const std::string& name : GetRegisteredScriptRPCNames())
        RegisterRPC(name.c_str(), &NetworkViewRPCCallScript);
    m_Peer->SetOccasionalPing(true);
    // The teardown path doubles as the initialiser: it sets the player ID to -1, closes all
    // sending groups, lets the message queue run and empties the tables.
    Disconnect(0, true);
    ResetServiceAddresses();
}

// Copes with running after MainThreadCleanup: m_Peer is null by then and the ping queue is empty,
// so nothing is released twice.
NetworkManager::~NetworkManager()
{
    // Waiting pings each hold a reference from PingWrapper and will not be started any more, so it
    // is given back here.
    ReleaseQueuedPings();
    m_PingThread.WaitForExit(false);
    m_ConnTester.reset();
    // The plugin must leave the peer before the peer is destroyed, and while the plugin object
    // itself is still alive.
    if (m_Peer != nullptr && m_NatPunchthrough != nullptr)
        m_Peer->DetachPlugin(m_NatPunchthrough.get());
    if (m_Peer != nullptr)
        PeerKit::DestroyRakPeerInterface(m_Peer);
    m_Peer = nullptr;
}

void NetworkManager::Reset()
{
    Super::Reset();
    // Fifteen state passes a second, so about 0.067 seconds between two of them.
    m_Sendrate = 15.0f;
    m_DebugLevel = 0;
    // Both maps are cleared together because the second is only the reverse of the first.
    m_AssetToPrefab.clear();
    m_PrefabToAsset.clear();
}

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The reverse map is not part of Transfer, so it has to be derived again after each load.
    RebuildPrefabToAsset();
}

// Frees the transport while other managers can still be reached, and leaves m_Peer null.
// NetworkUpdate and Disconnect test for that, as does the destructor.
void NetworkManager::MainThreadCleanup()
{
    m_ConnTester.reset();
    if (m_Peer != nullptr && m_NatPunchthrough != nullptr)
        m_Peer->DetachPlugin(m_NatPunchthrough.get());
    if (m_Peer != nullptr)
        PeerKit::DestroyRakPeerInterface(m_Peer);
    m_Peer = nullptr;
    ReleaseQueuedPings();
    m_Views.clear();
    m_NonSyncViews.clear();
    m_AllViews.clear();
    Super::MainThreadCleanup();
}

// Only settings are stored. Session state such as players, views and buffered calls is left out,
// and m_PrefabToAsset is rebuilt in AwakeFromLoad.
template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab");
}

// ---- Events ----

void NetworkManager::SendEvent(const MessageIdentifier& message, int value)
{
    // The listener hears an event before the network views do. The final true tells it that the
    // value has a meaning.
    if (EventListener listener = s_EventListener.load())
        listener(*this, message.messageName, value, true);
    SendToAllNetworkViews(message, value);
}

void NetworkManager::SendEvent(const MessageIdentifier& message)
{
    // Passes 0 with false, so that a listener can tell an event without a value from one whose
    // value is 0.
    if (EventListener listener = s_EventListener.load())
        listener(*this, message.messageName, 0, false);
    SendToAllNetworkViews(message);
}

// ---- The frame ----

double NetworkManager::GetTime() const
{
    // The transport clock counts milliseconds: 2500 becomes 2.5 seconds. GetTimestamp returns the
    // raw count, which is the form that goes with RPCs.
    return static_cast<double>(PeerKit::GetTime()) / 1000.0;
}

uint64_t NetworkManager::GetTimestamp() const
{
    return PeerKit::GetTime();
}

// Ends a wait for a pong that never came. NetworkUpdate calls it even while the message queue is
// stopped, so the timeout does not depend on packets arriving.
void NetworkManager::CheckPongWait()
{
    if (!m_WaitingForPong)
        return;
    // Whole seconds are compared. With a start of 10, a clock of 15.9 counts as 15 and the wait
    // goes on; at 16.0 the difference is 6 and the attempt fails.
    const int64_t now = static_cast<int64_t>(GetTimeSinceStartup());
    if (now - m_PongWaitStart < 6)
        return;
    // Cleared before the event goes out, so a handler that starts a new attempt does not have its
    // own wait wiped afterwards.
    m_WaitingForPong = false;
    NetworkError(nullptr, "Unable to connect internally to NAT target(s), no response.");
    SendEvent(kConnectionAttemptFailed, -5);
}

void NetworkManager::NetworkUpdate()
{
    m_Packet = nullptr;
    // Pings need no connection, so they move on before the peer is looked at.
    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        // At most one ping starts per update, and only after the previous thread has ended. The
        // reference taken in PingWrapper moves from the queue to StartPing.
        Ping* next = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPing(*next);
    }
    if (m_Peer == nullptr)
        return;
    // With the queue stopped no packet is taken, but the pong timeout, the connection test and the
    // state updates below still run.
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->Receive();
    CheckPongWait();
    // Copies the tester's progress each frame, which is what lets a script poll TestConnection for
    // the outcome.
    if (m_ConnTester != nullptr)
        m_LastTestResult = m_ConnTester->Update();
    // Looked up once per update and passed along, instead of once for each packet.
    MasterServerInterface* master = GetMasterServerInterfacePtr();
    while (m_Packet != nullptr)
    {
        HandlePacket(*m_Packet, master);
        // Dispatch puts m_Packet back to its earlier value before it returns, so the pointer freed
        // here is the one that Receive handed out.
        m_Peer->DeallocatePacket(m_Packet);
        m_Packet = nullptr;
        // A script may stop the queue from inside a handler: the rest waits in the peer.
        if (!m_MessageQueueRunning)
            break;
        m_Packet = m_Peer->Receive();
    }
    m_Packet = nullptr;
    // Without an active peer there is nobody to send state to. The packets above are still handled
    // first, as they may report why the peer stopped.
    if (!m_Peer->IsActive())
        return;
    SendStateUpdates();
    PeerKit::RakSleep(0);
}

void NetworkManager::HandlePacket(PeerKit::Packet& packet)
{
    HandlePacket(packet, GetMasterServerInterfacePtr());
}

void NetworkManager::HandlePacket(PeerKit::Packet& packet, MasterServerInterface* master)
{
    // The master server's answers to registrations travel on this peer but are the interface's.
    if (master != nullptr && packet.systemAddress == master->GetMasterServerAddress())
        master->ProcessPacket(packet);
    else
        DispatchPacketForTests(packet);
}

// Despite its name this is the normal route for every packet that is not from the master server.
// An empty packet is dropped because the first byte is read as its kind.
void NetworkManager::DispatchPacketForTests(PeerKit::Packet& packet)
{
    if (packet.data == nullptr || packet.length == 0)
        return;
    // The earlier packet is kept and restored, so a handler may dispatch another packet from
    // within and still find its own in m_Packet afterwards.
    PeerKit::Packet* previous = m_Packet;
    m_Packet = &packet;
    uint8_t id = packet.data[0];
    // A timestamped message names its kind after the 8-byte stamp; a shorter one stays 27.
    if (id == PeerKit::ID_TIMESTAMP && packet.length >= 10)
        id = packet.data[9];
    ProcessPacket(id);
    m_Packet = previous;
}

void NetworkManager::SendStateUpdates()
{
    const float now = static_cast<float>(RealTime());
    // At 15 passes a second, a pass at 2.00 allows the next one just after 2.067. A rate of 0
    // makes the interval infinite, so no state is sent. With no players the send time is left
    // alone, and the first pass after a join is not delayed.
    if (!(now > m_LastSendTime + 1.0f / m_Sendrate) || m_Players.empty())
        return;
    const PeerKit::SystemAddress self = GetPlayerAddress();
    for (ListNode<NetworkView>* node = m_Views.begin(); node != m_Views.end();)
    {
        NetworkView* view = node->GetData();
        // The walk moves on before the view is used, so the current view may leave the list
        // without breaking the loop.
        node = node->GetNext();
        // This is the manager-wide group mask. The masks kept for single players are a separate
        // check.
        if (!MaySend(view->GetGroup()))
            continue;
        if (IsClient())
        {
            // A client sends only the views it owns, and only to the server. The server in turn
            // passes each view to everybody except its owner.
            if (view->GetOwnerAddress() == self)
                view->Send(m_ServerAddress, false);
        }
        else if (IsServer())
            view->SendToAllButOwner();
    }
    // Uses the time read at the start, and is set even if every view was skipped, so the pace is
    // per pass and not per view.
    m_LastSendTime = now;
}

// ---- Dispatch ----

void NetworkManager::ProcessPacket(uint8_t id)
{
    // Must not be reached with m_Packet null; DispatchPacketForTests sets it just before the call.
    PeerKit::Packet& packet = *m_Packet;
    // The sender's text only where a line is written: most packets write none.
    const auto sender = [&packet] { return packet.systemAddress.ToString(); };
    switch (id)
    {
    case 1:
        return;
    case PeerKit::ID_RPC:
        // The peer calls the registered function itself and returns a text only when that failed.
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(packet.data),
                                                        static_cast<int>(packet.length), packet.systemAddress))
            NetworkError(nullptr, "%s", error);
        return;
    case PeerKit::ID_CONNECTION_REQUEST_ACCEPTED:
        MsgConnectionAccepted();
        return;
    case PeerKit::ID_CONNECTION_ATTEMPT_FAILED:
        NetworkError(nullptr, "The connection request to %s failed. Are you sure the server can be connected to?",
                     sender().c_str());
        // The message number travels as the event's value, so scripts can tell the causes of a
        // failed attempt apart.
        SendEvent(kConnectionAttemptFailed, id);
        return;
    case PeerKit::ID_ALREADY_CONNECTED:
        NetworkError(nullptr,
                     "Failed to connect to %s because this system is already connected. This can occur when the "
                     "network connection is disconnected too quickly for the remote system to receive the "
                     "disconnect notification, for example when using Network.Disconnect(0).",
                     sender().c_str());
        SendEvent(kConnectionAttemptFailed, id);
        return;
    case PeerKit::ID_NEW_INCOMING_CONNECTION:
        // Tested before the role, because the tester may connect back to a peer that is not a
        // server and would otherwise be closed below as unexpected.
        if (packet.systemAddress == m_ConnTesterAddress)
        {
            // The public-address test's connection back: this peer can be reached.
            m_LastTestResult = ConnectionTester::kPublicIPIsConnectable;
            if (m_ConnTester != nullptr)
                m_ConnTester->ReportConnectionBack();
            return;
        }
        // On a server the transport connection is only logged here. MsgNewConnection runs later,
        // when the kInitRequest message arrives.
        if (IsServer())
            NetworkInfo(nullptr, "New connection established (%s)", sender().c_str());
        else
        {
            m_Peer->CloseConnection(packet.systemAddress, true, 0);
            NetworkError(nullptr, "New incoming connection but not a server.");
        }
        return;
    case PeerKit::ID_NO_FREE_INCOMING_CONNECTIONS:
        NetworkError(nullptr, "The system we attempted to connect to is not accepting new connections.");
        SendEvent(kConnectionAttemptFailed, id);
        return;
    case PeerKit::ID_DISCONNECTION_NOTIFICATION:
    case PeerKit::ID_CONNECTION_LOST:
        // Both kinds end the same way; the number is passed on so that the event tells a clean
        // goodbye from a lost line.
        MsgDisconnection(id);
        return;
    case PeerKit::ID_RSA_PUBLIC_KEY_MISMATCH:
        NetworkError(nullptr,
                     "We preset an RSA public key which does not match what the system we connected to is using.");
        SendEvent(kConnectionAttemptFailed, id);
        return;
    case PeerKit::ID_CONNECTION_BANNED:
        NetworkError(nullptr, "We are banned from the system we attempted to connect to.");
        SendEvent(kConnectionAttemptFailed, id);
        return;
    case PeerKit::ID_INVALID_PASSWORD:
        // Either the proxy or the target may refuse a password. Only the text differs, and scripts
        // get the same event for both.
        if (packet.systemAddress == m_ProxyAddress)
            NetworkError(nullptr, "The proxy server is using a password and has refused our connection because we "
                                  "did not set it correctly.");
        else
            NetworkError(nullptr, "The remote system is using a password and has refused our connection because "
                                  "we did not set the correct password.");
        SendEvent(kConnectionAttemptFailed, id);
        return;
    case PeerKit::ID_MODIFIED_PACKET:
        NetworkError(nullptr, "A packet has been tampered with in transit.");
        return;
    case PeerKit::ID_PONG:
        MsgPong();
        return;
    case 69:
    case 71:
    case 73:
    case 74:
        MsgNatResult(id);
        return;
    case kStateUpdate:
    case kInitialState:
        // The stream covers the whole packet including its leading kind byte, so MsgStateUpdate
        // reads that byte again and MsgRemoveRPCs skips it.
        m_Stream = PeerKit::BitStream(packet.data, packet.length);
        MsgStateUpdate(packet.systemAddress);
        return;
    case kClientInit:
        MsgClientInit();
        return;
    case kRemoveRPCsMessage:
        m_Stream = PeerKit::BitStream(packet.data, packet.length);
        MsgRemoveRPCs();
        return;
    case kInitRequest:
        MsgNewConnection(PeerKit::UNASSIGNED_SYSTEM_ADDRESS);
        return;
    case kProxyRelayed:
    case kProxyServerInit:
        // Relayed messages stand for another peer's traffic, so they count only while a proxy is
        // in use and only when they come from its address.
        if (!m_UseProxy || packet.systemAddress != m_ProxyAddress)
        {
            NetworkError(nullptr, "Relay message from %s ignored: it is not the proxy server", sender().c_str());
            return;
        }
        if (id == kProxyRelayed)
            MsgProxyRelayed();
        else
            MsgProxyServerInit();
        return;
    default:
        NetworkError(nullptr, "Unhandled message %d from %s", id, sender().c_str());
        return;
    }
}

// ---- Players ----

void NetworkManager::MsgDisconnection(uint8_t id)
{
    const PeerKit::SystemAddress from = m_Packet->systemAddress;
    // Service connections share the peer with players and have to be sorted out first. Otherwise
    // the end of a connection test or of an old master server link would be reported as a lost
    // player or server.
    if ((from == m_OldMasterServerAddress || (from == m_OldFacilitatorAddress && IsServer())) ||
        from == m_ConnTesterAddress)
        return;
    // Losing the facilitator does not end the session: the server keeps its role and players
    // whether or not the new connection attempt starts.
    if (from == m_FacilitatorAddress && IsServer())
    {
        if (StandardConnect(m_FacilitatorAddress, std::string()))
            LogString("Connection lost to NAT facilitator, reconnecting.\n");
        else
            NetworkError(nullptr, "Failed to reconnect to NAT facilitator at %s\n", from.ToString().c_str());
        return;
    }
    if (from == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", from.ToString().c_str());
        if (IsClient())
            SendEvent(kDisconnectedFromServer, id);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                    GetIndexFromSystemAddress(from), from.ToString().c_str());
        MsgClientDidDisconnect(from);
        return;
    }
    LogString("The server has disconnected from the client. Most likely the server has shut down.");
    ClientConnectionDisconnected(id);
}

void NetworkManager::ClientConnectionDisconnected(int reason)
{
    // Sent before the fields are reset, so handlers can still see the client role and the player
    // table.
    SendEvent(kDisconnectedFromServer, reason);
    m_PeerType = kDisconnected;
    m_Players.clear();
    m_ConnectInProgress = false;
}

void NetworkManager::MsgClientDidDisconnect(const PeerKit::SystemAddress& address)
{
    // Runs before the player check, so an address that asked to join but never reached the table
    // is forgotten as well.
    std::erase(m_InitRequestsSeen, address);
    const int player = GetIndexFromSystemAddress(address);
    if (player == -1)
    {
        NetworkError(nullptr, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    // The entry exists, since its index was just found. Setting the flag before the event matters:
    // BroadcastRPC skips flagged players, so an RPC sent by a handler does not go to the one who
    // is leaving.
    GetPlayerEntry(address)->disconnecting = true;
    SendEvent(kPlayerDisconnected, player);
    // Looked up again: a script may have changed the table while it heard the event.
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        if (m_Players[i].address != address)
            continue;
        // The slot is read from the entry, so it has to be freed before the erase.
        FreeInitIndex(m_Players[i].initIndex);
        m_Players.erase(m_Players.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void NetworkManager::FreeInitIndex(int initIndex)
{
    // An index outside the list is ignored, for instance one left over after Disconnect has
    // emptied it.
    if (initIndex >= 0 && static_cast<size_t>(initIndex) < m_UsedInitIndices.size())
        m_UsedInitIndices[static_cast<size_t>(initIndex)] = false;
}

// Hands out the lowest free slot. With slots {used, free, used} the result is 1; with {used, used}
// the list grows and the result is 2. FreeInitIndex gives a slot back when its player leaves.
int NetworkManager::GetValidInitIndex()
{
    size_t index = 0;
    while (index < m_UsedInitIndices.size() && m_UsedInitIndices[index])
        ++index;
    const bool reused = index < m_UsedInitIndices.size();
    if (reused)
        m_UsedInitIndices[index] = true;
    else
        m_UsedInitIndices.push_back(true);
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
    {
        NetworkView* view = node->GetData();
        // A reused slot still carries the previous player's mark in each view. Without this reset
        // the views would count as already initialised for the newcomer; a newly added slot has no
        // such history.
        if (reused)
            view->SetInitState(static_cast<int>(index), false);
        // Scope is switched on in both cases, so the new player starts with every view in scope.
        view->SetScope(static_cast<uint32_t>(index), true);
    }
    return static_cast<int>(index);
}

// Reads an optional mark and 8-byte stamp, then the kind, the view ID and the view's data. Each
// check drops the update before Unpack changes anything.
void NetworkManager::MsgStateUpdate(const PeerKit::SystemAddress& sender)
{
    uint8_t id = 0;
    if (!m_Stream.Read(id))
        return;
    // Stays 0 when the message has no stamp, and the script then sees a timestamp of 0.0.
    uint64_t stamp = 0;
    if (id == PeerKit::ID_TIMESTAMP)
    {
        if (!m_Stream.Read(stamp) || !m_Stream.Read(id))
        {
            NetworkError(nullptr, "Malformed state update from %s", sender.ToString().c_str());
            return;
        }
    }
    NetworkViewID viewID;
    if (!viewID.Read(m_Stream))
    {
        NetworkError(nullptr, "Malformed state update from %s", sender.ToString().c_str());
        return;
    }
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (view == nullptr)
    {
        NetworkWarning(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist",
                       viewID.ToString().c_str());
        return;
    }
    // Also false for an address that is not in the player table, so updates from unknown senders
    // stop here.
    if (!MayReceiveFromPlayer(sender, view->GetGroup()))
    {
        NetworkInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), static_cast<int>(view->GetGroup()));
        return;
    }
    if (IsClient())
    {
        // The owner is the source of a view's state, so an update that comes back to it must not
        // overwrite its own values.
        if (view->GetOwnerAddress().binaryAddress != 0)
        {
            NetworkError(nullptr,
                         "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        // Behind a proxy the server's packets arrive from the proxy's address, so that is the one
        // to compare with. The address is taken from the packet itself, not from the sender
        // argument.
        const PeerKit::SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (m_Packet->systemAddress != expected)
        {
            NetworkError(nullptr,
                         "State update was received from someone else than the server. Packet was ignored. Sender "
                         "was %s",
                         m_Packet->systemAddress.ToString().c_str());
            return;
        }
    }
    NetworkMessageInfo info;
    info.viewID = viewID;
    // Milliseconds to seconds, the same scale as GetTime, so scripts can subtract one from the
    // other.
    info.timestamp = static_cast<double>(stamp) / 1000.0;
    info.sender = GetIndexFromSystemAddress(sender);
    // A client may only drive the views it owns; anything else would let it move others' objects.
    if (IsServer() && m_Allocator.FindOwner(viewID) != info.sender)
    {
        NetworkError(view, "State update for view '%s' from player %d ignored: the player does not own the view",
                     viewID.ToString().c_str(), info.sender);
        return;
    }
    // The stream now stands just behind the view ID. The kind is passed on because kInitialState
    // and kStateUpdate both come through here.
    view->Unpack(m_Stream, info, id);
}

// Returns one more than the highest scene ID in use: with 3 and 7 present the result is 8, and
// with none it is 1. Nothing is reserved, so a second call gives the same ID until a view carrying
// the first one is in m_AllViews.
NetworkViewID NetworkManager::AllocateSceneViewID()
{
    uint32_t highest = 0;
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
    {
        const NetworkViewID& id = node->GetData()->GetViewID();
        if (id.IsSceneID() && id.GetIDValue() > highest)
            highest = id.GetIDValue();
    }
    NetworkViewID result;
    result.SetSceneID(highest + 1);
    return result;
}

NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView* view, const NetworkViewID& id)
{
    // The view itself is left out of the search, as it would otherwise clash with its own ID and
    // be renumbered.
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        if (node->GetData() != view && node->GetData()->GetViewID() == id)
            return AllocateSceneViewID();
    return id;
}

// Searches m_AllViews rather than the list that SendStateUpdates walks, so a view that sends no
// state can still be found by its ID.
NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id)
{
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
    {
        if (node->GetData()->GetViewID() == id)
            return node->GetData();
    }
    return nullptr;
}

bool NetworkManager::WasViewIdAllocatedByMe(const NetworkViewID& id) const
{
    // The test for -1 keeps a peer without a player ID from claiming views for which the allocator
    // also answers -1.
    return !id.IsSceneID() && m_Allocator.FindOwner(id) == m_PlayerID && m_PlayerID != -1;
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // The batch-count formula needs at least one ID.
    m_MinimumAllocatableViewIDs = count < 1 ? 1 : count;
    // The allocator gets the clamped number, so a request for 0 or -5 sets 1 in both places.
    m_Allocator.SetMinimumAvailable(m_MinimumAllocatableViewIDs);
}

// Refuses a call when the buffer is full and never drops an older one for it, so what players
// receive on joining is always the earliest calls in unbroken order.
bool NetworkManager::AddRPC(const std::string& name, int sender, const NetworkViewID& viewID, uint32_t group,
                            const PeerKit::BitStream& stream)
{
    const size_t bytes = stream.GetNumberOfBytesUsed();
    // The count is tested before adding, hence the equal sign; a call that fills the byte limit
    // exactly is still accepted.
    if (m_RPCBuffer.size() >= kMaxBufferedRPCs || m_RPCBufferBytes + bytes > kMaxBufferedRPCBytes)
    {
        NetworkError(this, "RPC '%s' from player %d was not buffered: the buffer holds %zu calls of %zu bytes",
                     name.c_str(), sender, m_RPCBuffer.size(), m_RPCBufferBytes);
        return false;
    }
    RPCMsg message;
    message.name = name;
    message.viewID = viewID;
    message.group = group;
    message.sender = sender;
    message.stream = stream;
    // The caller may already have read from its stream. The copy is rewound so that a replay
    // starts at the first argument.
    message.stream.ResetReadPointer();
    m_RPCBuffer.push_back(std::move(message));
    // RemoveRPCs subtracts the same measure per call, and the two must stay in step or the byte
    // limit drifts.
    m_RPCBufferBytes += bytes;
    NetworkInfo(this, "Added RPC '%s' to buffer.", name.c_str());
    return true;
}

// A client only forwards the request; elsewhere the local buffer is filtered. Player -1 matches
// any sender, a default view ID matches any view, and the mask selects groups.
void NetworkManager::RemoveRPCs(int player, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient())
    {
        m_Stream.Reset();
        // The order of kind, player, view ID and mask is the wire format that MsgRemoveRPCs reads;
        // change both sides together.
        m_Stream.Write(static_cast<uint8_t>(kRemoveRPCsMessage));
        m_Stream.Write(static_cast<int32_t>(player));
        viewID.Write(m_Stream);
        m_Stream.Write(groupMask);
        if (StandardReliableSend(m_ServerAddress))
            NetworkInfo(this, "Sent remove RPCs player command to server");
        else
            NetworkError(this, "Failed to send remove RPCs command to network");
        return;
    }
    const NetworkViewID any;
    int removed = 0;
    // One compacting pass: erasing call by call would move the rest of a full buffer each time.
    size_t kept = 0;
    for (size_t i = 0; i < m_RPCBuffer.size(); ++i)
    {
        RPCMsg& message = m_RPCBuffer[i];
        // With mask 0x5, group 2 matches through bit 0x4 and group 1 does not. Groups from 32 up
        // have no bit, so such calls stay whatever the mask.
        const bool inGroup = message.group < 32 && (groupMask & (1u << message.group)) != 0;
        const bool sameView = viewID == any || message.viewID == viewID;
        const bool sameSender = player == -1 || message.sender == player;
        if (!(inGroup && sameView && sameSender))
        {
            // Skips moving an element onto itself. If the second of four calls goes, index 2 moves
            // to 1 and 3 to 2, kept ends at 3, and the resize cuts off the tail.
            if (kept != i)
                m_RPCBuffer[kept] = std::move(message);
            ++kept;
            continue;
        }
        NetworkInfo(this, "RPC %s with %s, player ID %d and group %u, removed from RPC buffer.", message.name.c_str(),
                    message.viewID.ToString().c_str(), message.sender, message.group);
        // Read while the message is still intact; kept never exceeds i, so no later call has been
        // moved over it yet.
        m_RPCBufferBytes -= message.stream.GetNumberOfBytesUsed();
        ++removed;
    }
    m_RPCBuffer.resize(kept);
    NetworkInfo(this, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::MsgRemoveRPCs()
{
    // Only the server keeps a buffer; a request anywhere else, or one cut short, changes nothing.
    const PeerKit::SystemAddress& from = m_Packet != nullptr ? m_Packet->systemAddress : m_ServerAddress;
    if (!IsServer())
    {
        NetworkError(this, "Remove RPCs request from %s ignored: this peer is not the server",
                     from.ToString(true).c_str());
        return;
    }
    // Skips the kind byte, which is still at the front of the stream.
    m_Stream.IgnoreBits(8);
    int32_t player = -1;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    // All three fields are read before anything is done, so a truncated request cannot remove
    // calls with default values.
    if (!m_Stream.Read(player) || !viewID.Read(m_Stream) || !m_Stream.Read(groupMask))
    {
        NetworkError(this, "Malformed remove RPCs request from %s", from.ToString(true).c_str());
        return;
    }
    // A client may only take back its own calls: the request's player is its own index.
    const int sender = GetIndexFromSystemAddress(from);
    // This stop is essential: passed on to RemoveRPCs, -1 would mean every sender and empty the
    // buffer for all players.
    if (sender == -1)
    {
        NetworkError(this, "Remove RPCs request from %s ignored: it is not a connected player",
                     from.ToString(true).c_str());
        return;
    }
    // A request from player 3 for player -1 or 5 is narrowed to player 3, not refused.
    if (player != sender)
        NetworkInfo(this, "Remove RPCs request from player %d for player %d limited to its own calls", sender, player);
    RemoveRPCs(sender, viewID, groupMask);
}

void NetworkManager::BroadcastRPC(const char* name, const PeerKit::BitStream& stream, PeerKit::PacketPriority priority,
                                  const PeerKit::SystemAddress& excluded, const PeerKit::Time* timestamp,
                                  uint32_t group)
{
    for (const PlayerTable& player : m_Players)
    {
        // Leaves out the excluded address, players on their way out, and players whose own sending
        // mask blocks the group.
        if (player.address == excluded || player.disconnecting || !MaySendToPlayer(player.address, group))
            continue;
        if (player.relayed)
        {
            // A relayed player has no direct connection. The call goes to the proxy, marked
            // kProxyToClient, with the real target as the last argument. A failed send is logged
            // and the loop goes on to the next player.
            if (!m_Peer->RPC(name, &stream, priority, PeerKit::RELIABLE_ORDERED, 0, m_ProxyAddress, false, timestamp,
                             kProxyToClient, player.address))
                NetworkError(this, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!m_Peer->RPC(name, &stream, priority, PeerKit::RELIABLE_ORDERED, 0, player.address, false,
                              timestamp))
            NetworkError(this, "Couldn't send RPC function '%s'\n", name);
    }
}

// The mode test works on (mode - 1) & 2: modes 1, 2, 5 and 6 give 0 and are broadcast, while 0, 3
// and 4 give 2 and are not. The sender is excluded from the broadcast.
void NetworkManager::PeformRPCRelayAll(const char* name, int mode, const NetworkViewID& viewID, uint32_t group,
                                       PeerKit::Time timestamp, const PeerKit::SystemAddress& sender,
                                       const PeerKit::BitStream& stream)
{
    // Only the low two bits are printed, so mode 6 shows as 2.
    NetworkLog(this, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3, sender.ToString(true).c_str());
    if (!IsServer())
        return;
    // Modes 1, 2, 5 and 6: the call reaches the others; 0 and 4 are for the server alone.
    if (((mode - 1) & 2) == 0)
        BroadcastRPC(name, stream, PeerKit::HIGH_PRIORITY, sender, &timestamp, group);
    // Independent of the broadcast above. A sender outside the player table is stored as -1, and
    // then only a removal for player -1 can match it.
    if ((mode & kRPCBufferedBit) != 0)
        AddRPC(name, GetIndexFromSystemAddress(sender), viewID, group, stream);
}

// Replays the buffer oldest first. All calls are reliable and ordered on channel 0, so they arrive
// in the order in which they were buffered.
void NetworkManager::SendRPCBuffer(const PlayerTable& player)
{
    // One stamp serves the whole replay: it is the time of sending, as the buffer does not record
    // when a call was first made.
    const PeerKit::Time timestamp = GetTimestamp();
    for (const RPCMsg& message : m_RPCBuffer)
    {
        if (player.relayed)
        {
            if (!m_Peer->RPC(message.name.c_str(), &message.stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED,
                             0, m_ProxyAddress, false, &timestamp, kProxyToClient, player.address))
                NetworkError(this, "Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->RPC(message.name.c_str(), &message.stream, PeerKit::HIGH_PRIORITY,
                              PeerKit::RELIABLE_ORDERED, 0, player.address, false, &timestamp))
            NetworkError(this, "Couldn't send buffered RPCs to client");
    }
}

void NetworkManager::Disconnect(int timeoutMs, bool reset)
{
    if (MasterServerInterface* master = GetMasterServerInterfacePtr())
    {
        // Unregistering needs the connection to the master server, so it comes before that link is
        // dropped and before the peer shuts down.
        master->UnregisterHost();
        master->Disconnect();
    }
    // Negative timeouts become 0, because the cast to unsigned would turn -1 into a wait of over
    // four billion milliseconds.
    if (m_Peer != nullptr)
        m_Peer->Shutdown(static_cast<unsigned>(timeoutMs < 0 ? 0 : timeoutMs), 0);
    // Handlers run while the role and player table are still in place, but the peer has already
    // shut down.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendEvent(kDisconnectedFromServer, PeerKit::ID_DISCONNECTION_NOTIFICATION);
    // Without reset, the security setting and incoming password stay on the peer for the next
    // session.
    if (reset && m_Peer != nullptr)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_RPCBuffer.clear();
    m_RPCBufferBytes = 0;
    m_PeerType = kDisconnected;
    // A queue that a script stopped must not stay stopped into the next session, where no packet
    // would be received.
    m_MessageQueueRunning = true;
    m_SendingGroups = 0;
    m_LevelPrefix = 0;
    m_ServerAddress = PeerKit::UNASSIGNED_SYSTEM_ADDRESS;
    m_ServerPassword.clear();
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // A time before zero lets the first state pass of the next session go out without waiting for
    // an interval.
    m_LastSendTime = -1.0f;
    m_WaitingForPong = false;
    m_ConnectInProgress = false;
    m_ProxyInitRequested = false;
    m_InitRequestsSeen.clear();
    m_UsedInitIndices.clear();
    // The views outlive the session. Their init marks belong to slots that were just cleared, and
    // slot 0 will soon be handed to a different player.
    for (ListNode<NetworkView>* node = m_AllViews.begin(); node != m_AllViews.end(); node = node->GetNext())
        node->GetData()->ClearInitStateAndOwner();
}

void NetworkManager::CloseConnection(int player, bool sendDisconnectionNotification)
{
    const PlayerTable* entry = GetPlayerEntry(player);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "Couldn't close connection because the player is not connected.");
        return;
    }
    // Closes only the transport connection; the entry leaves the table in MsgClientDidDisconnect.
    m_Peer->CloseConnection(entry->address, sendDisconnectionNotification, 0);
}

void NetworkManager::NetworkOnApplicationQuit()
{
    // An input manager that is not quitting stops the shutdown. If there is none, the shutdown
    // goes ahead.
    if (InputManager* input = GetInputManagerPtr(); input != nullptr && !input->GetShouldQuit())
        return;
    // Gives the peer up to 100 ms to get its last messages out, disconnect notices included. The
    // lines below then reset settings that Disconnect leaves alone because they outlast a session.
    Disconnect(100, true);
    m_MinimumAllocatableViewIDs = 100;
    SetUseNat(false);
    m_ConnTester.reset();
    m_MaxConnections = 0;
    m_LastTestResult = -1;
    m_PingThread.WaitForExit(false);
    ResetServiceAddresses();
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

void NetworkManager::SetRoleForTests(int peerType, const PeerKit::SystemAddress& serverAddress, bool connecting)
{
    m_PeerType = peerType;
    m_ServerAddress = serverAddress;
    m_ConnectInProgress = connecting;
    if (peerType == kServer)
    {
        // A server is always player 0 and may send in all 32 groups.
        m_PlayerID = 0;
        m_SendingGroups = 0xFFFFFFFFu;
        m_Allocator.Clear(50, m_MinimumAllocatableViewIDs, 0, -1);
        // The batch allocated for player 0 is fed straight back as the server's own supply, so it
        // can hand out view IDs at once.
        m_Allocator.FeedAvailableBatchOnServer(static_cast<uint32_t>(m_Allocator.AllocateBatch(0)));
    }
}

// ---- Connection test ----

int NetworkManager::TestConnection(bool natTest, bool force)
{
    // A known result is returned without a new test unless force is set. Repeated calls are
    // therefore cheap, and NetworkUpdate keeps the stored result current.
    if (m_LastTestResult != ConnectionTester::kUndetermined && !force)
        return m_LastTestResult;
    if (m_ConnTester == nullptr)
        m_ConnTester = std::make_unique<ConnectionTester>(*this, m_ConnTesterAddress);
    m_LastTestResult = m_ConnTester->RunTest(natTest);
    return m_LastTestResult;
}

void NetworkManager::PingWrapper(Ping& ping)
{
    // Keeps the ping alive while it waits or runs, even if the script lets go of it. The reference
    // is returned by ReleaseQueuedPings if it never starts, or by StartPing if its thread fails.
    ping.Retain();
    // Behind a waiting ping too, so that pings keep their request order.
    if (m_PingThread.IsRunning() || !m_PingQueue.empty())
        m_PingQueue.push_back(&ping);
    else
        StartPing(ping);
}

void NetworkManager::StartPing(Ping& ping)
{
    // The last ping's thread has ended; join it so that the thread object can run again.
    m_PingThread.WaitForExit(false);
    // Once the thread runs, the reference taken in PingWrapper goes with it, so it is not released
    // on this path.
    if (m_PingThread.Run(&PingImpl, &ping))
        return;
    // A ping whose thread could not start still ends, so that a script polling it stops.
    ping.SetTime(-1);
    // Set after the time, so a script that sees the ping as done already reads -1. The release
    // comes last because it may drop the final reference.
    ping.SetIsDone(true);
    ping.Release();
}

// Touches only waiting pings. A running one was taken off the queue before its start and is not
// released here.
void NetworkManager::ReleaseQueuedPings()
{
    for (Ping* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
}

void NetworkManager::SetConnTesterAddress(const PeerKit::SystemAddress& address)
{
    m_ConnTesterAddress = address;
    if (m_ConnTester == nullptr)
        m_ConnTester = std::make_unique<ConnectionTester>(*this, m_ConnTesterAddress);
    // Needed for a tester that already existed, since it was built with the earlier address.
    m_ConnTester->SetAddress(address);
    // Makes the next TestConnection run a new test instead of returning the result for the old
    // address.
    m_LastTestResult = ConnectionTester::kUndetermined;
}

// ---- Player lookups ----

void NetworkManager::GetConnections(int* out) const
{
    // The caller must provide room for one int per connected player, as nothing here limits the
    // writes.
    for (const PlayerTable& player : m_Players)
        *out++ = player.playerIndex;
}

// The pointer refers into m_Players and is invalid once a player is added or removed. Do not keep
// it across SendEvent, since a script may change the table.
PlayerTable* NetworkManager::GetPlayerEntry(const PeerKit::SystemAddress& address)
{
    for (PlayerTable& player : m_Players)
        if (player.address == address)
            return &player;
    return nullptr;
}

PlayerTable* NetworkManager::GetPlayerEntry(int index)
{
    for (PlayerTable& player : m_Players)
        if (player.playerIndex == index)
            return &player;
    return nullptr;
}

// The -1 for an unknown address is a value callers must test, because RemoveRPCs reads it as any
// player.
int NetworkManager::GetIndexFromSystemAddress(const PeerKit::SystemAddress& address) const
{
    for (const PlayerTable& player : m_Players)
        if (player.address == address)
            return player.playerIndex;
    return -1;
}

PeerKit::SystemAddress NetworkManager::GetSystemAddressFromIndex(int index) const
{
    for (const PlayerTable& player : m_Players)
        if (player.playerIndex == index)
            return player.address;
    return PeerKit::UNASSIGNED_SYSTEM_ADDRESS;
}

std::string NetworkManager::GetIPAddress(int player) const
{
    // On a server that uses a proxy, -2 asks for the address under which it is reached through
    // that proxy. In other cases it is looked up like any index, and an unknown player gives an
    // empty string.
    if (player == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const PeerKit::SystemAddress address = GetSystemAddressFromIndex(player);
    return address.IsUnassigned() ? std::string() : address.ToString(false);
}

int NetworkManager::GetPort(int player) const
{
    // Goes with the proxy address from GetIPAddress: together they name the relayed endpoint.
    if (player == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    const PeerKit::SystemAddress address = GetSystemAddressFromIndex(player);
    return address.IsUnassigned() ? 0 : address.port;
}

std::string NetworkManager::GetGUID(int player) const
{
    // The proxy's GUID is asked of the peer, while a player's comes from its table entry. Unknown
    // players give "0", not an empty string.
    if (player == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    for (const PlayerTable& entry : m_Players)
        if (entry.playerIndex == player)
            return entry.guid;
    return "0";
}

int NetworkManager::GetPort() const
{
    // Gives 0 when there is no peer or it is not active, so it can be called at any time.
    return m_Peer != nullptr && m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetGUID() const
{
    return m_Peer->GetMyGUID().ToString();
}

// Needs an existing peer. SendStateUpdates compares the result with each view's owner to find the
// views that this client should send.
PeerKit::SystemAddress NetworkManager::GetPlayerAddress() const
{
    return m_Peer->GetInternalID(PeerKit::UNASSIGNED_SYSTEM_ADDRESS);
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID(PeerKit::UNASSIGNED_SYSTEM_ADDRESS).ToString(false);
}

int NetworkManager::GetExternalPort() const
{
    return m_Peer->GetExternalID(PeerKit::UNASSIGNED_SYSTEM_ADDRESS).port;
}

// Runs at construction and on quitting but not in Disconnect, so a custom address set for one of
// these services lasts across sessions.
void NetworkManager::ResetServiceAddresses()
{
    m_FacilitatorAddress = LegacyNetServiceUnresolved(kLegacyNetFacilitator);
    m_ConnTesterAddress = LegacyNetServiceUnresolved(kLegacyNetConnectionTester);
    m_ProxyAddress = LegacyNetServiceUnresolved(kLegacyNetProxy);
}

int NetworkManager::GetLastPing(int player) const
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(player));
}

// ---- Groups ----

void NetworkManager::SetSendingGroupEnabled(uint32_t group, bool enabled)
{
    const uint32_t bit = GroupBit(group);
    // With mask 0x5, disabling group 2 leaves 0x1. A group that has no bit changes nothing in
    // either direction.
    m_SendingGroups = enabled ? (m_SendingGroups | bit) : (m_SendingGroups & ~bit);
}

// Works on one player's mask, which BroadcastRPC checks through MaySendToPlayer. It does not touch
// the manager-wide mask.
void NetworkManager::SetSendingGroupEnabled(int player, uint32_t group, bool enabled)
{
    PlayerTable* entry = GetPlayerEntry(player);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "SetSendingEnabled failed because the player is not connected.");
        return;
    }
    const uint32_t bit = GroupBit(group);
    entry->sendingGroupMask = enabled ? (entry->sendingGroupMask | bit) : (entry->sendingGroupMask & ~bit);
    NetworkInfo(nullptr,
                enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d",
                static_cast<int>(group), player);
}

void NetworkManager::SetReceivingGroupEnabled(int player, uint32_t group, bool enabled)
{
    PlayerTable* entry = GetPlayerEntry(player);
    if (entry == nullptr)
    {
        NetworkError(nullptr, "SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    const uint32_t bit = GroupBit(group);
    // MsgStateUpdate checks this mask and drops updates from this player for views in a closed
    // group.
    entry->receivingGroupMask = enabled ? (entry->receivingGroupMask | bit) : (entry->receivingGroupMask & ~bit);
}

bool NetworkManager::MaySend(uint32_t group) const
{
    // Always false for a group without a bit, so a view in group 40 is never sent in a state pass,
    // even with every bit set.
    return (m_SendingGroups & GroupBit(group)) != 0;
}

bool NetworkManager::MaySendToPlayer(const PeerKit::SystemAddress& address, uint32_t group) const
{
    for (const PlayerTable& player : m_Players)
        if (player.address == address)
            return (player.sendingGroupMask & GroupBit(group)) != 0;
    // An address that is not in the table counts as blocked, so nothing is sent to a player who
    // has already left.
    NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                address.ToString().c_str());
    return false;
}

bool NetworkManager::MayReceiveFromPlayer(const PeerKit::SystemAddress& address, uint32_t group) const
{
    for (const PlayerTable& player : m_Players)
        if (player.address == address)
            return (player.receivingGroupMask & GroupBit(group)) != 0;
    // Unknown senders are refused without a line here; MsgStateUpdate writes its own when it drops
    // the update.
    return false;
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
