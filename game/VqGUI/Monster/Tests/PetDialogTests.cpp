// The pet dialog: its two pages, the backpack's pets and brooder tabs, and the repository's
// storages, VIP rules, check-in and check-out with their wait.
#include "game/GameLogic/HeroData.h"
#include "game/VqGUI/Monster/GameMonsterPackageMain.h"
#include "game/VqGUI/Monster/GameMonsterRepository.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "game/VqGUI/Monster/Tests/PetWindowFixture.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Toggle.h"

namespace PetDialogTests
{
using namespace PetWindowTesting;
using GameLogic::ItemContainer;
using OrvaneEngine::UI::Button;
using OrvaneEngine::UI::GridLayoutGroup;
using OrvaneEngine::UI::Text;
using OrvaneEngine::UI::Toggle;
using VqGUI::Monster::GameMonsterPackageMain;
using VqGUI::Monster::GameMonsterRepository;
using VqGUI::Monster::MonsterBackpack;
using VqGUI::Monster::PetItemGrid;
using VqGUI::Monster::WndBrooder;
using Event = PetItemGrid::ePetItemEvenType;
using Result = VqGUI::CommonDlg::EnumCommonDlgResult;

// The hero's user id. The brooder's list request carries it in the place where the repository
// sends a storage id, as in "0/70/4242/0".
constexpr uint32_t kUser = 4242;

// Builds the whole dialog tree once per test. A test attaches either the full dialog or just the
// repository, after it has put the pets in place that the first fill should find.
class PetDialogTest : public PetWindowTest
{
protected:
    void SetUp() override
    {
        PetWindowTest::SetUp();
        hero->Data().SetHeroUserId(kUser);
        // Level 5 opens the VIP storage, so tests that are not about VIP rules find every tab and
        // button usable.
        hero->Vip(5);
        // The sizes matter where the code measures. The tab strip is 660 wide, from which the
        // repository gets a limit of 600 and tabs of 200. Only the first tab and the VIP tab carry
        // a LayoutElement, and the strip test reads the width from those two.
        Build("Main: size=700x1000\n"
              "  BagTab: Image\n"
              "  StoreTab: Image\n"
              "  Top1: Text\n"
              "  Top2: Text\n"
              "  Bag: size=600x900\n"
              "    PetsTab: Toggle\n"
              "    BroodTab: Toggle\n"
              "    PetPanel: size=600x800\n"
              "      BagView: size=600x600\n"
              "        BagGrid: GridLayoutGroup size=600x0\n"
              "      BagCount: Text\n"
              "    Brooder: size=600x800\n"
              "      BroodGrid: GridLayoutGroup size=600x0\n"
              "      EggGrid: GridLayoutGroup size=600x0\n"
              "  Repo: size=600x900\n"
              "    PackView: size=600x400\n"
              "      PackGrid: GridLayoutGroup size=600x0\n"
              "    StoreView: size=600x400\n"
              "      StoreGrid: GridLayoutGroup size=600x0\n"
              "    Arrow: Image\n"
              "    Strip: size=660x60\n"
              "      StripContent: size=660x60\n"
              "        Tab1: Toggle LayoutElement\n"
              "        Tab2: Toggle\n"
              "        Tab3: Toggle\n"
              "        Tab4: Toggle\n"
              "        Tab5: Toggle\n"
              "        Vip: Toggle LayoutElement\n"
              "          VipLabel: Text\n"
              "    CheckIn: Image Button\n"
              "      CheckInLabel: Text\n"
              "    CheckOut: Image Button\n"
              "      CheckOutLabel: Text\n"
              "    PackCount: Text\n"
              "    StoreCount: Text\n");
        hero->Capacity(ItemContainer::TvrBrood, 6).Capacity(ItemContainer::EggPackage, 6);
        hero->Data().SetTvrBroodPackSize(6);
    }
    // Attaches a new repository to the Repo object and wires it to the parts built in SetUp. Each
    // call adds another component, so a test that needs a second one has to destroy the first.
    GameMonsterRepository& Repository()
    {
        return AttachGame<GameMonsterRepository>("Repo",
                                                 [&](GameMonsterRepository& r)
                                                 {
                                                     r.packageView = OrvaneEngine::UI::StoreRect(Rect("PackView"));
                                                     r.packageGrid = &Get<GridLayoutGroup>("PackGrid");
                                                     r.storageView = OrvaneEngine::UI::StoreRect(Rect("StoreView"));
                                                     r.storageGrid = &Get<GridLayoutGroup>("StoreGrid");
                                                     r.tabStrip = OrvaneEngine::UI::StoreRect(Rect("Strip"));
                                                     r.tabContent = OrvaneEngine::UI::StoreRect(Rect("StripContent"));
                                                     r.storageToggle1 = &Get<Toggle>("Tab1");
                                                     r.storageToggle2 = &Get<Toggle>("Tab2");
                                                     r.storageToggle3 = &Get<Toggle>("Tab3");
                                                     r.storageToggle4 = &Get<Toggle>("Tab4");
                                                     r.storageToggle5 = &Get<Toggle>("Tab5");
                                                     r.vipToggle = &Get<Toggle>("Vip");
                                                     r.vipLabel = &Get<Text>("VipLabel");
                                                     r.rightArrow = &Get<OrvaneEngine::UI::Image>("Arrow");
                                                     r.checkInButton = &Get<Button>("CheckIn");
                                                     r.checkInLabel = &Get<Text>("CheckInLabel");
                                                     r.checkOutButton = &Get<Button>("CheckOut");
                                                     r.checkOutLabel = &Get<Text>("CheckOutLabel");
                                                     r.packageCountText = &Get<Text>("PackCount");
                                                     r.storageCountText = &Get<Text>("StoreCount");
                                                 });
    }
    // Works from the inside out: the brooder is wired into the backpack, then the backpack and the
    // repository into the dialog, since each outer part needs the address of the inner one. It
    // does not open anything; that is left to Init.
    GameMonsterPackageMain& Dialog()
    {
        WndBrooder& brooder = AttachGame<WndBrooder>("Brooder",
                                                     [&](WndBrooder& b)
                                                     {
                                                         b.broodGrid = &Get<GridLayoutGroup>("BroodGrid");
                                                         b.eggGrid = &Get<GridLayoutGroup>("EggGrid");
                                                     });
        MonsterBackpack& bag = AttachGame<MonsterBackpack>("Bag",
                                                           [&](MonsterBackpack& b)
                                                           {
                                                               b.petsToggle = &Get<Toggle>("PetsTab");
                                                               b.brooderToggle = &Get<Toggle>("BroodTab");
                                                               b.petPanel =
                                                                   OrvaneEngine::UI::StoreRect(Rect("PetPanel"));
                                                               b.brooder = &brooder;
                                                               b.grid = &Get<GridLayoutGroup>("BagGrid");
                                                               b.view = OrvaneEngine::UI::StoreRect(Rect("BagView"));
                                                               b.countText = &Get<Text>("BagCount");
                                                           });
        GameMonsterRepository& repo = Repository();
        return AttachGame<GameMonsterPackageMain>("Main",
                                                  [&](GameMonsterPackageMain& m)
                                                  {
                                                      m.backpack = &bag;
                                                      m.repository = &repo;
                                                      m.bagTab = &Get<OrvaneEngine::UI::Image>("BagTab");
                                                      m.storageTab = &Get<OrvaneEngine::UI::Image>("StoreTab");
                                                      m.topText1 = &Get<Text>("Top1");
                                                      m.topText2 = &Get<Text>("Top2");
                                                  });
    }
    // The windows keep their cells as plain MonoObject references, so the cell is cast back to its
    // class here. An index past the end throws out of at() and fails the test.
    static PetItemGrid& CellOf(const std::vector<ScriptRef<MonoObject>>& cells, size_t i)
    {
        return *dynamic_cast<PetItemGrid*>(cells.at(i).Get());
    }
    // Selection is read from the visible frame, so it tests what the player sees and not an inner
    // flag.
    static bool Selected(const PetItemGrid& cell) { return VqGUI::ItemGui::IsShown(cell.selectedFrame); }
    // Puts pets with ids 1 to count into the package, with a quality that rises with the id. As
    // the package sorts the best first, the highest id leads: after Carry(3) pet 3, of quality
    // 303, is in the first cell.
    void Carry(int count)
    {
        for (int i = 1; i <= count; ++i)
            hero->Put(ItemContainer::PetPackage, PetItem(static_cast<uint32_t>(i), 300 + i));
    }
    // Takes the storage first and the pet second, the other way round from the hero data's own
    // calls, which name the item first.
    void Store(uint32_t storageId, uint32_t id) { hero->Data().AddTvrItemToStorage(PetItem(id), storageId); }
    // The 1117 requests as "action/kind/storage/item".
    std::vector<std::string> Moves() const
    {
        // Action 0 asks for a storage's list, 1 checks a pet in and 2 checks one out. So
        // "1/50/1970/2" puts pet 2 into storage 1970 of kind 50. The list holds every request
        // since the test began; clearing bridge->ids does not shorten it.
        std::vector<std::string> moves;
        for (const auto& m : Sent<CppMsg::CppMsgTvrPackage>())
            moves.push_back(std::to_string(m->ucAction) + "/" + std::to_string(m->ucType) + "/" +
                            std::to_string(m->id) + "/" + std::to_string(m->idItem));
        return moves;
    }
    // A count turns to this colour when its container is full.
    static bool Red(const Text& text) { return text.get_color() == VqGUI::Monster::kCountFullColor; }
};

// ---- The dialog and the backpack ----

TEST_F(PetDialogTest, OpeningShowsTheBackpackWithThePetsTabAndTheFirstPetChosen)
{
    // The dialog is first sent to the repository page, so that Init has to bring it back to the
    // backpack and does not merely find it there.
    Carry(3);
    GameMonsterPackageMain& dialog = Dialog();
    dialog.OnBtnStorgePackage();
    ASSERT_FALSE(Shown("Bag"));
    dialog.Init(nullptr, false);
    EXPECT_EQ(dialog.page, 0);
    EXPECT_TRUE(Shown("Bag"));
    EXPECT_FALSE(Shown("Repo"));
    EXPECT_TRUE(Shown("PetPanel"));
    EXPECT_FALSE(Shown("Brooder"));
    EXPECT_EQ(TextOf("Top1"), T(20042));
    EXPECT_EQ(TextOf("Top2"), T(20045));
    // The two tab images are told apart by their enabled state and not by the activity of their
    // objects, which is why Shown is not used for them.
    EXPECT_TRUE(VqGUI::Monster::IsPartEnabled(ScriptRef<MonoObject>(&Get<OrvaneEngine::UI::Image>("BagTab"))));
    EXPECT_FALSE(VqGUI::Monster::IsPartEnabled(ScriptRef<MonoObject>(&Get<OrvaneEngine::UI::Image>("StoreTab"))));
    const MonsterBackpack& bag = Get<MonsterBackpack>("Bag");
    EXPECT_EQ(bag.tab, 0);
    // The grid has a cell for each of the package's 12 places, so 3 pets leave 9 empty cells.
    ASSERT_EQ(bag.cells.size(), 12u);
    EXPECT_TRUE(Selected(CellOf(bag.cells, 0)));
    EXPECT_EQ(CellOf(bag.cells, 0).item->Id(), 3u) << "the package is sorted, best quality first";
    EXPECT_FALSE(Selected(CellOf(bag.cells, 1)));
    EXPECT_EQ(TextOf("BagCount"), T(30161, {"3", "12"}));
    EXPECT_FALSE(Red(Get<Text>("BagCount")));
    // The repository page swaps the texts and the pages.
    dialog.OnBtnStorgePackage();
    EXPECT_FALSE(Shown("Bag"));
    EXPECT_TRUE(Shown("Repo"));
    EXPECT_EQ(TextOf("Top1"), T(20043));
    EXPECT_EQ(TextOf("Top2"), T(20044));
}

TEST_F(PetDialogTest, AFullPackageShowsItsCountInRed)
{
    // Twelve pets in twelve places is the boundary: the count turns red on reaching the capacity,
    // not only beyond it.
    Carry(12);
    GameMonsterPackageMain& dialog = Dialog();
    dialog.Init(nullptr, false);
    EXPECT_EQ(TextOf("BagCount"), T(30161, {"12", "12"}));
    EXPECT_TRUE(Red(Get<Text>("BagCount")));
}

TEST_F(PetDialogTest, ABrooderNoticeReachesTheBrooderOnlyOnItsTab)
{
    // The dialog passes a notice of kind 2 to the backpack, which hands it on by its current tab
    // and not by whether the brooder's object is active.
    GameMonsterPackageMain& dialog = Dialog();
    dialog.Init(nullptr, false);
    const WndBrooder& brooder = Get<WndBrooder>("Brooder");
    // Even with the brooder's object active, the pets tab keeps the notice from it.
    Handle("Brooder").SetActive(true);
    hero->Put(ItemContainer::TvrBrood, Egg(11, 100));
    dialog.FlushNetwork({2, 0});
    EXPECT_FALSE(brooder.selectedItem);
    // Hidden again before the tab changes, so that the brooder being visible afterwards is the
    // work of CheckGod.
    Handle("Brooder").SetActive(false);
    // Switching to the brooder tab shows the brooder, which at once asks the server for its list
    // with kind 70 and the hero's user id.
    Get<MonsterBackpack>("Bag").CheckGod(true);
    EXPECT_TRUE(Shown("Brooder"));
    EXPECT_FALSE(Shown("PetPanel"));
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0/70/4242/0"})) << "the brooder asks for its list";
    // The same notice now gets through, and egg 12 becomes the selected one although egg 11 was
    // put in first.
    hero->Put(ItemContainer::TvrBrood, Egg(12, 100));
    dialog.FlushNetwork({2, 0});
    ASSERT_TRUE(brooder.selectedItem);
    EXPECT_EQ(brooder.selectedItem->Id(), 12u);
    EXPECT_FALSE(Get<Toggle>("PetsTab").get_isOn()) << "choosing a tab switches the other off";
    // The way back is the mirror image: the panels swap and the brooder's toggle goes off, so
    // exactly one tab stays chosen.
    Get<MonsterBackpack>("Bag").CheckMain(true);
    EXPECT_TRUE(Shown("PetPanel"));
    EXPECT_FALSE(Shown("Brooder"));
    EXPECT_FALSE(Get<Toggle>("BroodTab").get_isOn());
}

TEST_F(PetDialogTest, ALongPressOpensTheSharedTipAndTheReleaseKeepsIt)
{
    // The press runs the full path, from the cell's touch timing through the backpack's callback
    // to the tip. 0.4 s is past the long press, so one tip line is recorded.
    Carry(2);
    GameMonsterPackageMain& dialog = Dialog();
    dialog.Init(nullptr, false);
    MonsterBackpack& bag = Get<MonsterBackpack>("Bag");
    PetItemGrid& second = CellOf(bag.cells, 1);
    Down(second);
    Tick(0.4f);
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
    Up(second);
    Tick(0.05f);
    // The list is unchanged after the release: the tip is neither closed nor opened a second time.
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
    // A tap moves the selection.
    bag.ChildCallBack(1, Event::Click);
    // Index 1 is the second cell. Its frame comes on and that of the first cell, chosen on
    // opening, goes off.
    EXPECT_TRUE(Selected(second));
    EXPECT_FALSE(Selected(CellOf(bag.cells, 0)));
}

// ---- The repository ----

TEST_F(PetDialogTest, ChoosingTheShownStorageAgainAsksNothing)
{
    // Init chooses storage 1, which has id 1970 and kind 50, and asks for its list because nothing
    // of it is held yet.
    Carry(1);
    GameMonsterRepository& repo = Repository();
    repo.Init(nullptr, false);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0/50/1970/0"}));
    // Storage 1 is still empty here, yet choosing it again sends nothing, because it is the one
    // already shown.
    repo.ToggleStorage1(true);
    EXPECT_EQ(Moves().size(), 1u);
    repo.ToggleStorage2(false);
    EXPECT_EQ(Moves().size(), 1u) << "a toggle switched off does nothing";
    repo.ToggleStorage2(true);
    repo.ToggleStorageVIP(true);
    // Storage 2 goes out with the same kind 50, while the VIP storage has its own kind, 110.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0/50/1970/0", "0/50/1502/0", "0/110/1830/0"}));
    EXPECT_EQ(repo.storageId, 1830u);
    EXPECT_EQ(repo.storageKind, 110u);
    for (const char* tab : {"Tab1", "Tab2", "Tab3", "Tab4", "Tab5"})
        EXPECT_FALSE(Get<Toggle>(tab).get_isOn()) << tab;
    // A storage already held is not asked for again.
    Store(1058, 90);
    // Storage 3 has id 1058. Holding a single pet is enough for it to count as loaded, so the
    // number of requests stays at three.
    repo.ToggleStorage3(true);
    EXPECT_EQ(Moves().size(), 3u);
}

TEST_F(PetDialogTest, ThreeTabsFillTheStripAndTheArrowScrollsIt)
{
    // The strip is measured when the repository is attached, without a call to Init. Of its width
    // of 660, 600 remain for the tabs, and a third of that gives each tab 200.
    GameMonsterRepository& repo = Repository();
    EXPECT_FLOAT_EQ(repo.tabLimit, 600.0f);
    EXPECT_FLOAT_EQ(repo.tabWidth, 200.0f);
    EXPECT_FLOAT_EQ(Get<OrvaneEngine::UI::LayoutElement>("Tab1").get_preferredWidth(), 200.0f);
    EXPECT_FLOAT_EQ(Get<OrvaneEngine::UI::LayoutElement>("Vip").get_preferredWidth(), 200.0f);
    EXPECT_TRUE(Get<Toggle>("Tab1").get_isOn());
    EXPECT_FALSE(Get<Toggle>("Vip").get_isOn());
    // The steps are measured from where the content starts, so the test does not rest on how the
    // strip is anchored.
    const float start = Rect("StripContent").get_anchoredPosition().x;
    for (int step = 1; step <= 3; ++step)
    {
        repo.ScrollRight();
        EXPECT_FLOAT_EQ(Rect("StripContent").get_anchoredPosition().x, start - 230.0f * step);
        // The scroll callback decides whether the arrow is shown. It gets the same vector at every
        // step, so the answer has to come from the content's position. From a start of 0 the
        // content stands at -230, -460 and -690, and the arrow disappears at the third step, past
        // -600.
        repo.ScrollViewRepoCallback(OrvaneEngine::Vector2(0, 0));
        EXPECT_EQ(Shown("Arrow"), start - 230.0f * step >= -600.0f) << step;
    }
}

// Level 0 can use neither button, even in a plain storage. Level 4 moves pets in and out of plain
// storages but not the VIP one, and level 5 may use everything.
TEST_F(PetDialogTest, TheVipLevelDecidesWhichButtonsAndTabsCanBeUsed)
{
    struct Case
    {
        uint32_t vip;
        bool vipStorage;
        bool vipTab, checkOut, checkIn;
    };
    for (const Case& c :
         {Case{0, false, false, false, false}, Case{4, false, false, true, true}, Case{4, true, false, false, false},
          Case{5, true, true, true, true}, Case{5, false, true, true, true}})
    {
        SCOPED_TRACE(std::to_string(c.vip) + (c.vipStorage ? " VIP storage" : " storage 1"));
        // All cases share one hero, so the package and the storages are emptied first; otherwise
        // the pets would pile up from case to case.
        hero->Data().BuyPetPack().Reset();
        hero->Data().ResetTvrItemStorages();
        Carry(2);
        Store(1970, 80);
        Store(1830, 81);
        hero->Vip(c.vip);
        GameMonsterRepository& repo = Repository();
        repo.Init(nullptr, false);
        // Called directly, since at level 4 the tab itself cannot be pressed. The buttons have to
        // refuse the VIP storage on their own, however it came to be shown.
        if (c.vipStorage)
            repo.ToggleStorageVIP(true);
        ASSERT_TRUE(Shown("CheckOut")) << "a full refresh chooses the first stored pet";
        EXPECT_EQ(Get<Button>("CheckOut").get_interactable(), c.checkOut);
        EXPECT_EQ(Get<Toggle>("Vip").get_interactable(), c.vipTab);
        // A tab or button that cannot be used must also look so, which is why the label colours
        // are checked together with the interactable state.
        EXPECT_EQ(Get<Text>("VipLabel").get_color() == VqGUI::Monster::kCountRoomColor, c.vipTab);
        EXPECT_EQ(Get<Text>("CheckOutLabel").get_color() == VqGUI::Monster::kLabelUsableColor, c.checkOut);
        // Clicking the first carried pet moves the selection from the storage to the package, and
        // the check-in button takes the place of the check-out button.
        repo.ChildCallBack(0, Event::Click);
        ASSERT_TRUE(Shown("CheckIn"));
        EXPECT_FALSE(Shown("CheckOut"));
        EXPECT_EQ(Get<Button>("CheckIn").get_interactable(), c.checkIn);
        // Destroyed at once and not at the end of the frame, because the next case attaches a new
        // repository to the same object and wires it to the same toggles and buttons.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(OrvaneEngine::ComponentRef(&repo));
    }
}

TEST_F(PetDialogTest, AFullPackageRefusesCheckOutAndShowsItsCountInRed)
{
    // The package has no room for a pet coming back, so CheckOut stops at a tip before any message
    // or wait dialog. The storage, with 1 of its 10 places taken, keeps its normal colour.
    Carry(12);
    Store(1970, 80);
    GameMonsterRepository& repo = Repository();
    repo.Init(nullptr, false);
    // Forgets what opening the repository sent, so the empty list below speaks for CheckOut alone.
    bridge->ids.clear();
    EXPECT_EQ(repo.selectedItem->Id(), 80u);
    repo.CheckOut();
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"tip:" + T(20040)}));
    EXPECT_TRUE(bridge->ids.empty());
    EXPECT_EQ(TextOf("PackCount"), T(30161, {"12", "12"}));
    EXPECT_TRUE(Red(Get<Text>("PackCount")));
    EXPECT_EQ(TextOf("StoreCount"), T(30162, {"1", "10"}));
    EXPECT_FALSE(Red(Get<Text>("StoreCount")));
}

TEST_F(PetDialogTest, AnEmptyStorageAfterARefreshChoosesTheFirstCarriedPet)
{
    // A full refresh prefers the first stored pet and turns to the carried ones only when the
    // storage is empty. Here that is pet 3, the best of the three by quality.
    Carry(3);
    Store(1970, 80);
    GameMonsterRepository& repo = Repository();
    repo.Init(nullptr, false);
    EXPECT_EQ(repo.selectedItem->Id(), 80u);
    EXPECT_TRUE(Shown("CheckOut"));
    // This only changes the hero's data. The window still shows pet 80 until the notice on the
    // next line makes it refill.
    hero->Data().RemoveTvrItemFromStorage(80, 1970);
    repo.FlushNetwork({0, 0});
    ASSERT_TRUE(repo.selectedItem);
    EXPECT_EQ(repo.selectedItem->Id(), 3u);
    EXPECT_TRUE(Shown("CheckIn"));
    EXPECT_FALSE(Shown("CheckOut"));
    EXPECT_TRUE(repo.storageEmpty);
    // The button is not just shown but usable, since an empty storage has room for the pet now
    // chosen.
    EXPECT_TRUE(Get<Button>("CheckIn").get_interactable());
}

TEST_F(PetDialogTest, ACheckInWaitsForTheServerAndASecondPressSendsNothing)
{
    // The storage is empty, so opening chooses the best carried pet, number 2, and that is the pet
    // the requests name.
    Carry(2);
    GameMonsterRepository& repo = Repository();
    repo.Init(nullptr, false);
    bridge->ids.clear();
    repo.CheckIn();
    repo.CheckIn();
    // The first press sets waiting, and the second finds it set and returns: one message and one
    // wait dialog for two presses.
    EXPECT_EQ(bridge->ids, (std::vector<int>{1117}));
    EXPECT_EQ(Moves().back(), "1/50/1970/2");
    ASSERT_EQ(dialogs->lines.size(), 1u);
    // rfind from position 0 works as a starts-with test. What follows the slash is left open, so
    // the check does not depend on it.
    EXPECT_EQ(dialogs->lines[0].rfind("wait:" + T(10156) + "/", 0), 0u) << dialogs->lines[0];
    EXPECT_TRUE(repo.waiting);
    // The time-out only ends the wait; the selection stays.
    dialogs->waitCallback(Result::TimeOut);
    EXPECT_FALSE(repo.waiting);
    EXPECT_TRUE(repo.selectedItem);
    // With the wait over and the pet still selected, the same request may go out again. The wait
    // is the only thing that holds a second press back.
    repo.CheckIn();
    // The opening query is still in front, because clearing bridge->ids did not remove it from the
    // sent messages.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0/50/1970/0", "1/50/1970/2", "1/50/1970/2"}));
    // The server's list change ends the wait and closes the wait dialog.
    Store(1970, 2);
    // The server's answer is played by hand: the pet is added to the storage and removed from the
    // package, and only then does the notice arrive, so the refill sees the finished move.
    hero->Data().BuyPetPack().DelItemById(2);
    repo.FlushNetwork({0, 0});
    EXPECT_FALSE(repo.waiting);
    EXPECT_EQ(dialogs->lines.back(), "closewait");
    // The same id as before, but now it is the pet in the storage that is selected, no longer the
    // one in the package.
    EXPECT_EQ(repo.selectedItem->Id(), 2u) << "the refill chooses the first stored pet";
}

// The refusals come at two stages. A full storage is found before the wait dialog opens and gives
// only a tip. The studying pet and the soul main pet are refused after it opened, so it is closed
// again before the message appears.
TEST_F(PetDialogTest, RefusedCheckInsSayWhyAndSendNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(GameLogic::Item&)> edit;
        std::function<void()> world;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"studying",
         [](GameLogic::Item& p) { p.MonsterSpecialFlag2 = 1, p.MonsterStudyFlag = 1; },
         [] {},
         {"wait", "closewait", "ok:" + T(20048)}},
        {"soul main pet while destroying",
         [](GameLogic::Item& p) { p.IsSouldMainPet = true; },
         [this] { hero->Data().DetoryTime = 5; },
         {"wait", "closewait", "ok:" + T(20049)}},
        {"storage full",
         [](GameLogic::Item&) {},
         [this]
         {
             // Ids 100 to 109 make ten pets, which fills all ten places of storage 1.
             for (uint32_t id = 100; id < 110; ++id)
                 Store(1970, id);
         },
         {"tip:" + T(20041)}},
    };
    // One repository serves all cases; calling Init again refills it from the data each case has
    // set up.
    GameMonsterRepository& repo = Repository();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hero->Data().BuyPetPack().Reset();
        hero->Data().ResetTvrItemStorages();
        hero->Data().DetoryTime = 0;
        auto pet = PetItem(1);
        c.edit(*pet);
        hero->Put(ItemContainer::PetPackage, pet);
        // Runs after the resets, which would wipe its changes, and before Init, which fills the
        // window from them.
        c.world();
        repo.Init(nullptr, false);
        // In the full-storage case Init chooses a stored pet, so the carried one has to be clicked
        // before it can be checked in. In the others it is chosen already and the click changes
        // nothing.
        repo.ChildCallBack(0, Event::Click);
        dialogs->lines.clear();
        bridge->ids.clear();
        repo.CheckIn();
        std::vector<std::string> lines;
        // A wait line carries its text as well. It is cut down to the word, so the cases compare
        // only the order of the dialogs.
        for (const std::string& line : dialogs->lines)
            lines.push_back(line.rfind("wait:", 0) == 0 ? "wait" : line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(bridge->ids.empty());
        // A refusal that left waiting set would block the next press, so the flag has to be clear
        // even where the wait dialog had been opened.
        EXPECT_FALSE(repo.waiting);
    }
}

TEST_F(PetDialogTest, ACheckOutSendsTheStoredPetWithTheStorage)
{
    // Storage 2, with id 1502, already holds pet 80, while storage 1 is empty. So only Init's
    // query for storage 1 is expected, and changing to storage 2 goes straight to its stored pet.
    Carry(1);
    Store(1502, 80);
    GameMonsterRepository& repo = Repository();
    repo.Init(nullptr, false);
    repo.ToggleStorage2(true);
    bridge->ids.clear();
    repo.CheckOut();
    // Action 2 names the storage now shown and not the one the window opened with. The query in
    // front dates from Init.
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0/50/1970/0", "2/50/1502/80"})) << "storage 2 is held: no query";
    // A check-out waits for the server just as a check-in does; the pet is not moved locally when
    // the request is sent.
    EXPECT_TRUE(repo.waiting);
}
} // namespace PetDialogTests
