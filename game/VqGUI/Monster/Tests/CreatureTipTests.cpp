// The creature tip with its sections and marks, the mini tip and the merge tip.
#include "game/GameLogic/ImageLoading.h"
#include "game/VqGUI/Monster/WndMonsterMarks.h"
#include "game/VqGUI/Monster/WndMonsterTip.h"
#include "game/VqGUI/Monster/WndMonsterTipMini.h"
#include "game/VqGUI/Monster/WndMonsterTipSections.h"
#include "game/VqGUI/Testing/GameWindowHost.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/LayoutUtility.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CreatureTipTests
{
using namespace GameWindowTesting;
using GameLogic::ImageLoading;
using OrvaneEngine::UI::Image;
using OrvaneEngine::UI::Text;
using namespace VqGUI::Monster;

// The text expected for a string id: the id between the UTF-8 bytes of two angle quotes, then the
// arguments in brackets if there are some. T(30286, "800,800") gives the id 30286 followed by
// (800,800); the arguments are one string, joined by commas without spaces.
std::string T(int id, const std::string& args = "")
{
    return "\xC2\xAB" + std::to_string(id) + "\xC2\xBB" + (args.empty() ? "" : "(" + args + ")");
}

class CreatureTipTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the scene and the strings are used right after it.
        GameWindowHost::SetUp();
        // The indentation makes the hierarchy. Info, God, Init and Skills each have an object of
        // their own under Content, so a section can be hidden as a whole and the layout closes the
        // gap.
        Build("Canvas: Canvas size=750x1334\n"
              "  Tip: size=600x900\n"
              "    Anchor: size=10x10\n"
              "    Backdrop: Image size=560x100\n"
              "    Picture: Image\n"
              "    Name: Text\n    Level: Text\n    Species: Text\n    Life: Text\n    Loyalty: Text\n"
              "    Card: Text\n    QualityLevel: Text\n    Quality: Text\n"
              "    Element: size=40x40\n      E1: Image\n      E2: Image\n      E3: Image\n      E4: Image\n"
              "      E5: Image\n"
              "    Marks: size=40x40\n      RankMark: Image\n      SoulMark: Image\n      FlagMark: Image\n"
              "    Content: VerticalLayoutGroup size=560x10\n"
              "      Info: VerticalLayoutGroup\n        Attack: Text\n        Reborn: Text\n        NeiDan: Text\n"
              "      God: VerticalLayoutGroup\n        GodLevel: Text\n        GodRank: Text\n        GodSoul: Text\n"
              "        SecKill: Text\n"
              "      Init: VerticalLayoutGroup\n        InitLife: Text\n        InitPhy: Text\n"
              "      Skills: size=300x60\n        S1: Image\n        S2: Image\n        S3: Image\n        S4: Image\n"
              "        S5: Image\n");
        strings->Range(30139, 30700);
        // Gives the number of arguments for the ids that take some, for example two for 30286,
        // life and maximum life. Ids that are expected bare, such as 30139, 30301 and 30306, are
        // not listed.
        strings->Set({{30285, 1},
                      {30286, 2},
                      {30287, 1},
                      {30288, 1},
                      {30289, 1},
                      {30290, 1},
                      {30292, 2},
                      {30297, 2},
                      {30298, 1},
                      {30300, 1},
                      {30302, 1},
                      {30303, 1},
                      {30307, 2},
                      {30308, 1},
                      {30309, 2},
                      {30649, 1}});
        // The loaders must be on the icons before the skill section is attached, because its
        // wiring fetches them by type.
        for (const char* s : {"S1", "S2", "S3", "S4", "S5"})
            AttachGame<ImageLoading>(s);
        // Needed before the tip is attached, for the same reason.
        AttachGame<ImageLoading>("Picture");
        // The sections are attached before the tip and kept by reference, since the tip's own
        // wiring takes their addresses.
        auto& skills = AttachGame<WndMonsterTipSkillInfo>("Skills",
                                                          [&](WndMonsterTipSkillInfo& s)
                                                          {
                                                              s.talentIcon1 = &Get<ImageLoading>("S1");
                                                              s.talentIcon2 = &Get<ImageLoading>("S2");
                                                              s.talentIcon3 = &Get<ImageLoading>("S3");
                                                              s.talentIcon4 = &Get<ImageLoading>("S4");
                                                              s.talentIcon5 = &Get<ImageLoading>("S5");
                                                          });
        auto& info = AttachGame<WndMonsterTipInfo>("Info",
                                                   [&](WndMonsterTipInfo& s)
                                                   {
                                                       s.attackText = &Get<Text>("Attack");
                                                       s.rebornText = &Get<Text>("Reborn");
                                                       s.neiDanText = &Get<Text>("NeiDan");
                                                   });
        auto& god = AttachGame<WndMonsterTipGodInfo>("God",
                                                     [&](WndMonsterTipGodInfo& s)
                                                     {
                                                         s.godLevelText = &Get<Text>("GodLevel");
                                                         s.godRankText = &Get<Text>("GodRank");
                                                         s.godSoulText = &Get<Text>("GodSoul");
                                                         s.secKillText = &Get<Text>("SecKill");
                                                     });
        auto& init = AttachGame<WndMonsterTipInitInfo>("Init",
                                                       [&](WndMonsterTipInitInfo& s)
                                                       {
                                                           s.initLifeText = &Get<Text>("InitLife");
                                                           s.initPhyText = &Get<Text>("InitPhy");
                                                       });
        auto& element = AttachGame<WndXiangxing>("Element",
                                                 [&](WndXiangxing& e)
                                                 {
                                                     e.elementMark1 = &Get<Image>("E1");
                                                     e.elementMark2 = &Get<Image>("E2");
                                                     e.elementMark3 = &Get<Image>("E3");
                                                     e.elementMark4 = &Get<Image>("E4");
                                                     e.elementMark5 = &Get<Image>("E5");
                                                 });
        auto& marks = AttachGame<WndMonsterIco>("Marks",
                                                [&](WndMonsterIco& m)
                                                {
                                                    m.rankMark = &Get<Image>("RankMark");
                                                    m.soulMark = &Get<Image>("SoulMark");
                                                    m.flagMark = &Get<Image>("FlagMark");
                                                });
        // Attached last, when the sections and marks it points to exist.
        tip = &AttachGame<WndMonsterTip>("Tip",
                                         [&](WndMonsterTip& t)
                                         {
                                             t.info = &info;
                                             t.godInfo = &god;
                                             t.initInfo = &init;
                                             t.skillInfo = &skills;
                                             t.element = &element;
                                             t.marks = &marks;
                                             t.nameText = &Get<Text>("Name");
                                             t.levelText = &Get<Text>("Level");
                                             t.speciesText = &Get<Text>("Species");
                                             t.lifeText = &Get<Text>("Life");
                                             t.loyaltyText = &Get<Text>("Loyalty");
                                             t.cardText = &Get<Text>("Card");
                                             t.qualityLevelText = &Get<Text>("QualityLevel");
                                             t.qualityText = &Get<Text>("Quality");
                                             t.picture = &Get<ImageLoading>("Picture");
                                             t.content = OrvaneEngine::UI::StoreRect(Rect("Content"));
                                             t.background = OrvaneEngine::UI::StoreRect(Rect("Backdrop"));
                                             t.anchor = OrvaneEngine::UI::StoreRect(Rect("Anchor"));
                                         });
    }
    // The common creature: level 45, quality 250 and 700 of 800 life. Each call makes a new one,
    // so a test can change its fields without touching another creature.
    static std::shared_ptr<GameLogic::Item> Creature(uint32_t type = 1074561)
    {
        return ItemBuilder(type).Name("Wolf").Pet(45, 250).Life(700, 800).Make(6);
    }
    std::string TextOf(const char* part) { return Get<Text>(part).get_text(); }

    // Set by SetUp for each test; it points to the component in the built scene and is not deleted
    // here.
    WndMonsterTip* tip = nullptr;
};

TEST_F(CreatureTipTest, TheCurrentSectionShowsForEvolvedOrRebornCreaturesOnly)
{
    struct Case
    {
        uint32_t type, reborn;
        bool shown;
    };
    // The two types differ only in the last digit. 1234560 without a rebirth hides the section; a
    // last digit of 1 or two rebirths is enough on its own to show it.
    for (const Case& c : {Case{1234560, 0, false}, Case{1234561, 0, true}, Case{1234560, 2, true}})
    {
        auto creature = Creature(c.type);
        creature->SetMonsterRebornTimes(c.reborn);
        // Checked next to the section on screen, so the rule and what the tip shows cannot drift
        // apart.
        EXPECT_EQ(WndMonsterTip::CheckIsRebornOrEvolve(creature), c.shown) << c.type;
        tip->FlushItem(creature);
        EXPECT_EQ(Shown("Info"), c.shown) << c.type << "/" << c.reborn;
    }
    // No creature counts as neither evolved nor reborn, so callers may ask without a check of
    // their own.
    EXPECT_FALSE(WndMonsterTip::CheckIsRebornOrEvolve(nullptr));
    // Filling with no creature hides the whole tip, not just its sections.
    tip->FlushItem(nullptr);
    EXPECT_FALSE(Shown("Tip"));
}

TEST_F(CreatureTipTest, TheHeadShowsLifeNoHigherThanItsMaximumAndNoneForABloodSoul)
{
    auto creature = Creature();
    // Life above the maximum is shown as the maximum, so 900 of 800 reads 800 of 800.
    creature->MonsterLife = 900;
    creature->MonsterMaxLife = 800;
    // Player-chosen names may hold rich text tags. The tip is expected to replace each opening
    // bracket, so that the name shows as plain text and colours nothing.
    creature->MonsterName = "<color=red>Rex</color>";
    // This flag bit adds the text 30139 behind the name.
    creature->MonsterSpecialFlag2 = 0x100;
    creature->MonsterCard = 0;
    tip->FlushItem(creature);
    EXPECT_TRUE(Shown("Tip"));
    EXPECT_EQ(TextOf("Life"), T(30286, "800,800"));
    EXPECT_EQ(TextOf("Level"), T(30285, "45"));
    EXPECT_EQ(TextOf("Loyalty"), T(30288, "0"));
    // The literal is cut after the escape on purpose: a hex escape takes as many hex digits as
    // follow, so the c of "color" would be read as part of it. The second escape is followed by a
    // slash and needs no cut.
    EXPECT_EQ(TextOf("Name"), "\xE2\x80\xB9"
                              "color=red>Rex\xE2\x80\xB9/color>" +
                                  T(30139));
    // Card number 0 means no card, and the text stays empty instead of showing a zero.
    EXPECT_EQ(TextOf("Card"), "");
    EXPECT_EQ(TextOf("Quality"), T(30649, "250"));
    EXPECT_EQ(Get<ImageLoading>("Picture").LastRequest(), ImageLoading::Request::Pet);
    // The same tip is filled again, so the life and loyalty texts of the first fill have to be
    // emptied and not merely skipped.
    creature->IsBloodSould = true;
    creature->MonsterCard = 77;
    tip->FlushItem(creature);
    EXPECT_EQ(TextOf("Life"), "");
    EXPECT_EQ(TextOf("Loyalty"), "");
    EXPECT_EQ(TextOf("Card"), T(30289, "77"));
}

TEST_F(CreatureTipTest, TalentsShowRealOnesFirstThenTheSpecialThenEmpty)
{
    // Real talents keep their order, 12 then 7; the special 255 comes after them and the two zeros
    // close the row.
    EXPECT_EQ(WndMonsterTipSkillInfo::DisplayOrder({12, 0, 255, 7, 0}), (std::vector<uint32_t>{12, 7, 255, 0, 0}));
    // 300 is dropped and not replaced, so five values give a list of four.
    EXPECT_EQ(WndMonsterTipSkillInfo::DisplayOrder({300, 1, 0, 0, 0}), (std::vector<uint32_t>{1, 0, 0, 0}));
    auto creature = Creature();
    // The same five values as in the first check above, now taken through the creature to the
    // icons.
    creature->SetMonsterTalent1(12);
    creature->SetMonsterTalent2(0);
    creature->SetMonsterTalent3(255);
    creature->MonsterTalent4 = 7;
    creature->MonsterTalent5 = 0;
    tip->FlushItem(creature);
    // A talent is requested with its number as the key. An empty place asks for a named picture
    // instead, and its key stays 0.
    const std::vector<std::pair<ImageLoading::Request, uint32_t>> expected = {{ImageLoading::Request::Talent, 12},
                                                                              {ImageLoading::Request::Talent, 7},
                                                                              {ImageLoading::Request::Talent, 255},
                                                                              {ImageLoading::Request::Named, 0},
                                                                              {ImageLoading::Request::Named, 0}};
    const char* icons[] = {"S1", "S2", "S3", "S4", "S5"};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(Get<ImageLoading>(icons[i]).LastRequest(), expected[i].first) << icons[i];
        EXPECT_EQ(Get<ImageLoading>(icons[i]).LastKey(), expected[i].second) << icons[i];
    }
    // A value above 255 is no talent: the last icon keeps what it showed.
    creature->MonsterTalent5 = 300;
    // The values are now 12, 3, 255, 7 and 300, which gives the order 12, 3, 7, 255. The special
    // moves to the fourth icon, and with no fifth entry the last icon keeps the named picture of
    // the fill before.
    creature->SetMonsterTalent2(3);
    tip->FlushItem(creature);
    EXPECT_EQ(Get<ImageLoading>("S4").LastRequest(), ImageLoading::Request::Talent);
    EXPECT_EQ(Get<ImageLoading>("S4").LastKey(), 255u);
    EXPECT_EQ(Get<ImageLoading>("S5").LastRequest(), ImageLoading::Request::Named);
}

TEST_F(CreatureTipTest, TheElementMarkShowsOneOfFiveOrHidesItself)
{
    // Runs from 0 to 6 to cover one value outside the range at each end of the five known ones.
    for (uint32_t element = 0; element <= 6; ++element)
    {
        auto creature = Creature();
        creature->SetMonsterDamageType(element);
        // One tip serves all the passes, so the mark of the pass before has to be hidden again
        // when the next one shows.
        tip->FlushItem(creature);
        const bool known = element >= 1 && element <= 5;
        EXPECT_EQ(Shown("Element"), known) << element;
        // For 0 and 6 no mark number matches, so the five marks are all expected hidden together
        // with their parent.
        for (uint32_t mark = 1; mark <= 5; ++mark)
            EXPECT_EQ(Shown(("E" + std::to_string(mark)).c_str()), mark == element) << element << "/" << mark;
    }
}

TEST_F(CreatureTipTest, StatusMarksAndTheGodSection)
{
    auto creature = Creature();
    // Rank and flag are set and the soul is left alone, so the test also shows that the marks do
    // not depend on each other.
    creature->DynamicRank = 1;
    creature->MonsterSpecialFlag2 = 0x40;
    tip->FlushItem(creature);
    EXPECT_TRUE(Shown("RankMark"));
    EXPECT_FALSE(Shown("SoulMark"));
    EXPECT_TRUE(Shown("FlagMark"));
    EXPECT_FALSE(Shown("God")) << "not a god creature";
    creature->IsGodMonster = true;
    creature->GodMonsterLev = 3;
    // Kept in hundredths: 250 is shown as 2.5.
    creature->SecKill = 250;
    tip->FlushItem(creature);
    EXPECT_TRUE(Shown("God"));
    // With a rank and a soul of zero the section uses texts of their own, 30301 and 30306, which
    // take no values.
    EXPECT_EQ(TextOf("GodRank"), T(30301));
    EXPECT_EQ(TextOf("GodSoul"), T(30306));
    EXPECT_EQ(TextOf("SecKill"), T(30303, "2.5"));
    // Once the values are above zero the texts change to 30302 and 30307, and these do carry
    // numbers.
    creature->GodRank = 4;
    creature->GodRankSoul = 300;
    tip->FlushItem(creature);
    EXPECT_EQ(TextOf("GodRank"), T(30302, "4"));
    EXPECT_EQ(TextOf("GodSoul"), T(30307, "300,800"));
}

TEST_F(CreatureTipTest, InitialValuesAreUnpackedAndTheBackdropFollowsTheContent)
{
    auto creature = Creature();
    // Two values share one number as high * 100 + low: 1234 / 100 is 12 and the remainder is 34.
    // The life value is not packed and shows as it is.
    creature->SetInitPhy(1234); // high part 12, low part 34
    creature->SetInitLife(55);
    tip->FlushItem(creature);
    EXPECT_EQ(TextOf("InitPhy"), T(30309, "12,34"));
    EXPECT_EQ(TextOf("InitLife"), T(30308, "55"));
    // The anchored position is negative below the top, so taking it away adds the gap above the
    // content. A content at -100 with a height of 200 would need a backdrop of 300.
    const float h = -Rect("Content").get_anchoredPosition().y + Rect("Content").get_rect().get_height();
    // Guards the next check, which would also pass if the layout had never run and both heights
    // were zero.
    EXPECT_GT(h, 0.0f);
    EXPECT_FLOAT_EQ(Rect("Backdrop").get_sizeDelta().y, h);
    // A click on the tip itself closes it.
    Click(*tip);
    EXPECT_FALSE(Shown("Tip"));
}

// ---- Mini tip ----

class MiniTipTest : public GameWindowHost
{
protected:
    void SetUp() override
    {
        GameWindowHost::SetUp();
        // Content is drawn 10 high and the backdrop 50, two heights that differ from the laid-out
        // result, so a resize that did not happen is noticed. The two lines carry layout elements
        // to let the test choose their heights.
        Build("Canvas: Canvas size=750x1334\n"
              "  Mini: size=400x300\n"
              "    Picture: Image\n    PetPanel: Image\n    PetObject: Image\n"
              "    Name: Text\n    Level: Text\n    Life: Text\n    Species: Text\n    Fidelity: Text\n"
              "    Card: Text\n    Quality: Text\n"
              "    Content: VerticalLayoutGroup size=380x10\n      Line1: Text LayoutElement\n      Line2: Text "
              "LayoutElement\n"
              "    Backdrop: Image size=380x50\n");
        strings->Range(30139, 30700);
        // Fewer ids take arguments here than in the full tip; the card number, for one, is shown
        // bare and needs no text.
        strings->Set({{30285, 1}, {30286, 2}, {30287, 1}, {30288, 1}});
        // Has to come before the mini tip, whose wiring fetches this loader.
        AttachGame<ImageLoading>("Picture");
        mini = &AttachGame<WndMonsterTipMini>("Mini",
                                              [&](WndMonsterTipMini& m)
                                              {
                                                  m.picture = &Get<ImageLoading>("Picture");
                                                  m.petPanel = &Get<Image>("PetPanel");
                                                  m.petObject = &Get<Image>("PetObject");
                                                  m.nameText = &Get<Text>("Name");
                                                  m.levelText = &Get<Text>("Level");
                                                  m.lifeText = &Get<Text>("Life");
                                                  m.typeNameText = &Get<Text>("Species");
                                                  m.fidelityText = &Get<Text>("Fidelity");
                                                  m.cardText = &Get<Text>("Card");
                                                  m.qualityText = &Get<Text>("Quality");
                                                  m.content = OrvaneEngine::UI::StoreRect(Rect("Content"));
                                                  m.background = OrvaneEngine::UI::StoreRect(Rect("Backdrop"));
                                              });
    }
    // Valid from SetUp on and owned by the scene, like the full tip's pointer above.
    WndMonsterTipMini* mini = nullptr;
};

TEST_F(MiniTipTest, AFillShowsThePetAndResizesOnceInTheNextUpdate)
{
    // Life over the maximum and the flag bit 0x100 are set on purpose: the mini tip must cap the
    // one and mark the name for the other, just as the full tip does.
    auto pet = ItemBuilder(1074561).Name("Wolf").Pet(30, 100).Life(900, 800).Flags(0, 0x100).Make(3);
    pet->MonsterCard = 12;
    mini->FlushItem(pet);
    EXPECT_TRUE(Shown("Mini"));
    EXPECT_EQ(Get<Text>("Name").get_text(), "Wolf" + T(30139));
    EXPECT_EQ(Get<Text>("Life").get_text(), T(30286, "800,800"));
    EXPECT_EQ(Get<Text>("Species").get_text(), T(30287, "Wolf"));
    // The bare number, without the text 30289 that the full tip puts around it.
    EXPECT_EQ(Get<Text>("Card").get_text(), "12");
    EXPECT_TRUE(Shown("PetPanel"));
    // The fill only notes that the size is out of date. The backdrop keeps its height of 50 until
    // the next update measures the content.
    EXPECT_TRUE(mini->sizeDirty);
    EXPECT_FLOAT_EQ(Rect("Backdrop").get_sizeDelta().y, 50.0f) << "not before the update";
    // Set after the fill and before the update, so the result proves that the height is measured
    // in the update and not at the time of the fill.
    Get<OrvaneEngine::UI::LayoutElement>("Line1").set_preferredHeight(30.0f);
    Get<OrvaneEngine::UI::LayoutElement>("Line2").set_preferredHeight(30.0f);
    Tick(0.1f);
    // The update clears the mark, so later frames do not measure again until something sets it.
    EXPECT_FALSE(mini->sizeDirty);
    // The layout's preferred height: the two lines, not the 10 units the content was drawn with.
    const float h =
        OrvaneEngine::UI::LayoutUtility::GetPreferredHeight(Rect("Content")) - Rect("Content").get_anchoredPosition().y;
    // Two lines of 30 with no gap between them, and the content starts at the top, so nothing is
    // added for its position.
    EXPECT_FLOAT_EQ(h, 60.0f);
    EXPECT_FLOAT_EQ(Rect("Backdrop").get_sizeDelta().y, h);
    // Only the height follows the content; the width from the scene stays.
    EXPECT_FLOAT_EQ(Rect("Backdrop").get_sizeDelta().x, 380.0f);
    // Not a pet: the item icon, the pet-only parts hidden.
    mini->FlushItem(ItemBuilder(1000001).Make(4));
    EXPECT_FALSE(Shown("PetPanel"));
    EXPECT_EQ(Get<ImageLoading>("Picture").LastRequest(), ImageLoading::Request::Item);
    // For an item that is no pet the detail opens the common item tip, recorded by the dialogs as
    // one line.
    mini->ShowDetail();
    EXPECT_EQ(dialogs->lines, (std::vector<std::string>{"itemtip"}));
    // No item hides the mini tip, the same as an empty fill of the full one.
    mini->FlushItem(nullptr);
    EXPECT_FALSE(Shown("Mini"));
}
} // namespace CreatureTipTests
