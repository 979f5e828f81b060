// The game windows' shared fixtures do what later tests rely on.
#include "GameMessages.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/Base/TimeStamp.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/StructMsg/StructMsgBase.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Testing/BridgeRecorder.h"
#include "game/VqGUI/Testing/EventBusRecorder.h"
#include "game/VqGUI/Testing/GameItemBuilder.h"
#include "game/VqGUI/Testing/StringTableFake.h"
#include "game/VqGUI/Testing/TempPersistentFolder.h"
#include "game/VqGUI/Testing/TestClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace GameWindowFixtureTests
{
using namespace GameWindowTesting;

TEST(GameWindowFixtures, TheStringFakeShowsTheIdAndItsArguments)
{
    // The second argument of Set is the number of format arguments a string takes: 30141 is set up
    // with two and shows both in brackets, while 30139 is set up with none and shows its id alone.
    StringTableFake strings;
    strings.Set(30141, 2).Set(30139);
    // The literal is split after \xAB because a hex escape takes in as many hex digits as follow
    // it. Joined up, the digits of 30141 would become part of the escape.
    EXPECT_EQ(ZQ::Format(ZQ::GET_STR(30141), {OrvaneEngine::FormatArgument(2.5f), OrvaneEngine::FormatArgument(10)}),
              "\xC2\xAB"
              "30141\xC2\xBB(2.5,10)");
    EXPECT_EQ(ZQ::GET_STR(30139), "\xC2\xAB"
                                  "30139\xC2\xBB");
}

TEST(GameWindowFixtures, BuiltItemsAndTheHeroComeFromTheTestsTable)
{
    // The builder is handed no table, yet the row it makes is found through
    // ZQ::GetItemInfoByTypeId, the same lookup the game code uses.
    GameItemTable table;
    const auto sword = ItemBuilder(410005).Name("Sword").Amount(3, 20).Refine(2).Make(8);
    EXPECT_EQ(sword->Id(), 8u);
    EXPECT_EQ(sword->Row().szName.value_or(""), "Sword");
    EXPECT_EQ(sword->GetAmount(), 3u);
    EXPECT_EQ(sword->GetAddition(), 2u);
    EXPECT_NE(ZQ::GetItemInfoByTypeId(410005), nullptr);
    // NoRow still yields an item, but the lookup of its type gives null. Cell tests use this for
    // an item whose type record is absent.
    const auto stray = ItemBuilder(410006).NoRow().Make(9);
    EXPECT_EQ(ZQ::GetItemInfoByTypeId(410006), nullptr);
    // The pairs are easy to swap: Pet starts with the level, Life with the current life, and Flags
    // takes the package type before the special flag bits.
    const auto pet = ItemBuilder(1074561).Pet(80, 300).Life(0, 900).Flags(1, 0x100).Make(10);
    EXPECT_EQ(pet->GetPackageType(), 1);
    EXPECT_EQ(pet->GetMonsterLev(), 80u);
    EXPECT_EQ(pet->MonsterLife, 0u);
    EXPECT_TRUE(pet->TestSpecialFlag2(0x100));
    TestHero hero;
    hero.Level(40)
        .Profession(10)
        .Vip(3)
        .Money(500, 20)
        .Capacity(GameLogic::ItemContainer::Package, 4)
        .Put(GameLogic::ItemContainer::Package, sword);
    // The hero finds the item by the id given to Make, 8, and not by its place in the package. It
    // is the same object and not a copy.
    EXPECT_EQ(hero.Data().GetItem(8), sword);
    EXPECT_EQ(hero.Data().HeroUserInfo->dwVipLevel, 3u);
    EXPECT_EQ(hero.Data().GetItemContainer(GameLogic::ItemContainer::Package)->ContainerSize, 4);
}

TEST(GameWindowFixtures, TheEventRecorderHearsBroadcastsWhileAlive)
{
    ResetEventBusForTests();
    {
        // The inner scope ends the recorder before the last broadcast. Were it still subscribed
        // then, the bus would call into a destroyed object.
        EventBusRecorder changed(MessageName::ItemPackageReceived);
        BroadcastIntEvent(MessageName::ItemPackageReceived, 0);
        BroadcastIntEvent(MessageName::ItemPackageReceived, 1);
        EXPECT_EQ(changed.calls, (std::vector<int>{0, 1}));
    }
    BroadcastIntEvent(MessageName::ItemPackageReceived, 2); // nobody listens any more
    ResetEventBusForTests();
}

TEST(GameWindowFixtures, TheClockPinsUtcAndZoneAndPutsThemBack)
{
    const char* before = std::getenv("TZ");
    // The value is copied because a later change of the environment may invalidate the pointer
    // getenv returned. An unset variable is compared as empty text.
    const std::string zoneBefore = before != nullptr ? before : "";
    {
        TestClock clock;
        clock.SetUtc(1700000000);
        EXPECT_EQ(Base::TimeStamp::SysTimeGetEx(), 1700000000);
        // In a POSIX zone text the sign is what must be added to local time to reach UTC, so -8
        // lies east of it and the offset is +28800 seconds.
        clock.SetZone("XYZ-8");
        EXPECT_EQ(Base::TimeStamp::LocalOffsetAt(1700000000), 8 * 3600);
        // The start is read and not taken as zero, so the check rests on the step of 0.25 s alone.
        const float start = clock.RealTime();
        clock.Advance(0.25f);
        EXPECT_FLOAT_EQ(VqGUI::Clock().RealTimeSinceStartup(), start + 0.25f);
        EXPECT_FLOAT_EQ(VqGUI::Clock().FrameDeltaTime(), 0.25f);
    }
    const char* after = std::getenv("TZ");
    EXPECT_EQ(after != nullptr ? after : "", zoneBefore);
}

TEST(GameWindowFixtures, ThePersistentFolderIsTheTestsOwnAndStartsEmpty)
{
    std::string path;
    {
        TempPersistentFolder folder;
        path = TempPersistentFolder::Path();
        // This has to stop the test: with an empty path the note would be written to the root of
        // the file system.
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.find("game-window-"), std::string::npos) << path;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is looked for.
        std::ofstream(path + "/note.txt") << "kept";
        EXPECT_TRUE(std::filesystem::exists(path + "/note.txt"));
    }
    TempPersistentFolder again;
    EXPECT_FALSE(std::filesystem::exists(TempPersistentFolder::Path() + "/note.txt"));
}

class BridgeRecorderTest : public LogicCpp::LogicTest
{
};

TEST_F(BridgeRecorderTest, EveryRequestIsRecordedWithItsFields)
{
    BridgeRecorder bridge;
    CppMsg::CppMsgMsgAction action;
    action.usAction = 9756;
    action.idUser = 77;
    Network::StructMsg::SendStructMsg(action, 1010);
    CppMsg::CppMsgItem item;
    item.id = 5;
    Network::StructMsg::SendStructMsg(item, 1009);
    // ids keeps the order of sending across message types, while Sent<T>() picks out the messages
    // of one type. That is why the item is at index 0 there although it was sent second.
    EXPECT_EQ(bridge.ids, (std::vector<int>{1010, 1009}));
    ASSERT_EQ(bridge.Sent<CppMsg::CppMsgMsgAction>().size(), 1u);
    EXPECT_EQ(bridge.Sent<CppMsg::CppMsgMsgAction>()[0]->usAction, 9756u);
    EXPECT_EQ(bridge.Sent<CppMsg::CppMsgMsgAction>()[0]->idUser, 77u);
    EXPECT_EQ(bridge.Sent<CppMsg::CppMsgItem>().at(0)->id, 5u);
}

TEST_F(BridgeRecorderTest, EveryPacketIsRecordedWithItsMessage)
{
    SendPacketRecorder packets;
    Network::NetWorkLogic connection(false, true, false);
    CppMsg::CppMsgStrInfo info;
    info.infos = {"a", "b"};
    connection.SendPacket(&info, 42);
    // A packet may carry no message. Its id is still recorded, but it adds no entry to the typed
    // list, which stays at one.
    connection.SendPacket(nullptr, 43);
    EXPECT_EQ(packets.ids, (std::vector<int>{42, 43}));
    ASSERT_EQ(packets.Sent<CppMsg::CppMsgStrInfo>().size(), 1u);
    EXPECT_EQ(packets.Sent<CppMsg::CppMsgStrInfo>()[0]->infos, (std::vector<std::string>{"a", "b"}));
}
} // namespace GameWindowFixtureTests
