#include "Platform/Transport/SystemAddress.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/Testing/NetNamespace.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <unistd.h>

namespace NetworkUtilityTests
{
namespace
{
TEST(NetworkUtility, PrepareAddressMapsIPv4IntoIPv6)
{
    sockaddr_storage storage{};
    auto* out = reinterpret_cast<sockaddr*>(&storage);
    const int length = PrepareUDPAddress("10.1.2.3", 5000, out, sizeof(storage), AF_INET6);
    ASSERT_EQ(length, static_cast<int>(sizeof(sockaddr_in6)));
    sockaddr_in6 v6{};
    std::memcpy(&v6, &storage, sizeof(v6));
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof(text));
    EXPECT_STREQ(text, "::ffff:10.1.2.3");
    EXPECT_EQ(ntohs(v6.sin6_port), 5000);
}

TEST(NetworkUtility, PrepareAddressRefusesWhatItCannotResolve)
{
    struct Case
    {
        const char* host;
        int family;
        const char* printed;
    } cases[] = {
        {nullptr, AF_INET, nullptr},
        {"not-an-address", AF_INET, "getaddrinfo: "},
        {"::1", AF_INET, "getaddrinfo: "},
        {"not-an-address", AF_INET6, "getaddrinfo: "},
        {"10.1.2.3", AF_UNIX, "invalid address {10.1.2.3} or port {7}"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        sockaddr_storage storage{};
        EXPECT_EQ(PrepareUDPAddress(c.host, 7, reinterpret_cast<sockaddr*>(&storage), sizeof(storage), c.family), -1);
        if (c.printed != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.printed)) << log.Text();
        }
    }
}

TEST(NetworkUtility, AddressTextHasHostColonPortOrThePlaceholder)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(5000);
    inet_pton(AF_INET, "127.0.0.1", &v4.sin_addr);
    EXPECT_EQ(ConvertAddressToString(reinterpret_cast<const sockaddr*>(&v4), sizeof(v4)), "127.0.0.1:5000");

    char host[64] = {};
    int port = 0;
    ExtractAddress(reinterpret_cast<const sockaddr*>(&v4), sizeof(v4), host, sizeof(host), port);
    EXPECT_STREQ(host, "127.0.0.1");
    EXPECT_EQ(port, 5000);

    CapturedLog log;
    sockaddr_in broken = v4;
    broken.sin_family = 12345; // no family getnameinfo knows
    EXPECT_EQ(ConvertAddressToString(reinterpret_cast<const sockaddr*>(&broken), sizeof(broken)), "xxxx:xx");
    ExtractAddress(reinterpret_cast<const sockaddr*>(&broken), sizeof(broken), host, sizeof(host), port);
    EXPECT_EQ(port, -1);
    EXPECT_EQ(log.Count("getnameinfo: "), 2u) << log.Text();
}

TEST(NetworkUtility, PortZeroBindGetsAPortAndASecondBindIsRefused)
{
    int family = 0;
    const int first = CreateUdpSocket("127.0.0.1", 0, family);
    ASSERT_GE(first, 0);
    EXPECT_EQ(family, AF_INET);
    const uint16_t port = GetSocketPort(first);
    EXPECT_NE(port, 0);
    EXPECT_NE(port, 0xFFFF);

    CapturedLog log;
    int secondFamily = -7;
    EXPECT_EQ(CreateUdpSocket("127.0.0.1", port, secondFamily), -1);
    EXPECT_EQ(secondFamily, -7);
    EXPECT_TRUE(log.Contains("Socket: bind failed, error: Only one usage of each socket address (protocol/network "
                             "address/port) is normally permitted.\n"))
        << log.Text();
    close(first);
    EXPECT_EQ(GetSocketPort(-1), 0xFFFF);
}

TEST(NetworkUtility, ChecksumOfTheRfcExample)
{
    const uint8_t bytes[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    uint16_t words[4];
    std::memcpy(words, bytes, sizeof(bytes));
    // The sum is taken in memory order, so the result is the checksum's bytes as they go out.
    const uint16_t checksum = makeChecksum(words, sizeof(bytes));
    uint8_t out[2];
    std::memcpy(out, &checksum, 2);
    EXPECT_EQ(out[0], 0x22);
    EXPECT_EQ(out[1], 0x0D);
    // An odd length adds the last byte as the high byte of a word in network order.
    const uint8_t odd[] = {0x01};
    uint16_t oddWord = 0;
    std::memcpy(&oddWord, odd, 1);
    const uint16_t oddSum = makeChecksum(&oddWord, 1);
    std::memcpy(out, &oddSum, 2);
    EXPECT_EQ(out[0], 0xFE);
    EXPECT_EQ(out[1], 0xFF);
    // A packet that carries its own checksum sums to zero.
    uint16_t packet[5];
    std::memcpy(packet, bytes, sizeof(bytes));
    packet[4] = checksum;
    EXPECT_EQ(makeChecksum(packet, sizeof(packet)), 0);
}

TEST(NetworkUtility, ResolveLeavesAssignedAddressesAndLogsFailures)
{
    PeerKit::SystemAddress assigned("10.1.2.3", 23466);
    CapturedLog log;
    ResolveAddress(assigned, "localhost", "no master server");
    EXPECT_EQ(assigned.ToString(), "10.1.2.3:23466");

    PeerKit::SystemAddress empty(0u, 23466);
    ResolveAddress(empty, "", "Cannot resolve master server address, you must be connected to the internet");
    EXPECT_EQ(empty.binaryAddress, 0u);
    EXPECT_TRUE(log.Contains("Cannot resolve master server address")) << log.Text();

    PeerKit::SystemAddress local(0u, 10746);
    ResolveAddress(local, "127.0.0.1", "unused");
    EXPECT_EQ(local.ToString(), "127.0.0.1:10746");
}

// ---- In a private network namespace ----

void ExpectPrivateRun(const NetNamespace::Outcome& outcome)
{
    if (outcome.skipped)
        GTEST_SKIP() << outcome.reason;
    EXPECT_EQ(outcome.failure, "");
}

std::vector<std::string> TwoVeths()
{
    std::vector<std::string> setup = {
        "link add v1 type veth peer name v1p",
        "link add v2 type veth peer name v2p",
        "addr add 10.1.0.1/24 dev v1",
        "addr add 10.2.0.1/16 dev v2",
        "link set v1 up",
        "link set v1p up",
        "link set v2 up",
        "link set v2p up",
    };
    // Twelve more addresses on the first network, so that GetIPs meets more than it may keep
    // and broadcast addresses meet duplicates.
    for (int i = 2; i <= 13; ++i)
        setup.push_back("addr add 10.1.0." + std::to_string(i) + "/24 dev v1");
    return setup;
}

TEST(NetworkUtilityNamespace, BroadcastAddressesOfUpInterfacesOnceEachInOrder)
{
    ExpectPrivateRun(NetNamespace::Run(TwoVeths(),
                                       []
                                       {
                                           in_addr out[8] = {};
                                           const int count = GetHostBroadcastAddresses(out, 8);
                                           std::string seen;
                                           for (int i = 0; i < count; ++i)
                                               seen += std::string(inet_ntoa(out[i])) + " ";
                                           if (seen != "10.1.0.255 10.2.255.255 ")
                                               return "broadcast addresses: " + seen;
                                           in_addr one[1] = {};
                                           if (GetHostBroadcastAddresses(one, 1) != 1 ||
                                               std::string(inet_ntoa(one[0])) != "10.1.0.255")
                                               return std::string("a capacity of one did not give the first address");
                                           return std::string();
                                       }));
}

TEST(NetworkUtilityNamespace, AddressesStopAtTenAndSkipLoopback)
{
    ExpectPrivateRun(NetNamespace::Run(TwoVeths(),
                                       []
                                       {
                                           char addresses[10][16];
                                           const int count = GetIPs(addresses);
                                           if (count != 10)
                                               return "GetIPs gave " + std::to_string(count);
                                           for (int i = 0; i < count; ++i)
                                               if (std::strcmp(addresses[i], "127.0.0.1") == 0 ||
                                                   std::strncmp(addresses[i], "10.", 3) != 0)
                                                   return std::string("unexpected address ") + addresses[i];
                                           if (CheckForPublicAddress())
                                               return std::string("private addresses only, yet public");
                                           return std::string();
                                       }));
}

TEST(NetworkUtilityNamespace, OnePublicAddressMakesTheMachinePublic)
{
    ExpectPrivateRun(NetNamespace::Run({"link add v1 type veth peer name v1p", "addr add 10.1.0.1/24 dev v1",
                                        "addr add 198.51.100.7/24 dev v1", "link set v1 up", "link set v1p up"},
                                       []
                                       {
                                           if (!CheckForPublicAddress())
                                               return std::string("198.51.100.7 should count as public");
                                           return std::string();
                                       }));
}

TEST(NetworkUtilityNamespace, LocalAddressComesFromTheRouteToTheProbe)
{
    ExpectPrivateRun(NetNamespace::Run({"link add v1 type veth peer name v1p", "addr add 10.1.0.1/24 dev v1",
                                        "link set v1 up", "link set v1p up", "route add default via 10.1.0.254"},
                                       []
                                       {
                                           const std::string ip = GetLocalIP();
                                           if (ip != "10.1.0.1")
                                               return "GetLocalIP gave " + ip;
                                           return std::string();
                                       }));
}
} // namespace
} // namespace NetworkUtilityTests
