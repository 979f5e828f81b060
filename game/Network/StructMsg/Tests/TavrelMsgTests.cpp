// Companion creatures: packages, storages, brood, attributes, booth creatures, counsellors and
// the creature requests at the simulated game server.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/Network/StructMsg/TavrelMsgs.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace StructMsgTesting
{
namespace
{
using GameLogic::ItemContainer;
using Network::StructMsg::MsgTavrelAttrib;
using Network::StructMsg::MsgTvrPackage;

// Builds one creature record whose fields mostly hold different numbers, so a copy into the wrong
// field shows up when the wolf is read back in PackageActionsByType.
std::shared_ptr<CppMsg::CppMsgTvrInfo_ST> Creature(uint32_t id, uint32_t type)
{
    auto entry = std::make_shared<CppMsg::CppMsgTvrInfo_ST>();
    entry->idItem = id;
    entry->idItemType = type;
    entry->usPhyAtkMax = 30;
    entry->ucLevel = 12;
    entry->usFidelity = 90;
    // 2^40 does not fit in 32 bits: a copy that narrowed the experience on the way would read back
    // as 0.
    entry->i64Exp = int64_t{1} << 40;
    // Each byte differs, so the test can tell which part is kept: only the top byte survives, as
    // 0x12000000 in MonopolyType.
    entry->dwSpecialFlag = 0x12345678u;
    entry->usCinnabar = 3;
    entry->ucPanacea = 4;
    entry->ucGod = 1;
    entry->szName = "Wolf";
    return entry;
}

// The announced size is passed apart from the ids, so a case can make the two disagree and show
// that the handler goes by the size.
std::shared_ptr<CppMsg::CppMsgTvrPackage> TvrPackage(uint32_t action, uint32_t type, std::vector<uint32_t> ids,
                                                     uint32_t size)
{
    auto msg = std::make_shared<CppMsg::CppMsgTvrPackage>();
    msg->id = 600;
    msg->ucAction = action;
    msg->ucType = type;
    msg->usSize = size;
    msg->dwData = 24;
    // The first listed id doubles as the record's own item id, so a check-out case names the same
    // creature in both places.
    msg->idItem = ids.empty() ? 0 : ids[0];
    for (uint32_t id : ids)
        msg->setTvrInfo.push_back(Creature(id, kCreatureType));
    return msg;
}

// Builds an attribute message with a count that matches its list. The kind goes into idUser and
// selects where the creature is looked up: in these tests 1 reaches the pet package and 14 the
// booths.
std::shared_ptr<CppMsg::CppMsgTavrelAttrib> TvrAttribs(uint32_t kind, uint32_t id,
                                                       std::vector<std::pair<uint32_t, uint32_t>> list)
{
    auto msg = std::make_shared<CppMsg::CppMsgTavrelAttrib>();
    msg->idUser = kind;
    msg->idTavrel = id;
    msg->dwAttributeNum = static_cast<uint32_t>(list.size());
    for (const auto& [type, data] : list)
    {
        auto entry = std::make_shared<CppMsg::CppMsgST_TavrelAttribInfo>();
        entry->dwType = type;
        entry->dwData = data;
        msg->setTavrelAttrib.push_back(entry);
    }
    return msg;
}

using TavrelMsgTest = StructMsgTest;
} // namespace

// Runs one chain of package messages against the same hero. Type 70 fills the brood, while types
// 50, 110 and 138 work on the storage, so each case checks both containers to show that the other
// one stayed as it was.
TEST_F(TavrelMsgTest, PackageActionsByType)
{
    struct PackageCase
    {
        const char* name;
        uint32_t action, type;
        std::vector<uint32_t> ids;
        // Limits how many listed creatures count: ids {3, 4} with size 1 add only 3, and a
        // check-in or check-out with size 0 changes nothing and raises no event.
        uint32_t size;
        // The complete contents expected after the case, not the change it makes. Inserting or
        // moving a case therefore means recomputing the lists of the cases behind it.
        std::vector<uint32_t> brood, storage;
        std::vector<std::string> events;
    };
    // Each case starts from the state the one before left.
    const PackageCase cases[] = {
        {"brood list", 0, 70, {1, 2}, 2, {1, 2}, {}, {"94:2,0"}},
        {"brood list, empty", 0, 70, {}, 0, {1, 2}, {}, {"94:2,0"}},
        {"brood more, size cut", 3, 70, {3, 4}, 1, {1, 2, 3}, {}, {"94:2,0"}},
        {"storage list", 0, 50, {5, 6}, 2, {1, 2, 3}, {5, 6}, {"94:0,0", "94:0,0"}},
        {"storage more", 3, 110, {7}, 1, {1, 2, 3}, {5, 6, 7}, {"94:0,0"}},
        {"storage check in", 1, 50, {8}, 1, {1, 2, 3}, {5, 6, 7, 8}, {"94:0,0"}},
        {"check in without size", 1, 50, {9}, 0, {1, 2, 3}, {5, 6, 7, 8}, {}},
        {"brood check in", 1, 70, {10}, 1, {1, 2, 3, 10}, {5, 6, 7, 8}, {"94:2,0"}},
        {"storage check out", 2, 50, {5}, 1, {1, 2, 3, 10}, {6, 7, 8}, {"94:0,0", "94:0,0"}},
        {"removal-only storage", 2, 138, {6}, 1, {1, 2, 3, 10}, {7, 8}, {"94:0,0", "94:0,0"}},
        {"brood check out", 2, 70, {1}, 1, {2, 3, 10}, {7, 8}, {"94:2,0"}},
        {"check out without size", 2, 70, {2}, 0, {2, 3, 10}, {7, 8}, {}},
        {"138 lists nothing", 0, 138, {11}, 1, {2, 3, 10}, {7, 8}, {}},
        {"size", 7, 110, {}, 0, {2, 3, 10}, {7, 8}, {}},
        {"other action", 5, 50, {12}, 1, {2, 3, 10}, {7, 8}, {}},
    };
    for (const PackageCase& c : cases)
    {
        // Only the events of this case may be compared; the containers, in contrast, are
        // deliberately not reset.
        recorder.events.clear();
        Deliver(1117, TvrPackage(c.action, c.type, c.ids, c.size));
        EXPECT_EQ(ItemIds(Hero().GetContainer(ItemContainer::TvrBrood)), c.brood) << c.name;
        // Storages are kept by id, and 600 is the id that TvrPackage writes into its messages.
        EXPECT_EQ(ItemIds(Hero().GetTvrItemContainer(600)), c.storage) << c.name;
        EXPECT_EQ(recorder.events, c.events) << c.name;
    }
    // 24 is the dwData that TvrPackage puts into its messages.
    EXPECT_EQ(Hero().GetOpenPackageSize(ItemContainer::TvrStorage), 24u);

    // The creature record copy.
    const auto wolf = Hero().GetTvrItemContainer(600)->GetItemById(7);
    // Creature 7 came in through "storage more" and no later case takes it out, so it can be used
    // to compare the whole record.
    EXPECT_EQ(wolf->MonsterName, "Wolf");
    EXPECT_EQ(wolf->GetMonsterMaxAtk(), 30u);
    EXPECT_EQ(wolf->GetMonsterLev(), 12u);
    EXPECT_EQ(wolf->GetMonsterFidelity(), 90u);
    EXPECT_EQ(wolf->GetMonsterExp(), int64_t{1} << 40);
    EXPECT_EQ(wolf->MonopolyType, 0x12000000u);
    EXPECT_EQ(wolf->NeiDanLev, 3u);
    EXPECT_EQ(wolf->LianDanLev, 4u);
    EXPECT_TRUE(wolf->IsGodMonster);

    // A pigeon-link creature: its tip, no monopoly type; an empty list does nothing.
    Deliver(1117, TvrPackage(13, 0, {}, 0));
    EXPECT_FALSE(Hero().GetPigeonItem());
    Deliver(1117, TvrPackage(13, 0, {20}, 1));
    // Stops the test here when the item is missing, since the next checks dereference it.
    ASSERT_TRUE(Hero().GetPigeonItem());
    EXPECT_EQ(Hero().GetPigeonItem()->MonopolyType, 0u);
    // The tip has to show the very item the hero holds, not a second one built from the same
    // record.
    EXPECT_EQ(dialogs.tipItem, Hero().GetPigeonItem());
}

// Sends one attribute per message and reads it back through the matching getter or field, so a
// type wired to the wrong member fails in its own row, with the type printed.
TEST_F(TavrelMsgTest, AttributeTable)
{
    struct AttribCase
    {
        uint32_t type;
        // Widened to uint64_t so that members of different widths fit into one table.
        std::function<uint64_t(const GameLogic::Item&)> read;
    };
    // Type 85 is the odd one out: its value ends up on the hero, as DetoryTime, so its reader
    // ignores the creature.
    const AttribCase cases[] = {
        {0, [](const GameLogic::Item& i) { return i.GetMonsterMaxAtk(); }},
        {1, [](const GameLogic::Item& i) { return i.GetMonsterMinAtk(); }},
        {2, [](const GameLogic::Item& i) { return i.GetMonsterMagicMaxAtk(); }},
        {3, [](const GameLogic::Item& i) { return i.MonsterMagicMinAtk; }},
        {4, [](const GameLogic::Item& i) { return i.GetMonsterDef(); }},
        {5, [](const GameLogic::Item& i) { return i.GetMonsterMagicDef(); }},
        {6, [](const GameLogic::Item& i) { return i.MonsterLife; }},
        {7, [](const GameLogic::Item& i) { return i.MonsterMaxLife; }},
        {8, [](const GameLogic::Item& i) { return i.GetMonsterFidelity(); }},
        {10, [](const GameLogic::Item& i) { return i.GetMonsterLev(); }},
        {13, [](const GameLogic::Item& i) { return i.GetMonsterLuck(); }},
        {14, [](const GameLogic::Item& i) { return i.GetMonsterTalent1(); }},
        {15, [](const GameLogic::Item& i) { return i.GetMonsterTalent2(); }},
        {16, [](const GameLogic::Item& i) { return i.GetMonsterTalent3(); }},
        {17, [](const GameLogic::Item& i) { return i.MonsterTalent4; }},
        {18, [](const GameLogic::Item& i) { return i.MonsterTalent5; }},
        {19, [](const GameLogic::Item& i) { return i.MonsterAbleMask; }},
        {20, [](const GameLogic::Item& i) { return i.GetMonsterRebornTimes(); }},
        {22, [](const GameLogic::Item& i) { return i.MonsterCard; }},
        {23, [](const GameLogic::Item& i) { return i.ExpType; }},
        {24, [](const GameLogic::Item& i) { return i.GetMonsterQualityLev(); }},
        {25, [](const GameLogic::Item& i) { return i.InitPhy; }},
        {26, [](const GameLogic::Item& i) { return i.InitMagic; }},
        {27, [](const GameLogic::Item& i) { return i.InitDef; }},
        {28, [](const GameLogic::Item& i) { return i.InitLife; }},
        {50, [](const GameLogic::Item& i) { return i.MonsterSpecialFlag; }},
        {54, [](const GameLogic::Item& i) { return i.MonsterAddReborTimes; }},
        {61, [](const GameLogic::Item& i) { return i.GetGodMonsterLevel(); }},
        {63, [](const GameLogic::Item& i) { return i.GodExpType; }},
        {64, [](const GameLogic::Item& i) { return i.GetSecKill(); }},
        {65, [](const GameLogic::Item& i) { return i.GetSagacity(); }},
        {66, [](const GameLogic::Item& i) { return i.GetWisdom(); }},
        {71, [](const GameLogic::Item& i) { return i.GodRank; }},
        {72, [](const GameLogic::Item& i) { return i.GodRankSoul; }},
        {73, [](const GameLogic::Item& i) { return i.MonsterSpecialFlag2; }},
        {81, [](const GameLogic::Item& i) { return i.MonsterStudyFlag; }},
        {85, [](const GameLogic::Item&) { return uint64_t{Hero().DetoryTime}; }},
    };
    const auto pet = Give(1, kCreatureType, ItemContainer::PetPackage);
    // Raised before each send, so the first row uses 201 and no two rows share a value: a number
    // left by an earlier row cannot satisfy a later one. The 37 rows end at 237, which still fits
    // in one byte.
    uint32_t value = 200;
    for (const AttribCase& c : cases)
    {
        recorder.events.clear();
        Deliver(2037, TvrAttribs(1, 1, {{c.type, ++value}}));
        EXPECT_EQ(c.read(*pet), value) << c.type;
        // Each attribute message raises this pair once, whichever type it carries.
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"93:0,0", "94:0,0"})) << c.type;
    }
    // The experience's two halves; ignored types; a missing creature.
    Deliver(2037, TvrAttribs(1, 1, {{9, 5}, {55, 2}, {62, 1}, {84, 1}, {11, 77}, {21, 77}, {30, 77}, {98, 77}}));
    // Type 9 carries the low 32 bits and type 55 the high ones: 2 * 4294967296 + 5 = 8589934597.
    EXPECT_EQ(pet->GetMonsterExp(), (int64_t{2} << 32) | 5);
    EXPECT_TRUE(pet->IsGodMonster);
    EXPECT_TRUE(pet->IsSouldMainPet);
    recorder.events.clear();
    // Kind 1 with an id that no pet has, then kind 2 with an id that a pet does have: neither may
    // raise an event or touch the pet.
    Deliver(2037, TvrAttribs(1, 40, {{0, 1}}));
    Deliver(2037, TvrAttribs(2, 1, {{0, 1}}));
    EXPECT_TRUE(recorder.events.empty());
    // Still the value from the first table row, so the two messages carrying 1 for type 0 did not
    // get through.
    EXPECT_EQ(pet->GetMonsterMaxAtk(), 201u);
}

// Attributes 12 and 97 can both change a creature's type. A second attribute follows in each list
// to show that the rest is still applied after the change, or after a change that was turned down.
TEST_F(TavrelMsgTest, TypeChanges)
{
    using GameContent::Config::ItemTypeConfig;
    // Registers the types that the cases start from or change to. This has to happen before the
    // creatures are made, and kUnknownType is left out on purpose.
    for (uint32_t type : {101456u, 106456u, 1077456u, 1079456u, 555u})
        ItemTypeConfig::Add(type, 0, 1);
    struct ChangeCase
    {
        uint32_t from;
        std::vector<std::pair<uint32_t, uint32_t>> list;
        uint32_t to;
        // The type before the change, recorded only when attribute 97 really changes it. It stays
        // 0 after attribute 12, and also when 97 carries 0 or the type the creature already has.
        uint32_t orgType;
        uint32_t luck; // attribute 13, set after the change when the list goes on
    };
    // Attribute 12 acts here on the value 5 and not on 4, and its result depends on the starting
    // type: 101456 becomes 1079456, while 106456 stays as it is.
    const ChangeCase cases[] = {
        {kCreatureType, {{12, 5}, {13, 1}}, 1077456, 0, 1},
        {101456, {{12, 5}, {13, 1}}, 1079456, 0, 1},
        {106456, {{12, 5}, {13, 1}}, 106456, 0, 1},
        {kCreatureType, {{12, 4}, {13, 1}}, kCreatureType, 0, 1},
        {kCreatureType, {{97, 555}, {13, 1}}, 555, kCreatureType, 1},
        {kCreatureType, {{97, kCreatureType}, {13, 1}}, kCreatureType, 0, 1},
        {kCreatureType, {{97, 0}, {13, 1}}, kCreatureType, 0, 1},
        // A change to a type the table lacks still changes it (the item takes the unknown name).
        {kCreatureType, {{97, kUnknownType}, {13, 1}}, kUnknownType, kCreatureType, 1},
    };
    // Each case gets a creature of its own, from id 11 on, so no type or OrgItemType carries over.
    uint32_t id = 10;
    for (const ChangeCase& c : cases)
    {
        const auto pet = Give(++id, c.from, ItemContainer::PetPackage);
        Deliver(2037, TvrAttribs(1, id, c.list));
        // The pointer was taken before the message, so this also shows that the creature is
        // changed in place and not swapped for a new item.
        EXPECT_EQ(pet->TypeId(), c.to) << c.from;
        EXPECT_EQ(pet->Id(), id);
        EXPECT_EQ(pet->OrgItemType, c.orgType) << c.from;
        EXPECT_EQ(pet->GetMonsterLuck(), c.luck) << c.from;
    }
}

// Covers two separate paths: attributes of kind 14, which look for the creature in the hero's
// booths, and the counsellor list of message 1040.
TEST_F(TavrelMsgTest, BoothCreaturesAndCounsellors)
{
    // Puts a creature into one of the three booth slots: 0 is the current one, 1 the next and
    // anything else the previous. The slot gets booth id index + 1, so the two calls below use the
    // ids 1 and 3.
    auto inBooth = [](size_t booth, uint32_t id)
    {
        auto pet = std::make_shared<GameLogic::Item>();
        pet->Create(id, kCreatureType);
        GameLogic::Market::BoothData& booths = Hero().m_BoothData;
        GameLogic::Market::Booth& slot = booth == 0 ? *booths.currentSlot : booth == 1 ? *booths.nextSlot : *booths.previousSlot;
        slot.SetID(static_cast<uint32_t>(booth) + 1);
        slot.AddItem(pet);
        return pet;
    };
    const auto first = inBooth(0, 5);
    const auto third = inBooth(2, 6);
    Deliver(2037, TvrAttribs(14, 5, {{0, 11}}));
    Deliver(2037, TvrAttribs(14, 6, {{0, 12}}));
    // Creature 7 is in no booth. Nothing is changed, yet an event is still raised.
    Deliver(2037, TvrAttribs(14, 7, {{0, 13}}));
    EXPECT_EQ(first->GetMonsterMaxAtk(), 11u);
    EXPECT_EQ(third->GetMonsterMaxAtk(), 12u);
    // Only the hit in the current slot gives 79:1. The creature in the previous slot is updated
    // just the same but reports 0, as does the missing one.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"79:1", "79:0", "79:0"}));

    auto official = std::make_shared<CppMsg::CppMsgOfficialTvr>();
    official->usType = 4;
    official->usAmount = 3; // beyond the list: stops at its end
    for (uint32_t i = 1; i <= 2; ++i)
    {
        auto entry = std::make_shared<CppMsg::CppMsgST_MsgPackageTvrInfo>();
        entry->idTavrel = i;
        entry->idItemType = 100 + i;
        // Negative so that a copy through an unsigned or narrower field would be noticed.
        entry->nType = -static_cast<int32_t>(i);
        official->setItemInfo.push_back(entry);
    }
    Deliver(1040, official);
    // The same two entries go out once as type 4 and once as type 3. Two counsellors must remain
    // after both, so the second delivery neither doubles the list nor empties it.
    official->usType = 3;
    Deliver(1040, official);
    const auto& counsellors = Hero().m_TavrelData.Counsellors();
    // Guards the index 1 used below.
    ASSERT_EQ(counsellors.size(), 2u);
    EXPECT_EQ(counsellors[1]->idTavrel, 2u);
    EXPECT_EQ(counsellors[1]->idItemType, 102u);
    EXPECT_EQ(counsellors[1]->nType, -2);
}

// Calls the request functions of the client and compares the bytes that arrive at the server with
// records built by hand, so a shifted field offset is caught even if sender and reader agree with
// each other.
TEST_F(TavrelMsgTest, RequestsReachTheServerAsTheirRecords)
{
    StartSession();
    Pump();
    // Takes away the frames that starting the session produced; otherwise they would be mixed up
    // with those of the first request.
    ServerFrames();
    const auto pet = Give(2, kCreatureType, ItemContainer::PetPackage);
    // Put in the brood only so that the check after the requests can see it disappear.
    Give(9, kCreatureType, ItemContainer::TvrBrood);
    // Makes creature 3 the one that storage 600 holds. Creature 2 stays in the pet package and so
    // cannot be checked out of the storage.
    Hero().AddTvrItemToStorage(Give(3, kCreatureType, ItemContainer::PetPackage), 600);
    auto studying = std::make_shared<GameLogic::Item>();
    studying->Create(4, kCreatureType);
    // Together with the study flag this makes the creature count as studying, which CheckInItem
    // turns down with kCheckInStudying.
    studying->MonsterSpecialFlag2 = 3;
    studying->MonsterStudyFlag = 1;
    auto mainSoul = std::make_shared<GameLogic::Item>();
    mainSoul->Create(5, kCreatureType);
    mainSoul->IsSouldMainPet = true;

    using LogicCpp::RecordBuilder;
    // Offsets in the 184-byte package record: id at 0, action at 8, type at 9, item at 14.
    // Checking in pet 2 to storage 600 thus gives action 1, type 50, id 600 and item 2.
    auto tvr = [](uint32_t action, uint32_t type, uint32_t id, uint32_t item)
    { return RecordBytes(RecordBuilder(184).Put(0, 4, id).Put(8, 1, action).Put(9, 1, type).Put(14, 4, item)); };
    // The length of this record varies: the texts start at offset 12 and the size is worked out
    // from them.
    auto query = [](uint32_t action, uint32_t id, std::vector<std::string> texts)
    {
        return RecordBytes(RecordBuilder(StringsRecordSize(12, texts, 3))
                               .Put(4, 4, id)
                               .Put(8, 1, action)
                               .Put(10, 2, 13)
                               .Strings(12, texts));
    };
    int result = -1;
    // The pigeon item request sends its texts in the opposite order to its arguments: ("one",
    // "two") travels as "two", "one".
    const std::vector<RequestCase> cases = {
        {"list", [] { MsgTvrPackage::SendQueryList(600, 50); }, 1117, tvr(0, 50, 600, 0)},
        {"brood", [] { MsgTvrPackage::QueryTvrBrood(70, 9); }, 1117, tvr(0, 70, 9, 0)},
        {"check in", [&] { result = MsgTvrPackage::CheckInItem(*pet, 50, 600); }, 1117, tvr(1, 50, 600, 2)},
        {"check in studying", [&] { result = MsgTvrPackage::CheckInItem(*studying, 50, 600); }, 1117, ""},
        {"check out", [] { MsgTvrPackage::CheckOutItem(3, 110, 600); }, 1117, tvr(2, 110, 600, 3)},
        {"check out not stored", [] { MsgTvrPackage::CheckOutItem(2, 50, 600); }, 1117, ""},
        {"check out other type", [] { MsgTvrPackage::CheckOutItem(3, 70, 600); }, 1117, ""},
        {"open brood", [] { Hero().OpenTvrBrood(false); }, 1117, tvr(0, 70, kUser, 0)},
        {"tvr in", [] { MsgTvrPackage::CheckInTvrItem(70, 9, 8); }, 1117, tvr(1, 70, 9, 8)},
        {"tvr out", [] { MsgTvrPackage::CheckOutTvrItem(70, 9, 8); }, 1117, tvr(2, 70, 9, 8)},
        {"pigeon item", [] { Network::StructMsg::MsgQueryInfo::SendMsgQueryPigeonItemInfo(31, "one", "two"); }, 1041,
         query(2, 31, {"two", "one"})},
        {"pigeon creature", [] { Network::StructMsg::MsgQueryInfo::SendMsgQueryPigeonMonsterInfo(32, "one", ""); },
         1041, query(1, 32, {"one"})},
    };
    ExpectRequests(cases);
    // Creature 9 has to be gone although no reply was delivered: the old contents are dropped with
    // the request, not when the new list comes.
    EXPECT_TRUE(Hero().GetContainer(ItemContainer::TvrBrood)->Items().empty());
    EXPECT_EQ(MsgTvrPackage::CheckInItem(*studying, 50, 600), MsgTvrPackage::kCheckInStudying);
    // Being the main soul pet does not block a check-in by itself; the same creature is refused
    // below once DetoryTime is set.
    EXPECT_EQ(MsgTvrPackage::CheckInItem(*mainSoul, 50, 600), MsgTvrPackage::kCheckInSent);
    // The check-in just above did send a frame. It must be taken out here, or the emptiness check
    // below would see it.
    ServerFrames();
    Hero().DetoryTime = 5;
    EXPECT_EQ(MsgTvrPackage::CheckInItem(*mainSoul, 50, 600), MsgTvrPackage::kCheckInMainSoulDestroying);
    EXPECT_TRUE(ServerFrames().empty());
    EXPECT_EQ(server->FramingErrors(), 0);
}
} // namespace StructMsgTesting
