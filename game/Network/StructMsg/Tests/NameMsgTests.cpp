// The text message's requests as the records the simulated game server gets.
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/GameLogic/GameManager.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

namespace StructMsgTesting
{
namespace
{
using Network::StructMsg::MsgName;

// The first word, the type, then the counted texts and one byte of padding.
std::string NameRecord(uint32_t slot, uint32_t type, const std::vector<std::string>& texts)
{
    size_t size = 6 + 1 + 1;
    for (const auto& t : texts)
        size += 1 + t.size();
    return RecordBytes(LogicCpp::RecordBuilder(size).Put(0, 4, slot).Put(4, 2, type).Strings(6, texts));
}

using NameMsgTest = StructMsgTest;
} // namespace

TEST_F(NameMsgTest, RequestsReachTheServerAsTheirRecords)
{
    StartSession();
    Pump();
    ServerFrames();
    Hero().HeroIdSyndicate = 77;
    const std::vector<RequestCase> cases = {
        {"send", [] { MsgName::SendMsg(192, "Mira"); }, 1015, NameRecord(0, 192, {"Mira"})},
        {"depot pass", [] { MsgName::VertifyDepotPass("s3cret"); }, 1015, NameRecord(0, 31, {"s3cret"})},
        {"merge full", [] { MsgName::QueryMergeResult(11, 12, 2, true); }, 1015,
         NameRecord(8, 641, {"11 12 2 0 2 0 2 0 2 0 2"})},
        {"merge short", [] { MsgName::QueryMergeResult(11, 12, 1, false); }, 1015,
         NameRecord(1, 641, {"11 12 1 0 1 0 1 0 1 0 1"})},
        {"mate", [] { MsgName::QueryMate(4242); }, 1015, NameRecord(4242, 16, {})},
        // The name goes out as GB bytes.
        {"chater detail", [] { MsgName::QueryChaterDetaiInfo("\xE5\x90\x8D\xE5\xAD\x97"); }, 1015,
         NameRecord(0, 30, {"\xC3\xFB\xD7\xD6"})},
        {"member page", [] { MsgName::SendSynMemberListRequest(3); }, 1015, NameRecord(0, 11, {"3 77 4"})},
        {"first pages", [] { MsgName::SendFirst2PagesSynMemberListRequest(); }, 1015, ""},
        {"battle level", [] { MsgName::SendMsgViewOtherBattleLev(200); }, 1015, NameRecord(kUser, 121, {"200"})},
        {"pigeon", [] { MsgName::SendPigeon("hello all"); }, 1015, NameRecord(0, 28, {"hello all"})},
    };
    ExpectRequests(cases);
    EXPECT_EQ(server->FramingErrors(), 0);
}
} // namespace StructMsgTesting
