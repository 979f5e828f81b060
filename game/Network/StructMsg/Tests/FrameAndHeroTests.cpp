// The shared frame of the message classes and the hero's own record.
#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/Network/StructMsg/InertMsgs.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/StructMsgBase.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace StructMsgTesting
{
namespace
{
// Checks how bridge messages are routed by id to their handlers, and what the handlers of hero
// records write into the hero. The registration test reads the delegate tables directly, while the
// hero tests build a message object, pass it to Deliver under its id and compare the hero's fields
// afterwards. The two listeners report through this pointer, which FrameTest aims at its own list
// in SetUp, so it has to be set before a message reaches them. Text decoding and number parsing
// are called directly, with no delivery.
std::vector<std::string>* g_FrameCalls = nullptr;

// Handed to the registration as a template argument, so it is a plain function without state of
// its own and has to report through g_FrameCalls.
void FirstUserInfoListener(std::shared_ptr<CppMsg::CppMsgUserInfo>)
{
    g_FrameCalls->push_back("first");
}

void SecondUserInfoListener(std::shared_ptr<CppMsg::CppMsgUserInfo>)
{
    g_FrameCalls->push_back("second");
}

struct FrameTest : StructMsgTest
{
    // The framework builds a new fixture object for each test, so the list starts empty every
    // time.
    std::vector<std::string> calls;
    void SetUp() override
    {
        StructMsgTest::SetUp();
        g_FrameCalls = &calls;
    }
};

// Builds an attribute message for one user from type and value pairs. A negative count announces
// the true length of the list; any other count is sent as given, so {{4, 7}} with count 5
// announces five entries but carries one.
std::shared_ptr<CppMsg::CppMsgUserAttrib> Attribs(uint32_t user, std::vector<std::pair<uint32_t, uint32_t>> list,
                                                  int count = -1)
{
    auto msg = std::make_shared<CppMsg::CppMsgUserAttrib>();
    msg->idUser = user;
    msg->dwAttributeNum = count < 0 ? static_cast<uint32_t>(list.size()) : static_cast<uint32_t>(count);
    for (const auto& [type, data] : list)
    {
        auto entry = std::make_shared<CppMsg::CppMsgST_UserAttribStruct>();
        entry->dwType = type;
        entry->dwData = data;
        msg->aUserAttrib.push_back(entry);
    }
    return msg;
}
} // namespace

TEST_F(FrameTest, RegistrationGivesEveryBuiltClassItsIdAndBridgeType)
{
    const Network::MessageHandlerMgr& table = Network::StructMsg::NativeMsgHandlers();
    const std::vector<std::pair<int16_t, const std::type_info*>> expected = {
        {1006, &typeid(CppMsg::CppMsgUserInfo)},     {1008, &typeid(CppMsg::CppMsgItemInfo)},
        {1009, &typeid(CppMsg::CppMsgItem)},         {1017, &typeid(CppMsg::CppMsgUserAttrib)},
        {1040, &typeid(CppMsg::CppMsgOfficialTvr)},  {1053, &typeid(CppMsg::CppMsgResumePlayer)},
        {1102, &typeid(CppMsg::CppMsgPackage)},      {1108, &typeid(CppMsg::CppMsgItemInfoEx)},
        {1117, &typeid(CppMsg::CppMsgTvrPackage)},   {1123, &typeid(CppMsg::CppMsgServerInfo)},
        {2037, &typeid(CppMsg::CppMsgTavrelAttrib)}, {2045, &typeid(CppMsg::CppMsgItemAttrib)},
    };
    for (const auto& [id, type] : expected)
    {
        // Stops the test on an unregistered id, since the next line dereferences the pointer.
        ASSERT_NE(table.GetMessageType(id), nullptr) << id;
        // Compares the type_info objects and not their addresses, because one type may have more
        // than one address for its type_info.
        EXPECT_EQ(*table.GetMessageType(id), *type) << id;
        EXPECT_EQ(table.DelegateCount(id), 1u) << id;
    }
    // Requests without handlers, and the inert classes, stay off the receiver's table.
    for (int16_t id : {int16_t(1041), int16_t(1052), int16_t(1066), int16_t(2033), int16_t(2061)})
        EXPECT_EQ(table.GetMessageType(id), nullptr) << id;
    // The friend-info record sits on the game connection's table.
    ASSERT_NE(Game().GameNetHandlers().GetMessageType(2033), nullptr);
    EXPECT_EQ(*Game().GameNetHandlers().GetMessageType(2033), typeid(Network::StructMsg::MsgFriendInfo::MsgStruct));
    // A second initialisation registers nothing more.
    Game().Initialize();
    // Id 1006 stands for the whole table here: a repeated registration that was not recognised
    // would show as 2.
    EXPECT_EQ(table.DelegateCount(1006), 1u);
}

TEST_F(FrameTest, SameDelegateOnceAndDifferentDelegatesInOrder)
{
    using Network::StructMsg::RegisterStructHandler;
    // Three registrations leave two delegates, because the repeated first listener is recognised
    // as the same one. A single delivery then has to call each listener once, in the order of
    // registration.
    RegisterStructHandler<CppMsg::CppMsgUserInfo, &FirstUserInfoListener>(4000);
    RegisterStructHandler<CppMsg::CppMsgUserInfo, &FirstUserInfoListener>(4000);
    RegisterStructHandler<CppMsg::CppMsgUserInfo, &SecondUserInfoListener>(4000);
    EXPECT_EQ(Network::StructMsg::NativeMsgHandlers().DelegateCount(4000), 2u);
    Deliver(4000, std::make_shared<CppMsg::CppMsgUserInfo>());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(FrameTest, HeroTestNeedsAZeroHighHalf)
{
    Hero().SetHeroUserId(kUser);
    EXPECT_TRUE(Network::StructMsg::IsForHero(kUser));
    EXPECT_FALSE(Network::StructMsg::IsForHero(kUser + 1));
    // The low 32 bits still equal kUser, so a test that cut the hero's id down to 32 bits would
    // wrongly match.
    Hero().SetHeroUserId((uint64_t{1} << 32) | kUser);
    EXPECT_FALSE(Network::StructMsg::IsForHero(kUser));
    // Shows the same rule through a handler: the 500 for attribute 4 is addressed to kUser, is not
    // taken as the hero's, and the money stays 0.
    Deliver(1017, Attribs(kUser, {{4, 500}}));
    EXPECT_EQ(Hero().m_Money, 0u);
}

TEST_F(FrameTest, TextsDecodeFromGbAndEmptyListsGiveEmptyTexts)
{
    using Network::StructMsg::TextAt;
    EXPECT_EQ(TextAt({}, 0), "");
    EXPECT_EQ(TextAt({""}, 0), "");
    // Four GB bytes are two characters, which become six bytes of UTF-8. The second entry shows
    // that the index picks one text and does not join the list.
    EXPECT_EQ(TextAt({"\xC4\xE3\xBA\xC3", "b"}, 0), "\xE4\xBD\xA0\xE5\xA5\xBD");
    // Index 1 is one past the end of a list of one, and has to be answered without reading out of
    // range.
    EXPECT_EQ(TextAt({"a"}, 1), "");
}

TEST(StructMsgTextTest, PackedNumbersReadAsTheInvariantParsersReadThem)
{
    using namespace Network::StructMsg;
    struct Case
    {
        const char* text;
        bool signedOk;
        int32_t signedValue;
        bool unsignedOk;
        uint32_t unsignedValue;
    };
    // The rows cover white space on both sides, a single sign and the limits of each type.
    // 2147483648 is one above INT32_MAX, so it fails signed but passes unsigned, while 4294967296
    // is 2^32 and fails both. A minus sign is accepted for unsigned only with the value zero: "-0"
    // gives 0, "-5" fails.
    const Case cases[] = {
        {"5", true, 5, true, 5},
        {"+5", true, 5, true, 5},
        {"\t 5", true, 5, true, 5},
        {"5 \r\n", true, 5, true, 5},
        {"-5", true, -5, false, 0},
        {"-0", true, 0, true, 0},
        {"-2147483648", true, INT32_MIN, false, 0},
        {"2147483648", false, 0, true, 2147483648u},
        {"4294967296", false, 0, false, 0},
        {"", false, 0, false, 0},
        {" ", false, 0, false, 0},
        {"+", false, 0, false, 0},
        {"+-5", false, 0, false, 0},
        {"++5", false, 0, false, 0},
        {"5x", false, 0, false, 0},
        {"5 5", false, 0, false, 0},
        {"0x5", false, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        int32_t signedValue = 0;
        uint32_t unsignedValue = 0;
        EXPECT_EQ(ParseInt32(c.text, signedValue), c.signedOk) << '"' << c.text << '"';
        EXPECT_EQ(ParseUInt32(c.text, unsignedValue), c.unsignedOk) << '"' << c.text << '"';
        // The output is compared only after a successful parse; what a failed parse leaves in it
        // is not part of this check.
        if (c.signedOk)
            EXPECT_EQ(signedValue, c.signedValue) << c.text;
        if (c.unsignedOk)
            EXPECT_EQ(unsignedValue, c.unsignedValue) << c.text;
    }
    uint64_t wide = 0;
    // The largest 64-bit value, with a leading space and a plus sign; the next line but one adds 1
    // and has to fail instead of wrapping to 0.
    EXPECT_TRUE(ParseUInt64(" +18446744073709551615", wide));
    EXPECT_EQ(wide, UINT64_MAX);
    EXPECT_FALSE(ParseUInt64("18446744073709551616", wide));
}

TEST_F(FrameTest, InertClassesChangeNothing)
{
    const Network::StructMsg::StructDemoMsg::MsgStruct demo = Network::StructMsg::StructDemoMsg::SendMsg();
    EXPECT_EQ(demo.m_Number, 112);
    EXPECT_EQ(demo.m_Values, (std::array<int32_t, 6>{0, 1, 2, 3, 4, 5}));
    // Called directly because the inert classes are not on the receiver's table.
    Network::MsgSyndicateInfo::HandleStructMsg(std::make_shared<Network::MsgSyndicateInfo::MsgStruct>());
    auto battle = std::make_shared<CppMsg::CppMsgBattleLevAttrib>();
    battle->btProf = 42;
    Network::StructMsg::MsgBattleLevAttrib::HandleStructMsg(battle);
    ASSERT_GE(logLines.size(), 2u);
    // The number has to be logged as decimal digits; 42 written as a character would give an
    // asterisk.
    EXPECT_EQ(logLines.back(), "42");
}

using HeroRecordTest = StructMsgTest;

TEST_F(HeroRecordTest, UserInformationFillsTheHero)
{
    // The look number packs three values: the last digit is the sex, the three digits above 10000
    // are the face, and what is left above 10000000 is the prefix. 120056781 gives sex 1, face 5
    // and prefix 12, while 1234567 gives 7, 123 and 0.
    struct LookCase
    {
        uint32_t look, face, sex, prefix;
    };
    for (const LookCase& c : {LookCase{1234567, 123, 7, 0}, LookCase{120056781, 5, 1, 12}})
    {
        // A new message for each pass, since the hero keeps the delivered object itself, as the
        // HeroUserInfo comparison shows.
        auto msg = std::make_shared<CppMsg::CppMsgUserInfo>();
        msg->dwLookFace = c.look;
        msg->szBufss = {"\xC4\xE3", "mate"};
        msg->id = 9;
        msg->dwMoney = 1;
        msg->dwEmoney = 2;
        msg->dwTokenEmoney = 3;
        msg->usLife = 10;
        msg->usMaxLife = 11;
        msg->usMana = 12;
        msg->usSoul = 13;
        msg->dwSoulValue = 14;
        msg->dwMaxSoulValue = 15;
        msg->dwDisableFlag = 4;
        msg->ucTvrBroodPackSize = 5;
        msg->ucTavrelPackSize = 6;
        msg->ucOpenUserPackageSize = 7;
        msg->ucOpenTaskPackageNum = 8;
        msg->ucOpenMaterialPackageNum = 9;
        msg->idSoulTvr = 44;
        msg->nBestBattleLev = 3;
        msg->usForce = 17;
        Deliver(1006, msg);
        const GameLogic::HeroData& hero = Hero();
        EXPECT_EQ(hero.m_Face, c.face) << c.look;
        EXPECT_EQ(hero.m_Sex, c.sex) << c.look;
        EXPECT_EQ(hero.m_LookPrefix, c.prefix) << c.look;
        EXPECT_EQ(hero.HeroName, "\xE4\xBD\xA0");
        EXPECT_EQ(hero.HeroMate, "mate");
        EXPECT_EQ(hero.HeroUserId(), 9u);
        EXPECT_EQ(hero.HeroUserInfo, msg);
        EXPECT_EQ((std::vector<uint32_t>{hero.m_Money, hero.m_EMoney, hero.m_TokenMoney, hero.m_idSoulTvr}),
                  (std::vector<uint32_t>{1, 2, 3, 44}));
        EXPECT_EQ((std::vector<uint32_t>{hero.Life(), hero.MaxLife(), hero.Mana(), hero.Soul(), hero.SoulValue(),
                                         hero.MaxSoulValue(), hero.TvrBroodPackSize()}),
                  (std::vector<uint32_t>{10, 11, 12, 13, 14, 15, 5}));
        // The four sizes go to containers whose numbers do not follow the field order: 6 to
        // container 1, 7 to 0, 8 to 5 and 9 to 6. Distinct values make a swapped pair visible.
        EXPECT_EQ((std::vector<uint32_t>{hero.GetOpenPackageSize(1), hero.GetOpenPackageSize(0),
                                         hero.GetOpenPackageSize(5), hero.GetOpenPackageSize(6)}),
                  (std::vector<uint32_t>{6, 7, 8, 9}));
        EXPECT_TRUE(hero.m_IsDisabled);
        EXPECT_EQ(hero.m_DisableFlag, 4u);
        EXPECT_EQ(hero.m_Force, 17u);
        EXPECT_EQ(hero.m_BestBattleLev, 3);
    }
}

TEST_F(HeroRecordTest, AttributeSwitch)
{
    struct AttribCase
    {
        uint32_t type;
        std::vector<std::string> events;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        uint32_t (*read)(const GameLogic::HeroData&);
    };
    const AttribCase cases[] = {
        {3, {}, [](const GameLogic::HeroData& h) { return h.MaxMana(); }},
        {4, {}, [](const GameLogic::HeroData& h) { return h.m_Money; }},
        {13, {}, [](const GameLogic::HeroData& h) { return h.HeroUserInfo->ucLevel; }},
        {18, {}, [](const GameLogic::HeroData& h) { return h.m_TitleId; }},
        {44, {"93:0,0"}, [](const GameLogic::HeroData& h) { return h.SoulValue(); }},
        {45, {"93:0,0"}, [](const GameLogic::HeroData& h) { return h.MaxSoulValue(); }},
        {46, {}, [](const GameLogic::HeroData& h) { return h.m_EMoney; }},
        {64, {}, [](const GameLogic::HeroData& h) { return h.m_TokenMoney; }},
        {73, {}, [](const GameLogic::HeroData& h) { return h.GetOpenPackageSize(1); }},
        {90, {}, [](const GameLogic::HeroData& h) { return h.BloodSoulItemID(); }},
    };
    Hero().SetHeroUserId(kUser);
    // Attribute 13 is read back from ucLevel in this record, so the record has to exist before the
    // loop.
    Hero().HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
    uint32_t value = 100;
    for (const AttribCase& c : cases)
    {
        recorder.events.clear();
        // Each row gets its own value, so one left by an earlier row cannot pass. The first row
        // sends 101 and the second, the money, 102, which is the amount expected after the loop.
        ++value;
        Deliver(1017, Attribs(kUser, {{c.type, value}}));
        EXPECT_EQ(c.read(Hero()), value) << c.type;
        EXPECT_EQ(recorder.events, c.events) << c.type;
    }
    // Another player, a zero user and an unknown type change nothing.
    recorder.events.clear();
    Deliver(1017, Attribs(kUser + 1, {{4, 1}}));
    Deliver(1017, Attribs(0, {{4, 1}}));
    Deliver(1017, Attribs(kUser, {{5, 1}}));
    EXPECT_EQ(Hero().m_Money, 102u);
    // A count beyond the list stops at the list's end.
    Deliver(1017, Attribs(kUser, {{4, 7}}, 5));
    EXPECT_EQ(Hero().m_Money, 7u);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(HeroRecordTest, ServerInfoOfAnotherActionKeepsTheOffset)
{
    Hero().GetSystemTimeOff(true);
    auto info = std::make_shared<CppMsg::CppMsgServerInfo>();
    info->dwServerSystemTime = static_cast<int32_t>(kNow - 100);
    Deliver(1123, info);
    // The offset is local time minus server time: kNow - (kNow - 100) = 100.
    EXPECT_EQ(Hero().SystemTimeOff(), 100);
    // The same message with another action and a time of 5, which would give a very different
    // offset if it were applied.
    info->unActionType = 1;
    info->dwServerSystemTime = 5;
    Deliver(1123, info);
    EXPECT_EQ(Hero().SystemTimeOff(), 100);
    EXPECT_EQ(Hero().ServerTime, kNow - 100);
}
} // namespace StructMsgTesting
