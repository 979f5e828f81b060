// The pet cell: its fills for the package windows and the merge dialog, and its touches.
#include "game/GameLogic/ImageLoading.h"
#include "game/VqGUI/Monster/PetItemGrid.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace PetCellTests
{
using namespace GameWindowTesting;
using GameLogic::ImageLoading;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;
using VqGUI::Monster::eMergeFlushState;
using VqGUI::Monster::PetItemGrid;
namespace Merge = GameLogic::MonsterMergeDlg;

// A plain creature line: level 80 and quality 100 make it a usable main pet of a plain merge.
constexpr uint32_t kPetType = 1074561;

// Plays the merge dialog for a cell's fill, which asks its owner for the kind of merge and for the
// main pet already chosen. By default it is a plain merge with no main pet.
struct TestMergeOwner : VqGUI::Monster::PetMergeOwner
{
    Merge::eCheckState GetCheckState() const override { return kind; }
    std::shared_ptr<GameLogic::Item> GetMainPet() const override { return main; }
    Merge::eCheckState kind = Merge::kMerge;
    std::shared_ptr<GameLogic::Item> main;
};

// Builds one cell with all its parts under a canvas and records the touch events it reports. A
// test fills the same cell several times, so each fill also has to undo what the one before it
// showed.
class PetCellTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        Build("Canvas: Canvas\n"
              "  Cell: Image size=100x100\n"
              "    Sel: Image\n"
              "    Normal: Image\n"
              "    Picture: Image\n"
              "    Rank: Image\n"
              "    StarBg: Image\n"
              "    Star: Text\n"
              "    LabelBg: Image\n"
              "    Label: Text\n"
              "    Mask: Image\n"
              "    Feed: Image\n"
              "    Soul: Image\n");
        // The picture's loader is attached before the cell, because the cell's wiring below takes
        // its address.
        ImageLoading& picture = AttachGame<ImageLoading>("Picture");
        cell = &AttachGame<PetItemGrid>("Cell",
                                        [&](PetItemGrid& c)
                                        {
                                            c.selectedFrame = &Get<Image>("Sel");
                                            c.normalFrame = &Get<Image>("Normal");
                                            c.picture = &picture;
                                            c.rankBadge = &Get<Image>("Rank");
                                            c.starBackground = &Get<Image>("StarBg");
                                            c.starText = &Get<Text>("Star");
                                            c.labelBackground = &Get<Image>("LabelBg");
                                            c.labelText = &Get<Text>("Label");
                                            c.unusableMask = &Get<Image>("Mask");
                                            c.feedMarker = &Get<Image>("Feed");
                                            c.soulBadge = &Get<Image>("Soul");
                                        });
        // Each pair is a string id and the number of arguments it takes. The texts then come back
        // as the id in guillemets with the arguments behind it, so 30110 filled with 3 reads as
        // the id followed by (3).
        strings->Set({{30110, 1}, {30089, 0}, {30090, 0}});
        TestHero().Level(90);
    }
    // A living pet with full life, 50 of 50. Callers change the returned item to make it dead, low
    // in level or a soul pet, so every call builds a new one.
    static std::shared_ptr<GameLogic::Item> Pet(uint32_t level = 80, uint32_t type = kPetType)
    {
        return ItemBuilder(type).Name("Wolf").Pet(level, 100).Life(50, 50).Make(3);
    }
    // Notes each event as "index:event", where the index is the one given to the fill. "2:0" is a
    // long press on cell 2, "2:1" its release and "2:2" its click.
    PetItemGrid::PetItemCallBack Recorder()
    {
        return [this](int index, PetItemGrid::ePetItemEvenType event)
        { events.push_back(std::to_string(index) + ":" + std::to_string(static_cast<int>(event))); };
    }
    // Lists the visible parts in the fixed order below. Comparing the whole list catches a part
    // that should be hidden as well as one that is missing.
    std::vector<std::string> ShownParts() const
    {
        std::vector<std::string> shown;
        for (const char* part :
             {"Sel", "Normal", "Picture", "Rank", "StarBg", "Star", "LabelBg", "Label", "Mask", "Feed", "Soul"})
            if (Shown(part))
                shown.push_back(part);
        return shown;
    }

    PetItemGrid* cell = nullptr;
    std::vector<std::string> events;
};

// A hold of 0.31 s is a long press and one of 0.2 s is not. After a long press only the release
// follows, and the click that the finger's lifting also raises is swallowed. An empty cell and the
// merge dialog's main pet report the release but no click.
TEST_F(PetCellTest, TouchesGiveLongPressReleaseAndClick)
{
    struct Case
    {
        const char* name;
        bool withPet, mainPet;
        float held;
        bool click;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"held 0.31 s", true, false, 0.31f, true, {"2:0", "2:1"}},
        {"tap of 0.2 s", true, false, 0.2f, true, {"2:1", "2:2"}},
        {"tap on an empty cell", false, false, 0.2f, true, {"2:1"}},
        {"tap on the merge dialog's main pet", true, true, 0.2f, true, {"2:1"}},
    };
    for (const Case& c : cases)
    {
        events.clear();
        cell->set_m_bMainItem(c.mainPet);
        // Refilling the cell for every case gives it the case's pet or none, and index 2, which is
        // the number in front of each expected event.
        cell->FlushItemNew(c.withPet ? Pet() : nullptr, 2, Recorder());
        Down(*cell);
        Tick(c.held);
        Up(*cell);
        if (c.click)
            Click(*cell);
        // The frames after the release let the cell report what is still pending. The further half
        // second shows that nothing arrives late, such as a long press for a finger already
        // lifted.
        Tick(0.01f);
        Tick(0.5f);
        EXPECT_EQ(events, c.expected) << c.name;
    }
}

// The press is timed on the touches' clock: two frames that took seconds to draw are a tap.
TEST_F(PetCellTest, ASlowlyDrawnTapIsATap)
{
    // Two frames take 4 s of real time but only 1/30 s, about 0.033 s, on the touch clock.
    // Measured in real time this would be a long press; on the touch clock it is far below the 0.2
    // s that still counts as a tap.
    cell->FlushItemNew(Pet(), 2, Recorder());
    Down(*cell);
    clock->gui.realTime += 2.0f;
    clock->gui.touchTime += 1.0f / 60.0f;
    Frame();
    Up(*cell);
    Click(*cell);
    clock->gui.realTime += 2.0f;
    clock->gui.touchTime += 1.0f / 60.0f;
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"2:1", "2:2"}));
}

// With no callback to report to, the cell does not even start timing the press. After half a
// second the touch is still in its idle state, with pressTime at -1.
TEST_F(PetCellTest, NoCallbackNoTouches)
{
    cell->FlushItemNew(Pet(), 0, nullptr);
    Down(*cell);
    Tick(0.5f);
    EXPECT_FALSE(cell->touch.pressed);
    EXPECT_EQ(cell->touch.pressTime, -1.0f);
}

// The first pet lives, so its fill shows the rank, star and soul parts without a mask. The dead
// one is masked but gets no feed marker, which belongs to pets short of level in a merge.
TEST_F(PetCellTest, APackageFillMasksADeadPetAndShowsPictureStarsAndBadges)
{
    auto pet = Pet();
    pet->DynamicRank = 1;
    pet->IsSouldMainPet = true;
    pet->QualityLev = 300;
    pet->MonsterReborTimes = 1;
    cell->FlushItem(pet, 0, Recorder(), 0);
    EXPECT_EQ(ShownParts(), (std::vector<std::string>{"Normal", "Picture", "Rank", "StarBg", "Star", "Soul"}));
    EXPECT_EQ(Get<Text>("Star").get_text(), "\xC2\xAB"
                                            "30110\xC2\xBB(3)");
    EXPECT_EQ(Get<ImageLoading>("Picture").LastRequest(), ImageLoading::Request::Pet);
    EXPECT_EQ(Get<ImageLoading>("Picture").LastKey(), kPetType);
    auto dead = Pet();
    dead->MonsterLife = 0;
    cell->FlushItemNew(dead, 0, Recorder());
    EXPECT_TRUE(Shown("Mask"));
    EXPECT_FALSE(Shown("Feed"));
    // An empty cell keeps nothing but its normal frame. The picture, star and mask parts that the
    // earlier fills switched on must all be switched off again.
    cell->FlushItemNew(nullptr, 1, Recorder());
    EXPECT_EQ(ShownParts(), (std::vector<std::string>{"Normal"}));
}

TEST_F(PetCellTest, ATypeWithoutRowShowsItsIdAndNoPicture)
{
    // With no table row there is no name or picture to look up, so the star text falls back to the
    // bare type id and the loader is cleared, which also hides the picture.
    cell->FlushItemNew(ItemBuilder(1079990).NoRow().Life(5, 5).Make(4), 0, Recorder());
    EXPECT_EQ(Get<Text>("Star").get_text(), "1079990");
    EXPECT_EQ(Get<ImageLoading>("Picture").LastRequest(), ImageLoading::Request::Cleared);
    EXPECT_FALSE(Shown("Picture"));
    // An item that is no pet shows its item icon.
    cell->FlushItemNew(ItemBuilder(1000001).Make(5), 0, Recorder());
    EXPECT_EQ(Get<ImageLoading>("Picture").LastRequest(), ImageLoading::Request::Item);
}

// With NoMain the pet is checked as a main pet; with MainChosen or SubChosen it is checked as a
// sub pet beside the owner's main pet. The feed marker joins the mask only where feeding helps, as
// for the pet of level 39. A state outside these three checks nothing, so even a dead pet stays
// unmasked.
TEST_F(PetCellTest, MergeFillsMaskWhatTheChosenMergeCannotUseSilently)
{
    struct Case
    {
        const char* name;
        eMergeFlushState state;
        Merge::eCheckState kind;
        std::function<void(GameLogic::Item&)> setUp;
        bool mask, feed;
    };
    const auto plain = [](GameLogic::Item&) {};
    const std::vector<Case> cases = {
        {"a usable main pet", eMergeFlushState::NoMain, Merge::kMerge, plain, false, false},
        {"a main pet short of level", eMergeFlushState::NoMain, Merge::kMerge,
         [](GameLogic::Item& p) { p.SetMonsterLev(39); }, true, true},
        {"a plain pet in a god merge", eMergeFlushState::NoMain, Merge::kGodMerge, plain, true, false},
        {"a plain pet as beast-merge main", eMergeFlushState::NoMain, Merge::kGodSoulMerge, plain, true, false},
        {"a dead sub pet", eMergeFlushState::MainChosen, Merge::kMerge, [](GameLogic::Item& p) { p.MonsterLife = 0; },
         true, false},
        {"a soul main pet as sub", eMergeFlushState::SubChosen, Merge::kMerge,
         [](GameLogic::Item& p) { p.IsSouldMainPet = true; }, true, false},
        {"no beast soul as beast sub", eMergeFlushState::MainChosen, Merge::kGodSoulMerge, plain, true, false},
        {"any other state checks nothing", static_cast<eMergeFlushState>(7), Merge::kMerge,
         [](GameLogic::Item& p) { p.MonsterLife = 0; }, false, false},
    };
    TestMergeOwner owner;
    // The sub pet checks need a main pet to compare with. This one is alive, with level 80 and
    // quality 100, so a refusal comes from the pet in the cell.
    owner.main = ItemBuilder(kPetType).Pet(80, 100).Life(50, 50).Make(99);
    for (const Case& c : cases)
    {
        owner.kind = c.kind;
        auto pet = Pet();
        // The change is made before the fill, because the mask is worked out while filling and
        // does not follow later changes of the item.
        c.setUp(*pet);
        cell->FlushItem(pet, 0, Recorder(), c.state, &owner);
        EXPECT_EQ(Shown("Mask"), c.mask) << c.name;
        EXPECT_EQ(Shown("Feed"), c.feed) << c.name;
        EXPECT_FALSE(Shown("Label")) << c.name;
    }
    // The same rules can explain a refusal to the player in a dialog. Filling a whole grid must
    // not do that, so no dialog line may have been recorded after all the cases.
    EXPECT_TRUE(dialogs->lines.empty()) << "the checks run without dialogs";
}

// A chosen pet shows its label and selected frame in place of the mask. The refusal is still kept
// in unusable, so the hidden mask does not mean that the pet passed the check.
TEST_F(PetCellTest, TheMainAndSubPetsAreLabelledAndNeverMasked)
{
    TestMergeOwner owner;
    owner.kind = Merge::kGodMerge; // a plain pet is refused: the label hides the mask
    for (const auto& [main, label] : std::vector<std::pair<bool, std::string>>{{true, "\xC2\xAB"
                                                                                      "30089\xC2\xBB"},
                                                                               {false, "\xC2\xAB"
                                                                                       "30090\xC2\xBB"}})
    {
        // Both flags are set before the fill, which reads them to choose the label. They are set
        // as opposites, so the second round also takes the main mark off the reused cell.
        cell->set_m_bMainItem(main);
        cell->set_m_bSubItem(!main);
        cell->FlushItem(Pet(), 0, Recorder(), eMergeFlushState::NoMain, &owner);
        EXPECT_TRUE(cell->unusable) << label;
        EXPECT_FALSE(Shown("Mask")) << label;
        EXPECT_TRUE(Shown("Sel")) << label;
        EXPECT_TRUE(Shown("Label")) << label;
        EXPECT_EQ(Get<Text>("Label").get_text(), label);
    }
}
} // namespace PetCellTests
