// Synchronised lists over the fake transport: the operations a server-bound list sends (golden
// frame included) and those it does not, what a received operation does to a copy and its
// callback, the host's single callback, the whole-list form and its bounds, and index refusals
// on both sides.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/SyncLists.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SyncListTests
{
using namespace OrvaneEngine::Networking;
using Testing::NetworkObjectsTest;

// Shows up as the single byte 0x10 in the golden frame; a hash this small packs into one byte,
// which the six-byte skip in the body check relies on.
constexpr int32_t kListHash = 0x10;

using Calls = std::vector<std::pair<int, int>>;

// Gives each test one networked object, a connection to observe it and a record of callbacks; Bind
// ties a test's own list to them.
class SyncListTest : public NetworkObjectsTest
{
protected:
    void SetUp() override
    {
        NetworkObjectsTest::SetUp();
        NetworkServer::SetActiveForTests(true);
        NetworkServer::SetConfigurationForTests(2, 1400);
        object = MakeNetworked("Listed", {m_Classes.a});
        observer = MakeConnection(1, true);
        NetworkServer::AddConnectionForTests(observer);
    }
    // Bound to the object's behaviour; started as server (net id 1) with the observer.
    template<class List>
    void Bind(List& list, bool server = true)
    {
        list.InitializeBehaviour(object.behaviours[0], kListHash);
        list.set_Callback([this](typename List::Operation op, int index)
                          { calls.emplace_back(static_cast<int>(op), index); });
        if (server)
        {
            // The object is started before the observer joins, and without an observer no packet
            // would reach the fake.
            object.identity->OnStartServer(false);
            object.identity->AddObserver(observer);
        }
    }
    std::vector<std::vector<uint8_t>> Sent() const
    {
        std::vector<std::vector<uint8_t>> packets;
        for (const auto& sent : (*m_Fake)->sent)
            packets.push_back(sent.bytes);
        return packets;
    }
    static NetworkReader ReaderOf(std::vector<uint8_t> bytes)
    {
        return NetworkReader(std::make_shared<std::vector<uint8_t>>(std::move(bytes)));
    }

    Networked object;
    std::shared_ptr<NetworkConnection> observer;
    Calls calls;
};

TEST_F(SyncListTest, AServerListSendsEachChangeAndTheGoldenAddFrame)
{
    SyncListInt list;
    // AddInternal fills the list without a message or callback, so it can run before the list is
    // bound.
    list.AddInternal(1);
    list.AddInternal(2);
    Bind(list);
    (*m_Fake)->sent.clear();
    list.Add(7);
    ASSERT_EQ(Sent().size(), 1u);
    // Read in order: payload length 5 and message type 9, both as two little-endian bytes, then
    // net id 1, hash 0x10, operation 0 for an add, index 2 and item 7. The index is where the new
    // item landed, after the two already present.
    EXPECT_EQ(Sent()[0], (std::vector<uint8_t>{0x05, 0x00, 0x09, 0x00, 0x01, 0x10, 0x00, 0x02, 0x07}));

    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::vector<uint8_t> body; // after the net id and hash; empty: nothing sent
    };
    // The cases share one list, which starts as 1, 2, 7, so their order matters. Remove(2) leaves
    // 1, 7 and sends index 0 though the item stood at 1; Set makes 5, 7; Insert makes 5, 4, 7;
    // RemoveAt(0) sends item 0, not the 5 it took out.
    const Case cases[] = {
        {"remove missing", [&] { EXPECT_FALSE(list.Remove(99)); }, {}},
        {"remove present", [&] { EXPECT_TRUE(list.Remove(2)); }, {3, 0, 2}},
        {"set equal", [&] { list.Set(0, 1); }, {}},
        {"set different", [&] { list.Set(0, 5); }, {5, 0, 5}},
        {"dirty", [&] { list.Dirty(1); }, {6, 1, 7}},
        {"insert", [&] { list.Insert(1, 4); }, {2, 1, 4}},
        {"remove at", [&] { list.RemoveAt(0); }, {4, 0, 0}},
        {"clear", [&] { list.Clear(); }, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        (*m_Fake)->sent.clear();
        c.change();
        const auto sent = Sent();
        if (c.body.empty())
        {
            EXPECT_TRUE(sent.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(sent[0].begin() + 6, sent[0].end()), c.body) << c.what;
    }
    // A dedicated server calls no callback.
    EXPECT_TRUE(calls.empty());
}

TEST_F(SyncListTest, ReceivedOperationsChangeTheCopyAndCallTheCallback)
{
    SyncListInt list;
    Bind(list, false);
    struct Case
    {
        std::vector<uint8_t> operation; // op, index, item
        std::vector<int32_t> contents;
        Calls calls;
    };
    // Each case starts from the contents the one before left. The remove of 3 finds it by value at
    // index 1 in 4, 3, 9, yet the callback hears the 0 that was sent. The same bytes 4, 1, 0 work
    // on two items and are refused on one.
    const Case cases[] = {
        {{0, 0, 3}, {3}, {{0, 0}}},
        {{0, 1, 8}, {3, 8}, {{0, 1}}},
        {{2, 0, 1}, {1, 3, 8}, {{2, 0}}},
        {{6, 2, 9}, {1, 3, 9}, {{6, 2}}},
        {{5, 0, 4}, {4, 3, 9}, {{5, 0}}},
        {{3, 0, 3}, {4, 9}, {{3, 0}}},
        {{4, 1, 0}, {4}, {{4, 1}}},
        // Seven and above change nothing but are still heard.
        {{9, 5, 0}, {4}, {{9, 5}}},
        // Out of range: refused, unchanged, not heard.
        {{2, 2, 1}, {4}, {}},
        {{4, 1, 0}, {4}, {}},
        {{5, 7, 1}, {4}, {}},
        {{6, 1, 1}, {4}, {}},
        {{1, 0, 0}, {}, {{1, 0}}},
    };
    for (const Case& c : cases)
    {
        calls.clear();
        // A fresh capture for each case, so a refusal logged by an earlier one cannot satisfy this
        // check.
        CapturedLog log;
        NetworkReader reader = ReaderOf(c.operation);
        list.HandleMsg(reader);
        EXPECT_EQ(list.get_items(), c.contents) << static_cast<int>(c.operation[0]);
        EXPECT_EQ(calls, c.calls) << static_cast<int>(c.operation[0]);
        if (c.calls.empty())
            EXPECT_TRUE(log.Contains("refused: index")) << log.Text();
    }
}

TEST_F(SyncListTest, AHostCallsItsCallbackOnceAndAClientKeepsItsChangesLocal)
{
    SyncListString hosted;
    Bind(hosted);
    // Bind has already started the object as server, so this makes it a host. A callback from both
    // the server and the client side would give four calls instead of two.
    object.identity->OnStartClient();
    hosted.Add("a");
    hosted.Set(0, "b");
    EXPECT_EQ(calls, (Calls{{0, 0}, {5, 0}}));

    // A client's own change: local only, no message, no callback.
    Networked other = MakeNetworked("ClientSide", {m_Classes.a});
    // The static server flag from SetUp is still on; what makes this side a client is that its
    // object gets OnStartClient and never OnStartServer.
    SyncListBool local;
    local.InitializeBehaviour(other.behaviours[0], kListHash);
    bool heard = false;
    local.set_Callback([&](SyncListBool::Operation, int) { heard = true; });
    other.identity->OnStartClient();
    (*m_Fake)->sent.clear();
    local.Add(true);
    EXPECT_EQ(local.get_Count(), 1);
    EXPECT_FALSE(heard);
    EXPECT_TRUE(Sent().empty());

    // Unbound: an error, the change kept.
    SyncListFloat unbound;
    CapturedLog log;
    unbound.Add(1.5f);
    EXPECT_EQ(unbound.get_Count(), 1);
    EXPECT_TRUE(log.Contains("not bound")) << log.Text();
}

// With one item only index 0 exists, and inserting at 2 would leave a gap at 1. Each call must
// raise before it changes anything, which the last check of the contents proves.
TEST_F(SyncListTest, LocalIndicesOutOfRangeRaise)
{
    SyncListUInt list;
    list.AddInternal(1);
    EXPECT_THROW(list.Get(1), System::ArgumentOutOfRangeException);
    EXPECT_THROW(list.Set(-1, 2), System::ArgumentOutOfRangeException);
    EXPECT_THROW(list.Insert(2, 2), System::ArgumentOutOfRangeException);
    EXPECT_THROW(list.RemoveAt(1), System::ArgumentOutOfRangeException);
    EXPECT_THROW(list.Dirty(5), System::ArgumentOutOfRangeException);
    uint32_t copy[1] = {};
    // One item does not fit into an array of length 1 when copying starts at index 1; from index 0
    // it does.
    EXPECT_THROW(list.CopyTo(copy, 1, 1), System::ArgumentOutOfRangeException);
    list.CopyTo(copy, 1, 0);
    EXPECT_EQ(copy[0], 1u);
    EXPECT_EQ(list.get_items(), (std::vector<uint32_t>{1}));
}

TEST_F(SyncListTest, TheWholeListFormAndItsBounds)
{
    SyncListBool bools;
    bools.AddInternal(true);
    bools.AddInternal(false);
    NetworkWriter writer;
    SyncListBool::WriteInstance(writer, bools);
    EXPECT_EQ(*writer.ToArray(), (std::vector<uint8_t>{0x02, 0x00, 0x01, 0x00}));
    NetworkReader reader(writer);
    const std::unique_ptr<SyncListBool> read = SyncListBool::ReadInstance(reader);
    EXPECT_EQ(read->get_items(), (std::vector<bool>{true, false}));

    SyncListInt ints;
    ints.AddInternal(-1);
    NetworkWriter intWriter;
    SyncListInt::WriteInstance(intWriter, ints);
    // -1 is packed as the unsigned value 0xFFFFFFFF: the lead byte 0xFB and then its four bytes.
    EXPECT_EQ(*intWriter.ToArray(), (std::vector<uint8_t>{0x01, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF}));

    // A count the bytes left cannot hold is refused before anything is made.
    NetworkReader cut = ReaderOf({0xFF, 0xFF, 1, 2, 3});
    // The count claims 65535 items with three bytes left, and an item takes at least one.
    EXPECT_THROW(SyncListInt::ReadInstance(cut), System::IndexOutOfRangeException);
    NetworkReader strings = ReaderOf({0x02, 0x00, 0x00, 0x00});
    // Two strings are claimed with two bytes left, so this passes only if the check asks for more
    // than one byte for a string.
    EXPECT_THROW(SyncListString::ReadInstance(strings), System::IndexOutOfRangeException);

    // ReadReference clears (announcing it on a bound server list) and fills without messages.
    Bind(ints);
    (*m_Fake)->sent.clear();
    NetworkReader two = ReaderOf({0x02, 0x00, 5, 6});
    SyncListInt::ReadReference(two, ints);
    EXPECT_EQ(ints.get_items(), (std::vector<int32_t>{5, 6}));
    // The one packet is the clear of the old -1; the items 5 and 6 add none.
    EXPECT_EQ(Sent().size(), 1u);

    // More than 65,535 items: the writer is marked, not given a cut count.
    SyncListInt many;
    // One more than a 16-bit count can hold: cut to 16 bits, 65536 would be written as 0.
    for (int i = 0; i < 65536; ++i)
        many.AddInternal(i);
    NetworkWriter big;
    big.StartMessage(MsgType::UpdateVars);
    CapturedLog log;
    SyncListInt::WriteInstance(big, many);
    EXPECT_TRUE(big.IsUnsendable());
    EXPECT_TRUE(log.Contains("at most 65535")) << log.Text();
}
} // namespace SyncListTests
