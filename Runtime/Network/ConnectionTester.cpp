/*
 * Finds out whether this machine can be reached from outside, by connecting to a tester server and
 * turning its answer into a status. RunTest picks the NAT test or the public address test and
 * starts connecting. Update must then be called repeatedly, as it receives the packets, starts the
 * chosen test once the connection is accepted and enforces the time limit. A result found there
 * goes through Finish, which stores it and shuts the peer down. m_State tells whether a test is
 * running, while m_Status keeps the last result for later calls.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/NatTypeDetectionClient.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
std::atomic<ConnectionTester::PublicAddressCheck> s_PublicAddressCheck{nullptr};

bool HasPublicAddress()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // stores null in between.
    if (ConnectionTester::PublicAddressCheck check = s_PublicAddressCheck.load())
        return check();
    return CheckForPublicAddress();
}
} // namespace

void ConnectionTester::SetPublicAddressCheckForTests(PublicAddressCheck check)
{
    s_PublicAddressCheck.store(check);
}

int64_t ConnectionTester::Now()
{
    return static_cast<int64_t>(GetTimeSinceStartup());
}

ConnectionTester::ConnectionTester(NetworkManager& manager, const PeerKit::SystemAddress& address)
    : m_Manager(manager), m_NatTypeDetection(std::make_unique<PeerKit::NatTypeDetectionClient>())
{
    m_Address = address;
    ResolveLegacyNetService(m_Address, kLegacyNetConnectionTester,
                   "Cannot resolve connection tester address, you must be connected to the internet before performing "
                   "this or set the address to something accessible to you.");
    m_Peer = PeerKit::GetRakPeerInterface();
    m_Peer->AttachPlugin(m_NatTypeDetection.get());
}

ConnectionTester::~ConnectionTester()
{
    // The plugin is owned by m_NatTypeDetection and is freed only after this body, so it is
    // detached while both it and the peer still exist.
    m_Peer->DetachPlugin(m_NatTypeDetection.get());
    PeerKit::DestroyRakPeerInterface(m_Peer);
}

void ConnectionTester::SetAddress(const PeerKit::SystemAddress& address)
{
    // A running test is given up, since Update would ignore the packets of the former address. The
    // new address is stored as given, without the resolving done in the constructor.
    m_Address = address;
    m_Status = kUndetermined;
    m_State = kIdle;
    m_Peer->Shutdown(200, 0);
}

int ConnectionTester::RunTest(bool natTest)
{
    if (m_Status == kError)
    {
        // After a failed test kError stays until kTimeoutSeconds + 1 seconds have passed since
        // that test began, not since it failed. Callers that ask again at once therefore do not
        // start a new connection each time.
        if (Now() - m_StartTime < kTimeoutSeconds + 1)
            return kError;
        m_StartTime = Now();
        m_Status = kUndetermined;
    }
    if (m_State > kIdle)
        return kUndetermined;
    if (!m_Peer->IsActive())
    {
        PeerKit::SocketDescriptor descriptor;
        if (!m_Peer->Startup(2, 1, &descriptor, 1))
        {
            NetworkError(nullptr, "Failed to initialize network connection before NAT test.");
            return kError;
        }
    }
    m_StartTime = Now();
    // Connect takes host and port separately, so the port is left out of the text.
    const std::string host = m_Address.ToString(false);
    if (natTest || !HasPublicAddress())
    {
        bool connected = m_Peer->IsConnected(m_Address);
        if (!connected)
        {
            NetworkInfo(nullptr, "Connecting to connection tester at %s", m_Address.ToString().c_str());
            connected = m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0);
        }
        if (!connected)
        {
            NetworkError(nullptr, "Failed to connect to connection tester during NAT test.");
            return kError;
        }
        m_Status = kUndetermined;
        m_State = kNatTest;
        return kUndetermined;
    }
    NetworkInfo(nullptr, "Starting public address connection test.");
    if (!m_Manager.IsServer())
    {
        // The tester is asked to try the server's port, so without a running server there is
        // nothing to test. The result is final at once and no connection is made.
        m_Status = kPublicIPNoServerStarted;
        m_State = kIdle;
        m_Peer->Shutdown(200, 0);
        return kPublicIPNoServerStarted;
    }
    if (!m_Peer->Connect(host.c_str(), m_Address.port, nullptr, 0))
    {
        NetworkError(nullptr, "Failed to connect the connection tester.");
        return kError;
    }
    m_Status = kUndetermined;
    m_State = kPublicAddressTest;
    return kUndetermined;
}

void ConnectionTester::StartTest()
{
    if (m_State == kNatTest)
    {
        NetworkInfo(nullptr, "Starting NAT connection test.");
        m_NatTypeDetection->DetectNATType(m_Address);
        return;
    }
    PeerKit::BitStream request;
    request.Write(kPublicAddressTestRequest);
    // The cast fixes the port at 32 bits on the stream, whatever type GetPort returns.
    request.Write(static_cast<int32_t>(m_Manager.GetPort()));
    m_Peer->Send(&request, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE, 0, m_Address, false);
    NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", m_Manager.GetPort());
}

void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_State = kIdle;
    m_Peer->Shutdown(200, 0);
}

void ConnectionTester::ReportConnectionBack()
{
    // A reachable port is reported by this call and not by a packet in Update; the tester's own
    // reply there means that the port is blocked.
    Finish(kPublicIPIsConnectable);
}

int ConnectionTester::Update()
{
    if (m_State > kIdle && Now() - m_StartTime > kTimeoutSeconds)
    {
        LogString("Timeout during connection test");
        // The peer is shut down too: its connect attempt still pending would refuse the next test's.
        Finish(kError);
        return kError;
    }
    if (!m_Peer->IsActive() || m_State == kIdle)
        return m_Status;
    for (PeerKit::Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_Peer->Receive())
    {
        // An empty packet gets id 0, so its data is not touched.
        const uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        const bool fromTester = packet->systemAddress == m_Address;
        int status = kUndetermined;
        bool finished = true;
        if (!fromTester)
        {
            NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", id,
                        packet->systemAddress.ToString().c_str());
            finished = false;
        }
        else if (id == PeerKit::ID_CONNECTION_REQUEST_ACCEPTED || id == PeerKit::ID_ALREADY_CONNECTED)
        {
            if (id == PeerKit::ID_ALREADY_CONNECTED)
                NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
            StartTest();
            finished = false;
        }
        else if (id == PeerKit::ID_CONNECTION_ATTEMPT_FAILED)
        {
            NetworkInfo(nullptr, "Failed to connect to connection tester at %s", m_Address.ToString().c_str());
            status = kError;
        }
        else if (id == PeerKit::ID_NO_FREE_INCOMING_CONNECTIONS)
        {
            NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
            status = kError;
        }
        else if (id == PeerKit::ID_DISCONNECTION_NOTIFICATION)
        {
            NetworkInfo(nullptr, "Disconnected from connection tester.");
            status = kError;
        }
        else if (id == PeerKit::ID_CONNECTION_LOST)
        {
            NetworkError(nullptr, "Lost connection to connection tester.");
            status = kError;
        }
        else if (id == PeerKit::ID_CONNECTION_BANNED)
        {
            NetworkInfo(nullptr, "The connection tester has banned this connection.");
            status = kError;
        }
        else if (id == PeerKit::ID_NAT_TYPE_DETECTION_RESULT && packet->length >= 2)
        {
            // The type byte is the index: 0 gives kPublicIPIsConnectable and 4 gives
            // kLimitedNATPunchthroughSymmetric, while 5 or more is an error. The bound in the test
            // below must match the table's length.
            static constexpr int kByType[] = {kPublicIPIsConnectable, kNATPunchthroughFullCone,
                                              kNATPunchthroughAddressRestrictedCone,
                                              kLimitedNATPunchthroughPortRestricted, kLimitedNATPunchthroughSymmetric};
            const uint8_t type = packet->data[1];
            if (type < 5)
                status = kByType[type];
            else
            {
                status = kError;
                NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
            }
        }
        else if (id == kPublicAddressTestReply)
            status = kPublicIPPortBlocked;
        else
        {
            NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", id,
                        packet->systemAddress.ToString().c_str());
            finished = false;
        }
        // Ignored packets are handed back here as well, and the packet goes back before Finish
        // shuts down the peer that supplied it.
        m_Peer->DeallocatePacket(packet);
        if (finished)
        {
            // After this the peer is down, so the loop ends and packets still queued are not
            // looked at.
            Finish(status);
            break;
        }
    }
    return m_Status;
}
