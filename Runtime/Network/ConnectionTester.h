#pragma once
// ConnectionTester: finds out whether this machine can be reached from outside, with a
// connection-tester server. The public-address test asks the tester to connect back to our
// listen port; the NAT test asks it which NAT type it sees. It has a peer of its own, so the
// test never disturbs the manager's connections.
#include "Platform/Transport/SystemAddress.h"

#include <cstdint>
#include <memory>

namespace PeerKit
{
class RakPeerInterface;
class NatTypeDetectionClient;
} // namespace PeerKit

class NetworkManager;

class ConnectionTester
{
public:
    enum Result
    {
        kError = -2,
        kUndetermined = -1,
        kPublicIPIsConnectable = 2,
        kPublicIPPortBlocked = 3,
        kPublicIPNoServerStarted = 4,
        kLimitedNATPunchthroughPortRestricted = 5,
        kLimitedNATPunchthroughSymmetric = 6,
        kNATPunchthroughFullCone = 7,
        kNATPunchthroughAddressRestrictedCone = 8,
    };
    enum State
    {
        kIdle = 0,
        kNatTest = 1,
        kPublicAddressTest = 2,
    };
    // Messages of the tester protocol.
    static constexpr uint8_t kPublicAddressTestRequest = 253;
    static constexpr uint8_t kPublicAddressTestReply = 254;
    // A test gives up after this long; after an error, a new one waits a second more.
    static constexpr int64_t kTimeoutSeconds = 60;

    ConnectionTester(NetworkManager& manager, const PeerKit::SystemAddress& address);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    int RunTest(bool natTest);
    int Update();
    void SetAddress(const PeerKit::SystemAddress& address);
    // The tester connected back to the manager's listen port.
    void ReportConnectionBack();

    int GetStatus() const { return m_Status; }
    int GetState() const { return m_State; }
    const PeerKit::SystemAddress& GetAddress() const { return m_Address; }

    // Tests: whether this machine has a public address (the answer of the address check).
    using PublicAddressCheck = bool (*)();
    static void SetPublicAddressCheckForTests(PublicAddressCheck check);

private:
    void StartTest();
    void Finish(int status);
    static int64_t Now();

    NetworkManager& m_Manager;
    PeerKit::RakPeerInterface* m_Peer = nullptr;
    std::unique_ptr<PeerKit::NatTypeDetectionClient> m_NatTypeDetection;
    PeerKit::SystemAddress m_Address;
    int m_Status = kUndetermined;
    int m_State = kIdle;
    int64_t m_StartTime = 0;
};
