// Local-network discovery over the fake transport: the data limit, the text encoding, received
// broadcasts (sizes, stale bytes, one entry per sender, the sender cap), the start guards, the
// controls for each state and the join button's checks; then two real hosts that find each other
// in a private network.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Network/Testing/NetNamespace.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/NetworkTransport.h"
#include "scripting-api/networking/NetworkPlatform.h"
#include "scripting-api/networking/components/NetworkDiscovery.h"
#include "scripting-api/networking/components/NetworkManager.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/TransportCalls.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace NetworkDiscoveryTests
{
namespace
{
using OrvaneEngine::Networking::NetworkBroadcastResult;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkDiscovery;
using OrvaneEngine::Networking::NetworkGUIControl;
using OrvaneEngine::Networking::NetworkManager;
using OrvaneEngine::Networking::NetworkServer;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;
using Kind = NetworkGUIControl::Kind;

// Keeps every callback's arguments.
class RecordingDiscovery : public NetworkDiscovery
{
public:
    std::vector<std::pair<std::string, std::string>> heard;
    void OnReceivedBroadcast(const std::string& from, const std::string& data) override
    {
        heard.emplace_back(from, data);
    }
};

// Gives the payload as an announcer would send it, two bytes for each of these characters, so
// "hello" becomes 10 bytes. Sizes checked further down count bytes, not characters.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return NetworkDiscovery::StringToBytes(text);
}

// Builds discoveries on the fake transport through a managed class made for the tests, so the
// component goes through the usual attach path and still records its callbacks.
class NetworkDiscoveryTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        // The parent is the managed class registered for NetworkDiscovery, and the C++ type is the
        // recording one. Both are needed: the first makes the component a discovery to the
        // runtime, the second lets Script<RecordingDiscovery> return it with its list of heard
        // broadcasts.
        m_Recording = ManagedClassBuilder(m_TestImage, "Tests", "RecordingDiscovery")
                          .Parent(mono_orvane_class_for_cpp_type(typeid(NetworkDiscovery)))
                          .CppType<RecordingDiscovery>();
    }
    void TearDown() override
    {
        // Managers, clients and the server are shut down before the base fixture, because they
        // still work with what that fixture set up.
        NetworkManager::Shutdown();
        NetworkClient::ShutdownAll();
        NetworkServer::Shutdown();
        NetworkObjectsTest::TearDown();
    }
    RecordingDiscovery& MakeDiscovery(const char* name = "Discovery")
    {
        RecordingDiscovery& made = Script<RecordingDiscovery>(Attach(MakeObject(name), m_Recording));
        // With the manager in use, Initialize writes the manager's address over the broadcast
        // data. Switching it off keeps the data each test sets; tests about the manager switch it
        // on again themselves.
        made.useNetworkManager = false;
        return made;
    }
    // A listening discovery over the fake.
    RecordingDiscovery& Listening()
    {
        RecordingDiscovery& d = MakeDiscovery();
        // EXPECT is used because ASSERT returns without a value and so does not compile in a
        // function that returns a reference. A failed start is reported, but the caller still goes
        // on.
        EXPECT_TRUE(d.Initialize());
        EXPECT_TRUE(d.StartAsClient());
        return d;
    }
    static std::vector<std::string> Texts(const std::vector<NetworkGUIControl>& page)
    {
        std::vector<std::string> out;
        for (const NetworkGUIControl& c : page)
            out.push_back(c.text);
        return out;
    }
    // Runs the handler of the first control that has both this text and a handler, so a box or
    // label with the same text is passed over. The loop ends with that press, and reaching the end
    // without one is a test failure rather than a silent no-op.
    static void Press(const std::vector<NetworkGUIControl>& page, const std::string& text)
    {
        for (const NetworkGUIControl& c : page)
            if (c.text == text && c.pressed)
                return c.pressed();
        ADD_FAILURE() << "no button " << text;
    }
    MonoClass* m_Recording = nullptr;
};

TEST_F(NetworkDiscoveryTest, TheDataLimitCountsCharactersAndRefusesFromTheLimitOn)
{
    struct Case
    {
        size_t chars;
        bool accepted;
    };
    // The limit itself is already refused: 1023 characters initialize, 1024 do not, and only the
    // refusal logs the number.
    for (const Case c : {Case{1023, true}, Case{1024, false}})
    {
        RecordingDiscovery& d = MakeDiscovery();
        d.set_broadcastData(std::string(c.chars, 'x'));
        CapturedLog log;
        EXPECT_EQ(d.Initialize(), c.accepted) << c.chars;
        EXPECT_EQ(d.IsInitialized(), c.accepted) << c.chars;
        EXPECT_EQ(log.Contains("1024"), !c.accepted) << log.Text();
    }
    // Each character takes two bytes: a 600-character announcement is over what listeners read.
    RecordingDiscovery& d = MakeDiscovery();
    // 600 characters pass the character limit of Initialize, but they make 600 * 2 = 1200 bytes.
    // The start only warns about that and still hands all 1200 bytes to the transport.
    d.set_broadcastData(std::string(600, 'y'));
    ASSERT_TRUE(d.Initialize());
    CapturedLog log;
    EXPECT_TRUE(d.StartAsServer());
    EXPECT_TRUE(log.Contains("1200 bytes")) << log.Text();
    EXPECT_EQ((*m_Fake)->broadcastPayload.size(), 1200u);
}

TEST_F(NetworkDiscoveryTest, TextsTravelAsSixteenBitUnitsLowByteFirst)
{
    EXPECT_TRUE(NetworkDiscovery::StringToBytes("").empty());
    EXPECT_EQ(NetworkDiscovery::StringToBytes("AB"), (std::vector<uint8_t>{0x41, 0x00, 0x42, 0x00}));
    // A character above one byte keeps its high byte second.
    EXPECT_EQ(NetworkDiscovery::StringToBytes("\xC3\xA9\xE2\x82\xAC"), (std::vector<uint8_t>{0xE9, 0x00, 0xAC, 0x20}));
    EXPECT_EQ(NetworkDiscovery::BytesToString({0x41, 0x00, 0x42, 0x00}), "AB");
    // Three bytes are one and a half units, so the decoder throws instead of dropping the last
    // byte. Code that decodes received data has to check for an even length or catch this.
    EXPECT_THROW(NetworkDiscovery::BytesToString({0x41, 0x00, 0x42}), System::ArgumentException);
}

TEST_F(NetworkDiscoveryTest, InitializeStartsTheTransportOnceAndPutsTheManagersAddressInTheData)
{
    Orvane::GameObject& go = MakeObject("Manager");
    NetworkManager& manager = Script<NetworkManager>(Attach(go, NetworkManager::ManagedClass()));
    manager.networkAddress = "10.99.0.1";
    manager.networkPort = 7777;
    RecordingDiscovery& d = MakeDiscovery();
    // MakeDiscovery switched this off. It has to be on before Initialize, since that is where the
    // address and port are written into the data.
    d.useNetworkManager = true;
    ASSERT_TRUE(d.Initialize());
    EXPECT_EQ(d.get_broadcastData(), "orvane-net:10.99.0.1:7777");
    EXPECT_EQ(d.get_broadcastBytes(), Bytes("orvane-net:10.99.0.1:7777"));
    // A repeated Initialize reports success again but does not start the transport a second time,
    // as the single Init call below shows.
    ASSERT_TRUE(d.Initialize());
    EXPECT_EQ((*m_Fake)->CountCalls("Init"), 1u);
}

TEST_F(NetworkDiscoveryTest, ABroadcastIsStoredAsReceivedAndTheCallbackGetsTheWholeBuffer)
{
    RecordingDiscovery& d = Listening();
    // Kept in a local because every broadcast of this test is pushed to the same listening host.
    const int host = d.hostId;
    (*m_Fake)->PushBroadcast(host, "10.99.0.1", Bytes("hello"));
    d.Update();
    ASSERT_EQ(d.heard.size(), 1u);
    ASSERT_TRUE(d.get_broadcastsReceived().has_value());
    const NetworkBroadcastResult& result = d.get_broadcastsReceived()->at("10.99.0.1");
    EXPECT_EQ(result.senderAddress, "10.99.0.1");
    // The stored payload has the received length, 5 characters * 2 bytes = 10, unlike the text
    // handed to the callback.
    EXPECT_EQ(result.payload.size(), 10u);
    EXPECT_EQ(d.heard[0].first, "10.99.0.1");
    // The callback text covers the full receive buffer: 1024 bytes decode to 512 characters,
    // "hello" and then 507 NULs. An override that wants only the message has to cut at the first
    // NUL or read the stored payload.
    EXPECT_EQ(d.heard[0].second.size(), 512u);
    EXPECT_EQ(d.heard[0].second.substr(0, 5), "hello");
    EXPECT_EQ(d.heard[0].second.find_first_not_of('\0', 5), std::string::npos);

    // A shorter broadcast after a longer one: nothing of the first shows past the second's bytes.
    (*m_Fake)->PushBroadcast(host, "10.99.0.2", Bytes(std::string(20, 'P')));
    (*m_Fake)->PushBroadcast(host, "10.99.0.3", Bytes(std::string(10, 'Q')));
    // One Update takes both queued broadcasts, which brings the count from one to three. They are
    // read into the same buffer, one after the other.
    d.Update();
    ASSERT_EQ(d.heard.size(), 3u);
    const std::vector<uint8_t>& buffer = *d.get_receiveBuffer();
    // The 20 P's filled bytes 0 to 39 and the 10 Q's only bytes 0 to 19. Without clearing, bytes
    // 20 to 39 would still hold P's, and the callback would pass them on as part of the second
    // sender's text.
    for (size_t i = 20; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(d.heard[2].second.find_first_not_of('\0', 10), std::string::npos);

    // Two broadcasts of one sender leave one entry, the later one.
    (*m_Fake)->PushBroadcast(host, "10.99.0.1", Bytes("again"));
    d.Update();
    EXPECT_EQ(d.get_broadcastsReceived()->size(), 3u);
    EXPECT_EQ(d.get_broadcastsReceived()->at("10.99.0.1").payload, Bytes("again"));
}

TEST_F(NetworkDiscoveryTest, ReportedSizesAreClampedAndTooLongBroadcastsDropped)
{
    struct Case
    {
        int reported;
        size_t stored; // SIZE_MAX: dropped
        const char* log;
    };
    // The pushed data is 1024 bytes in each case and only the reported size changes. -1 is clamped
    // to 0, and a size of 0 still counts as a broadcast with an empty payload. 1024 fills the
    // buffer exactly and is kept whole, while 70000 is more than the buffer holds and is dropped
    // with a log line.
    const Case cases[] = {
        {-1, 0, ""},
        {0, 0, ""},
        {1024, 1024, ""},
        {70000, SIZE_MAX, "dropped"},
    };
    for (const Case& c : cases)
    {
        RecordingDiscovery& d = Listening();
        (*m_Fake)->PushBroadcast(d.hostId, "10.99.0.9", std::vector<uint8_t>(1024, 0x31), c.reported);
        CapturedLog log;
        d.Update();
        if (c.stored == SIZE_MAX)
        {
            EXPECT_TRUE(d.heard.empty()) << c.reported;
            // A dropped broadcast leaves the map present but empty, because the discovery is still
            // listening. Only a stop takes the map itself away.
            EXPECT_TRUE(d.get_broadcastsReceived()->empty()) << c.reported;
            EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        }
        else
        {
            ASSERT_EQ(d.heard.size(), 1u) << c.reported;
            EXPECT_EQ(d.get_broadcastsReceived()->at("10.99.0.9").payload.size(), c.stored) << c.reported;
        }
        // Each case makes its own discovery on the same fake, so the listener of this case is
        // closed before the next one opens.
        d.StopBroadcast();
    }
}

TEST_F(NetworkDiscoveryTest, AFullMapGivesWayToTheLongestUnheardSenderWithOneWarning)
{
    RecordingDiscovery& d = Listening();
    CapturedLog log;
    // The rounds bring 1 + 300 = 301 different senders against a cap of 256. The map is full after
    // i = 254; i = 255 is the first that needs room and pushes out 10.1.0.0. By the end 45 senders
    // have been given up.
    for (int i = 0; i < 300; ++i)
    {
        // The first sender keeps announcing, so it is never the longest unheard.
        (*m_Fake)->PushBroadcast(d.hostId, "10.0.0.1", Bytes("first"));
        (*m_Fake)->PushBroadcast(d.hostId, "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256),
                                 Bytes("x"));
        d.Update();
    }
    EXPECT_EQ(d.get_broadcastsReceived()->size(), 256u);
    EXPECT_EQ(d.get_broadcastsReceived()->count("10.0.0.1"), 1u);
    EXPECT_EQ(d.get_broadcastsReceived()->count("10.1.1.43"), 1u); // the last one heard
    EXPECT_EQ(d.get_broadcastsReceived()->count("10.1.0.0"), 0u);  // among the first given up
    // Giving up 45 senders logs one line, not 45, so a crowded network does not flood the log.
    EXPECT_EQ(log.Count("longest unheard"), 1u);
}

TEST_F(NetworkDiscoveryTest, StartsAreGuardedAndStoppingReturnsToTheCreatedState)
{
    RecordingDiscovery& d = MakeDiscovery();
    ASSERT_TRUE(d.Initialize());
    ASSERT_TRUE(d.StartAsClient());
    // A listener opens its host on the broadcast port itself, since that is where announcements
    // arrive.
    EXPECT_EQ((*m_Fake)->GetHost(d.hostId)->port, NetworkDiscovery::kDefaultBroadcastPort);
    EXPECT_EQ((*m_Fake)->CountCalls("SetBroadcastCredentials 1 7241 1 1"), 1u);
    {
        CapturedLog log;
        EXPECT_FALSE(d.StartAsClient());
        EXPECT_FALSE(d.StartAsServer());
        // The guard covers both roles: a running client refuses to start again as a client and
        // also as a server.
        EXPECT_EQ(log.Count("already started"), 2u);
    }
    EXPECT_EQ(Texts(d.Layout()), (std::vector<std::string>{"initialized (client)", "Stop"}));
    Press(d.Layout(), "Stop");
    // -1 stands for no open host. The checks that follow make sure a stop clears the flags and the
    // received map too, and really removes the host from the transport, so that the discovery can
    // be initialized again.
    EXPECT_EQ(d.hostId, -1);
    EXPECT_FALSE(d.running || d.isClient || d.isServer);
    EXPECT_FALSE(d.get_broadcastsReceived().has_value());
    EXPECT_EQ((*m_Fake)->HostCount(), 0);
    EXPECT_EQ(Texts(d.Layout()), (std::vector<std::string>{"Initialize Broadcast"}));
    {
        CapturedLog log;
        // Stopping a discovery that is already back in its created state only logs.
        d.StopBroadcast();
        EXPECT_TRUE(log.Contains("not initialized"));
    }

    // A refused broadcast keeps the host open: a later start is refused, a stop only warns.
    (*m_Fake)->broadcastError = 3;
    Press(d.Layout(), "Initialize Broadcast");
    {
        CapturedLog log;
        EXPECT_FALSE(d.StartAsServer());
        EXPECT_TRUE(log.Contains("err: 3")) << log.Text();
    }
    // The refused start has already opened the host, so hostId is set while running stays false.
    // The two fields have to be read apart: the next start is refused because of the open host,
    // although nothing is running.
    EXPECT_NE(d.hostId, -1);
    EXPECT_FALSE(d.running);
    CapturedLog log;
    EXPECT_FALSE(d.StartAsServer());
    d.StopBroadcast();
    EXPECT_TRUE(log.Contains("already started"));
    EXPECT_TRUE(log.Contains("not started"));
}

TEST_F(NetworkDiscoveryTest, ThePageFollowsTheStateAndPlatformSeventeenShowsOnlyTheBox)
{
    RecordingDiscovery& d = MakeDiscovery();
    d.offsetX = 5;
    d.offsetY = 100;
    // Before Initialize the page holds a single control, the button that initializes.
    ASSERT_EQ(d.Layout().size(), 1u);
    d.Initialize();
    std::vector<NetworkGUIControl> page = d.Layout();
    ASSERT_EQ(Texts(page), (std::vector<std::string>{"initialized", "Start Broadcasting", "Listen for Broadcast"}));
    // The offsets 5 and 100 move the page to x = 15 and y = 140. Rows are 24 apart, so the third
    // control is at 140 + 2 * 24 = 188.
    EXPECT_EQ(page[0].rect.get_x(), 15.0f);
    EXPECT_EQ(page[0].rect.get_y(), 140.0f);
    EXPECT_EQ(page[2].rect.get_y(), 188.0f);
    Press(page, "Listen for Broadcast");
    (*m_Fake)->PushBroadcast(d.hostId, "10.99.0.1", Bytes("a"));
    (*m_Fake)->PushBroadcast(d.hostId, "10.99.0.2", Bytes("b"));
    d.Update();
    page = d.Layout();
    ASSERT_EQ(Texts(page), (std::vector<std::string>{"initialized (client)", "Stop", "Game at 10.99.0.1",
                                                     "Game at 10.99.0.2"}));
    // The game buttons follow one per sender, again 24 apart: 208 and 232.
    EXPECT_EQ(page[2].rect.get_y(), 208.0f);
    EXPECT_EQ(page[3].rect.get_y(), 232.0f);
    d.showGUI = false;
    EXPECT_TRUE(d.Layout().empty());
    d.showGUI = true;
    // The platform is replaced while the listener is still running with two games heard, so the
    // page shrinks to the box because of the platform alone and not because of the state.
    OrvaneEngine::Networking::SetNetworkPlatformForTests(17);
    page = d.Layout();
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].kind, Kind::Box);
    EXPECT_EQ(page[0].rect.get_y(), 140.0f);
}

TEST_F(NetworkDiscoveryTest, TheJoinButtonStartsTheManagersClientOnlyForAWellFormedAnnouncement)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        bool joins;
    };
    // One byte is cut off, which leaves 49 bytes. That cannot be decoded to text, so the button
    // has to refuse it instead of letting the decoder's exception out.
    std::vector<uint8_t> odd = Bytes("orvane-net:10.99.0.1:7777");
    odd.pop_back();
    // Only the first payload is well formed: the expected tag, an address and a port from 1 to
    // 65535. The others break one rule each: odd length, a letter after the port digits, a part
    // that is no port, another tag, ports 0, 65536 and -1, and a text of nothing but separators.
    // That last one is 1000 bytes, which still fits the receive buffer and so does reach the
    // button.
    const Case cases[] = {
        {Bytes("orvane-net:10.99.0.1:7778"), true},
        {odd, false},
        {Bytes("orvane-net:a:7x"), false},
        {Bytes("orvane-net:a:b:c"), false},
        {Bytes("other-tag:10.99.0.1:7777"), false},
        {Bytes("orvane-net:10.99.0.1:0"), false},
        {Bytes("orvane-net:10.99.0.1:65536"), false},
        {Bytes("orvane-net:10.99.0.1:-1"), false},
        {Bytes(std::string(500, ':')), false},
    };
    Orvane::GameObject& go = MakeObject("Manager");
    NetworkManager& manager = Script<NetworkManager>(Attach(go, NetworkManager::ManagedClass()));
    for (const Case& c : cases)
    {
        RecordingDiscovery& d = Listening();
        // Set after Listening() has initialized, so the manager's address is not written into the
        // data and only the join button makes use of the manager.
        d.useNetworkManager = true;
        (*m_Fake)->PushBroadcast(d.hostId, "10.99.0.1", c.payload);
        d.Update();
        // Opened after the broadcast was received, so "ignored" can only come from the press.
        CapturedLog log;
        Press(d.Layout(), "Game at 10.99.0.1");
        // The decoder throws on an odd length, so the failure message shows an empty text for that
        // payload instead of ending the test.
        EXPECT_EQ(manager.client != nullptr, c.joins) << NetworkDiscovery::BytesToString(
            c.payload.size() % 2 == 0 ? c.payload : std::vector<uint8_t>());
        EXPECT_EQ(log.Contains("ignored"), !c.joins) << log.Text();
        if (c.joins)
        {
            EXPECT_EQ(manager.networkAddress, "10.99.0.1");
            EXPECT_EQ(manager.networkPort, 7778);
            // With a client already, a second press starts nothing.
            NetworkClient* first = manager.client;
            Press(d.Layout(), "Game at 10.99.0.1");
            EXPECT_EQ(manager.client, first);
            // The manager is shared by all the cases. Without this its client would still be set
            // in the next case, and a refused announcement would look like a join.
            manager.StopClient();
        }
        d.StopBroadcast();
    }
}

// Two real hosts in a private network: one announces on the broadcast address, the other hears
// it from the announcer's address. The wait is on the heard broadcast; the frame count is only a
// hang guard far above the few frames a loopback delivery takes.
TEST_F(NetworkDiscoveryTest, TwoHostsFindEachOtherInAPrivateNetwork)
{
    RecordingDiscovery& server = MakeDiscovery("Announcer");
    RecordingDiscovery& client = MakeDiscovery("Listener");
    // Runs inside the private network. A step that fails ends it with a short text, which the test
    // then reads as the outcome's failure.
    const auto body = [&]() -> std::string {
        // Takes the fake calls away so that both discoveries use the real transport. It has to
        // come before the first Initialize.
        OrvaneEngine::Networking::SetTransportCalls(nullptr);
        server.set_broadcastData("orvane-net:10.99.0.1:7777");
        server.broadcastInterval = 50;
        if (!server.Initialize() || !client.Initialize())
            return "not initialised";
        // The listener starts before the announcer, so the first announcement already finds an
        // open host.
        if (!client.StartAsClient())
            return "no listener";
        if (!server.StartAsServer())
            return "no announcer";
        // Each frame sleeps 1 ms, so the guard gives up after 60 seconds or a little more.
        for (int frame = 0; frame < 60000 && client.heard.empty(); ++frame)
        {
            // Only the listener needs updating. The announcements go out at their interval without
            // a call to the announcer's Update.
            client.Update();
            usleep(1000);
        }
        if (client.heard.empty())
            return "nothing heard";
        const auto& results = *client.get_broadcastsReceived();
        // The entry is looked up by the announcer's own address. If the broadcast came in under
        // another one, that address is returned, which tells a wrong source from a lost broadcast.
        if (results.count("10.99.0.1") == 0)
            return "heard from " + client.heard[0].first;
        if (NetworkDiscovery::BytesToString(results.at("10.99.0.1").payload) != "orvane-net:10.99.0.1:7777")
            return "wrong payload";
        server.StopBroadcast();
        client.StopBroadcast();
        OrvaneEngine::Networking::NetworkTransport::Shutdown();
        return "";
    };
    // The commands run in order: the veth pair has to exist before its ends get addresses and are
    // brought up. What is sent into d0 comes out of d1, so both hosts can live in one namespace.
    const NetNamespace::Outcome outcome =
        NetNamespace::Run({"link add d0 type veth peer name d1", "addr add 10.99.0.1/24 dev d0",
                           "addr add 10.99.0.2/24 dev d1", "link set d0 up", "link set d1 up"},
                          body);
    // Where the private network cannot be set up, the test is skipped with the reason instead of
    // failing.
    if (outcome.skipped)
        GTEST_SKIP() << outcome.reason;
    EXPECT_EQ(outcome.failure, "");
}
} // namespace
} // namespace NetworkDiscoveryTests
