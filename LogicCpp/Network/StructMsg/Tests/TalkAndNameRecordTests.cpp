/*
 * Runs the tick, server info, name, talk, message list and query records through the fixture's
 * connection. Received numbers are checked against the layout tables and received texts against
 * expected lists, while requests are compared with records put together by RecordBuilder. The tick
 * test swaps in a clock it can set, and the password test also calls CMsgName directly to look at
 * the record and the message after processing.
 */
#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/StructMsg/CMsgName.h"
#include "LogicCpp/Network/StructMsg/MsgGameTick.h"
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"

#include <algorithm>

namespace LogicCpp
{

namespace
{
using TalkAndNameRecordTest = StructMsgTest;
constexpr BridgeKind kTalkI32 = BridgeKind::I32;

// Microseconds that TickTestClock reports; it is at file scope because that function takes no
// arguments.
uint64_t g_TickTestMicros = 0;
uint64_t TickTestClock()
{
    return g_TickTestMicros;
}

// Columns are offset, width, signedness, bridge field and bridge kind, with U32 when no kind is
// given. Bytes 2 and 3 belong to no row.
const std::vector<LayoutRow> kServerInfoLayout = {
    {0, 2, false, 1}, {4, 4, true, 2, kTalkI32}, {8, 4, true, 3, kTalkI32}};
// Four fields share the first four bytes: 1 and 6 show the whole number, 2 its low half and 3 its
// high half. With 0x80000000 there, fields 1 and 6 give that value, field 2 gives 0 and field 3
// gives 0x8000.
const std::vector<LayoutRow> kNameLayout = {
    {0, 4, false, 1}, {0, 4, false, 6}, {0, 2, false, 2}, {2, 2, false, 3}, {4, 2, false, 4}};
const std::vector<LayoutRow> kTalkLayout = {{0, 4, false, 7}, {4, 2, false, 1},  {6, 2, false, 2},
                                            {8, 4, false, 3}, {12, 4, false, 4}, {16, 4, false, 5}};
const std::vector<LayoutRow> kMessageListHeadLayout = {
    {0, 4, true, 4, kTalkI32}, {4, 2, true, 1, kTalkI32}, {6, 2, true, 2, kTalkI32}};
// Offsets count from the start of an entry, not of the record. The gap from 12 to 28 is the
// 16-byte text that arrives as field 3; the text of field 5 starts at 32.
const std::vector<LayoutRow> kMessageListEntryLayout = {
    {0, 4, false, 6}, {4, 4, true, 1, kTalkI32}, {8, 4, false, 2}, {28, 4, true, 4, kTalkI32}};
} // namespace

TEST_F(TalkAndNameRecordTest, TickIsAnsweredAtOnceWithTheClockAndTheMaskedUser)
{
    PlatFormDiff::SetClockForTests(TickTestClock);
    PlatFormDiff::ResetClockForTests();
    g_TickTestMicros = 1000000;
    // The first reading after the reset becomes the zero point, so it has to be taken at 1000000
    // before the cases move the clock. A later 1000000 + 5000 * 1000 then reads as 5000 ms.
    PlatFormDiff::TimeGet();
    struct Case
    {
        uint32_t tick;
        uint32_t clockMs;
        uint32_t user;
    };
    // The larger ticks make the 32-bit square wrap: 0x10001 squared leaves 0x20001, and 0xFFFFFFFF
    // squared leaves 1.
    const Case cases[] = {{0, 5000, 42}, {0x10001u, 5001, 42}, {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u}};
    for (const Case& c : cases)
    {
        // Widened before multiplying, because 0x7FFFFFFF milliseconds in microseconds does not fit
        // 32 bits.
        g_TickTestMicros = 1000000 + uint64_t{c.clockMs} * 1000;
        Singleton<GameManager>::Instance()->SetGameUserId(c.user);
        // The answer goes straight back to the server, so the bridge must stay empty. The
        // 0xAAAAAAAA at offset 4 is filler that must not turn up in the answer.
        EXPECT_TRUE(Receive(1012, RecordBuilder(12).Put(0, 4, c.tick).Put(4, 4, 0xAAAAAAAAu).Record()).empty());
        const std::vector<unsigned char> sent = DrainSend(m_Game);
        const uint32_t answer = c.clockMs ^ (c.tick * c.tick + MsgGameTick::kTickAddend);
        // DrainSend gives the raw block, so the 4-byte frame header is part of the comparison:
        // length 16, id 1012, then 12 record bytes. An extra frame would fail the test as well.
        const std::vector<unsigned char> expected = RecordBuilder(16)
                                                        .Put(0, 2, 16)
                                                        .Put(2, 2, 1012)
                                                        .Put(4, 4, c.tick)
                                                        .Put(8, 4, answer)
                                                        .Put(12, 4, c.user ^ MsgGameTick::kUserMask)
                                                        .Record();
        EXPECT_EQ(sent, expected) << c.tick;
    }
}

TEST_F(TalkAndNameRecordTest, NumbersFollowTheirLayouts)
{
    CheckLayout(1123, 12, kServerInfoLayout);
    // Seven bytes are the 6 bytes of numbers plus a zero count for an empty string list; the 21
    // bytes for talk are 20 plus 1 in the same way.
    CheckLayout(1015, 7, kNameLayout);
    CheckLayout(1004, 21, kTalkLayout);
    // The entry count at offset 6 is one of these rows. Its patterns 0x8000 and 0xFFFF are
    // negative as 16-bit numbers, so a record holding just the head asks for no entries.
    CheckLayout(1128, 8, kMessageListHeadLayout);
    RecordBuilder oneEntry(8 + 184);
    // One entry must be announced or field 3 would have no element to decode. The entry rows start
    // at base 8 and leave this count alone.
    oneEntry.Put(6, 2, 1);
    CheckLayout(1128, oneEntry, kMessageListEntryLayout, 8, 3);
}

TEST_F(TalkAndNameRecordTest, ReceivedStringListsAndEntryTexts)
{
    struct Case
    {
        std::vector<std::string> strings;
        std::vector<std::string> entries;
    };
    const std::string full(255, 'w');
    // An empty string keeps its place in the list, and a zero byte inside a text ends it, so the
    // four bytes of "t\0wo" come back as "t". 255 is the longest text a one-byte length can state.
    const Case cases[] = {
        {{}, {}},
        {{"one", "", std::string("t\0wo", 4)}, {"one", "", "t"}},
        {{full, full, full}, {full, full, full}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(WireBytesList(ReceiveOne(1015, RecordBuilder(6).Strings(6, c.strings).Record()), 5), c.entries);
        EXPECT_EQ(WireBytesList(ReceiveOne(1004, RecordBuilder(20).Strings(20, c.strings).Record()), 6), c.entries);
    }

    RecordBuilder list(8 + 2 * 184);
    // Entries start at 8 and 8 + 184. The 16 letters fill the name area completely, so it has no
    // terminator and its end must come from the size of the area.
    list.Put(6, 2, 2).Bytes(8 + 12, std::string(16, 'n')).Bytes(8 + 32, "hello").Bytes(8 + 184 + 12, "second");
    const std::vector<std::string> entries = WireBytesList(ReceiveOne(1128, list.Record()), 3);
    ASSERT_EQ(entries.size(), 2u);
    WireFields first, second;
    ASSERT_TRUE(DecodeWire(entries[0], first));
    ASSERT_TRUE(DecodeWire(entries[1], second));
    EXPECT_EQ(WireBytesList(first, 3), std::vector<std::string>{std::string(16, 'n')});
    EXPECT_EQ(WireBytesList(first, 5), std::vector<std::string>{"hello"});
    EXPECT_EQ(WireBytesList(second, 3), std::vector<std::string>{"second"});

    // A count of 0 or below gives no entries and keeps the three numbers.
    for (uint64_t amount : {0u, 0xFFFFu})
    {
        // The record has room for an entry, so the amount alone decides that none is made. 0xFFFF
        // is -1 as a signed 16-bit number and reaches field 2 as a 64-bit varint of all ones.
        WireFields fields = ReceiveOne(1128, RecordBuilder(8 + 184).Put(0, 4, 3).Put(6, 2, amount).Record());
        EXPECT_TRUE(WireBytesList(fields, 3).empty());
        uint64_t value = 0;
        EXPECT_TRUE(WireNumber(fields, 4, value));
        EXPECT_EQ(value, 3u);
        EXPECT_TRUE(WireNumber(fields, 2, value));
        EXPECT_EQ(value, amount == 0 ? 0 : ~uint64_t{0});
    }
}

TEST_F(TalkAndNameRecordTest, ServerInfoRequest)
{
    CppMsgServerInfo message;
    EXPECT_EQ(RequestOne(1123, message), std::vector<unsigned char>(12, 0));
    // The record keeps 16 bits of this number, so 0x12345 is sent as 0x2345 and bytes 2 and 3 stay
    // zero.
    message.set_unactiontype(0x12345);
    message.set_dwserversystemtime(-1);
    message.set_dwservertimezone(0x01020304);
    EXPECT_EQ(RequestOne(1123, message),
              RecordBuilder(12).Put(0, 2, 0x2345).Put(4, 4, 0xFFFFFFFFu).Put(8, 4, 0x01020304).Record());
}

TEST_F(TalkAndNameRecordTest, NameRequestDataSlot)
{
    struct Case
    {
        bool setData;
        bool setTarget;
        uint32_t type;
        uint32_t slot;
    };
    // Only the battle-level request falls back on idTarget.
    const Case cases[] = {
        {false, false, 1, 0},
        {true, true, 121, 0x0A0B0C0Du},
        {false, true, 121, 0x80000005u},
        {false, true, 3, 0},
    };
    for (const Case& c : cases)
    {
        CppMsgName message;
        if (c.setData)
            message.set_dwdata(0x0A0B0C0Du);
        if (c.setTarget)
            message.set_idtarget(0x80000005u);
        message.set_ustype(c.type);
        // The position is set, yet no byte of the expected record holds it: after the type at 4
        // come just the zero string count and one zero byte.
        message.set_usposx(7);
        EXPECT_EQ(RequestOne(1015, message), RecordBuilder(8).Put(0, 4, c.slot).Put(4, 2, c.type).Record()) << c.type;
    }
}

// The warehouse password reaches the server, and then no byte of it is left in the record
// area or in the bridge message; other names keep theirs.
TEST_F(TalkAndNameRecordTest, TheWarehousePasswordIsWipedOnceSent)
{
    const std::string password = "s3cret-depot";
    CppMsgName sent;
    sent.set_ustype(CMsgName::kDepotPasswordType);
    sent.add_szbufs(password);
    const std::vector<unsigned char> wire = RequestOne(1015, sent);
    // Proves that the password really went out; without this, a request that dropped it would also
    // pass the wipe checks below.
    EXPECT_NE(std::search(wire.begin(), wire.end(), password.begin(), password.end()), wire.end());

    // Type 3 is the counterpart: its text must survive in both places, which shows that the search
    // can find it and that the wipe depends on the type.
    for (const uint32_t type : {CMsgName::kDepotPasswordType, 3u})
    {
        CMsgName record;
        CppMsgName message;
        message.set_ustype(type);
        message.add_szbufs(password);
        record.Process(&message);
        std::vector<unsigned char> area(StructMsgBase::kBufSize);
        // GetBuf copies as many bytes as the send length says; the rest of area keeps its zeros.
        ASSERT_TRUE(record.GetBuf(area.data(), static_cast<int>(area.size())));
        const bool inArea = std::search(area.begin(), area.end(), password.begin(), password.end()) != area.end();
        EXPECT_EQ(inArea, type != CMsgName::kDepotPasswordType) << type;
        EXPECT_EQ(message.szbufs(0) == password, type != CMsgName::kDepotPasswordType) << type;
    }
}

TEST_F(TalkAndNameRecordTest, TextRequestsAddTheTextsThatFit)
{
    const std::string tooLong(300, 'L');
    CppMsgTalk talk;
    talk.set_dwwordscolor(0xFF00FF00u);
    talk.set_untxtattribute(0x12345);
    talk.set_untxtstyle(2);
    talk.set_dwtime(3);
    talk.set_ideffectitem(4);
    talk.set_dwlookface(5);
    talk.add_szbufs(std::string(200, 'p'));
    // 20 bytes of numbers, the count byte, a length byte with 200 letters, and 3 bytes of padding.
    EXPECT_EQ(RequestOne(1004, talk).size(), 20u + 1 + 201 + 3);
    talk.clear_szbufs();
    talk.add_szbufs("a");
    // 300 letters are more than a one-byte length can state, so this text is left out while "bc"
    // after it is still sent. The size is 20 + 1 + 2 + 3 + 3 = 29.
    talk.add_szbufs(tooLong);
    talk.add_szbufs("bc");
    // After a longer line: the padding is zero again, not a byte of the earlier text.
    EXPECT_EQ(RequestOne(1004, talk), RecordBuilder(20)
                                          .Put(0, 4, 0xFF00FF00u)
                                          .Put(4, 2, 0x2345)
                                          .Put(6, 2, 2)
                                          .Put(8, 4, 3)
                                          .Put(12, 4, 4)
                                          .Put(16, 4, 5)
                                          .Strings(20, {"a", "bc"})
                                          .Resize(29)
                                          .Record());

    CppMsgName name;
    name.set_dwdata(1);
    name.add_szbufs("Ann");
    // 6 bytes of numbers, the count, a length byte and 3 letters make 11; the name record ends
    // with one byte of padding, hence 12.
    EXPECT_EQ(RequestOne(1015, name), RecordBuilder(6).Put(0, 4, 1).Strings(6, {"Ann"}).Resize(12).Record());

    CppMsgQueryInfo query;
    query.set_idtarget(0x01020304);
    query.set_dwdata(0x80000000u);
    // Cut to one byte, 0xFF, with byte 9 left zero; the query type below is cut to 0x2345.
    query.set_ucaction(0x1FF);
    query.set_usquerytype(0x12345);
    query.add_szbuf("q");
    EXPECT_EQ(RequestOne(1041, query), RecordBuilder(12)
                                           .Put(0, 4, 0x01020304)
                                           .Put(4, 4, 0x80000000u)
                                           .Put(8, 1, 0xFF)
                                           .Put(10, 2, 0x2345)
                                           .Strings(12, {"q"})
                                           .Resize(18)
                                           .Record());
    query.clear_szbuf();
    // Without texts the count byte and the 3 bytes of padding are still sent: 12 + 1 + 3.
    EXPECT_EQ(RequestOne(1041, query).size(), 16u);
}

} // namespace LogicCpp
