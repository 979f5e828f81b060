// The numbered actions, the second action message and the number arrays: each request as the
// record the simulated game server gets, each answer from the server by its number.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgAction2.h"
#include "game/Network/StructMsg/MsgDataArray.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include "game/Global/Singleton.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>

namespace StructMsgTesting
{
namespace
{
using GameLogic::ItemContainer;
using LogicCpp::RecordBuilder;
using Network::StructMsg::MsgAction;
using Network::StructMsg::MsgAction2;
using Network::StructMsg::MsgDataArray;

// The action record as it goes out: npc, user, direction, target (or data), action, data2.
std::string ActionRecord(uint32_t npc, uint32_t user, uint32_t dir, uint32_t target, uint32_t action,
                         uint32_t data2 = 0)
{
    // Put takes the offset, the width in bytes and the value. The tests name only the fields they
    // check, so bytes 8 to 11 have no argument here.
    return RecordBytes(RecordBuilder(24)
                           .Put(0, 4, npc)
                           .Put(4, 4, user)
                           .Put(12, 2, dir)
                           .Put(16, 4, target)
                           .Put(20, 2, action)
                           .Put(22, 2, data2));
}

std::string Action2Record(uint32_t action, uint32_t posX = 0, uint32_t target = 0)
{
    return RecordBytes(RecordBuilder(28).Put(12, 2, posX).Put(18, 2, action).Put(20, 4, target));
}

// An answer of the action message as the server sends it.
std::string ActionAnswer(uint32_t action, uint32_t npc, uint32_t posY, uint32_t dir, uint32_t data)
{
    // Shares the request's offsets for npc, direction, data and action, but sets the position at
    // offset 10 and leaves out the user.
    return RecordBytes(
        RecordBuilder(24).Put(0, 4, npc).Put(10, 2, posY).Put(12, 2, dir).Put(16, 4, data).Put(20, 2, action));
}

std::string Action2Answer(uint32_t action, uint32_t posY, uint32_t data)
{
    return RecordBytes(RecordBuilder(28).Put(14, 2, posY).Put(18, 2, action).Put(20, 4, data));
}

// A number array of 32-bit entries.
std::string DataArrayAnswer(uint32_t action, uint32_t amount, const std::vector<uint32_t>& values)
{
    // The count is passed apart from the values so that a test can announce more numbers than it
    // sends. Entries start at offset 4: two values make a record of 12 bytes, with the second
    // value at offset 8.
    RecordBuilder record(4 + 4 * values.size());
    record.Put(0, 2, action).Put(2, 1, amount);
    for (size_t i = 0; i < values.size(); ++i)
        record.Put(static_cast<unsigned>(4 + 4 * i), 4, values[i]);
    return RecordBytes(record);
}

// Starts each test in a running session with empty records, so what a test finds there was caused
// by its own calls.
class ActionMsgTest : public StructMsgTest
{
protected:
    void SetUp() override
    {
        StructMsgTest::SetUp();
        // The placeholder shows whether the name was filled in: with "Mira" the tip must read
        // T30449(Mira).
        GameContent::Config::StrDefConfig::SetStr(30449, "T30449({0})");
        StartSession();
        Pump();
        // Takes away the frames of the session start, and the two clears below do the same for
        // events and dialogs. They must come after Pump, which may still deliver them.
        ServerFrames();
        recorder.events.clear();
        dialogs.lines.clear();
    }

    void Answer(uint16_t id, const std::string& record)
    {
        // Pushing only queues the record; Pump runs the handler, so callers can check the outcome
        // as soon as this returns.
        server->Push(id, record);
        Pump();
    }
};
} // namespace

TEST_F(ActionMsgTest, RequestsReachTheServerAsTheirRecords)
{
    // Each row pairs a call with the message id and the record expected from it. The pairs of
    // similar rows show what one argument changes: the god flag turns action 9756 into 9809, and
    // mode 1 turns the beast request's npc from 200 into 1207 and sets its direction to 1. In the
    // "send" row the 99 appears nowhere, as the target field carries the 8.
    const std::vector<RequestCase> cases = {
        {"send", [] { MsgAction::SendMsg(kUser, 9541, 3, 99, 8); }, 1010, ActionRecord(0, kUser, 3, 8, 9541)},
        {"rebuild", [] { MsgAction::QueryRebuildCondition(12, kUser, false); }, 1010,
         ActionRecord(12, kUser, 0, 0, 9756)},
        {"god rebuild", [] { MsgAction::QueryRebuildCondition(12, kUser, true); }, 1010,
         ActionRecord(12, kUser, 0, 0, 9809)},
        {"disillusion", [] { MsgAction::DisillusionTavrel(kUser, 40, false, true, 0); }, 1010,
         ActionRecord(200, kUser, 0, 40, 9742, 1)},
        {"god disillusion mode 1", [] { MsgAction::DisillusionTavrel(kUser, 40, true, false, 1); }, 1010,
         ActionRecord(0, kUser, 1, 40, 9807, 0)},
        {"beast", [] { MsgAction::BeastTavrel(kUser, 41, 0); }, 1010, ActionRecord(200, kUser, 0, 41, 9810)},
        {"beast mode 1", [] { MsgAction::BeastTavrel(kUser, 41, 1); }, 1010, ActionRecord(1207, kUser, 1, 41, 9810)},
        {"pigeon page", [] { MsgAction::RequirePigeon(7); }, 1010, ActionRecord(0, 1, 0, 7, 9698)},
        {"logout", [] { MsgAction::RequestLogout(kUser); }, 1010, ActionRecord(0, kUser, 0, 0, 9629)},
        // The native library puts the data where the target goes for this action.
        {"equipment", [] { MsgAction::QueryEquipment(kUser, 555); }, 1010, ActionRecord(0, kUser, 0, 555, 9576)},
        {"chater", [] { MsgAction::QueryChaterPlayerInfo(556); }, 1010, ActionRecord(0, 1, 0, 556, 9837)},
        {"best battle", [] { MsgAction2::QueryBestBattle(); }, 1032, Action2Record(280)},
        {"assets freeze", [] { MsgAction2::QueryAssetsFreeze(); }, 1032, Action2Record(172)},
        {"feed soul", [] { MsgAction2::FeedSoulByEmoney(3, 70001); }, 1032, Action2Record(196, 3, 70001)},
        {"talents", [] { MsgDataArray::SendQueryTalentAddAttr(); }, 2036,
         RecordBytes(RecordBuilder(12).Put(0, 2, 289).Put(2, 1, 1))},
        {"data array send", [] { MsgDataArray::SendMsg(); }, 2036, ""},
    };
    ExpectRequests(cases);
    // Checked after all the rows, so one badly framed request among them is enough to fail.
    EXPECT_EQ(server->FramingErrors(), 0);
}

TEST_F(ActionMsgTest, ViewedPlayerQueriesPrepareTheRecord)
{
    // The viewed player gets a name and a worn item first, because the equipment query must take
    // the item off and keep the name. The chater query then has to set the id before any answer
    // arrives.
    Hero().GetDummy().Name = "Mira";
    auto worn = std::make_shared<GameLogic::Item>();
    ASSERT_TRUE(worn->Create(5, kWornType));
    Hero().GetDummy().SetEquipment(3, worn);
    MsgAction::QueryEquipment(kUser, 555);
    EXPECT_FALSE(Hero().GetDummy().GetEquipment(3));
    EXPECT_EQ(Hero().GetDummy().Name, "Mira");
    MsgAction::QueryChaterPlayerInfo(556);
    EXPECT_EQ(Hero().GetDummy().Id, 556u);
}

TEST_F(ActionMsgTest, PurchasedPetRankFollowsThePosition)
{
    // The rows sit on the edges of the bands: up to 1 is rank 1, up to 5 rank 2, up to 20 rank 3,
    // up to 100 rank 4, up to 120 rank 5 and anything above rank 6. 65535 is the largest value the
    // two-byte position can hold.
    const struct
    {
        uint32_t posY, rank;
    } ranks[] = {{0, 1}, {1, 1}, {2, 2}, {5, 2}, {6, 3}, {20, 3}, {100, 4}, {101, 5}, {120, 5}, {121, 6}, {65535, 6}};
    for (const auto& r : ranks)
        EXPECT_EQ(MsgAction::PetRankOf(r.posY), r.rank) << r.posY;

    const auto pet = Give(31, kCreatureType, ItemContainer::PetPackage);
    // Position 120 is the last one of rank 5, so the record must travel through the handler to the
    // creature with id 31.
    Answer(1010, ActionAnswer(9765, 31, 120, 0, 0));
    EXPECT_EQ(pet->DynamicRank, 5u);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"93:0,0", "94:0,0"}));

    // A creature the hero does not hold changes nothing and raises nothing.
    recorder.events.clear();
    // Position 0 would mean rank 1, so a rank still at 5 shows that creature 32 was not mistaken
    // for 31.
    Answer(1010, ActionAnswer(9765, 32, 0, 0, 0));
    EXPECT_EQ(pet->DynamicRank, 5u);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ActionMsgTest, AnswersByActionNumber)
{
    // The offline tip takes its name from the viewed player, so it has to be set before the cases
    // run.
    Hero().GetDummy().Name = "Mira";
    const struct
    {
        // The data values differ from row to row to show which answers pass them on: both
        // disillusion notices carry theirs, while the beast notice carries 0 in place of 19. For
        // 9837 a direction of 1 adds the tip, and the window event comes either way.
        const char* name;
        uint32_t action, dir, data;
        std::vector<std::string> events;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"disillusion", 9742, 0, 17, {"93:3,17"}, {}},
        {"god disillusion", 9807, 0, 18, {"93:4,18"}, {}},
        {"beast", 9810, 0, 19, {"93:5,0"}, {}},
        {"chater offline", 9837, 1, 0, {"97:3"}, {"tip:T30449(Mira)/2"}},
        {"chater online", 9837, 0, 0, {"97:3"}, {}},
        // Forwarded by the native library but not acted on here.
        {"rank of nothing", 9765, 0, 0, {}, {}},
    };
    for (const auto& c : cases)
    {
        recorder.events.clear();
        dialogs.lines.clear();
        Answer(1010, ActionAnswer(c.action, 0, 0, c.dir, c.data));
        EXPECT_EQ(recorder.events, c.events) << c.name;
        EXPECT_EQ(dialogs.lines, c.dialogs) << c.name;
    }
}

TEST_F(ActionMsgTest, DepotPasswordPromptAnswersOnlyWhenConfirmed)
{
    using VqGUI::CommonDlg::EnumCommonDlgResult;
    // Each text is set to its own number, so the recorded prompt shows which text landed in which
    // place.
    for (int id : {30136, 10077, 30066, 30067, 30169})
        GameContent::Config::StrDefConfig::SetStr(id, "T" + std::to_string(id));
    Answer(1010, ActionAnswer(9755, 0, 0, 0, 0));
    ASSERT_EQ(dialogs.lines, std::vector<std::string>{"input:T30136/T10077/T30066/T30067"});
    ASSERT_TRUE(dialogs.inputCallback);
    // Empties the frames so that the checks below see only what the callback sends.
    ServerFrames();

    dialogs.lines.clear();
    // Both refusals are given a filled-in password, so it is the result code and not an empty text
    // that keeps them from sending.
    dialogs.inputCallback(EnumCommonDlgResult::Cancel, "s3cret");
    dialogs.inputCallback(EnumCommonDlgResult::TimeOut, "s3cret");
    EXPECT_TRUE(ServerFrames().empty());
    // Confirming an empty password shows a tip and sends nothing. The same callback is then used
    // once more, so an empty answer must not use it up.
    dialogs.inputCallback(EnumCommonDlgResult::Ok, "");
    EXPECT_EQ(dialogs.lines, std::vector<std::string>{"tip:T30169/2"});
    EXPECT_TRUE(ServerFrames().empty());

    dialogs.inputCallback(EnumCommonDlgResult::Ok, "s3cret");
    const auto frames = ServerFrames();
    // Exactly one frame may leave: the two refusals and the empty answer must not have queued
    // anything that goes out late.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1015);
    EXPECT_EQ(frames[0].payload,
              RecordBytes(RecordBuilder(StringsRecordSize(6, {"s3cret"}, 1)).Put(4, 2, 31).Strings(6, {"s3cret"})));
    // No copy of the password is left in the bridge's send buffer.
    const std::vector<unsigned char>& sent = VqSingleton<CppInterface::CppMsgSender>::GetInstance()->SendBuffer();
    // The end is moved back by one to leave out the literal's terminating zero; with it, the
    // search could miss the six characters when another byte follows them.
    EXPECT_EQ(std::search(sent.begin(), sent.end(), std::begin("s3cret"), std::end("s3cret") - 1), sent.end());

    // A prompt whose connection ended, by a drop or a new login, sends its answer nowhere.
    for (const char* end : {"offline", "new login"})
    {
        // Each pass needs a prompt opened while the connection is still good; only then is the
        // state changed under it.
        Answer(1010, ActionAnswer(9755, 0, 0, 0, 0));
        ASSERT_TRUE(dialogs.inputCallback) << end;
        if (std::string(end) == "offline")
            Game().SetOnLineState(false);
        else
            Game().SetIsDoingLoginGame(true);
        dialogs.inputCallback(EnumCommonDlgResult::Ok, "s3cret");
        EXPECT_TRUE(ServerFrames().empty()) << end;
        // Both flags are put back whichever one was changed, so the second pass starts online and
        // outside a login.
        Game().SetIsDoingLoginGame(false);
        Game().SetOnLineState(true);
    }
    // One line for each of the two passes. The drop must be logged, and the loop below makes sure
    // that no line gives the password away.
    EXPECT_EQ(std::count_if(logLines.begin(), logLines.end(),
                            [](const std::string& line)
                            { return line.find("warehouse password answer dropped") != std::string::npos; }),
              2);
    for (const auto& line : logLines)
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(ActionMsgTest, ActionAnswersDuringGameLoginAreLogged)
{
    auto& log = *Singleton<Base::RemoteLog::GameLoginLog>::Instance();
    // The log is a singleton and may hold lines from elsewhere, so it is emptied before each half.
    log.ClearLogInfo();
    Game().SetIsDoingLoginGame(true);
    Answer(1010, ActionAnswer(9810, 0, 0, 0, 0));
    EXPECT_NE(log.Text().find("9810"), std::string::npos) << log.Text();
    log.ClearLogInfo();
    Game().SetIsDoingLoginGame(false);
    // The same answer outside a login must leave the log empty, which shows that the flag and not
    // the message decides.
    Answer(1010, ActionAnswer(9810, 0, 0, 0, 0));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ActionMsgTest, SecondActionAnswers)
{
    Answer(1032, Action2Answer(280, 0, 42));
    EXPECT_EQ(Hero().m_BestBattleLev, 42);
    // More paid pigeons than the allowance: the count goes negative.
    Answer(1032, Action2Answer(198, 0, 7));
    // The answers fit an allowance of 5 less the number sent: 5 - 7 = -2, and below 5 - 1 = 4.
    EXPECT_EQ(Hero().m_PigeonSend.PigeonTimesByToken(), -2);
    Answer(1032, Action2Answer(198, 0, 1));
    EXPECT_EQ(Hero().m_PigeonSend.PigeonTimesByToken(), 4);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"97:5", "98:0", "98:0"}));

    // For action 196 the position is the result: 0 stays silent and 1 shows a tip.
    Answer(1032, Action2Answer(196, 0, 0));
    EXPECT_TRUE(dialogs.lines.empty());
    Answer(1032, Action2Answer(196, 1, 0));
    ASSERT_EQ(dialogs.lines.size(), 1u);
    EXPECT_EQ(dialogs.lines[0].rfind("tip:", 0), 0u);
    // An action number with no case changes nothing: the dialog count stays at one and the events
    // at the three from before.
    Answer(1032, Action2Answer(999, 1, 5));
    EXPECT_EQ(dialogs.lines.size(), 1u);
    EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(ActionMsgTest, NumberArrays)
{
    // Five numbers make two pairs; the odd one is left.
    Answer(2036, DataArrayAnswer(289, 5, {3, 30, 56, 560, 9}));
    // The pairs are index and value, so (3, 30) and (56, 560) are stored. The last 9 has no value,
    // and its entry must stay 0.
    EXPECT_EQ(Hero().GetTalenAddattr(3), 30u);
    EXPECT_EQ(Hero().GetTalenAddattr(56), 560u);
    EXPECT_EQ(Hero().GetTalenAddattr(9), 0u);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"97:4"});

    // An index past the table and a count past the numbers received are refused, not read.
    recorder.events.clear();
    // Index 57 is refused while the pair (4, 40) behind it is still stored, so one bad pair does
    // not end the list. The announced third pair does not exist, and the event still comes once.
    Answer(2036, DataArrayAnswer(289, 6, {57, 1, 4, 40}));
    EXPECT_EQ(Hero().GetTalenAddattr(4), 40u);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"97:4"});

    recorder.events.clear();
    // 0xFFFFFFFF has to arrive as -1: the entry is read as a signed 32-bit number before it is
    // widened to 64 bits. Action 73 fills the ordinary list and 82 the god list, with the same
    // notice for both.
    Answer(2036, DataArrayAnswer(73, 2, {5, 0xFFFFFFFFu}));
    Answer(2036, DataArrayAnswer(82, 1, {8}));
    EXPECT_EQ(Game().GetPetMgr().PetRebuildCondition, (std::vector<int64_t>{5, -1}));
    EXPECT_EQ(Game().GetPetMgr().GodPetRebuildCondition, std::vector<int64_t>{8});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"93:1,0", "93:1,0"}));

    recorder.events.clear();
    // An array with an unknown action raises no event, even though its count and numbers agree.
    Answer(2036, DataArrayAnswer(5, 2, {1, 2}));
    EXPECT_TRUE(recorder.events.empty());
}
} // namespace StructMsgTesting
