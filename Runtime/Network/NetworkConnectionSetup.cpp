// The connection side of the network manager: starting a server, the connect forms, the relay
// proxy and the handshake that turns a connection into a player. Every handler checks that the
// message came from the peer that may send it and that its counts fit the bytes it holds.
#include "Platform/Transport/GetTime.h"
#include "Platform/Transport/NatPunchthroughClient.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Writes six bytes, the inverted 32-bit address and then the 16-bit port; a binaryAddress of
// 0x7F000001 goes out as 0x80FFFFFE. ReadAddress undoes the inversion, and MsgProxyRelayed counts
// on the size of six, so the three must change together.
void WriteAddress(PeerKit::BitStream& stream, const PeerKit::SystemAddress& address)
{
    stream.Write(static_cast<uint32_t>(~address.binaryAddress));
    stream.Write(address.port);
}

// The caller's address is assigned only after both parts were read, so a short message leaves it
// as it was.
bool ReadAddress(PeerKit::BitStream& stream, PeerKit::SystemAddress& address)
{
    uint32_t complemented = 0;
    uint16_t port = 0;
    if (!stream.Read(complemented) || !stream.Read(port))
        return false;
    address = PeerKit::SystemAddress(~complemented, port);
    return true;
}

double RealTimeNow()
{
    return GetTimeSinceStartup();
}
} // namespace

// ---- The three call shapes ----

bool NetworkManager::StandardStartup(int maxConnections, int listenPort)
{
    PeerKit::SocketDescriptor descriptor;
    // The cast keeps the low 16 bits, so listenPort must lie between 0 and 65535: 70000 would
    // become 4464.
    descriptor.port = static_cast<uint16_t>(listenPort);
    return m_Peer->Startup(static_cast<unsigned short>(maxConnections), 1, &descriptor, 1);
}

// The password goes out as bytes with a length and may hold zeros. An empty one is passed as null
// with length 0, which means no password.
bool NetworkManager::StandardConnect(const PeerKit::SystemAddress& address, const std::string& password)
{
    const std::string host = address.ToString(false);
    return m_Peer->Connect(host.c_str(), address.port, password.empty() ? nullptr : password.data(),
                           static_cast<int>(password.size()));
}

// Sends whatever m_Stream holds at the moment. The stream is shared by the handlers, which
// therefore reset it and write the whole message just before calling this. One ordering channel,
// 0, keeps these messages in the order they were sent.
bool NetworkManager::StandardReliableSend(const PeerKit::SystemAddress& target)
{
    return m_Peer->Send(&m_Stream, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, target, false);
}

// ---- Services ----

void NetworkManager::SetUseNat(bool useNat)
{
    // While a peer exists, switching NAT on creates the plug-in if needed and attaches it, which
    // is why InitializeServer and the GUID form of Connect use m_NatPunchthrough without a null
    // test. Without a peer only the flag changes.
    if (useNat == m_UseNat)
        return;
    m_UseNat = useNat;
    if (m_Peer == nullptr)
        return;
    if (useNat)
    {
        if (m_NatPunchthrough == nullptr)
            m_NatPunchthrough = std::make_unique<PeerKit::NatPunchthroughClient>();
        m_Peer->AttachPlugin(m_NatPunchthrough.get());
    }
    else if (m_NatPunchthrough != nullptr)
        m_Peer->DetachPlugin(m_NatPunchthrough.get());
}

// With resolve set, the member itself goes through the lookup before it is returned. Callers rely
// on this and use m_FacilitatorAddress directly afterwards.
PeerKit::SystemAddress NetworkManager::GetFacilitatorAddress(bool resolve)
{
    if (resolve)
        ResolveLegacyNetService(m_FacilitatorAddress, kLegacyNetFacilitator,
                       "Cannot resolve facilitator address, make sure you are connected to the internet before "
                       "connecting to a server with NAT punchthrough enabled");
    return m_FacilitatorAddress;
}

void NetworkManager::ResolveProxy()
{
    ResolveLegacyNetService(m_ProxyAddress, kLegacyNetProxy,
                   "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a "
                   "server.");
}

void NetworkManager::SwapFacilitatorID(const PeerKit::SystemAddress& newAddress)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0);
    // The old address is kept because the test below still asks about it after the member has
    // changed. Only a peer that still counts as connected to the old facilitator connects to the
    // new one; otherwise the address is just stored for the next use.
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = newAddress;
    if (m_NatPunchthrough != nullptr)
        m_NatPunchthrough->SetFacilitator(newAddress);
    if (m_Peer->IsConnected(m_OldFacilitatorAddress) && !StandardConnect(m_FacilitatorAddress, std::string()))
        NetworkError(nullptr, "Internal problem connecting to new facilitator address");
}

// ---- Server start and connects ----

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    // A restart drops the running session before the new settings are stored and the peer is
    // started again.
    Disconnect(200, false);
    m_MaxConnections = connections;
    SetUseNat(useNat);
    // Two slots are added for connections this side opens itself, such as those to the facilitator
    // and the proxy. For 8 players the peer starts with 10 slots, while incoming connections are
    // held to 8 below.
    if (!StandardStartup(connections + 2, listenPort))
    {
        NetworkError(nullptr, "Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned short>(std::max(connections, 0)));
    // The server is always player 0. Clients get their numbers by counting m_HighestPlayerID up
    // first, so the first one becomes player 1.
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendingGroups = 0xFFFFFFFFu;
    // The allocator is cleared before it is fed, with batches of 50 view IDs. The server then
    // allocates the first batch to player 0, itself, just as MsgNewConnection allocates batches to
    // clients.
    m_Allocator.Clear(50, m_MinimumAllocatableViewIDs, 0, -1);
    m_Allocator.FeedAvailableBatchOnServer(static_cast<uint32_t>(m_Allocator.AllocateBatch(0)));
    m_PeerType = kServer;
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");

    // The call inside the condition also resolves m_FacilitatorAddress, which the lines below use.
    // It runs only with NAT enabled. A failed connect here is logged and does not stop the server.
    if (m_UseNat && !m_Peer->IsConnected(GetFacilitatorAddress(true)))
    {
        m_NatPunchthrough->SetFacilitator(m_FacilitatorAddress);
        if (!StandardConnect(m_FacilitatorAddress, std::string()))
            NetworkError(nullptr, "Failed to connect to NAT facilitator\n");
    }
    // Without a proxy the server is ready now and the event goes out with player 0. With one, the
    // event waits until the proxy has answered: MsgConnectionAccepted asks it for a relay port,
    // and MsgProxyServerInit sends the event with -2 or -1.
    if (!m_UseProxy)
    {
        SendEvent(kServerInitialized, m_PlayerID);
        return 0;
    }
    ResolveProxy();
    if (!StandardConnect(m_ProxyAddress, m_ProxyPassword))
        NetworkError(nullptr, "Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str());
    return 0;
}

int NetworkManager::Connect(const std::string& ip, int remotePort, int listenPort, const std::string& password)
{
    // This form ends the running session and starts the peer afresh, then leaves the rest to the
    // form without a listen port, which needs a peer that is already started.
    Disconnect(200, true);
    if (!StandardStartup(2, listenPort))
    {
        NetworkError(nullptr, "Failed to initialize network connection before connecting.");
        return -2;
    }
    return Connect(ip, remotePort, password);
}

int NetworkManager::Connect(const std::string& ip, int remotePort, const std::string& password)
{
    // Expects a started peer, as MsgPong also calls it on one that has just been pinging. An
    // address given directly needs no punch-through, so NAT is switched off.
    SetUseNat(false);
    const PeerKit::SystemAddress server(ip.c_str(), static_cast<uint16_t>(remotePort));
    if (m_UseProxy)
    {
        ResolveProxy();
        if (!StandardConnect(m_ProxyAddress, m_ProxyPassword))
        {
            NetworkError(nullptr, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str());
            return -2;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        // Through the proxy, the connection goes to the relay and the real target is only
        // remembered; MsgConnectionAccepted sends it, with the password, in the init request.
        // Without a proxy, m_ServerAddress is set when the server accepts.
        m_ServerAddress = server;
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (server.IsUnassigned() || !StandardConnect(server, password))
    {
        NetworkError(nullptr, "Failed to connect. This is caused by an incorrect parameters, internal error or too "
                              "many existing connections.");
        return -3;
    }
    // MsgClientInit turns away a server's answer unless this is set, so it is set for the proxied
    // and the direct connect alike.
    m_ConnectInProgress = true;
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

int NetworkManager::Connect(const std::vector<std::string>& ips, int remotePort, int listenPort,
                            const std::string& password)
{
    // One address is connected to directly. Several are pinged, and the first to answer is used:
    // MsgPong makes the actual connect, so a result of 0 here means only that the pings are on
    // their way.
    if (ips.empty())
    {
        NetworkError(nullptr, "Empty host IP list given in Connect\n");
        return -4;
    }
    if (ips.size() == 1)
        return Connect(ips.front(), remotePort, listenPort, password);
    // A pong carries no password, so it is kept here for MsgPong to use.
    if (!password.empty())
        m_ServerPassword = password;
    for (const std::string& ip : ips)
    {
        if (ip.empty())
            continue;
        // Started on the first address that needs it; later rounds find the peer active and use it
        // again.
        if (!m_Peer->IsActive() && !StandardStartup(2, listenPort))
        {
            NetworkError(nullptr, "Failed to initialize network connection before connecting.");
            return -2;
        }
        m_Peer->Ping(ip.c_str(), static_cast<unsigned short>(remotePort), false, 0);
        m_WaitingForPong = true;
        m_PongWaitStart = static_cast<int64_t>(RealTimeNow());
    }
    return 0;
}

int NetworkManager::Connect(const PeerKit::RakNetGUID& server, int listenPort, const std::string& password)
{
    // NAT is switched on first because that creates the plug-in used below. Two slots are enough:
    // one for the facilitator and one for the server.
    SetUseNat(true);
    Disconnect(200, true);
    if (!StandardStartup(2, listenPort))
    {
        NetworkError(nullptr, "Failed to initialize network connection before connecting.");
        return -2;
    }
    GetFacilitatorAddress(true);
    m_NatPunchthrough->SetFacilitator(m_FacilitatorAddress);
    if (!StandardConnect(m_FacilitatorAddress, std::string()))
    {
        NetworkError(nullptr, "Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        return -2;
    }
    NetworkInfo(nullptr, "Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    if (!password.empty())
        m_ServerPassword = password;
    // The target is not contacted yet. Once the facilitator accepts, MsgConnectionAccepted opens
    // the NAT to this GUID, and on success MsgNatResult connects to the address that was found,
    // with the password stored above.
    m_NatTargetGuid = server;
    m_ConnectInProgress = true;
    return 0;
}

void NetworkManager::MsgPong()
{
    const PeerKit::SystemAddress from = m_Packet->systemAddress;
    LogString(("Received pong from " + from.ToString()).c_str());
    if (!m_WaitingForPong)
        return;
    // Cleared before connecting, so that pongs from the other addresses are logged and then
    // dropped. The form without a listen port is used because the other would disconnect and
    // restart the peer that has just received the answer.
    m_WaitingForPong = false;
    Connect(from.ToString(false), from.port, m_ServerPassword);
}

// ---- Passwords and limits ----

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password.empty() ? nullptr : password.data(), static_cast<int>(password.size()));
}

std::string NetworkManager::GetIncomingPassword() const
{
    int length = 0;
    // The first call, with a null buffer, asks only for the length. The second fills a buffer of
    // that size, and the string is then cut to the length it reports.
    m_Peer->GetIncomingPassword(nullptr, &length);
    if (length <= 0)
        return std::string();
    std::string password(static_cast<size_t>(length), '\0');
    m_Peer->GetIncomingPassword(password.data(), &length);
    password.resize(static_cast<size_t>(std::max(length, 0)));
    return password;
}

bool NetworkManager::IsPasswordProtected() const
{
    return !GetIncomingPassword().empty();
}

void NetworkManager::InitializeSecurity()
{
    // Refused on a running peer, so it has to come before the server start or the connect.
    if (m_Peer->IsActive())
    {
        NetworkError(nullptr, "You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity(nullptr, nullptr, nullptr, nullptr);
}

void NetworkManager::SetMaxConnections(int connections)
{
    // The value -1 closes the door behind those already here: with three players in the table the
    // limit becomes 3.
    if (connections == -1)
        connections = static_cast<int>(m_Players.size());
    m_Peer->SetMaximumIncomingConnections(static_cast<unsigned short>(std::max(connections, 0)));
    m_MaxConnections = connections;
}

// ---- Accepted connections ----

void NetworkManager::MsgConnectionAccepted()
{
    const PeerKit::SystemAddress from = m_Packet->systemAddress;
    // The sender's address decides what has been connected. The facilitator is tested first, since
    // a peer that falls through to the end is taken for the game server or the proxy and is sent
    // an init request.
    if (from == m_FacilitatorAddress)
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", from.ToString().c_str());
        // A server only keeps this connection open and waits for clients; a client uses it at once
        // to reach its target.
        if (m_UseNat && !IsServer() && m_NatPunchthrough != nullptr)
        {
            NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n", m_NatTargetGuid.ToString().c_str(),
                        from.ToString().c_str());
            m_NatPunchthrough->OpenNAT(m_NatTargetGuid, from);
        }
        return;
    }
    if (from == m_ProxyAddress && IsServer())
    {
        if (!m_UseProxy)
        {
            NetworkError(nullptr, "Connected to proxy server but proxy support not enabled.");
            return;
        }
        m_Stream.Reset();
        m_Stream.Write(static_cast<uint8_t>(kProxyServerInit));
        m_Stream.Write(static_cast<int32_t>(1));
        if (!StandardReliableSend(m_ProxyAddress))
        {
            NetworkError(nullptr, "Failed to send server init to proxy server.");
            return;
        }
        // Set only after the request was sent. MsgProxyServerInit refuses an answer while this is
        // false.
        m_ProxyInitRequested = true;
        NetworkInfo(nullptr, "Sending init req. to proxy server at %s", from.ToString().c_str());
        return;
    }
    bool sent = false;
    m_Stream.Reset();
    if (m_UseProxy)
    {
        m_Stream.Write(static_cast<uint8_t>(kProxyInitRequest));
        // Two version numbers of 1 go out here, this one ahead of the address and another after
        // the NAT flag. The field order is part of the protocol with the relay.
        m_Stream.Write(static_cast<int32_t>(1));
        WriteAddress(m_Stream, m_ServerAddress);
        // The relay needs the server's password; it travels unencrypted like all the kit's traffic.
        m_Stream.Write(!m_ServerPassword.empty());
        if (!m_ServerPassword.empty())
        {
            m_Stream.Write(static_cast<uint32_t>(m_ServerPassword.size()));
            m_Stream.Write(m_ServerPassword.data(), m_ServerPassword.size());
        }
        m_Stream.Write(m_UseNat);
        m_Stream.Write(static_cast<int32_t>(1));
        NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString().c_str());
        sent = StandardReliableSend(m_ProxyAddress);
    }
    else
    {
        // Stored before the request goes out, because MsgClientInit accepts an answer only from
        // this address or, with a proxy, from the relay.
        m_ServerAddress = from;
        m_Stream.Write(static_cast<uint8_t>(kInitRequest));
        m_Stream.Write(static_cast<int32_t>(1));
        sent = StandardReliableSend(from);
    }
    if (!sent)
        NetworkError(nullptr, "Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", from.ToString().c_str());
}

void NetworkManager::MsgNatResult(uint8_t id)
{
    const PeerKit::Packet& packet = *m_Packet;
    // Without the plug-in nobody asked for a punch-through: these results are anyone's forgery.
    // With it, the plug-in has let through only the facilitator's (74 as from the other side).
    if (!m_UseNat || (id != 74 && packet.systemAddress != m_FacilitatorAddress))
    {
        NetworkError(nullptr, "NAT message %d from %s ignored: it is not the facilitator's", id,
                     packet.systemAddress.ToString().c_str());
        return;
    }
    PeerKit::BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    if (id == 74)
    {
        // A second byte other than 0 marks the side that asked for the punch-through, and that
        // side now connects. The other side only logs and waits for the connection to come in. The
        // length test keeps a one-byte packet from being read past its end.
        if (packet.length >= 2 && packet.data[1] != 0)
        {
            NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n",
                        packet.systemAddress.ToString().c_str());
            // The address found by the punch-through becomes the server's, so that its client init
            // is accepted later.
            m_ServerAddress = packet.systemAddress;
            if (!StandardConnect(packet.systemAddress, m_ServerPassword))
                NetworkError(nullptr, "Failed to connect. This is caused by an incorrect parameters, internal error "
                                      "or too many existing connections.");
        }
        else
            NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n",
                        packet.systemAddress.ToString().c_str());
        return;
    }
    if (id == 73)
    {
        bool initiator = false;
        // The bit tells which side began the attempt. Only the initiator reports a failed
        // connection, as the other side was not waiting for one.
        if (stream.ReadBit(initiator) && initiator)
        {
            NetworkError(nullptr, "Initiating NAT punchthrough attempt to target %s failed\n",
                         packet.guid.ToString().c_str());
            SendEvent(kConnectionAttemptFailed, 73);
        }
        else
            NetworkError(nullptr, "Receiving NAT punchthrough attempt from target %s failed\n",
                         packet.guid.ToString().c_str());
        return;
    }
    // The remaining results carry the target's GUID after the identifier. It is needed for the
    // message, and the event passes on the identifier itself as the reason.
    PeerKit::RakNetGUID target;
    if (!stream.Read(target.g))
    {
        NetworkError(nullptr, "Malformed NAT message %d from %s", id, packet.systemAddress.ToString().c_str());
        return;
    }
    if (id == 69)
        NetworkError(nullptr, "NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                     packet.systemAddress.ToString().c_str());
    else
        NetworkError(nullptr, "Connection to target %s lost\n", target.ToString().c_str());
    SendEvent(kConnectionAttemptFailed, id);
}

// ---- The handshake ----

void NetworkManager::MsgNewConnection(const PeerKit::SystemAddress& relayedAddress)
{
    const PeerKit::Packet& packet = *m_Packet;
    // An unassigned address means the client is connected directly. Otherwise the packet came from
    // the proxy, and relayedAddress names the client behind it.
    const bool relayed = !relayedAddress.IsUnassigned();
    const PeerKit::SystemAddress playerAddress = relayed ? relayedAddress : packet.systemAddress;
    if (!IsServer())
    {
        NetworkError(nullptr, "Init request from %s ignored: this peer is not a server",
                     playerAddress.ToString().c_str());
        return;
    }
    // A repeated request would use up another player number and more view ID batches for the same
    // client. Both lists are checked, the requests seen and the players present.
    if (std::find(m_InitRequestsSeen.begin(), m_InitRequestsSeen.end(), playerAddress) != m_InitRequestsSeen.end() ||
        GetPlayerEntry(playerAddress) != nullptr)
    {
        NetworkError(nullptr, "Repeated init request from %s ignored", playerAddress.ToString().c_str());
        return;
    }
    // For a direct client the stream is built anew and moved past the identifier. For a relayed
    // one MsgProxyRelayed has already moved it past the address and the proxy's version, and
    // reading must go on from there.
    if (!relayed)
    {
        m_Stream = PeerKit::BitStream(packet.data, packet.length);
        m_Stream.IgnoreBits(8);
    }
    // A relayed request may end after the proxy's version, which was read already.
    int32_t version = 1;
    if (!m_Stream.Read(version) && !relayed)
    {
        NetworkError(nullptr, "Malformed init request from %s", playerAddress.ToString().c_str());
        return;
    }
    NetworkLog(nullptr, "Network protocol version %d connected", version);
    // Recorded only after the request could be read, so a malformed one does not block a correct
    // one from the same address.
    m_InitRequestsSeen.push_back(playerAddress);

    PlayerTable player;
    player.playerIndex = ++m_HighestPlayerID;
    player.initIndex = GetValidInitIndex();
    player.guid = packet.guid.ToString();
    player.address = playerAddress;
    player.relayed = relayed;
    m_Stream.Reset();
    if (relayed)
    {
        NetworkInfo(nullptr, "Registering new proxied client %s", relayedAddress.ToString().c_str());
        // A relayed client's init is wrapped for the proxy: an identifier and the client's address
        // come first, and the usual message follows in the same stream.
        m_Stream.Write(static_cast<uint8_t>(kProxyToClient));
        WriteAddress(m_Stream, relayedAddress);
    }
    m_Players.push_back(player);

    const int batchSize = m_Allocator.GetBatchSize();
    // Rounds up to whole batches. With batches of 50, a minimum of 100 gives 99 / 50 + 1 = 2, and
    // a minimum of 101 gives 100 / 50 + 1 = 3.
    const int batches = (m_MinimumAllocatableViewIDs - 1) / batchSize + 1;
    // MsgClientInit reads these fields in this order: version, server's player number, client's
    // own number, batch size, batch count, then the batches. A change here needs the same change
    // there.
    m_Stream.Write(static_cast<uint8_t>(kClientInit));
    m_Stream.Write(static_cast<int32_t>(1));
    m_Stream.Write(static_cast<int32_t>(m_PlayerID));
    m_Stream.Write(static_cast<int32_t>(player.playerIndex));
    m_Stream.Write(static_cast<uint32_t>(batchSize));
    m_Stream.Write(static_cast<uint32_t>(batches));
    for (int i = 0; i < batches; ++i)
        m_Stream.Write(static_cast<uint32_t>(m_Allocator.AllocateBatch(player.playerIndex)));
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", batches, batchSize, player.playerIndex);
    // The packet's sender is the right target in both cases: the client itself, or the proxy that
    // passes the wrapped message on.
    if (StandardReliableSend(packet.systemAddress))
        NetworkInfo(nullptr, "Sent initalization to player %d", player.playerIndex);
    else
        NetworkError(nullptr, "Failed to send initialization message to new client");
    // The buffered RPCs follow the init message, which is what gives the client its player number
    // and view IDs.
    SendRPCBuffer(player);
    SendEvent(kPlayerConnected, player.playerIndex);
}

void NetworkManager::MsgClientInit()
{
    const PeerKit::Packet& packet = *m_Packet;
    const bool fromServer =
        packet.systemAddress == m_ServerAddress || (m_UseProxy && packet.systemAddress == m_ProxyAddress);
    // An init is taken once per connect and only from the peer asked for. When it has been
    // handled, this peer is a client and m_ConnectInProgress is false, so a second one is ignored.
    if (!m_ConnectInProgress || IsServer() || IsClient() || !fromServer)
    {
        NetworkError(nullptr, "Client init from %s ignored: no connect to it is in progress",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    m_Stream = PeerKit::BitStream(packet.data, packet.length);
    m_Stream.IgnoreBits(8);
    int32_t version = 0;
    int32_t serverPlayer = 0;
    int32_t ownPlayer = 0;
    uint32_t batchSize = 0;
    uint32_t count = 0;
    // The count is checked against the bits left before the vector is allocated, at 32 bits a
    // batch: 40 bytes left allow at most 10. The batch size must be above 0 and fit the int it is
    // cast to below.
    if (!m_Stream.Read(version) || !m_Stream.Read(serverPlayer) || !m_Stream.Read(ownPlayer) ||
        !m_Stream.Read(batchSize) || !m_Stream.Read(count) || batchSize == 0 || batchSize > 0x7FFFFFFFu ||
        count > kMaxClientInitBatches || count > m_Stream.GetNumberOfUnreadBits() / 32)
    {
        NetworkError(nullptr, "Malformed client init from %s", packet.systemAddress.ToString().c_str());
        return;
    }
    std::vector<uint32_t> batches(count);
    // These reads need no test, since the count was checked against the remaining bits.
    for (uint32_t& batch : batches)
        m_Stream.Read(batch);
    m_PlayerID = ownPlayer;
    // The allocator must be cleared with the server's batch size before the batches are fed to it.
    m_Allocator.Clear(static_cast<int>(batchSize), m_MinimumAllocatableViewIDs, serverPlayer, ownPlayer);
    for (uint32_t batch : batches)
        m_Allocator.FeedAvailableBatchOnClient(batch);

    // On a client the player table gets an entry for the server. Its address is the packet's
    // sender, so through a relay it is the proxy's.
    PlayerTable server;
    server.playerIndex = serverPlayer;
    server.initIndex = 0;
    server.address = packet.systemAddress;
    m_Players.push_back(server);
    m_PeerType = kClient;
    m_ConnectInProgress = false;
    m_SendingGroups = 0xFFFFFFFFu;
    // Until now this held the real server's address, which the init request had to name. From here
    // on, messages for the server go to the proxy.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    // The event comes after the player number, peer type and server address are set, so whoever
    // handles it finds a finished client.
    SendEvent(kConnectedToServer);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// ---- The relay proxy ----

void NetworkManager::MsgProxyServerInit()
{
    if (!m_ProxyInitRequested || !IsServer())
    {
        NetworkError(nullptr, "Proxy server init from %s ignored: none was asked for",
                     m_Packet->systemAddress.ToString().c_str());
        return;
    }
    PeerKit::BitStream stream(m_Packet->data, m_Packet->length);
    stream.IgnoreBits(8);
    uint32_t version = 0;
    uint16_t port = 0;
    if (!stream.Read(version) || !stream.Read(port))
    {
        NetworkError(nullptr, "Malformed proxy server init from %s", m_Packet->systemAddress.ToString().c_str());
        return;
    }
    // One answer per request. A malformed one returns above and leaves the request open.
    m_ProxyInitRequested = false;
    NetworkLog(nullptr, "Proxy version %d", static_cast<int>(version));
    // Port 0 means the proxy had no port to give. The event goes out either way, with -2 for a
    // working relay and -1 for none, because InitializeServer held it back.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.", port);
        SendEvent(kServerInitialized, -2);
    }
    else
    {
        NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendEvent(kServerInitialized, -1);
    }
}

void NetworkManager::MsgProxyRelayed()
{
    PeerKit::Packet& packet = *m_Packet;
    m_Stream = PeerKit::BitStream(packet.data, packet.length);
    m_Stream.IgnoreBits(8);
    PeerKit::SystemAddress client;
    // The identifier takes 1 byte, the address 4 and the port 2, so the client's own message
    // starts at byte 7 and the packet needs at least 8.
    if (!ReadAddress(m_Stream, client) || packet.length < 8)
    {
        NetworkError(nullptr, "Malformed relayed message from %s", packet.systemAddress.ToString().c_str());
        return;
    }
    m_ProxyAddress = packet.systemAddress;
    uint8_t inner = packet.data[7];
    // A timestamped message has its time in the 8 bytes after the timestamp identifier, at 8 to
    // 15, which puts the real identifier at byte 16 and needs a length of 17. A shorter one keeps
    // the timestamp identifier and ends in the default case.
    if (inner == PeerKit::ID_TIMESTAMP && packet.length >= 17)
        inner = packet.data[16];
    switch (inner)
    {
    case PeerKit::ID_RPC:
        // The RPC code gets the inner message as if it had come straight from the client: the 7
        // bytes of wrapping are skipped and taken off the length.
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(packet.data) + 7,
                                                        static_cast<int>(packet.length) - 7, client))
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
        return;
    case PeerKit::ID_DISCONNECTION_NOTIFICATION:
        NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetIndexFromSystemAddress(client), client.ToString().c_str());
        MsgClientDidDisconnect(client);
        return;
    case kStateUpdate:
    case kInitialState:
        NetworkLog(nullptr, "State update from client %s, through proxy", client.ToString().c_str());
        MsgStateUpdate(client);
        return;
    case kInitRequest:
    {
        // The stream stands at the inner identifier, so that is skipped first. After the proxy's
        // version is read, MsgNewConnection goes on with the same stream and looks for the
        // client's version.
        m_Stream.IgnoreBits(8);
        uint32_t version = 0;
        if (!m_Stream.Read(version))
        {
            NetworkError(nullptr, "Malformed relayed init request from %s", client.ToString().c_str());
            return;
        }
        NetworkLog(nullptr, "Proxy version %d", static_cast<int>(version));
        MsgNewConnection(client);
        return;
    }
    default:
        NetworkError(nullptr, "Unhandled relayed message %d from %s", inner, client.ToString().c_str());
        return;
    }
}
