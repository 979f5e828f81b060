// The item tip and the equipment tip: their titles, rich bodies, time line and backdrop.
#include "game/VqGUI/Item/TipText.h"
#include "game/VqGUI/Item/WndEquipTip.h"
#include "game/VqGUI/Item/WndItemTip.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ItemTipTests
{
using namespace GameWindowTesting;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;
using VqGUI::ItemGui::TipFormat;
using VqGUI::ItemGui::WndEquipTip;
using VqGUI::ItemGui::WndItemTip;
using VqGUI::ItemGui::Wrap;

// A weapon of sort 4 and quality 5, a plain consumable and a coupon type.
constexpr uint32_t kSword = 410005;
// Tests use this type for items whose stack line is the plain amount and limit, in contrast to the
// coupon, whose amount is converted first.
constexpr uint32_t kPotion = 1000001;
// SetUp registers exactly this one id as the XoMonsterCoupons category; without that entry its
// stack would read like any other item's.
constexpr uint32_t kCoupon = 1000100;

// Builds the expected text of a string id as the id between guillemets, so T(30180) is «30180».
// Tests can then check which string was chosen without depending on real wording.
std::string T(int id)
{
    return "\xC2\xAB" + std::to_string(id) + "\xC2\xBB";
}
// Expected text of a string with arguments: T(30141, "4,20") gives «30141»(4,20). Because the
// result starts with T(id), searching for the bare T(id) finds that string whatever its arguments
// are.
std::string T(int id, const std::string& args)
{
    return T(id) + "(" + args + ")";
}
bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Fixture with one scene that serves both tips. A test attaches either the item tip or the
// equipment tip to the Tip object, flushes an item into it and reads the result back from the
// widgets.
class TipTest : public GameWindowHost
{
protected:
    // The base SetUp has to run first, because the scene, the string table and the type table used
    // below belong to the host.
    void SetUp() override
    {
        GameWindowHost::SetUp();
        Build("Canvas: Canvas size=750x1334\n"
              "  Tip: size=600x800\n"
              "    Anchor: size=10x10\n"
              "    Backdrop: Image size=560x100\n"
              "    Title: Text size=500x40\n"
              "    Icon: Image size=80x80\n"
              "    Body: Text size=500x300\n"
              "    DeadLine: Text size=500x40\n"
              "    ExpBar: Slider size=300x20\n"
              "    ExpText: Text size=300x20\n"
              "    Quality: size=100x40\n"
              "      Q5: Image\n"
              "      Q6: Image\n"
              "      Q7: Image\n");
        // These two offsets feed the backdrop arithmetic in
        // TheBackdropFollowsTheTextAndCountsTheTimeLine; changing them changes the heights and
        // positions expected there.
        Rect("Anchor").set_anchoredPosition(OrvaneEngine::Vector2(0.0f, 600.0f));
        Rect("Body").set_anchoredPosition(OrvaneEngine::Vector2(0.0f, -20.0f));
        strings->Range(30139, 30700);
        // String 0 is needed as well: the requirement line for sex 3 has no name of its own and
        // shows T(0).
        strings->Set(0);
        // Each pair is a string id and the number of arguments it takes, so 30141 takes two
        // (amount and limit) and 30155 one (the name). A tip line that gains an argument needs its
        // count changed here too.
        strings->Set({{30141, 2}, {30155, 1}, {30213, 1}, {30220, 1}, {30221, 1}, {30223, 1}, {30226, 1}, {30227, 1},
                      {30228, 1}, {30229, 2}, {30230, 1}, {30232, 1}, {30233, 2}, {30234, 1}, {30235, 1}, {30236, 1},
                      {30237, 1}, {30238, 1}, {30239, 1}, {30240, 1}, {30241, 1}, {30242, 2}, {30243, 1}, {30244, 1},
                      {30246, 1}, {30249, 1}, {30250, 2}, {30251, 2}, {30252, 1}, {30253, 2}, {30254, 1}, {30255, 2},
                      {30256, 1}, {30257, 1}, {30258, 1}, {30259, 1}, {30260, 1}, {30261, 1}, {30262, 1}, {30263, 1},
                      {30264, 2}, {30266, 2}, {30268, 1}, {30269, 1}, {30270, 1}, {30271, 1}, {30272, 1}, {30284, 2}});
        table->Category("XoMonsterCoupons", kCoupon, kCoupon);
        hero = std::make_unique<TestHero>();
        // The requirement tests lean on these values: level 60 meets 50 but not 70, profession 10
        // matches a required 10, and sex 1 fails a required 2.
        hero->Level(60).Profession(10).Sex(1);
    }
    // A template because the two tips are wired through the same field names. It covers just the
    // widgets they share; the equipment tip adds its quality marks and experience bar itself.
    template<class Tip>
    void WireShared(Tip& tip)
    {
        tip.title = &Get<Text>("Title");
        tip.body = &Get<Text>("Body");
        tip.deadLine = &Get<Text>("DeadLine");
        tip.background = OrvaneEngine::UI::StoreRect(Rect("Backdrop"));
        tip.anchor = OrvaneEngine::UI::StoreRect(Rect("Anchor"));
    }
    // Attaches a new component to Tip on each call, so a test calls it once per scene and keeps
    // the reference.
    WndItemTip& ItemTip()
    {
        return AttachGame<WndItemTip>("Tip", [&](WndItemTip& tip) { WireShared(tip); });
    }
    WndEquipTip& EquipTip()
    {
        // The quality marks are attached before the tip, since the tip's wiring below looks up the
        // finished WndEquipQuality component on the Quality object.
        Attach(Object("Quality"), mono_orvane_class_for_cpp_type(typeid(VqGUI::ItemGui::WndEquipQuality)), true, 0,
               [&](MonoBehaviour& behaviour)
               {
                   auto& marks = Script<VqGUI::ItemGui::WndEquipQuality>(behaviour);
                   marks.qualityMark5 = &Get<Image>("Q5");
                   marks.qualityMark6 = &Get<Image>("Q6");
                   marks.qualityMark7 = &Get<Image>("Q7");
               });
        return AttachGame<WndEquipTip>("Tip",
                                       [&](WndEquipTip& tip)
                                       {
                                           WireShared(tip);
                                           tip.quality = &Get<VqGUI::ItemGui::WndEquipQuality>("Quality");
                                           tip.expBar = &Get<OrvaneEngine::UI::Slider>("ExpBar");
                                           tip.expBarText = &Get<Text>("ExpText");
                                       });
    }
    std::string Body() { return Get<Text>("Body").get_text(); }
    std::string Title() { return Get<Text>("Title").get_text(); }
    // Makes a sword with item id 7 and durability 3000 of 5000. The optional edit changes the type
    // row before the item is made; with no edit the row stays at the builder's defaults.
    std::shared_ptr<GameLogic::Item> Sword(const std::function<void(DataConfig::ItemType&)>& edit = nullptr)
    {
        ItemBuilder builder(kSword);
        builder.Name("Sword").Amount(3000, 5000);
        if (edit)
            builder.Row(edit);
        return builder.Make(7);
    }
    std::unique_ptr<TestHero> hero;
};

// ---- Item tip ----

TEST_F(TipTest, TheItemTipShowsNameStackAndDescription)
{
    WndItemTip& tip = ItemTip();
    // For a coupon the amount is halved and the limit is not: 5 of 10 reads "2.5,10".
    tip.FlushItem(ItemBuilder(kCoupon).Name("Coupon").Amount(5, 10).Make());
    EXPECT_TRUE(Shown("Tip"));
    EXPECT_EQ(Title(), T(30155, "Coupon"));
    EXPECT_EQ(Body(), T(30141, "2.5,10") + "\n\n" + T(30180)) << "two coupons are one creature";
    // Here the monopoly value sits in the type row and adds a line to the body. The next item sets
    // MonopolyType on the item itself, which instead adds a suffix to the title.
    tip.FlushItem(ItemBuilder(kPotion).Name("Potion").Amount(1, 1).Row([](auto& r) { r.ucMonopoly = 3; }).Make());
    EXPECT_EQ(Body(), T(30140) + "\n\n" + T(30180)) << "monopoly line; a limit of 1 shows no stack";
    tip.FlushItem(
        ItemBuilder(kPotion).Name("Potion").Amount(4, 20).Set([](auto& i) { i.MonopolyType = 0x2000000; }).Make());
    EXPECT_EQ(Title(), T(30155, "Potion") + T(30139)) << "owner-marked";
    EXPECT_EQ(Body(), T(30141, "4,20") + "\n\n" + T(30180));
}

TEST_F(TipTest, AnIdTheHeroDoesNotHoldHidesTheTip)
{
    WndItemTip& tip = ItemTip();
    const auto potion = ItemBuilder(kPotion).Make(41);
    // Lookup by id goes through what the hero holds, so the potion has to be put into the package
    // before the tip is asked for 41.
    hero->Put(GameLogic::ItemContainer::Package, potion);
    tip.FlushItem(41u);
    EXPECT_TRUE(Shown("Tip"));
    EXPECT_EQ(tip.item, potion);
    tip.FlushItem(42u);
    EXPECT_FALSE(Shown("Tip"));
    // A failed lookup also drops the previous item; otherwise the hidden tip would keep holding
    // potion 41.
    EXPECT_EQ(tip.item, nullptr);
}

TEST_F(TipTest, TheTimeLineRefreshesOncePerSecondAndATapCloses)
{
    WndItemTip& tip = ItemTip();
    const auto potion = ItemBuilder(kPotion).Make();
    tip.FlushItem(potion);
    EXPECT_EQ(Get<Text>("DeadLine").get_text(), "");
    // The status changes behind the tip's back after the flush, so new text can come only from the
    // periodic refresh. Half a second shows nothing yet, and the second half completes the full
    // second.
    potion->DeadLineStatus = GameLogic::ITEM_DEADLINE_EXPIRED;
    Tick(0.5f);
    EXPECT_EQ(Get<Text>("DeadLine").get_text(), "");
    Tick(0.5f);
    EXPECT_NE(Get<Text>("DeadLine").get_text(), "") << "an item without a limit is asked every second too";
    Click(tip);
    EXPECT_FALSE(Shown("Tip"));
}

TEST_F(TipTest, TheBackdropFollowsTheTextAndCountsTheTimeLine)
{
    // The body starts 20 below its anchor; the time line is 40 high; the tip is 800 high with
    // its anchor at 600. Each tip counts the time line as the table says.
    struct Case
    {
        const char* name;
        bool equipment;
        GameLogic::ITEM_DEADLINE_STATUS status;
        // How much of the 40 high time line is added to the backdrop. Equipment without a limit
        // hides the line and counts just half of it, 20; the other two cases count it whole.
        float lineShare;
    };
    for (const Case& c : {Case{"item tip, no limit", false, GameLogic::ITEM_DEADLINE_NONE, 40.0f},
                          Case{"equipment, no limit", true, GameLogic::ITEM_DEADLINE_NONE, 20.0f},
                          Case{"equipment, limited", true, GameLogic::ITEM_DEADLINE_DURATION, 40.0f}})
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scene, so that one tip is attached to Tip at a time and no size
        // is left over from the case before. The loop ends after a SetUp, which leaves the closing
        // TearDown something to take down.
        TearDown();
        SetUp();
        auto item = c.equipment ? Sword() : ItemBuilder(kPotion).Make();
        item->DeadLineStatus = c.status;
        if (c.equipment)
            EquipTip().FlushItem(item);
        else
            ItemTip().FlushItem(item);
        // The leading 20 is the body's offset from SetUp. The text height is read from the widget
        // instead of being written out, so the check does not depend on font metrics.
        const float h = 20.0f + Get<Text>("Body").get_preferredHeight() + c.lineShare;
        EXPECT_FLOAT_EQ(Rect("Backdrop").get_sizeDelta().y, h);
        EXPECT_FLOAT_EQ(Rect("Backdrop").get_sizeDelta().x, 560.0f);
        // The 200 is the tip height of 800 less the anchor at 600. The shift is a third of the
        // difference and never goes above zero: a height of 140 gives -20, while 260 would give 20
        // and is held at 0.
        EXPECT_FLOAT_EQ(Rect("Backdrop").get_anchoredPosition().y, std::min((h - 200.0f) / 3.0f, 0.0f));
        if (c.equipment)
            EXPECT_EQ(Shown("DeadLine"), c.status != GameLogic::ITEM_DEADLINE_NONE);
    }
}

// ---- Equipment tip ----

TEST_F(TipTest, DurabilityIsColouredByWhatIsLeft)
{
    // Neither the remaining amount nor its share decides alone. 700 of 900 is 78 percent and still
    // worn, 100 of 400 is a quarter and already worn out, and 8000 of 50000 is a large amount but
    // only 16 percent, so worn. 1000 of 5000 counts as met.
    struct Case
    {
        uint32_t current, maximum;
        const char* wrapper;
    };
    for (const Case& c : {Case{0, 5000, TipFormat::highlightFormat}, Case{400, 5000, TipFormat::wornOutFormat},
                          Case{900, 5000, TipFormat::wornFormat}, Case{1000, 5000, TipFormat::metFormat},
                          Case{100, 400, TipFormat::wornOutFormat}, Case{700, 900, TipFormat::wornFormat},
                          Case{8000, 50000, TipFormat::wornFormat}, Case{400, 50000, TipFormat::wornOutFormat}})
        EXPECT_STREQ(WndEquipTip::DurabilityFormat(c.current, c.maximum), c.wrapper) << c.current << "/" << c.maximum;
    WndEquipTip& tip = EquipTip();
    tip.FlushItem(ItemBuilder(kSword).Amount(400, 5000).Make());
    // Durability is shown in hundredths of the stored value, so 400 of 5000 reads "4,50". The line
    // break in the expected text makes sure the coloured line ends there.
    EXPECT_TRUE(Has(Body(), Wrap(TipFormat::wornOutFormat, T(30242, "4,50")) + "\n")) << Body();
    tip.FlushItem(ItemBuilder(kSword).Amount(400, 5000).Status(4).Make());
    EXPECT_FALSE(Has(Body(), T(30242))) << "status bit 4 hides durability";
}

TEST_F(TipTest, TheSpeedLineOfSortFourIsSigned)
{
    WndEquipTip& tip = EquipTip();
    struct Case
    {
        uint32_t speed;
        std::string line;
    };
    // The figure is (800 - speed) / 10 in whole numbers. 800 itself gives no line, 600 gives 20 in
    // string 30240, and 900 gives -10 in string 30241. 795 differs from 800 but divides down to 0,
    // and a zero goes to 30241 as well.
    for (const Case& c :
         {Case{800, ""}, Case{795, T(30241, "0")}, Case{600, T(30240, "20")}, Case{900, T(30241, "-10")}})
    {
        tip.FlushItem(Sword([&](auto& r) { r.usAttackSpeed = c.speed; }));
        if (c.line.empty())
            EXPECT_FALSE(Has(Body(), T(30240)) || Has(Body(), T(30241))) << c.speed;
        else
            EXPECT_TRUE(Has(Body(), c.line + "\n")) << c.speed << ": " << Body();
        EXPECT_FALSE(Has(Body(), T(30245))) << "the magic weapon's second text stays out";
    }
}

TEST_F(TipTest, AConcealedSwordShowsOnlyItsNameKindRequirementsAndTheConcealedLine)
{
    WndEquipTip& tip = EquipTip();
    // The attack values and the socket are set so that their absence proves something: a visible
    // sword would have lines for them. The body is compared whole for the same reason, since a
    // search for parts would miss an extra line.
    tip.FlushItem(Sword(
        [](auto& r)
        {
            r.ucStatus = 1;
            r.ucRequiredLevel = 50;
            r.dwMaxAttack = 90;
            r.dwMinAttack = 40;
            r.ucGem2 = 255;
        }));
    EXPECT_EQ(Title(), Wrap(TipFormat::plainNameFormat, "Sword"));
    EXPECT_EQ(Body(), Wrap(TipFormat::highlightFormat, T(30193)) + "\n" + Wrap(TipFormat::metFormat, T(30221, "50")) +
                          "\n" + T(30650) + "\n\n" + T(30180));
    EXPECT_FALSE(Shown("Q5")) << "concealed: no quality mark";
    EXPECT_FALSE(Shown("ExpBar"));
    // The same tip then shows a visible sword, which checks that the mark hidden for the concealed
    // one comes back.
    tip.FlushItem(Sword());
    EXPECT_TRUE(Shown("Q5")) << "quality 5 when visible";
    EXPECT_TRUE(Has(Title(), "Sword"));
}

TEST_F(TipTest, RequirementsAreColouredByWhetherTheHeroMeetsThem)
{
    WndEquipTip& tip = EquipTip();
    struct Case
    {
        const char* name;
        std::function<void(DataConfig::ItemType&)> edit;
        std::string line;
    };
    // Each line is one string in one colour, so a single unmet part turns all of it: with the
    // profession met and the sex not, the whole line is highlighted. The demon case asks for just
    // level 5, which a level 60 hero would pass, so usDemon changes what is compared.
    const std::vector<Case> cases = {
        {"sex 3 without profession", [](auto& r) { r.ucRequiredSex = 3; },
         Wrap(TipFormat::highlightFormat, T(30220, T(0)))},
        {"sex 1 without profession", [](auto& r) { r.ucRequiredSex = 1; },
         Wrap(TipFormat::metFormat, T(30220, T(30211)))},
        {"profession and sex met", [](auto& r) { r.ucRequiredProfession = 10, r.ucRequiredSex = 1; },
         Wrap(TipFormat::metFormat, T(30213, T(30214)) + T(30211))},
        {"profession met, sex not", [](auto& r) { r.ucRequiredProfession = 10, r.ucRequiredSex = 2; },
         Wrap(TipFormat::highlightFormat, T(30213, T(30214)) + T(30212))},
        {"level unmet", [](auto& r) { r.ucRequiredLevel = 70; }, Wrap(TipFormat::highlightFormat, T(30221, "70"))},
        {"demon level unmet", [](auto& r) { r.ucRequiredLevel = 5, r.usDemon = 1; },
         Wrap(TipFormat::highlightFormat, T(30221, "5"))},
        {"force met", [](auto& r) { r.usRequiredForce = 30; }, Wrap(TipFormat::metFormat, T(30227, "30"))},
    };
    // Exactly the force that the last case requires, so equality has to count as met.
    hero->Force(30);
    for (const Case& c : cases)
    {
        tip.FlushItem(Sword(c.edit));
        EXPECT_TRUE(Has(Body(), c.line + "\n")) << c.name << ": " << Body();
    }
}

TEST_F(TipTest, SocketsExtrasAndForgeNamesAreListed)
{
    // The ruby is made for its side effect and the result is dropped: building it registers the
    // type whose name the socket line shows for gem 3.
    ItemBuilder(1038020).Name("Ruby").Make(99);
    WndEquipTip& tip = EquipTip();
    auto sword = Sword(
        [](auto& r)
        {
            // 255 marks an open but empty socket, while 3 is a gem that is set. The list therefore
            // has a count of 2, then socket 1 as empty and socket 2 as Ruby.
            r.ucGem1 = 255;
            r.ucGem2 = 3;
        });
    sword->ItemTavrelAttack2 = 7;
    // The forge name carries markup on purpose. Each "<" must come out as the look-alike quotation
    // mark, while ">" stays, since it opens no tag by itself.
    sword->SetItemForgeName("<size=80>Evil</size>");
    tip.FlushItem(sword);
    const std::string body = Body();
    EXPECT_TRUE(Has(body, Wrap(TipFormat::refineFormat, T(30263, "2")) + "\n" +
                              Wrap(TipFormat::emptySocketFormat, T(30264, "1," + T(30265))) + "\n" +
                              Wrap(TipFormat::bonusFormat, T(30264, "2,Ruby")) + "\n"))
        << body;
    EXPECT_TRUE(Has(body, Wrap(TipFormat::refineFormat, T(30267)) + "\n" + Wrap(TipFormat::bonusFormat, T(30269, "7"))))
        << body;
    EXPECT_FALSE(Has(body, "<size")) << "a forge name cannot resize the tip";
    EXPECT_TRUE(Has(body, T(30243, "\xE2\x80\xB9size=80>Evil\xE2\x80\xB9/size>"))) << body;
}
} // namespace ItemTipTests
