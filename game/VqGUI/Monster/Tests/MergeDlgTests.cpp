// The pet merge dialog and its feeding half: choosing the main and sub pets, the result query,
// the luck widget, batch evolution, the merge notices, and every way a pet is fed.
#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/PetMgr.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Monster/MonsterMergeDlg.h"
#include "game/VqGUI/Monster/Tests/PetWindowFixture.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/Toggle.h"

#include <sstream>

namespace MergeDlgTests
{
using namespace PetWindowTesting;
using GameLogic::ItemContainer;
using OrvaneEngine::UI::Button;
using OrvaneEngine::UI::GridLayoutGroup;
using OrvaneEngine::UI::Text;
using VqGUI::Monster::LuckItem;
using VqGUI::Monster::MonsterMergeDlg;
using VqGUI::Monster::PetItemGrid;
using Event = PetItemGrid::ePetItemEvenType;
using Result = VqGUI::CommonDlg::EnumCommonDlgResult;
namespace Merge = GameLogic::MonsterMergeDlg;

constexpr uint32_t kUser = 4242;
// Two pets of one line (the tens of the type id) can be merged.
constexpr uint32_t kLineType = 1074560;
// The seven item bases lie 100 apart and SetUp maps a category from each base to base + 9, for
// example 500100 to 500109, so the ranges can't overlap.
constexpr uint32_t kCrystalType = 500100, kCrystalGiftType = 500200, kBallType = 500300, kBallGiftType = 500400,
                   kSpecialBallType = 500500, kSpecialGiftType = 500600, kLuckType = 500700;

// Fixture for the merge and feeding tests. A test fills the hero's packages, gets a wired dialog
// from Dialog(), and drives it through ChildCallBack, FlushNetwork or the button handlers. Results
// are read back in three ways: the recorded dialog lines, the messages returned by Sent, and the
// dialog's own fields. No server answers here, so a test plays that part itself by writing to
// Pets() and calling FlushNetwork with a kind and a value.
class MergeDlgTest : public PetWindowTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because the lines below already use the hero, the item table and the
        // string table.
        PetWindowTest::SetUp();
        hero->Data().SetHeroUserId(kUser);
        hero->Level(60).Capacity(ItemContainer::Package, 20);
        table->Category(GameLogic::Item::kCategoryExpCrystal, kCrystalType, kCrystalType + 9);
        table->Category(GameLogic::Item::kCategoryExpCrystalGift, kCrystalGiftType, kCrystalGiftType + 9);
        table->Category(GameLogic::Item::kCategoryExpBall, kBallType, kBallType + 9);
        table->Category(GameLogic::Item::kCategoryExpBallGift, kBallGiftType, kBallGiftType + 9);
        table->Category(GameLogic::Item::kCategorySpecialExpBall, kSpecialBallType, kSpecialBallType + 9);
        table->Category(GameLogic::Item::kCategorySpecialExpBallGift, kSpecialGiftType, kSpecialGiftType + 9);
        table->Category(GameLogic::Item::kCategoryRebuildLuckGrass, kLuckType, kLuckType + 9);
        // In each pair the first number is a text id and the second the count of arguments it
        // takes. It has to agree with the T() calls in the tests: 30151 is expanded with two
        // names, 30064 with none.
        strings->Set({{30112, 0}, {30113, 0}, {30151, 2}, {30104, 1}, {30105, 1}, {30106, 1}, {30107, 1}, {30108, 1}})
            .Set({{30137, 2}, {30138, 1}, {30648, 1}, {30063, 1}, {30064, 0}, {30065, 2}, {30068, 1}, {30069, 1}})
            .Set({{30127, 0}, {30128, 0}, {30129, 0}, {30130, 0}, {30131, 0}, {30132, 0}, {30133, 0}})
            .Set({{30601, 0}, {30602, 2}, {30603, 0}, {30604, 0}, {30605, 0}, {30606, 2}, {30609, 1}, {30651, 0}})
            .Set({{30610, 2}, {30611, 2}, {30612, 3}, {30613, 3}, {30089, 0}, {30090, 0}});
        // The names in this tree are the keys that Dialog() and the tests look up through Get,
        // Rect, Shown, TextOf and Handle, so renaming a node means changing those strings too.
        Build("Merge: size=700x1000\n"
              "  View: size=600x600\n"
              "    Grid: GridLayoutGroup size=600x0\n"
              "  MainKind: Toggle\n"
              "  GodKind: Toggle\n"
              "  PetKind: Toggle\n"
              "  Luck: Image\n"
              "    LuckCount: Text\n"
              "    LuckOn: Image\n"
              "    LuckOff: Image\n"
              "  MergeButton: Image Button\n"
              "  Evo1: Image Button\n"
              "  Evo2: Image Button\n"
              "  Title: Text\n"
              "  Result: Text\n"
              "  SubQuality: Text\n");
    }
    // Builds the luck widget and the dialog on the tree from SetUp and initialises the dialog.
    // Pets and the blood-soul item that should be in the first list must be given to the hero
    // before this call.
    MonsterMergeDlg& Dialog()
    {
        // Attached before the dialog, whose luckItem field takes this object's address.
        LuckItem& luck = AttachGame<LuckItem>("Luck",
                                              [&](LuckItem& l)
                                              {
                                                  l.countText = &Get<Text>("LuckCount");
                                                  l.checkedMark = &Get<OrvaneEngine::UI::Image>("LuckOn");
                                                  l.uncheckedMark = &Get<OrvaneEngine::UI::Image>("LuckOff");
                                              });
        MonsterMergeDlg& dialog =
            AttachGame<MonsterMergeDlg>("Merge",
                                        [&](MonsterMergeDlg& d)
                                        {
                                            d.scrollView = OrvaneEngine::UI::StoreRect(Rect("View"));
                                            d.grid = &Get<GridLayoutGroup>("Grid");
                                            d.luckItem = &luck;
                                            d.mainToggle = &Get<OrvaneEngine::UI::Toggle>("MainKind");
                                            d.godToggle = &Get<OrvaneEngine::UI::Toggle>("GodKind");
                                            d.petToggle = &Get<OrvaneEngine::UI::Toggle>("PetKind");
                                            d.mergeButton = &Get<Button>("MergeButton");
                                            d.evoBatchButton = &Get<Button>("Evo1");
                                            d.evo2BatchButton = &Get<Button>("Evo2");
                                            d.titleText = &Get<Text>("Title");
                                            d.resultText = &Get<Text>("Result");
                                            d.subQualityText = &Get<Text>("SubQuality");
                                        });
        // Init comes after the widget fields are set. Tests read the cells and the evolution lists
        // straight after Dialog() returns, with no further refresh.
        dialog.Init(nullptr, false);
        return dialog;
    }
    // The manager is reached through the GameManager singleton, so the values a test stores here
    // are the ones the dialog finds when FlushNetwork runs.
    static GameLogic::PetMgr& Pets() { return Singleton<GameLogic::GameManager>::Instance()->GetPetMgr(); }
    // Makes a living pet, named after its id, and puts it in the pet package. Callers go on to
    // change the returned item, for instance setting MonsterLife to 0 for a dead pet, which relies
    // on the package holding this same object and not a copy.
    std::shared_ptr<GameLogic::Item> LinePet(uint32_t id, uint32_t level, uint32_t quality, uint32_t type = kLineType)
    {
        auto pet = ItemBuilder(type).Name("Pet" + std::to_string(id)).Pet(level, quality).Life(10, 10).Make(id);
        hero->Put(ItemContainer::PetPackage, pet);
        return pet;
    }
    // Puts an item in the ordinary package. The data argument matters to the feeding scans: a
    // crystal with 0 is passed over, and a special ball counts from 1000000 on.
    std::shared_ptr<GameLogic::Item> Carry(uint32_t type, uint32_t id, const std::string& name, int32_t data = 0)
    {
        auto item = ItemBuilder(type).Name(name).Set([data](GameLogic::Item& i) { i.Data = data; }).Make(id);
        hero->Put(ItemContainer::Package, item);
        return item;
    }
    // Three strong pets of another line, so that the pets under test are not among the best.
    void StrongPets()
    {
        // Type 1074990 has the tens 107499, while kLineType has 107456, so these three can't pair
        // with the pets under test. Ids from 91 keep clear of the small ids the tests use.
        for (uint32_t id = 91; id <= 93; ++id)
            LinePet(id, 80, 5000, 1074990);
    }
    // Gives the cell index of a pet, which is what ChildCallBack expects, or -1 when no cell holds
    // it. Places without a pet also have cells, hence the check on item. A search is needed
    // because a pet's position depends on the list order and on whether a blood-soul item takes
    // cell 0.
    int IndexOf(const MonsterMergeDlg& d, uint32_t id) const
    {
        for (size_t i = 0; i < d.cells.size(); ++i)
            if (auto* cell = dynamic_cast<PetItemGrid*>(d.cells[i].Get()); cell && cell->item && cell->item->Id() == id)
                return static_cast<int>(i);
        return -1;
    }
    // The same click chooses the main pet first and the sub pet afterwards; the dialog's state
    // decides which. The pet must already have a cell, or -1 is passed on.
    void Choose(MonsterMergeDlg& d, uint32_t id) { d.ChildCallBack(IndexOf(d, id), Event::Click); }
    // The merge queries as their kind (the third part of the text).
    std::vector<std::string> Queries() const
    {
        // Splits the first buffer of each name message at white space and keeps the third word. A
        // message without buffers still adds an empty string, so the number of entries stays the
        // number of messages sent.
        std::vector<std::string> kinds;
        for (const auto& m : Sent<CppMsg::CppMsgName>())
        {
            std::istringstream parts(m->szBufs.empty() ? std::string() : m->szBufs[0]);
            std::string a, b, kind;
            parts >> a >> b >> kind;
            kinds.push_back(kind);
        }
        return kinds;
    }
    // The 1009 requests as "id/data/action/target".
    std::vector<std::string> ItemRequests() const
    {
        // The list covers all requests recorded so far, not just the latest. "62/1/54/1" reads as
        // item 62, data 1, action 54, target pet 1.
        std::vector<std::string> out;
        for (const auto& m : Sent<CppMsg::CppMsgItem>())
            out.push_back(std::to_string(m->id) + "/" + std::to_string(m->dwData) + "/" + std::to_string(m->usAction) +
                          "/" + std::to_string(m->idTarget));
        return out;
    }
    // The line expected for an ok/cancel question: its text, then the three fixed texts 10077,
    // 30066 and 30067. Plain messages start with "ok:" and passing notices with "tip:" instead.
    static std::string Ask(const std::string& text)
    {
        return "okcancel:" + text + "/" + T(10077) + "/" + T(30066) + "/" + T(30067);
    }
};

TEST_F(MergeDlgTest, TheBloodSoulItemIsCellZeroAndCanBeTheMainPet)
{
    LinePet(1, 40, 300);
    LinePet(2, 40, 300);
    auto blood = ItemBuilder(kLineType).Name("Blood").Pet(60, 300).Life(10, 10).Make(50);
    blood->IsBloodSould = true;
    // The item is handed over separately and never put in the pet package, so it comes on top of
    // the twelve places there.
    hero->Data().SetBloodSoul(blood);
    MonsterMergeDlg& d = Dialog();
    ASSERT_EQ(d.cells.size(), 13u) << "twelve places and the blood-soul item";
    EXPECT_EQ(dynamic_cast<PetItemGrid*>(d.cells[0].Get())->item, blood);
    // PetAt counts cells and not package places: with the blood-soul item at 0, index 1 is the
    // first pet of the package.
    EXPECT_EQ(MonsterMergeDlg::PetAt(1)->Id(), dynamic_cast<PetItemGrid*>(d.cells[1].Get())->item->Id());
    d.ChildCallBack(0, Event::Click);
    EXPECT_EQ(d.mainPet, blood);
    ASSERT_EQ(Sent<CppMsg::CppMsgMsgAction>().size(), 1u) << "the rebuild conditions are asked for";
    EXPECT_FALSE(d.conditionsReady);
    // Until they arrive a sub click does nothing.
    Choose(d, 1);
    EXPECT_FALSE(d.subPet);
}

TEST_F(MergeDlgTest, AStrongRareSubPetAsksTwiceBeforeItIsTaken)
{
    StrongPets();
    LinePet(1, 40, 300);
    LinePet(2, 40, 1200, kLineType + 1);
    MonsterMergeDlg& d = Dialog();
    Choose(d, 1);
    // Plays the server's answer to the conditions request. Without it conditionsReady stays false
    // and the click on the sub pet would be ignored.
    d.FlushNetwork({1, 0});
    ASSERT_TRUE(d.conditionsReady);
    EXPECT_EQ(d.flushState, VqGUI::Monster::eMergeFlushState::MainChosen);
    dialogs->lines.clear();
    // The quality of 1200 is what sets this pet apart from the sub pet of quality 200 in the next
    // test, which is taken with no question at all.
    Choose(d, 2);
    ASSERT_EQ(dialogs->lines, (std::vector<std::string>{Ask(T(30112))}));
    dialogs->okCancelCallback(Result::Ok);
    ASSERT_EQ(dialogs->lines.back(), Ask(T(30113)));
    // The first Ok only leads to the second question; no query may leave before both are answered.
    EXPECT_TRUE(Queries().empty());
    dialogs->okCancelCallback(Result::Ok);
    EXPECT_EQ(d.flushState, VqGUI::Monster::eMergeFlushState::SubChosen);
    EXPECT_EQ(d.subPet->Id(), 2u);
    EXPECT_EQ(TextOf("SubQuality"), T(30648, {"1200"}));
    // A cancelled answer leaves no sub pet.
    d.FlushMainInfo();
    // FlushMainInfo has dropped the chosen sub pet but kept the main one, so this click counts as
    // a sub choice again and the first question returns.
    Choose(d, 2);
    dialogs->okCancelCallback(Result::Cancel);
    EXPECT_FALSE(d.subPet);
}

TEST_F(MergeDlgTest, TheResultQueryGoesOutTwiceWithoutLuckAndOnceWithIt)
{
    StrongPets();
    LinePet(1, 40, 300);
    LinePet(2, 40, 200, kLineType + 1);
    MonsterMergeDlg& d = Dialog();
    Choose(d, 1);
    d.FlushNetwork({1, 0});
    Choose(d, 2);
    ASSERT_EQ(d.subPet->Id(), 2u);
    // Both kinds are asked for as soon as the sub pet is taken, kind 2 ahead of kind 1.
    EXPECT_EQ(Queries(), (std::vector<std::string>{"2", "1"}));
    // The two answers give the range: the first its lower end, the second its upper end.
    auto& merge = Pets().m_MonsterMergeData;
    // The lower end is stored before Clear() and has to survive it, since the upper end arrives in
    // a second answer. The text shows gains over the main pet's quality of 300: 320 - 300 = 20 and
    // 380 - 300 = 80.
    merge.fifth = 320;
    merge.Clear();
    merge.kind = 8;
    merge.numbers[2] = 380;
    d.FlushNetwork({6, 0});
    EXPECT_EQ(TextOf("Result"), T(30137, {"20", "80"}));
    // Twelve of the second money is just enough for the luck flag, so the click below can set it.
    hero->Money(0, 12, 0);
    Click(Get<LuckItem>("Luck"));
    // With luck set, only a kind 1 query is added to the two already sent.
    EXPECT_EQ(Queries(), (std::vector<std::string>{"2", "1", "1"}));
    // The merge asks with both names and sends the ordinary merge with the luck flag.
    d.BtnDisillusionTavrel();
    // The sub pet, which is used up, is named first and the main pet second.
    EXPECT_EQ(dialogs->lines.back(), Ask(T(30151, {"Pet2", "Pet1"})));
    dialogs->okCancelCallback(Result::Ok);
    // The first of the two messages is the conditions request sent when the main pet was chosen;
    // the second is the merge.
    ASSERT_EQ(Sent<CppMsg::CppMsgMsgAction>().size(), 2u);
}

TEST_F(MergeDlgTest, ModeTwoOffersTheOrdinaryMergeOnly)
{
    MonsterMergeDlg& d = Dialog();
    EXPECT_TRUE(Shown("GodKind"));
    EXPECT_TRUE(Shown("PetKind"));
    EXPECT_TRUE(Get<OrvaneEngine::UI::Toggle>("MainKind").get_isOn());
    Data::VqXmlData::Instance().Mode = 2;
    // Moves away from the ordinary kind first, so that the check on kMerge proves Init switches
    // back.
    d.CheckGod(true);
    d.Init(nullptr, false);
    // Mode belongs to a shared instance, so it is put back before the checks; a failing check then
    // can't leave mode 2 behind for later tests.
    Data::VqXmlData::Instance().Mode = 0;
    EXPECT_EQ(d.checkState, Merge::kMerge);
    EXPECT_TRUE(Shown("MainKind"));
    EXPECT_FALSE(Shown("GodKind"));
    EXPECT_FALSE(Shown("PetKind"));
}

TEST_F(MergeDlgTest, TheBeastKindSendsNoQueryAndHidesTheLuck)
{
    MonsterMergeDlg& d = Dialog();
    EXPECT_TRUE(Shown("Luck"));
    d.CheckPet(true);
    EXPECT_EQ(d.checkState, Merge::kGodSoulMerge);
    EXPECT_FALSE(Shown("Luck"));
    auto main = LinePet(1, 80, 300);
    auto sub = LinePet(2, 80, 300);
    // The pets are set directly instead of clicked, so both are present and the empty query list
    // can only come from the chosen kind.
    d.mainPet = main;
    d.subPet = sub;
    d.QueryMergeResult();
    EXPECT_TRUE(Queries().empty());
    d.CheckMain(true);
    EXPECT_TRUE(Shown("Luck"));
}

TEST_F(MergeDlgTest, BatchEvolutionShowsOneButtonAndSendsOneRequestPerPetInOrder)
{
    // Levels 20 and 19 mark the limit for the first stage: pet 1 is in, pet 3 is out. Each pet has
    // a line of its own.
    LinePet(1, 20, 300, 1074560);                  // first stage
    LinePet(2, 45, 300, 1074571)->MonsterCard = 7; // second stage
    LinePet(3, 19, 300, 1074580);                  // too young
    LinePet(4, 30, 300, 1074590)->MonsterLife = 0; // dead
    LinePet(5, 25, 200, 1074600);                  // first stage
    MonsterMergeDlg& d = Dialog();
    EXPECT_TRUE(Shown("Evo1"));
    EXPECT_FALSE(Shown("Evo2")) << "the first stage takes precedence";
    // Copied before the click, and the expected requests follow this order, which needn't be the
    // order of the ids.
    const std::vector<uint32_t> first = d.evoBatchIds;
    ASSERT_EQ(first.size(), 2u);
    d.BtnEvoBatch();
    std::vector<std::string> expected;
    for (uint32_t id : first)
        expected.push_back(std::to_string(id) + "/1/28/0");
    EXPECT_EQ(ItemRequests(), expected);
    EXPECT_TRUE(dialogs->lines.empty()) << "no confirmation";
    // The second stage pet is collected even while its button is hidden behind the first stage.
    EXPECT_EQ(d.evo2BatchIds, (std::vector<uint32_t>{2}));
    // No server removes or changes the evolved pets, so the test takes them out itself; FlushInfo
    // then rebuilds the lists and the second button gets its turn.
    hero->Data().BuyPetPack().DelItemById(1);
    hero->Data().BuyPetPack().DelItemById(5);
    d.FlushInfo();
    EXPECT_FALSE(Shown("Evo1"));
    EXPECT_TRUE(Shown("Evo2"));
    d.BtnEvo2Batch();
    // The data part is the stage: 2 here, 1 for the requests of the first button.
    EXPECT_EQ(ItemRequests().back(), "2/2/28/0");
}

TEST_F(MergeDlgTest, TheLuckFlagNeedsALuckItemOrTwelveOfEitherMoney)
{
    struct Case
    {
        uint32_t emoney, token;
        bool luckItem;
        bool set;
    };
    for (const Case& c :
         {Case{11, 11, false, false}, Case{12, 0, false, true}, Case{0, 12, false, true}, Case{0, 0, true, true}})
    {
        SCOPED_TRACE(std::to_string(c.emoney) + "/" + std::to_string(c.token) + (c.luckItem ? " with item" : ""));
        hero->Data().BackPack().Reset();
        hero->Capacity(ItemContainer::Package, 20);
        if (c.luckItem)
            Carry(kLuckType, 70, "Grass");
        hero->Money(0, c.emoney, c.token);
        // Only the luck widget is attached, without its text and marks, so this covers the flag
        // and the callback, not the display.
        LuckItem& luck = AttachGame<LuckItem>("Luck");
        luck.useLuck = false;
        int calls = 0;
        luck.callback = [&] { ++calls; };
        OrvaneEngine::EventSystems::PointerEventData data(nullptr);
        luck.OnPointerClick(data);
        EXPECT_EQ(luck.IsUseLuck(), c.set);
        // The callback runs on a click even when the flag could not be set, as in the 11/11 case.
        EXPECT_EQ(calls, 1);
        luck.OnPointerClick(data);
        EXPECT_FALSE(luck.IsUseLuck()) << "a second click clears it";
        // Removed at the end of each round so that the next one attaches to a bare node, and
        // because the callback refers to this round's local counter.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::ComponentRef(&luck));
    }
}

TEST_F(MergeDlgTest, MergeNoticesShowTheirOutcomeAndStartOver)
{
    struct Case
    {
        int kind, value;
        bool luck;
        int text;
    };
    MonsterMergeDlg& d = Dialog();
    for (const Case& c :
         {Case{3, 0, false, 30129}, Case{3, 5, true, 30128}, Case{3, 5, false, 30127}, Case{4, -1, true, 30132},
          Case{4, 2, true, 30131}, Case{4, 2, false, 30130}, Case{5, 0, false, 30133}})
    {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.value));
        // Set anew for every case, since the notice before it has cleared the main pet.
        d.mainPet = LinePet(1, 40, 300);
        Get<LuckItem>("Luck").useLuck = c.luck;
        dialogs->lines.clear();
        d.FlushNetwork({c.kind, c.value});
        EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"tip:" + T(c.text)}));
        EXPECT_FALSE(d.mainPet);
    }
    // The lines are not cleared after the last case, so the one tip left from it is the count
    // expected below.
    Handle("Merge").SetActive(false);
    d.FlushNetwork({3, 1});
    EXPECT_EQ(dialogs->lines.size(), 1u) << "a hidden dialog ignores the notices";
}

// ---- Feeding ----

TEST_F(MergeDlgTest, APetFedTenTimesFindsNoOrdinaryBall)
{
    MonsterMergeDlg& d = Dialog();
    auto pet = LinePet(1, 30, 300);
    pet->MonsterFeedTimes = 10;
    // The ball holds 2000000, more than the scans below need, so the refusal comes from the ten
    // feedings alone.
    Carry(kBallType, 60, "Ball", 2000000);
    d.Expcrystal(pet);
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"ok:" + T(30063, {"10"})}));
    // The pet's id is remembered even though the feeding is refused.
    EXPECT_EQ(d.feedPetId, 1u);
}

TEST_F(MergeDlgTest, TheScansPickTheRightItem)
{
    struct Owned
    {
        uint32_t type, id;
        int32_t data;
    };
    // One row of the scan table: what the hero owns, the line the dialog must show, and what
    // follows an Ok. The type is compared only for rows that end in a question, and an empty
    // request means that the message after the Ok is not checked.
    struct Case
    {
        const char* name;
        uint32_t feedTimes;
        std::vector<Owned> items;
        uint32_t emoney, token;
        std::string line;
        MonsterMergeDlg::FeedType type;
        std::string request; // the 1009 the confirmation sends
    };
    const Case cases[] = {
        {"two gifts: the later",
         0,
         {{kBallGiftType, 61, 0}, {kBallGiftType, 62, 0}},
         0,
         0,
         Ask(T(30065, {"Item62", "Pet1"})),
         MonsterMergeDlg::FeedType::ExpBallGift,
         ""},
        {"crystal after its gift wins",
         0,
         {{kCrystalGiftType, 61, 0}, {kCrystalType, 62, 50}},
         0,
         0,
         Ask(T(30065, {"Item62", "Pet1"})),
         MonsterMergeDlg::FeedType::ExpCrystal,
         "62/0/54/1"},
        {"an empty crystal is skipped",
         0,
         {{kCrystalType, 61, 0}, {kBallType, 62, 1000000}},
         0,
         0,
         Ask(T(30065, {"Item62", "Pet1"})),
         MonsterMergeDlg::FeedType::ExpBall,
         "62/1/63/1"},
        {"19 of each money", 0, {}, 19, 19, "ok:" + T(30064), MonsterMergeDlg::FeedType::SpecialExpBall, ""},
        {"20 emoney", 0, {}, 20, 0, Ask(T(30068, {"Pet1"})), MonsterMergeDlg::FeedType::Emoney, "1/3000/101/1"},
        {"20 token money", 0, {}, 0, 20, Ask(T(30068, {"Pet1"})), MonsterMergeDlg::FeedType::Emoney, "1/3000/101/1"},
        {"a special ball below a million",
         10,
         {{kSpecialBallType, 61, 999999}},
         0,
         0,
         "ok:" + T(30063, {"10"}),
         MonsterMergeDlg::FeedType::SpecialExpBall,
         ""},
        {"a special ball of a million",
         10,
         {{kSpecialBallType, 61, 1000000}},
         0,
         0,
         Ask(T(30065, {"Item61", "Pet1"})),
         MonsterMergeDlg::FeedType::SpecialExpBall,
         "61/1/63/1"},
    };
    MonsterMergeDlg& d = Dialog();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The dialog is shared by all rows, so packages, capacities and money are set again for
        // each; a leftover item would change which one the scan picks.
        hero->Data().BackPack().Reset();
        hero->Data().BuyPetPack().Reset();
        hero->Capacity(ItemContainer::Package, 20).Capacity(ItemContainer::PetPackage, 12);
        hero->Money(0, c.emoney, c.token);
        for (const Owned& o : c.items)
            Carry(o.type, o.id, "Item" + std::to_string(o.id), o.data);
        auto pet = LinePet(1, 30, 300);
        pet->MonsterFeedTimes = c.feedTimes;
        dialogs->lines.clear();
        // Requests of earlier rows stay in the record, so each row compares against the count from
        // before its own feeding.
        const size_t before = ItemRequests().size();
        d.Expcrystal(pet);
        ASSERT_FALSE(dialogs->lines.empty());
        EXPECT_EQ(dialogs->lines.back(), c.line);
        // True when the line does not begin with "okcancel:". Such a row is a refusal, with
        // nothing to confirm.
        if (c.line.rfind("okcancel:", 0) != 0)
            continue;
        EXPECT_EQ(d.feedType, c.type);
        dialogs->okCancelCallback(Result::Ok);
        if (!c.request.empty())
        {
            ASSERT_EQ(ItemRequests().size(), before + 1);
            EXPECT_EQ(ItemRequests().back(), c.request);
        }
    }
}

TEST_F(MergeDlgTest, ASilentServerGetsNineCrystalStepsThenTheEndText)
{
    MonsterMergeDlg& d = Dialog();
    auto pet = LinePet(1, 30, 300);
    Carry(kCrystalType, 62, "Crystal", 50);
    d.Expcrystal(pet);
    dialogs->okCancelCallback(Result::Ok);
    ASSERT_EQ(ItemRequests(), (std::vector<std::string>{"62/0/54/1"}));
    // The counter stands still, so the dialog can't use it to see that ten steps are done and must
    // stop on its own count.
    Pets().m_idFeedingTimes = 3; // and never raised again
    // Fifteen answers are more than the nine further steps need; the surplus shows that nothing is
    // sent after the end.
    for (int i = 0; i < 15; ++i)
        d.FlushNetwork({2, 0});
    const std::vector<std::string> sent = ItemRequests();
    ASSERT_EQ(sent.size(), 10u) << "the confirmed step and nine more";
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], "62/1/54/1");
    ASSERT_FALSE(dialogs->lines.empty());
    EXPECT_EQ(dialogs->lines.back(), "ok:" + T(30069, {"Pet1"}));
    // A server that does count ends the steps at ten.
    d.Expcrystal(pet);
    dialogs->okCancelCallback(Result::Ok);
    Pets().m_idFeedingTimes = 10;
    d.FlushNetwork({2, 0});
    // The ten earlier requests plus the newly confirmed step make 11. With the counter at 10, the
    // answer brings no further step.
    EXPECT_EQ(ItemRequests().size(), 11u);
}

TEST_F(MergeDlgTest, SoulFeedingChecksTheHeroAndItsSoul)
{
    struct Case
    {
        const char* name;
        uint32_t level, profession, soul, maxSoul;
        bool soulMain;
        uint32_t petSoul;
        std::string line;
    };
    // The fourth row guards the arithmetic: 0xFFFFFFF0 + 2000 in 32 bits wraps round to 1984,
    // which would look like plenty of room below the maximum. The hero must still be refused, as
    // in the second row.
    const Case cases[] = {
        {"hero below 50", 49, 50, 0, 100000, false, 0, "tip:" + T(30651)},
        {"profession 50, soul 2000 below its maximum", 60, 50, 8000, 10000, false, 0, "tip:" + T(30603)},
        {"soul main pet full", 60, 50, 0, 100000, true, 30000, "tip:" + T(30601)},
        {"near the top of the range", 60, 50, 0xFFFFFFF0u, 0xFFFFFFFFu, false, 0, "tip:" + T(30603)},
        {"no soul item, no money", 60, 50, 0, 100000, false, 0, "tip:" + T(30609, {"Soul"})},
    };
    // The item made here is neither kept nor carried; what counts is its table row, which supplies
    // the name "Soul" and the price 500 to the texts.
    ItemBuilder(746006).Name("Soul").Row([](DataConfig::ItemType& r) { r.uEPrice = 500; }).Make(1);
    MonsterMergeDlg& d = Dialog();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Ten of each money stays below the price of 500, so no row can get as far as the purchase
        // question.
        hero->Level(c.level).Profession(c.profession).Money(0, 10, 10);
        hero->Data().SetSoulValue(c.soul);
        hero->Data().SetMaxSoulValue(c.maxSoul);
        auto pet = LinePet(1, 80, 300);
        pet->IsBloodSould = !c.soulMain;
        pet->IsSouldMainPet = c.soulMain;
        pet->SetEuAttSoulValue(c.petSoul);
        d.mainPet = pet;
        dialogs->lines.clear();
        d.BtnPetEatSoul();
        EXPECT_EQ(dialogs->lines, (std::vector<std::string>{c.line}));
    }
    // With the money the price is asked for, and the answer feeds the pet.
    hero->Level(60).Money(0, 600, 0);
    hero->Data().SetSoulValue(0);
    dialogs->lines.clear();
    d.BtnPetEatSoul();
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{Ask(T(30611, {"500", "Soul"}))}));
    dialogs->okCancelCallback(Result::Ok);
    EXPECT_EQ(Sent<CppMsg::CppMsgAction2>().size(), 1u);
}
} // namespace MergeDlgTests
