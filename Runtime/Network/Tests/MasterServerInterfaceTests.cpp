// The master-server interface against the simulated master server on 127.0.0.1, and its
// host-list reader against tables made here.
#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "Platform/Transport/TableSerializer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Testing/LegacyNetFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/legacy-net-sim/LegacyNetSim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace MasterServerInterfaceTests
{
namespace
{
// Stands in for the machine's own address lookup, so the row a host registers carries an address a
// test can compare exactly. Up to ten addresses fit, each in a 16-byte slot with its NUL; the
// result says how many slots were filled, here 1.
int OneAddress(char addresses[10][16])
{
    std::strcpy(addresses[0], "10.1.2.3");
    return 1;
}

// Joins the interface and the simulated master through a stepper given to the base fixture, so
// that waiting for a condition also moves the messages of both sides. Tests therefore wait with
// StepUntil or StepRounds and read results afterwards.
class MasterServerTest : public LegacyNetTesting::LegacyNetTest
{
protected:
    void SetUp() override
    {
        LegacyNetTest::SetUp();
        // The source is set through a static call and so is not tied to this fixture's interface;
        // TearDown has to take it back.
        MasterServerInterface::SetAddressSourceForTests(&OneAddress);
        // A zero result ends SetUp here, since the interface would have no master address to be
        // given below.
        ASSERT_NE(m_Master.Start(0), 0);
        m_Interface = ObjectTransferTesting::Produce<MasterServerInterface>();
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, m_Interface);
        m_Interface->SetMasterServerAddress(m_Master.GetAddress());
        // The lambda captures this and reads m_Second anew in every round, so a test may start its
        // second master long after SetUp and still have it stepped.
        m_Steppers.push_back(
            [this]
            {
                m_Interface->NetworkUpdate();
                m_Master.Step();
                if (m_Second != nullptr)
                    m_Second->Step();
            });
    }
    void TearDown() override
    {
        // Done before the base TearDown, so that no later test inherits the fixed address.
        MasterServerInterface::SetAddressSourceForTests(nullptr);
        LegacyNetTest::TearDown();
    }

    LegacyNetSim::Master m_Master;
    // Null except in the redirect tests, which create it as the master that requests are sent on
    // to.
    std::unique_ptr<LegacyNetSim::Master> m_Second;
    MasterServerInterface* m_Interface = nullptr;
};

// Follows one registration from the first request to the idle shutdown. The steps build on each
// other: request counts are totals since the start, and the clock moves only by Advance, from 100
// to 111 to 132.
TEST_F(MasterServerTest, ARegisteredServerIsListed)
{
    ManualClock clock(100.0);
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    m_Interface->RegisterHost("racing", "Friday league", "bring snacks");
    // The row identifier is -1 until the master has answered, so this waits for the full round
    // trip and not just for the sending.
    ASSERT_TRUE(StepUntil([&] { return m_Interface->GetRowIdentifier() != -1; }));
    EXPECT_TRUE(m_Interface->IsRegistered());
    EXPECT_EQ(m_Master.GetRequestCount(), 1);

    // A second call within 2 s is ignored silently.
    {
        CapturedLog log;
        // The name differs from the registered one and no time has passed on the manual clock, so
        // a call that got through would raise the request count above 1.
        m_Interface->RegisterHost("racing", "Other", "");
        StepRounds(20);
        EXPECT_EQ(m_Master.GetRequestCount(), 1);
        EXPECT_EQ(log.Entries(), 0u);
    }
    // Past the update rate with nothing changed: nothing is sent and the time stays.
    clock.Advance(11.0);
    // Read after the clock has moved to 111 but before any round runs. A round that stamped the
    // time without sending anything would make the later comparison fail.
    const int64_t before = m_Interface->GetLastUpdateTime();
    StepRounds(20);
    EXPECT_EQ(m_Master.GetRequestCount(), 1);
    EXPECT_EQ(m_Interface->GetLastUpdateTime(), before);

    m_Interface->QueryHostList("racing");
    ASSERT_TRUE(StepUntil([&] { return !m_Interface->PollHostList().empty(); }));
    // A copy, so the checks below do not depend on the interface's list, which is cleared further
    // down.
    const HostData host = m_Interface->PollHostList().front();
    EXPECT_EQ(host.gameType, "racing");
    EXPECT_EQ(host.gameName, "Friday league");
    EXPECT_EQ(host.comment, "bring snacks");
    // The server counts itself in both numbers: no client has joined, which gives 0 + 1 = 1
    // player, and InitializeServer allowed 4 connections, which gives 4 + 1 = 5.
    EXPECT_EQ(host.connectedPlayers, 1);
    EXPECT_EQ(host.playerLimit, 5);
    EXPECT_EQ(host.port, server.GetPort());
    EXPECT_EQ(host.IP, std::vector<std::string>{"10.1.2.3"});
    EXPECT_EQ(host.guid, server.GetGUID());
    m_Interface->ClearHostList();
    EXPECT_TRUE(m_Interface->PollHostList().empty());

    // Unregistered, the query peer shuts down once idle for more than 20 s.
    server.Disconnect(200, true);
    EXPECT_FALSE(m_Interface->IsRegistered());
    // The query was answered while the clock stood at 111; at 132 the peer has been idle for 21 s,
    // just over the limit.
    clock.Advance(21.0);
    StepRounds(3);
    EXPECT_FALSE(m_Interface->GetPeer()->IsActive());
}

// The other grounds for staying silent are ruled out: the row does change, and 30 s is well past
// the update rate that 11 s already exceeds in the test above. The count of 1 is the registration
// itself.
TEST_F(MasterServerTest, AOneCharacterNameRegistersButNeverUpdates)
{
    ManualClock clock(100.0);
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    m_Interface->RegisterHost("racing", "x", "");
    ASSERT_TRUE(StepUntil([&] { return m_Interface->GetRowIdentifier() != -1; }));
    server.SetMaxConnections(9); // the row changes
    clock.Advance(30.0);
    StepRounds(20);
    EXPECT_EQ(m_Master.GetRequestCount(), 1);
}

TEST_F(MasterServerTest, RegistrationNeedsATypeANameAndARunningServer)
{
    // This manager is never initialized as a server, so the empty type and the empty name are
    // reported even while nothing runs. Only the third call has both strings and gets as far as
    // the message about the running host.
    MakeManager("idle");
    CapturedLog log;
    m_Interface->RegisterHost("", "name", "");
    m_Interface->RegisterHost("type", "", "");
    m_Interface->RegisterHost("type", "name", "");
    EXPECT_TRUE(log.Contains("Empty game type given during host registration, aborting"));
    EXPECT_TRUE(log.Contains("Empty game name given during host registration, aborting"));
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));
    EXPECT_FALSE(m_Interface->IsRegistered());
}

TEST_F(MasterServerTest, AClientFollowsARedirectAndAsksAgain)
{
    m_Second = std::make_unique<LegacyNetSim::Master>();
    ASSERT_NE(m_Second->Start(0), 0);
    // The redirect is in place before the first query, so the first master never answers it with a
    // list.
    m_Master.SetRedirect(m_Second->GetAddress(), PeerKit::SystemAddress("127.0.0.1", 50100), 0);
    MakeManager("client");
    CapturedLog log;
    m_Interface->QueryHostList("racing");
    // Two things must have happened: the second master has received the repeated query, and its
    // answer has come back. No host is registered there, so that answer is the unknown-type error.
    ASSERT_TRUE(StepUntil([&] { return m_Second->GetRequestCount() == 1 && log.Contains("Unkown game type"); }))
        << log.Text();
    EXPECT_EQ(m_Interface->GetMasterServerAddress(), m_Second->GetAddress());
}

TEST_F(MasterServerTest, AServerFollowsARedirectWithItsHostUpdates)
{
    ManualClock clock(100.0);
    m_Second = std::make_unique<LegacyNetSim::Master>();
    ASSERT_NE(m_Second->Start(0), 0);
    // The last argument is the number of requests served before redirecting. With 1, the
    // registration succeeds at the first master and the update after it is redirected; the client
    // test passes 0 to have its first request redirected.
    m_Master.SetRedirect(m_Second->GetAddress(), PeerKit::SystemAddress("127.0.0.1", 50100), 1);
    NetworkManager& server = MakeManager("server");
    ASSERT_EQ(server.InitializeServer(4, 0, false), 0);
    // Lowers the update rate so that the 2 s advance below is enough to make an update due.
    m_Interface->SetUpdateRate(1);
    m_Interface->RegisterHost("racing", "League", "");
    ASSERT_TRUE(StepUntil([&] { return m_Interface->GetRowIdentifier() != -1; }));
    // The row changes; the periodic update is answered with the redirect.
    server.SetMaxConnections(9);
    clock.Advance(2.0);
    ASSERT_TRUE(StepUntil([&] { return m_Second->GetRequestCount() == 1; }));
    EXPECT_EQ(m_Interface->GetMasterServerAddress(), m_Second->GetAddress());
    // The first master saw the registration and the redirected update, 1 + 1 = 2; the second saw
    // only the repeated update.
    EXPECT_EQ(m_Master.GetRequestCount(), 2);
}

TEST_F(MasterServerTest, TheMasterServersTextIsLogged)
{
    // Set before the query, since the query is the only exchange this client has with the master.
    m_Master.SetText("maintenance at noon");
    MakeManager("client");
    CapturedLog log;
    m_Interface->QueryHostList("racing");
    ASSERT_TRUE(StepUntil([&] { return log.Contains("Message from master server: maintenance at noon"); }));
}

TEST_F(MasterServerTest, MessagesFromAnyoneButTheMasterServerAreDropped)
{
    MakeManager("client");
    std::vector<uint8_t> identifier = {200, 0, 0, 0, 9};
    PeerKit::Packet packet;
    // The host is the one the master runs on, so the port has to tell the two apart.
    packet.systemAddress = PeerKit::SystemAddress("127.0.0.1", 40009);
    // The packet only points at the vector's bytes; the vector must outlive the ProcessPacket
    // call.
    packet.data = identifier.data();
    packet.length = static_cast<uint32_t>(identifier.size());
    CapturedLog log;
    m_Interface->ProcessPacket(packet);
    // Still the initial value: the message was dropped before its content could be taken as a row
    // identifier.
    EXPECT_EQ(m_Interface->GetRowIdentifier(), -1);
    EXPECT_TRUE(log.Contains("Message from 127.0.0.1:40009 ignored: it is not the master server"));
    // From the master, a text that claims more bytes than it has is refused.
    std::vector<uint8_t> text = {202, 0, 0, 0, 50, 'h', 'i'};
    // With the master's address the sender check passes, so the refusal comes from the length: 50
    // bytes are claimed and 2 follow.
    packet.systemAddress = m_Master.GetAddress();
    packet.data = text.data();
    packet.length = static_cast<uint32_t>(text.size());
    m_Interface->ProcessPacket(packet);
    EXPECT_TRUE(log.Contains("Malformed text message from")) << log.Text();
}

// ---- The host-list reader ----

PeerKit::Table HostTable()
{
    return LegacyNetSim::HostListTable();
}

// Fills the cells by their column index in HostTable. Cells not set here stay empty, and leaving
// out 11 or 12 is how a test gets a row without comment or GUID.
PeerKit::TableRow HostRow(const std::string& ip, bool comment, bool guid)
{
    PeerKit::TableRow row;
    row.cells.resize(13);
    row.cells[5].Set(std::string("game"));
    row.cells[6].Set(2.0);
    row.cells[7].Set(8.0);
    row.cells[9].Set(ip);
    row.cells[10].Set(25000.0);
    if (comment)
        row.cells[11].Set(std::string("hello"));
    if (guid)
        row.cells[12].Set(std::string("77"));
    return row;
}

std::string Slots(std::initializer_list<std::string> addresses)
{
    std::string bytes;
    for (const std::string& address : addresses)
    {
        std::string slot = address;
        slot.resize(16, '\0');
        bytes += slot;
    }
    return bytes;
}

std::vector<HostData> Fill(const PeerKit::Table& table, bool& ok)
{
    PeerKit::BitStream stream;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(PeerKit::TableSerializer::SerializeTable(table, stream));
    std::vector<HostData> hosts;
    ok = MasterServerInterface::FillHostList(stream.GetData(), stream.GetNumberOfBytesUsed(), "type", hosts);
    return hosts;
}

// Five rows go in and three come out: hosts[0], hosts[1] and hosts[2] are the first, third and
// fourth row. The two dropped rows account for the two malformed-data lines.
TEST(HostListTest, RowsAreFilledOrDroppedAsMalformed)
{
    PeerKit::Table table = HostTable();
    table.rows.push_back(HostRow(Slots({"10.0.0.1", ""}), false, true));  // one address, no comment
    table.rows.push_back(HostRow(Slots({"10.0.0.2"}), true, false));      // no GUID: dropped
    table.rows.push_back(HostRow(std::string(16, '7'), true, true));      // a slot without NUL
    table.rows.push_back(HostRow(Slots({"10.0.0.3"}) + "x", true, true)); // 17 bytes: no addresses
    table.rows.push_back(HostRow("", true, true));                        // no addresses: dropped
    CapturedLog log;
    bool ok = false;
    const std::vector<HostData> hosts = Fill(table, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].IP, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(hosts[0].comment, "");
    EXPECT_EQ(hosts[0].guid, "77");
    // Without a NUL the reader must stop at the slot's 16 bytes instead of looking for an end
    // beyond them.
    EXPECT_EQ(hosts[1].IP, std::vector<std::string>{std::string(16, '7')});
    // 17 is no multiple of 16, so no address is taken from the cell, yet the row itself is kept.
    EXPECT_TRUE(hosts[2].IP.empty());
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server"), 2u);
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 17.000000"));
}

TEST(HostListTest, TablesBeyondTheirBytesAreRefused)
{
    PeerKit::Table table = HostTable();
    table.rows.push_back(HostRow(Slots({"10.0.0.1"}), true, true));
    PeerKit::BitStream stream;
    ASSERT_TRUE(PeerKit::TableSerializer::SerializeTable(table, stream));
    // Copied out so that the loop can offer every shorter length of the same serialized table; the
    // full length is not among them.
    std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    CapturedLog log;
    // Every cut of the bytes is refused, never read past.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        std::vector<HostData> hosts;
        EXPECT_FALSE(MasterServerInterface::FillHostList(bytes.data(), cut, "type", hosts)) << cut;
        EXPECT_TRUE(hosts.empty());
    }
    // A huge row count is refused before anything is allocated for it.
    std::vector<uint8_t> huge = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<HostData> hosts;
    EXPECT_FALSE(MasterServerInterface::FillHostList(huge.data(), huge.size(), "type", hosts));
    // 65 columns are beyond the limit.
    PeerKit::Table wide;
    // The column limit also binds the writer: the table has no rows, and serializing still fails.
    wide.columns.resize(65);
    PeerKit::BitStream none;
    EXPECT_FALSE(PeerKit::TableSerializer::SerializeTable(wide, none));
}
} // namespace
} // namespace MasterServerInterfaceTests
