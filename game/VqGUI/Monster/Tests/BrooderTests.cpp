// The brooder: its cells (held, open, locked), the selection and its countdown, and the moves
// of eggs in and of pets and eggs out, one at a time or all at once.
#include "game/GameLogic/HeroData.h"
#include "game/VqGUI/Monster/Tests/PetWindowFixture.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/GridLayoutGroup.h"

namespace BrooderTests
{
using namespace PetWindowTesting;
using GameLogic::ItemContainer;
using OrvaneEngine::UI::Text;
using VqGUI::Monster::WndBrooder;
using VqGUI::Monster::WndEggGrid;
using Result = VqGUI::CommonDlg::EnumCommonDlgResult;

// Comes back as the third field of the expected moves, which shows that requests carry the hero's
// own user id.
constexpr uint32_t kUser = 4242;

class BrooderTest : public PetWindowTest
{
protected:
    void SetUp() override
    {
        PetWindowTest::SetUp();
        hero->Data().SetHeroUserId(kUser);
        // Both packs hold six and the opened size is six too, so no brood cell is locked unless a
        // test lowers the opened size.
        hero->Capacity(ItemContainer::TvrBrood, 6).Capacity(ItemContainer::EggPackage, 6);
        hero->Data().SetTvrBroodPackSize(6);
        Build("Brooder: size=600x900\n"
              "  BroodGrid: GridLayoutGroup size=600x0\n"
              "  EggGrid: GridLayoutGroup size=600x0\n"
              "  DetailCell: Image\n"
              "    DetailSel: Image\n"
              "    DetailEmpty: Image\n"
              "    DetailFrame: Image\n"
              "    DetailPic: Image\n"
              "    DetailLock: Image\n"
              "    DetailHatched: Image\n"
              "  Name: Text\n"
              "  Status: Text\n"
              "  Time: Text\n"
              "  BroodCount: Text\n"
              "  EggCount: Text\n"
              "  CheckIn: Image Button\n"
              "  CheckOut: Image Button\n");
        // Build makes DetailCell as a plain Image, while Brooder() fetches a WndEggGrid from it,
        // so this call has to stand between the two.
        WireEggCell("Detail");
    }
    WndBrooder& Brooder()
    {
        return AttachGame<WndBrooder>("Brooder",
                                      [&](WndBrooder& b)
                                      {
                                          b.panel = &Get<OrvaneEngine::UI::Image>("DetailCell");
                                          b.broodGrid = &Get<OrvaneEngine::UI::GridLayoutGroup>("BroodGrid");
                                          b.eggGrid = &Get<OrvaneEngine::UI::GridLayoutGroup>("EggGrid");
                                          b.detailCell = &Get<WndEggGrid>("DetailCell");
                                          b.nameText = &Get<Text>("Name");
                                          b.statusText = &Get<Text>("Status");
                                          b.timeText = &Get<Text>("Time");
                                          b.broodCountText = &Get<Text>("BroodCount");
                                          b.eggCountText = &Get<Text>("EggCount");
                                          b.checkInButton = &Get<OrvaneEngine::UI::Button>("CheckIn");
                                          b.checkOutButton = &Get<OrvaneEngine::UI::Button>("CheckOut");
                                      });
    }
    // Needs an earlier Flush() or another call that fills the list: at() throws for a position
    // that has no cell yet.
    static WndEggGrid& BroodCell(const WndBrooder& b, size_t i)
    {
        return *dynamic_cast<WndEggGrid*>(b.broodCells.at(i).Get());
    }
    static WndEggGrid& EggCell(const WndBrooder& b, size_t i)
    {
        return *dynamic_cast<WndEggGrid*>(b.eggCells.at(i).Get());
    }
    static bool On(const ScriptRef<MonoObject>& part) { return VqGUI::ItemGui::IsShown(part); }
    // "item", "empty" or "locked", with "+sel" and "+hatched" as shown.
    static std::string Look(const WndEggGrid& c)
    {
        // The first frame found shown decides the word, in the order item, empty, lock. The two
        // marks are added independently, with the selection first, so expected strings must keep
        // the order "+sel+hatched".
        std::string look = On(c.itemFrame)     ? "item"
                           : On(c.emptyFrame)  ? "empty"
                           : On(c.lockPicture) ? "locked"
                                               : "none";
        if (On(c.selectedFrame))
            look += "+sel";
        if (On(c.hatchedMarker))
            look += "+hatched";
        return look;
    }
    // One entry per cell in position order, so comparing the whole vector checks the number of
    // cells as well as their looks.
    std::vector<std::string> BroodLooks(const WndBrooder& b) const
    {
        std::vector<std::string> looks;
        for (size_t i = 0; i < b.broodCells.size(); ++i)
            looks.push_back(Look(BroodCell(b, i)));
        return looks;
    }
    // The 1117 requests as "action/type/user/item".
    std::vector<std::string> Moves() const
    {
        std::vector<std::string> moves;
        // The list grows over a whole test, so a later check sees the earlier requests too. In the
        // tests below action 0 asks for the list, 1 puts an egg in and 2 takes one out.
        for (const auto& m : Sent<CppMsg::CppMsgTvrPackage>())
            moves.push_back(std::to_string(m->ucAction) + "/" + std::to_string(m->ucType) + "/" +
                            std::to_string(m->id) + "/" + std::to_string(m->idItem));
        return moves;
    }
};

TEST_F(BrooderTest, AnOpenedSizeOfFourShowsTheEggsThenOpenThenLockedCells)
{
    // Four of six places are opened and two eggs are held: cells 0 and 1 show items, 2 and 3 are
    // open, 4 and 5 are locked. Egg 11 has no seconds left and so counts as hatched, while egg 12
    // with 500 does not.
    hero->Data().SetTvrBroodPackSize(4);
    hero->Put(ItemContainer::TvrBrood, Egg(11, 0)).Put(ItemContainer::TvrBrood, Egg(12, 500));
    hero->Put(ItemContainer::EggPackage, Egg(21, 900));
    WndBrooder& b = Brooder();
    b.Flush();
    ASSERT_EQ(b.broodCells.size(), 6u);
    ASSERT_EQ(b.eggCells.size(), 6u);
    EXPECT_EQ(BroodLooks(b),
              (std::vector<std::string>{"item+sel+hatched", "item", "empty", "empty", "locked", "locked"}));
    EXPECT_EQ(Look(EggCell(b, 0)), "item") << "an egg in the egg package is never shown hatched";
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(Look(EggCell(b, i)), "empty") << "eggs are never locked";
    // The second value is 6 although only four places are opened: the text does not count against
    // the opened size.
    EXPECT_EQ(TextOf("BroodCount"), T(30450, {"2", "6"}));
    EXPECT_EQ(TextOf("EggCount"), T(30451, {"1", "6"}));
    EXPECT_EQ(b.selectedItem->Id(), 11u);
    // Side 0 is the brood and side 1 the egg package. The side decides which button shows: check
    // out for 0, check in for 1.
    EXPECT_EQ(b.selectedSide, 0);
    EXPECT_TRUE(Shown("CheckOut"));
    EXPECT_FALSE(Shown("CheckIn"));
    EXPECT_EQ(TextOf("Status"), T(30401));
    // An opened size beyond six still shows six cells.
    hero->Data().SetTvrBroodPackSize(9);
    // The last cell was locked at size four, so finding it empty proves that a new flush unlocks
    // the cells it reuses.
    b.Flush();
    EXPECT_EQ(BroodLooks(b)[5], "empty");
}

TEST_F(BrooderTest, AnEmptyBroodSelectsTheFirstEggAndAFullOneUsesTheFullCountText)
{
    // With nothing in the brood the first selection falls through to the egg list, and the button
    // changes with it.
    hero->Put(ItemContainer::EggPackage, Egg(21, 900)).Put(ItemContainer::EggPackage, Egg(22, 900));
    WndBrooder& b = Brooder();
    b.Flush();
    EXPECT_EQ(b.selectedItem->Id(), 21u);
    EXPECT_EQ(b.selectedSide, 1);
    EXPECT_EQ(Look(EggCell(b, 0)), "item+sel");
    EXPECT_TRUE(Shown("CheckIn"));
    EXPECT_FALSE(Shown("CheckOut"));
    for (uint32_t id = 31; id <= 36; ++id)
        hero->Put(ItemContainer::TvrBrood, Egg(id, 100));
    // Ids 31 to 36 fill all six places, so the count text changes from 30450 to 30512.
    b.Flush();
    EXPECT_EQ(TextOf("BroodCount"), T(30512, {"6", "6"}));
    // Choosing an egg cell moves the selection to the egg side.
    Click(EggCell(b, 1));
    EXPECT_EQ(b.selectedItem->Id(), 22u);
    EXPECT_EQ(Look(EggCell(b, 1)), "item+sel");
    // The selection spans both lists: choosing an egg leaves no mark on the brood side.
    EXPECT_EQ(Look(BroodCell(b, 0)), "item");
    EXPECT_TRUE(Shown("CheckIn"));
    // An empty cell is no choice.
    Click(EggCell(b, 4));
    // Only cells 0 and 1 hold eggs, so the click on cell 4 leaves egg 22 selected.
    EXPECT_EQ(b.selectedItem->Id(), 22u);
}

TEST_F(BrooderTest, OpeningAsksTheServerForTheBroodList)
{
    hero->Put(ItemContainer::TvrBrood, Egg(11, 100));
    WndBrooder& b = Brooder();
    b.OpenDialog();
    // Egg 11 is gone before any answer arrives, because opening empties the local pack. The
    // request below names item 0, as it concerns the list and no single egg.
    EXPECT_EQ(hero->Data().TvrBroodPack().GetItemAmount(), 0);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0/70/4242/0"}));
}

TEST_F(BrooderTest, TheTimeTextSplitsTheSecondsLeft)
{
    // The values sit on both sides of a carry: 3599 is 59 * 60 + 59, one second more makes a full
    // hour, and 61 is one minute and one second. Parts are not padded, so the text gets "1" and
    // not "01".
    for (const auto& [seconds, shown] :
         {std::pair{3599u, T(30400, {"0", "59", "59"})}, std::pair{3600u, T(30400, {"1", "0", "0"})},
          std::pair{61u, T(30400, {"0", "1", "1"})}, std::pair{0u, T(30400, {"0", "0", "0"})}})
        EXPECT_EQ(WndBrooder::TimeText(seconds), shown) << seconds;
    hero->Put(ItemContainer::TvrBrood, Egg(11, 3599));
    WndBrooder& b = Brooder();
    b.Flush();
    EXPECT_EQ(TextOf("Time"), T(30400, {"0", "59", "59"}));
}

TEST_F(BrooderTest, TheCountdownTicksOnceASecondAndMarksHatchedEggs)
{
    hero->Put(ItemContainer::TvrBrood, Egg(11, 3));
    WndBrooder& b = Brooder();
    b.Flush();
    EXPECT_EQ(TextOf("Time"), T(30400, {"0", "0", "3"}));
    // One tick takes the text from 3 to 1, so the time left follows the clock and not the number
    // of ticks.
    clock->SetUtc(1700000002);
    Tick(0.5f);
    EXPECT_EQ(TextOf("Time"), T(30400, {"0", "0", "3"})) << "half a second: no tick yet";
    // The two half-second frames add up to the one second a tick needs.
    Tick(0.5f);
    EXPECT_EQ(TextOf("Time"), T(30400, {"0", "0", "1"}));
    EXPECT_EQ(Look(BroodCell(b, 0)), "item+sel");
    // The clock is now well past the end of the hatching. The text stops at zero, and the tick
    // alone sets the hatched mark, without a flush.
    clock->SetUtc(1700000010);
    Tick(1.0f);
    EXPECT_EQ(TextOf("Time"), T(30400, {"0", "0", "0"}));
    EXPECT_EQ(Look(BroodCell(b, 0)), "item+sel+hatched");
}

TEST_F(BrooderTest, AReusedCellThatShowedAHatchedPetLosesItsMarker)
{
    hero->Put(ItemContainer::TvrBrood, Egg(11, 0));
    WndBrooder& b = Brooder();
    b.Flush();
    ASSERT_EQ(Look(BroodCell(b, 0)), "item+sel+hatched");
    // Egg 12 takes the place of egg 11 and is drawn in the same cell. The selected egg is gone, so
    // the selection also has to move to the new one.
    hero->Data().TvrBroodPack().DelItemById(11);
    hero->Put(ItemContainer::TvrBrood, Egg(12, 600));
    b.Flush();
    EXPECT_EQ(Look(BroodCell(b, 0)), "item+sel");
}

TEST_F(BrooderTest, CheckingInAllSendsOneRequestPerFreePlaceForTheFirstEggs)
{
    // Three opened places less one held egg leave two free, so of the eggs 21 to 25 only 21 and 22
    // are sent. The opened size is the limit here, not the capacity of six.
    hero->Data().SetTvrBroodPackSize(3);
    hero->Put(ItemContainer::TvrBrood, Egg(11, 100));
    for (uint32_t id = 21; id <= 25; ++id)
        hero->Put(ItemContainer::EggPackage, Egg(id, 900));
    WndBrooder& b = Brooder();
    b.Flush();
    b.CheckInTvrItemAll();
    EXPECT_EQ(Moves(), (std::vector<std::string>{"1/70/4242/21", "1/70/4242/22"}));
    // Eggs left behind for want of room are no error, so no message shows.
    EXPECT_TRUE(dialogs->lines.empty());
}

TEST_F(BrooderTest, RefusedMovesShowOneMessageAndSendNothing)
{
    struct Case
    {
        const char* name;
        uint32_t broodSize;
        int broodEggs, eggs, pets;
        uint32_t secondsLeft; // of every brood egg
        std::function<void(WndBrooder&)> act;
        std::string line;
    };
    // In the cases with a full brood, two eggs fill an opened size of two. Zero seconds left makes
    // the eggs hatched, which the cases with full pets need to get past the hatching check; twelve
    // pets then fill the capacity of twelve.
    const Case cases[] = {
        {"all in, no eggs", 6, 1, 0, 0, 100, [](WndBrooder& b) { b.CheckInTvrItemAll(); }, "tip:" + T(30406)},
        {"all in, brood full", 2, 2, 3, 0, 100, [](WndBrooder& b) { b.CheckInTvrItemAll(); }, "tip:" + T(30403)},
        {"one in, brood full", 2, 2, 1, 0, 100, [](WndBrooder& b) { b.CheckInTvrItem(); }, "tip:" + T(30403)},
        {"all out, nothing hatched", 6, 2, 0, 0, 100, [](WndBrooder& b) { b.CheckOutTvrItemAll(); }, "tip:" + T(30407)},
        {"all out, pets full", 6, 2, 0, 12, 0, [](WndBrooder& b) { b.CheckOutTvrItemAll(); }, "tip:" + T(30405)},
        {"one out, pets full", 6, 1, 0, 12, 0, [](WndBrooder& b) { b.CheckOutTvrItem(); }, "tip:" + T(30405)},
    };
    WndBrooder& b = Brooder();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One window and one hero serve all the cases, so the packs are emptied first; otherwise
        // eggs and pets of the case before would count.
        hero->Data().TvrBroodPack().Reset();
        hero->Data().EggPack().Reset();
        hero->Data().BuyPetPack().Reset();
        hero->Capacity(ItemContainer::TvrBrood, 6)
            .Capacity(ItemContainer::EggPackage, 6)
            .Capacity(ItemContainer::PetPackage, 12);
        hero->Data().SetTvrBroodPackSize(c.broodSize);
        for (int i = 0; i < c.broodEggs; ++i)
            hero->Put(ItemContainer::TvrBrood, Egg(100 + i, c.secondsLeft));
        for (int i = 0; i < c.eggs; ++i)
            hero->Put(ItemContainer::EggPackage, Egg(200 + i, 900));
        for (int i = 0; i < c.pets; ++i)
            hero->Put(ItemContainer::PetPackage, PetItem(300 + i));
        b.Flush();
        // Cleared after the flush and right before the move, so that the checks see only what the
        // move itself showed or sent.
        dialogs->lines.clear();
        bridge->ids.clear();
        c.act(b);
        EXPECT_EQ(dialogs->lines, (std::vector<std::string>{c.line}));
        EXPECT_TRUE(bridge->ids.empty());
    }
}

TEST_F(BrooderTest, TakingBackAnEggStillHatchingAsksFirst)
{
    // Ten seconds are left, so the egg goes back as an egg and not as a pet, which is why the
    // window asks first.
    hero->Put(ItemContainer::TvrBrood, Egg(11, 10));
    WndBrooder& b = Brooder();
    b.Flush();
    b.CheckOutTvrItem();
    ASSERT_EQ(dialogs->lines,
              (std::vector<std::string>{"okcancel:" + T(30404) + "/" + T(10077) + "/" + T(30066) + "/" + T(30067)}));
    EXPECT_TRUE(Moves().empty());
    // The test plays the user by calling the kept callback. Cancel sends nothing, and the Ok that
    // follows sends the one request.
    dialogs->okCancelCallback(Result::Cancel);
    EXPECT_TRUE(Moves().empty());
    dialogs->okCancelCallback(Result::Ok);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"2/70/4242/11"}));
    // With the egg package full the answer is refused.
    for (uint32_t id = 21; id <= 26; ++id)
        hero->Put(ItemContainer::EggPackage, Egg(id, 900));
    // Six eggs now fill the package. The room is checked when the answer comes and not only when
    // the question is asked, so the number of requests stays at one.
    dialogs->okCancelCallback(Result::Ok);
    EXPECT_EQ(Moves().size(), 1u);
    EXPECT_EQ(dialogs->lines.back(), "tip:" + T(30408));
}

TEST_F(BrooderTest, AllOutTakesHatchedPetsUpToTheFreePetPlaces)
{
    // Egg 12 still has 300 seconds, which leaves 11, 13 and 14 as hatched. The ten pets leave two
    // places, so 14 has to wait.
    for (uint32_t id = 11; id <= 14; ++id)
        hero->Put(ItemContainer::TvrBrood, Egg(id, id == 12 ? 300 : 0));
    for (uint32_t id = 1; id <= 10; ++id)
        hero->Put(ItemContainer::PetPackage, PetItem(id));
    WndBrooder& b = Brooder();
    b.Flush();
    b.CheckOutTvrItemAll();
    EXPECT_EQ(Moves(), (std::vector<std::string>{"2/70/4242/11", "2/70/4242/13"}));
}

TEST_F(BrooderTest, OnlyABrooderChangeRefreshesAndOnlyWhileShown)
{
    WndBrooder& b = Brooder();
    b.Flush();
    // Put in without a flush, so the first cell keeps looking empty until a change is accepted.
    hero->Put(ItemContainer::TvrBrood, Egg(11, 100));
    b.FlushNetwork({0, 0});
    EXPECT_EQ(Look(BroodCell(b, 0)), "empty");
    Handle("Brooder").SetActive(false);
    b.FlushNetwork({2, 0});
    EXPECT_EQ(Look(BroodCell(b, 0)), "empty");
    Handle("Brooder").SetActive(true);
    // The same change that was ignored while hidden now passes, so it was the inactive window
    // alone that held it back.
    b.FlushNetwork({2, 0});
    EXPECT_EQ(Look(BroodCell(b, 0)), "item+sel");
}
} // namespace BrooderTests
