// Items, the warehouse and item actions: handlers on decoded bridge messages, requests at the
// simulated game server.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace StructMsgTesting
{
namespace
{
using GameLogic::ItemContainer;
using Network::StructMsg::MsgItem;
using Network::StructMsg::MsgPackage;

// Drives item handling in two directions: item, warehouse and attribute messages go in through
// Deliver and are checked in the hero's containers, the recorded events and the tips, while
// outgoing requests are compared with the exact record expected at the simulated server. The
// helpers fill fixed amounts and times, so the expected numbers in the tests come from them. Many
// tests run a table of cases against one hero without resetting the items, so the order of rows
// and deliveries matters. Events and dialog lines are cleared between steps where exact lists are
// compared.
std::shared_ptr<CppMsg::CppMsgItemInfo> ItemInfo(uint32_t action, uint32_t id, uint32_t type, uint32_t position)
{
    auto msg = std::make_shared<CppMsg::CppMsgItemInfo>();
    msg->ucAction = action;
    msg->id = id;
    msg->dwType = type;
    msg->ucPosition = position;
    msg->usAmount = 5;
    msg->nData = 21;
    msg->dwAvailabeTime = 600;
    msg->unActiveTime = 2;
    msg->szBufs = {"Forged"};
    return msg;
}

// An entry of a warehouse list. Its available time of 99 is there to be ignored: the warehouse
// test expects 0 on the stored item, while the data value 8 has to arrive.
std::shared_ptr<CppMsg::CppMsgST_MsgPackageItemInfo> StoredItem(uint32_t id, uint32_t type)
{
    auto entry = std::make_shared<CppMsg::CppMsgST_MsgPackageItemInfo>();
    entry->idItem = id;
    entry->idItemType = type;
    entry->usAmount = 3;
    entry->nData = 8;
    entry->dwAvailabeTime = 99;
    return entry;
}

// Builds a warehouse message whose announced amount matches its list. The dwData of 40 becomes the
// open size of the storage on a full list, and type 10 is the one under which check-ins are
// accepted; the warehouse test passes 11 to see one ignored.
std::shared_ptr<CppMsg::CppMsgPackage> Package(uint32_t action, std::vector<std::pair<uint32_t, uint32_t>> items,
                                               uint32_t type = 10)
{
    auto msg = std::make_shared<CppMsg::CppMsgPackage>();
    msg->id = 1980;
    msg->ucAction = action;
    msg->ucType = type;
    msg->dwData = 40;
    msg->usItemAmount = static_cast<uint32_t>(items.size());
    for (const auto& [id, itemType] : items)
        msg->setItemInfo.push_back(StoredItem(id, itemType));
    return msg;
}

using ItemMsgTest = StructMsgTest;
} // namespace

// Position and type together decide where a new item goes. Position 55 shows it: kAnyPlaceType
// becomes equipment there, while kWornType is held nowhere. The events are compared exactly too,
// so an item that finds no place still has to raise its "92:0".
TEST_F(ItemMsgTest, NewItemsArePlacedByPosition)
{
    struct PlaceCase
    {
        uint32_t type;
        uint32_t position;
        uint32_t operType;
        // Where the item ends: a container type, -1 equipment at the position, -2 the
        // blood-soul item, -3 nowhere.
        int placedIn;
        std::vector<std::string> events;
    };
    // The ids are counted from 501 in row order, and the checks after the loop rely on it: 502 is
    // the plain item of the second row and 504 the creature of the fourth. New rows belong at the
    // end.
    const PlaceCase cases[] = {
        {kWornType, 9, 0, -1, {"97:2", "92:0"}},
        {kPlainType, 50, 0, ItemContainer::Package, {"92:0"}},
        {kEggType, 52, 0, ItemContainer::EggPackage, {"94:2,0"}},
        {kCreatureType, 53, 0, ItemContainer::PetPackage, {"93:0,0", "94:0,0"}},
        {kPlainType, 60, 0, -2, {"92:0"}},
        {kPlainType, 44, 0, -3, {"92:0"}},
        {kPlainType, 224, 0, -3, {"92:0"}},
        {kAnyPlaceType, 55, 0, -1, {"97:2", "92:0"}},
        {kWornType, 55, 0, -3, {"92:0"}},
        {kUnknownType, 50, 0, ItemContainer::Package, {"92:0"}},
    };
    uint32_t id = 500;
    for (const PlaceCase& c : cases)
    {
        ++id;
        recorder.events.clear();
        Deliver(1008, ItemInfo(1, id, c.type, c.position));
        const auto held = Hero().GetItem(id);
        const std::string label = std::to_string(c.type) + "@" + std::to_string(c.position);
        EXPECT_EQ(recorder.events, c.events) << label;
        if (c.placedIn >= 0)
        {
            // Looks in the expected container itself, since GetItem on the hero would not tell
            // where the item lies. It also stops the test before held is dereferenced.
            ASSERT_TRUE(Hero().GetContainer(c.placedIn)->GetItemById(id)) << label;
            EXPECT_EQ(held->TypeId(), c.type);
        }
        else if (c.placedIn == -1)
            ASSERT_TRUE(Hero().GetEquipment(static_cast<int>(c.position)) && held) << label;
        else if (c.placedIn == -2)
        {
            // The blood-soul item is kept apart from the containers, so its own getter is asked,
            // and the item also has to carry its flag.
            ASSERT_TRUE(Hero().GetBloodSoul()) << label;
            EXPECT_TRUE(Hero().GetBloodSoul()->IsBloodSould);
            EXPECT_EQ(Hero().GetBloodSoul()->Id(), id);
        }
        else
            EXPECT_FALSE(held) << label;
    }
    // The copy of an ordinary item: amounts, forge name, data, no available time for a new one.
    const auto plain = Hero().GetContainer(ItemContainer::Package)->GetItemById(502);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetAmount(), 5u);
    EXPECT_EQ(plain->GetItemForgeName(), "Forged");
    EXPECT_EQ(plain->Data, 21);
    // The message says 600, but a new item leaves the field at 0; only the update with action 3,
    // tested further down, takes it over.
    EXPECT_EQ(plain->AvailabeTime, 0u);
    // The active time arrives in minutes and is kept in seconds: 2 * 60 = 120.
    EXPECT_EQ(plain->ActiveSeconds, 120);
    EXPECT_EQ(plain->GetReqGod(), kPlainReqGod);
    // A creature takes its name but no amounts.
    const auto creature = Hero().GetItem(504);
    // The same text that names the forger on an ordinary item becomes the creature's name here,
    // and the amount of 5 is dropped.
    EXPECT_EQ(creature->MonsterName, "Forged");
    EXPECT_EQ(creature->GetAmount(), 0u);
}

TEST_F(ItemMsgTest, PositionFiftyWithOperTypeTwoOnlyRemoves)
{
    // The item is there beforehand, so an empty package afterwards proves both halves: the old one
    // was removed and the new one was not added.
    Give(7, kPlainType, ItemContainer::Package);
    auto msg = ItemInfo(1, 7, kPlainType, 50);
    msg->ucOperType = 2;
    Deliver(1008, msg);
    EXPECT_TRUE(Hero().GetContainer(ItemContainer::Package)->Items().empty());
    // Without the oper type the old item is replaced by the new one.
    Give(8, kPlainType, ItemContainer::Package);
    Deliver(1008, ItemInfo(1, 8, kPlainType, 50));
    EXPECT_EQ(Hero().GetItem(8)->GetAmount(), 5u);
    // One entry and not two: the old item with the same id has to leave before the new one is
    // added, or the id would be in the package twice.
    EXPECT_EQ(ItemIds(Hero().GetContainer(ItemContainer::Package)), std::vector<uint32_t>{8});
}

// Follows item 70 through a chain of updates, each starting from the type the one before left
// behind, so these deliveries cannot be reordered. The later parts use fresh ids for items that
// belong to somebody else or are only shown.
TEST_F(ItemMsgTest, UpdatesOtherPlayersAndPigeonItems)
{
    // An update of a missing item does nothing; a changed type re-creates the item first.
    Deliver(1008, ItemInfo(3, 70, kPlainType, 50));
    EXPECT_TRUE(recorder.events.empty());
    Give(70, kPlainType, ItemContainer::Package);
    Deliver(1008, ItemInfo(3, 70, kCreatureType, 50));
    EXPECT_EQ(Hero().GetItem(70)->TypeId(), kCreatureType);
    // The events follow the new type, not the container: the item was given to the ordinary
    // package, yet it now raises the creature's pair and no "92:0".
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"93:0,0", "94:0,0"}));
    recorder.events.clear();
    // A type the table lacks still makes the item, under the unknown-item name.
    Deliver(1008, ItemInfo(3, 70, kUnknownType, 50));
    EXPECT_EQ(Hero().GetItem(70)->TypeId(), kUnknownType);
    EXPECT_EQ(Hero().GetItem(70)->Row().szName.value_or(""), "T30179({0})");
    recorder.events.clear();
    Deliver(1008, ItemInfo(3, 70, kPlainType, 50));
    // An update does copy the available time, unlike the arrival of a new item.
    EXPECT_EQ(Hero().GetItem(70)->AvailabeTime, 600u);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"92:0"});

    // Another player's equipment, to the viewed player when there is one.
    recorder.events.clear();
    Deliver(1008, ItemInfo(4, 71, kPlainType, 50));
    Deliver(1008, ItemInfo(4, 72, kPlainType, 3));
    // Until now there was no viewed player to receive equipment. Item 73 comes after this line and
    // has to land on the dummy, not among the hero's own items.
    Hero().m_Dummy = std::make_unique<GameLogic::Dummy>();
    Deliver(1008, ItemInfo(4, 73, kPlainType, 3));
    // Three deliveries give two events, so one of them is passed over.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"97:2", "97:2"}));
    ASSERT_TRUE(Hero().m_Dummy->GetEquipment(3));
    EXPECT_EQ(Hero().m_Dummy->GetEquipment(3)->Id(), 73u);
    EXPECT_FALSE(Hero().GetItem(73));

    // A pigeon-link item opens its tip.
    Deliver(1008, ItemInfo(13, 74, kPlainType, 0));
    ASSERT_TRUE(Hero().GetPigeonItem());
    EXPECT_EQ(Hero().GetPigeonItem()->Id(), 74u);
    // Both sides have to be the same object: the tip shows the item the hero keeps, not a second
    // copy.
    EXPECT_EQ(dialogs.tipItem, Hero().GetPigeonItem());

    // Extended records are forwarded for actions 4 and 5 only.
    recorder.events.clear();
    // Runs one below and one above the accepted range, so both borders are checked; the event
    // carries the action as its argument.
    for (uint32_t action : {3u, 4u, 5u, 6u})
    {
        auto ex = std::make_shared<CppMsg::CppMsgItemInfoEx>();
        ex->ucAction = action;
        Deliver(1108, ex);
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"77:4", "77:5"}));
}

TEST_F(ItemMsgTest, ItemAttributes)
{
    // Builds an attribute message for one item, with the announced number always equal to the
    // length of the list.
    auto attrib = [](uint32_t id, std::vector<std::pair<uint32_t, uint32_t>> list)
    {
        auto msg = std::make_shared<CppMsg::CppMsgItemAttrib>();
        msg->idItem = id;
        msg->dwAttributeNum = static_cast<uint32_t>(list.size());
        for (const auto& [type, data] : list)
        {
            auto entry = std::make_shared<CppMsg::CppMsgST_ITEMATTRIB>();
            entry->ucAttributeType = type;
            entry->dwAttributeData = data;
            msg->setItemAttrib.push_back(entry);
        }
        return msg;
    };
    // Item 9 does not exist yet, so the attribute has nothing to act on and no event may follow.
    Deliver(2045, attrib(9, {{0, 1}}));
    EXPECT_TRUE(recorder.events.empty());
    const auto item = Give(9, kPlainType, ItemContainer::Package);
    // Some attributes serve two readings: type 0 sets amount and fidelity to 4, type 1 sets amount
    // limit and creature level to 6. The values are read through the pointer taken before the
    // delivery, so the item has to be changed in place and not replaced.
    Deliver(2045, attrib(9, {{0, 4}, {1, 6}, {2, 8}, {3, 10}, {4, 12}}));
    EXPECT_EQ(item->GetAmount(), 4u);
    EXPECT_EQ(item->GetMonsterFidelity(), 4u);
    EXPECT_EQ(item->GetAmountLimit(), 6u);
    EXPECT_EQ(item->GetMonsterLev(), 6u);
    EXPECT_EQ(item->WarGhostExp, 8u);
    EXPECT_EQ(item->MonopolyType, 12u);
    // One event for the whole message, although it carries five attributes.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"92:0"});
    recorder.events.clear();
    Give(10, kCreatureType, ItemContainer::PetPackage);
    // The same attribute on a creature changes it without the event an ordinary item raises.
    Deliver(2045, attrib(10, {{0, 4}}));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ItemMsgTest, Warehouse)
{
    ItemContainer& storage = *Hero().GetContainer(ItemContainer::Storage);
    // A leftover that the full list has to clear away; action 0 replaces the contents, while
    // action 3 below appends to them.
    storage.AddItem(std::make_shared<GameLogic::Item>());
    Deliver(1102, Package(0, {{1, kPlainType}, {2, kCreatureType}}));
    EXPECT_EQ(ItemIds(&storage), (std::vector<uint32_t>{1, 2}));
    // Taken from dwData of the message, not from the number of items in it.
    EXPECT_EQ(Hero().GetOpenPackageSize(ItemContainer::Storage), 40u);
    EXPECT_EQ(storage.GetItemById(2)->Data, 8);
    EXPECT_EQ(storage.GetItemById(1)->AvailabeTime, 0u);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"92:1"});

    // More of the list, with a type the table lacks: it is kept under the unknown-item name.
    recorder.events.clear();
    Deliver(1102, Package(3, {{3, kPlainType}, {4, kUnknownType}, {5, kPlainType}}));
    EXPECT_EQ(ItemIds(&storage), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(storage.GetItemById(4)->Row().szName.value_or(""), "T30179({0})");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"92:1"});
    recorder.events.clear();

    // Check in, check out (also of an id the warehouse lacks).
    Deliver(1102, Package(1, {{6, kPlainType}}));
    // Differs from the line before in the type, 11 instead of 10. Item 7 therefore does not show
    // up in the storage, and the two check-ins leave a single check-in tip.
    Deliver(1102, Package(1, {{7, kPlainType}}, 11));
    auto out = Package(2, {});
    out->idItem = 1;
    Deliver(1102, out);
    // The message object is reused with another id. Nothing is removed for 99, yet the event and
    // the check-out tip come all the same, which is why three of each are expected.
    out->idItem = 99;
    Deliver(1102, out);
    EXPECT_EQ(ItemIds(&storage), (std::vector<uint32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"92:0", "92:0", "92:0"}));
    EXPECT_EQ(dialogs.lines, (std::vector<std::string>{"tip:T30158({0})/2", "tip:T30159({0})/2", "tip:T30159({0})/2"}));

    // Action 14 adds only what the hero does not hold yet.
    recorder.events.clear();
    Give(8, kPlainType, ItemContainer::Package);
    // Item 8 lies in the hero's package and not in the storage, and is still skipped: the test for
    // held items looks beyond the warehouse. Only 9 is added.
    Deliver(1102, Package(14, {{8, kPlainType}, {9, kPlainType}}));
    EXPECT_EQ(ItemIds(&storage), (std::vector<uint32_t>{2, 3, 4, 5, 6, 9}));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"92:1"});
}

TEST_F(ItemMsgTest, ItemActions)
{
    struct ActionCase
    {
        uint32_t action, id, data, flag, target, used, upLev, expPercent;
        std::vector<std::string> events;
        std::vector<std::string> tips;
        // Optional: a row with nullptr is checked by its events and tips alone.
        std::function<void(StructMsgTest&)> check;
    };
    // The rows share items 1 and 2 and run in order, so the row that removes item 1 with action 3
    // comes last. With action 55, flag 1 writes the used count to GodMonsterFeedTimes and flag 2
    // to DemonMonsterFeedTimes. With action 104 the creature is named by the target, not by the
    // id: the second such row works with id 3, which nobody holds, whereas target 50 does nothing.
    const ActionCase cases[] = {
        {25, 1, 9, 0, 0, 0, 0, 0, {"92:0"}, {}, [](StructMsgTest&) { EXPECT_EQ(Hero().GetItem(1)->GetAmount(), 9u); }},
        {28, 2, 0, 0, 0, 0, 0, 0, {"93:7,0", "94:0,0"}, {"tip:T30088(Pet)/2"}, nullptr},
        {33, 2, 0, 0, 0, 0, 0, 0, {"93:7,0", "94:0,0"}, {"tip:T30088(Pet)/2"}, nullptr},
        {54,
         0,
         0,
         0,
         0,
         4,
         5,
         0,
         {"93:2,0", "94:0,0"},
         {},
         [](StructMsgTest&)
         {
             // This answer names no item, so the two numbers are kept in the pet manager instead
             // of on a creature.
             EXPECT_EQ(Game().GetPetMgr().m_idFeedingTimes, 4u);
             EXPECT_EQ(Game().GetPetMgr().m_usUpLevNum, 5u);
         }},
        {55,
         2,
         0,
         1,
         0,
         6,
         0,
         0,
         {"93:0,0", "94:0,0"},
         {"tip:T30086(Pet)/2"},
         [](StructMsgTest&) { EXPECT_EQ(Hero().GetItem(2)->GodMonsterFeedTimes, 6u); }},
        {55,
         2,
         0,
         2,
         0,
         7,
         0,
         0,
         {"93:0,0", "94:0,0"},
         {"tip:T30086(Pet)/2"},
         [](StructMsgTest&) { EXPECT_EQ(Hero().GetItem(2)->DemonMonsterFeedTimes, 7u); }},
        {62,
         0,
         0,
         0,
         2,
         1,
         2,
         3,
         {},
         {},
         [](StructMsgTest&)
         {
             const auto pet = Hero().GetItem(2);
             // Action 62 packs three counts into one message: the used times, the level number and
             // the experience field hold the ordinary, god and demon feed times, here 1, 2 and 3.
             EXPECT_EQ(
                 (std::vector<uint32_t>{pet->MonsterFeedTimes, pet->GodMonsterFeedTimes, pet->DemonMonsterFeedTimes}),
                 (std::vector<uint32_t>{1, 2, 3}));
         }},
        {104,
         1,
         0,
         0,
         2,
         8,
         1,
         0,
         {"93:0,0", "94:0,0"},
         {"tip:T30087(Pet)/2"},
         [](StructMsgTest&) { EXPECT_EQ(Hero().GetItem(2)->MonsterFeedTimes, 8u); }},
        {104,
         3,
         0,
         0,
         2,
         0,
         0,
         9,
         {"93:0,0", "94:0,0"},
         {"tip:T30086(Pet)/2"},
         [](StructMsgTest&) { EXPECT_EQ(Hero().GetItem(2)->DemonMonsterFeedTimes, 9u); }},
        // Missing items do nothing.
        {25, 50, 9, 0, 0, 0, 0, 0, {}, {}, nullptr},
        {104, 1, 0, 0, 50, 8, 1, 0, {}, {}, nullptr},
        {3, 50, 0, 0, 0, 0, 0, 0, {}, {}, nullptr},
        {3, 1, 0, 0, 0, 0, 0, 0, {"92:0", "94:2,0"}, {}, [](StructMsgTest&) { EXPECT_FALSE(Hero().GetItem(1)); }},
    };
    Give(1, kPlainType, ItemContainer::Package);
    // The name shows up inside the expected tips, as in "T30088(Pet)", so both have to change
    // together.
    Give(2, kCreatureType, ItemContainer::PetPackage)->MonsterName = "Pet";
    for (const ActionCase& c : cases)
    {
        // Both lists are cleared for each row, since the comparison below is exact and would
        // otherwise see what earlier rows left.
        recorder.events.clear();
        dialogs.lines.clear();
        auto msg = std::make_shared<CppMsg::CppMsgItem>();
        msg->usAction = c.action;
        msg->id = c.id;
        msg->dwData = c.data;
        msg->usFlag = c.flag;
        msg->idTarget = c.target;
        msg->u4UsedTimes = c.used;
        msg->u8UpLevNum = c.upLev;
        msg->u20ExpPrecent = c.expPercent;
        Deliver(1009, msg);
        EXPECT_EQ(recorder.events, c.events) << c.action;
        EXPECT_EQ(dialogs.lines, c.tips) << c.action;
        if (c.check)
            c.check(*this);
    }
}

TEST_F(ItemMsgTest, ItemsPushedAfterLoginArriveClassifiedNamedAndTimed)
{
    // Gives these texts three slots, so the arguments passed to them can be read from the result;
    // they have to be set before the deadline text is asked for.
    for (int id = 30313; id <= 30321; ++id)
        GameContent::Config::StrDefConfig::SetStr(id, "T" + std::to_string(id) + "({0},{1},{2})");
    using LogicCpp::RecordBuilder;
    // New items of the hero (action 1) at a position, with their monopoly flags and minutes.
    auto newItem = [](uint32_t id, uint32_t type, uint32_t position, uint32_t flag, uint32_t minutes)
    {
        // Lays the record out byte by byte as offset, width and value, so the items take the way
        // from the wire through decoding, which Deliver leaves out. The 1 at offset 16 is the
        // action.
        return RecordBytes(RecordBuilder(77)
                               .Put(0, 4, kUser)
                               .Put(4, 4, id)
                               .Put(8, 4, type)
                               .Put(12, 2, 1)
                               .Put(14, 2, 5)
                               .Put(16, 1, 1)
                               .Put(18, 1, position)
                               .Put(52, 4, flag)
                               .Put(68, 4, minutes));
    };
    // Filled before the session starts, because the simulated server sends these records after the
    // login.
    afterLogin = {{1008, newItem(601, kCreatureType, 53, 0, 0)},
                  {1008, newItem(602, kUnknownType, 50, 0, 0)},
                  {1008, newItem(603, kPlainType, 50, 0x20, 3)}};
    StartSession();
    Pump(4);
    const auto pet = Hero().GetContainer(ItemContainer::PetPackage)->GetItemById(601);
    ASSERT_TRUE(pet);
    EXPECT_TRUE(pet->IsPet());
    EXPECT_EQ(pet->GetSort(), GameLogic::ITEMSORT_OTHER);
    const auto unknown = Hero().GetContainer(ItemContainer::Package)->GetItemById(602);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->GetQualityName(true, true, true), "T30179({0})");
    const auto limited = Hero().GetContainer(ItemContainer::Package)->GetItemById(603);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->DeadLineStatus, GameLogic::ITEM_DEADLINE_COUNTDOWN);
    // Three minutes from the record become 3 * 60 = 180 seconds, and the text below splits them
    // into 0, 3 and 0.
    EXPECT_EQ(limited->DeadLineTimes, 180);
    EXPECT_NE(limited->GetDeadLineText().find("T30314(0,3,0)"), std::string::npos);
}

TEST_F(ItemMsgTest, RequestsReachTheServerAsTheirRecords)
{
    StartSession();
    Pump();
    ServerFrames();
    Give(1, kPlainType, ItemContainer::Package);
    Give(2, kCreatureType, ItemContainer::PetPackage);
    Give(3, kDemonCreatureType, ItemContainer::PetPackage);
    // The previous and next booth requests take no argument; the 12 in their expected records
    // comes from this slot.
    Hero().m_BoothData.currentSlot->SetID(12);

    using LogicCpp::RecordBuilder;
    // The parameters follow the record's layout, not the order of the calls tested.
    // CreateForUseItem(5, 6, 7, 8, 9) has to arrive as item(5, 6, 7, 9, 8), because the call takes
    // the target before the flag and the record stores the flag first.
    auto item = [](uint32_t id, uint32_t data, uint32_t action, uint32_t flag, uint32_t target)
    {
        return RecordBytes(
            RecordBuilder(24).Put(0, 4, id).Put(4, 4, data).Put(8, 2, action).Put(10, 2, flag).Put(12, 4, target));
    };
    auto package = [](uint32_t action, uint32_t itemId)
    { return RecordBytes(RecordBuilder(204).Put(0, 4, 1980).Put(4, 1, action).Put(5, 1, 10).Put(16, 4, itemId)); };
    // The feeding calls name the creature first and the item second, while the record has the item
    // as id and the creature as target: FeedTvrByGift(2, 1) becomes id 1, target 2. Creature 3 is
    // a demon, which sets the flag to 2. For the crystal, true sends data 0 and false sends 1.
    const std::vector<RequestCase> cases = {
        {"use", [] { MsgItem::CreateForUseItem(5, 6, 7, 8, 9); }, 1009, item(5, 6, 7, 9, 8)},
        {"evolve", [] { MsgItem::EvoluveTavrel(5, 6); }, 1009, item(5, 6, 28, 0, 0)},
        {"gift", [] { MsgItem::FeedTvrByGift(2, 1); }, 1009, item(1, 1, 103, 0, 2)},
        {"gift demon", [] { MsgItem::FeedTvrByGift(3, 1); }, 1009, item(1, 1, 103, 2, 3)},
        {"gift missing", [] { MsgItem::FeedTvrByGift(2, 40); }, 1009, ""},
        {"gift no creature", [] { MsgItem::FeedTvrByGift(40, 1); }, 1009, ""},
        {"emoney", [] { MsgItem::FeedTvrByEmoney(3, 50); }, 1009, item(1, 50, 101, 2, 3)},
        {"emoney missing", [] { MsgItem::FeedTvrByEmoney(40, 50); }, 1009, ""},
        {"ball", [] { MsgItem::FeedTvrByExpBall(2, 1); }, 1009, item(1, 1, 63, 0, 2)},
        {"ball missing", [] { MsgItem::FeedTvrByExpBall(40, 1); }, 1009, ""},
        {"crystal keep", [] { MsgItem::FeedTvrByCrystal(2, 1, true); }, 1009, item(1, 0, 54, 0, 2)},
        {"crystal", [] { MsgItem::FeedTvrByCrystal(2, 1, false); }, 1009, item(1, 1, 54, 0, 2)},
        {"crystal missing", [] { MsgItem::FeedTvrByCrystal(40, 1, false); }, 1009, ""},
        {"ball time", [] { MsgItem::ExpBallUseTime(2); }, 1009, item(0, 0, 62, 0, 2)},
        {"ball time missing", [] { MsgItem::ExpBallUseTime(40); }, 1009, ""},
        {"combine", [] { MsgItem::CombinItem(5, 6); }, 1009, item(5, 6, 8, 0, 0)},
        {"booth", [] { MsgItem::QueryRemoteBoothByNum(4, false); }, 1009, item(kUser, 4, 114, 0, 0)},
        {"booth alt", [] { MsgItem::QueryRemoteBoothByNum(4, true); }, 1009, item(kUser, 4, 118, 0, 0)},
        {"booth pre", [] { MsgItem::QueryRemotePreBooth(); }, 1009, item(kUser, 12, 148, 0, 0)},
        {"booth next", [] { MsgItem::QueryRemoteNextBooth(); }, 1009, item(kUser, 12, 115, 0, 0)},
        {"storage", [] { MsgPackage::QueryStoragePackage(); }, 1102, package(0, 0)},
        {"check in", [] { MsgPackage::CheckInItem(1); }, 1102, package(1, 1)},
        {"check out", [] { MsgPackage::CheckoutItem(1); }, 1102, package(2, 1)},
        {"open storage", [] { Hero().OpenStorage(); }, 1102, package(0, 0)},
        {"open held storage",
         []
         {
             // Has to stay behind the "open storage" row, which expects a query while nothing has
             // been put into the storage.
             Give(30, kPlainType, ItemContainer::Storage);
             Hero().OpenStorage();
         },
         1102, ""},
    };
    ExpectRequests(cases);
    // The missing gift was told to the user.
    ASSERT_EQ(dialogs.lines.size(), 2u);
    // rfind with position 0 tests only the start of the line, so the wording of the tip is left
    // open.
    EXPECT_EQ(dialogs.lines[1].rfind("tip:", 0), 0u);
    EXPECT_EQ(server->FramingErrors(), 0);
}
} // namespace StructMsgTesting
