/*
 * Runs the merge, feeding, blood and tip rules of PetMgr on pets built in memory and compares the
 * result, the levelShort output and the dialog raised. The fixture swaps the game's texts for ones
 * made of their id and arguments, so an expected "ok:30614[40]" checks both which message was
 * chosen and the number put into it. Hero, pet package and rebuild conditions are reached through
 * one GameManager, which is released after each test. Inside a test they persist, so later steps
 * run under whatever conditions the earlier ones set.
 */
#include "GameMessages.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/PetMgr.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PetMgrTests
{
using GameContent::Config::StrDefConfig;
using GameLogic::HeroData;
using GameLogic::Item;
using GameLogic::ItemContainer;
using GameLogic::PetMgr;
namespace Dlg = GameLogic::MonsterMergeDlg;

// A plain creature line; 1074561 is of the same line, 1075560 of another, 1071980 a common
// type, 1071970 a god-common type and 1072990 a beast-soul type.
constexpr uint32_t kLine = 1074560;

// Keeps tests apart: the string table, item types, top-quality ids and GameManager are
// process-wide, so SetUp and TearDown have to put back whatever a test may change.
class PetMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink captures this and writes to log, so it must not outlive the fixture; TearDown
        // removes it before anything else.
        SetGameLogSink([this](GameLogLevel, const std::string& text) { log.push_back(text); });
        StrDefConfig::ResetForTests();
        // Every text names its id and shows its arguments.
        for (int id = 30050; id <= 30660; ++id)
            StrDefConfig::SetStr(id, std::to_string(id));
        // Must run after the loop above, because it overwrites plain texts with ones that show an
        // argument: 30062 given "pet1" reads "30062[pet1]". An id missing here shows no argument,
        // so a test could not see a wrong one.
        for (int id : {30062, 30091, 30092, 30093, 30094, 30095, 30096, 30097, 30116, 30117, 30118, 30119,
                       30121, 30150, 30154, 30614, 30615, 30616, 30624, 30625, 30626, 30627, 30628, 30633})
            StrDefConfig::SetStr(id, std::to_string(id) + "[{0}]");
        // These texts take a current and a maximum value: 30630 with 2500 and 9000 reads
        // "30630[2500/9000]".
        for (int id = 30629; id <= 30632; ++id)
            StrDefConfig::SetStr(id, std::to_string(id) + "[{0}/{1}]");
        // A static member, not part of the GameManager, so releasing the singleton does not clear
        // it.
        ItemContainer::topQualityPetIds = {};
        // Tests write the hero's level and profession through this pointer, so an object has to be
        // there first.
        Hero().HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
    }
    void TearDown() override
    {
        SetGameLogSink(nullptr);
        // Hero and PetMgr are both obtained from this singleton, so its release is what ends the
        // conditions and hero values a test has set.
        Singleton<GameLogic::GameManager>::Release();
        StrDefConfig::ResetForTests();
        GameContent::Config::ItemTypeConfig::ResetForTests();
        ItemContainer::topQualityPetIds = {};
    }
    static HeroData& Hero() { return Singleton<GameLogic::GameManager>::Instance()->GetHeroData(); }
    static PetMgr& Pets() { return Singleton<GameLogic::GameManager>::Instance()->GetPetMgr(); }
    // A living pet of the line at level 80 and quality 100.
    static std::shared_ptr<Item> Pet(uint32_t id = 1, uint32_t type = kLine)
    {
        auto pet = std::make_shared<Item>();
        pet->Create(id, type);
        // Lies above the level bounds of 40, 50 and 70 used in the merge tests, so a case fails on
        // level only when it lowers this itself.
        pet->MonsterLev = 80;
        pet->QualityLev = 100;
        // Zero would count as dead and be refused with 30077.
        pet->MonsterLife = 1;
        // Carries the id, so a message with a name shows which pet it was built from.
        pet->MonsterName = "pet" + std::to_string(id);
        return pet;
    }
    // The one dialog shown, or "" for none.
    std::string Dialog() const { return dialogs.lines.empty() ? "" : dialogs.lines.back(); }

    CommonDlgRecorder dialogs;
    std::vector<std::string> log;
};

// One row of the main and sub tables. setUp alters a fresh default pet, god is passed to the
// check, and the remaining fields are what the check must produce; an empty dialog means nothing
// may be shown.
struct CheckCase
{
    const char* name;
    std::function<void(Item&)> setUp;
    bool god;
    bool accepted;
    std::string dialog;
    // Expected output flag, separate from the refusal itself: at quality 600 and level 49 a
    // blood-soul pet and a child both get 30615[50], yet only the child sets it.
    bool levelShort;
};

TEST_F(PetMgrTest, CheckMainStateRefusesWithTheFirstFailingReason)
{
    // Many rows stand just beside a limit. A child of quality 510 is refused at soul value 1999
    // and accepted at 2000, while quality 511 already asks for 3000. For plain pets the required
    // level is 40 at quality 100, 50 at 500 and 70 at 1000, each with its own message.
    const CheckCase cases[] = {
        {"plain pet", [](Item&) {}, false, true, "", false},
        {"god merge of a plain pet", [](Item&) {}, true, false, "ok:30078", false},
        {"soul main below 40", [](Item& p) { p.IsSouldMainPet = true, p.MonsterLev = 39; }, false, false,
         "ok:30614[40]", true},
        {"soul main, god, below 70", [](Item& p) { p.IsSouldMainPet = true, p.IsGodMonster = true, p.MonsterLev = 69; },
         true, false, "ok:30614[70]", true},
        {"blood soul Q600 L49", [](Item& p) { p.IsBloodSould = true, p.QualityLev = 600, p.MonsterLev = 49; }, false,
         false, "ok:30615[50]", false},
        {"child Q600 L49", [](Item& p) { p.MonsterSpecialFlag2 = 0x1, p.QualityLev = 600, p.MonsterLev = 49; }, false,
         false, "ok:30615[50]", true},
        {"blood soul at its level", [](Item& p) { p.IsBloodSould = true, p.QualityLev = 600, p.MonsterLev = 50; },
         false, true, "", false},
        {"child Q510 soul 1999",
         [](Item& p) { p.MonsterSpecialFlag2 = 0x1, p.QualityLev = 510, p.SetEuAttSoulValue(1999); }, false, false,
         "ok:30616[2000]", false},
        {"child Q510 soul 2000",
         [](Item& p) { p.MonsterSpecialFlag2 = 0x1, p.QualityLev = 510, p.SetEuAttSoulValue(2000); }, false, true, "",
         false},
        {"child Q511 soul 2999",
         [](Item& p) { p.MonsterSpecialFlag2 = 0x1, p.QualityLev = 511, p.SetEuAttSoulValue(2999); }, false, false,
         "ok:30616[3000]", false},
        {"child, god, soul 5999",
         [](Item& p)
         { p.MonsterSpecialFlag2 = 0x1, p.IsGodMonster = true, p.QualityLev = 510, p.SetEuAttSoulValue(5999); },
         true, false, "ok:30616[6000]", false},
        {"soul pet", [](Item& p) { p.MonsterSpecialFlag2 = 0x40; }, false, false, "ok:30075", false},
        {"dead", [](Item& p) { p.MonsterLife = 0; }, false, false, "ok:30077", false},
        {"Q1000 L69", [](Item& p) { p.QualityLev = 1000, p.MonsterLev = 69; }, false, false, "ok:30070", true},
        {"Q500 L49", [](Item& p) { p.QualityLev = 500, p.MonsterLev = 49; }, false, false, "ok:30071", true},
        {"Q100 L39", [](Item& p) { p.MonsterLev = 39; }, false, false, "ok:30072", true},
        {"Q100 L40", [](Item& p) { p.MonsterLev = 40; }, false, true, "", false},
    };
    for (const CheckCase& c : cases)
    {
        // Dialog() returns the last line, so a leftover would hide a silent refusal: the two
        // neighbouring 30615[50] rows expect the same text.
        dialogs.lines.clear();
        auto pet = Pet();
        c.setUp(*pet);
        // Starts as the opposite of the expected value, so the row passes only if the check really
        // writes the flag, to false as well as to true.
        bool levelShort = !c.levelShort;
        EXPECT_EQ(Pets().CheckMainState(pet.get(), levelShort, true, c.god), c.accepted) << c.name;
        EXPECT_EQ(Dialog(), c.dialog) << c.name;
        EXPECT_EQ(levelShort, c.levelShort) << c.name;
    }
    // Types of their own: a god-common type, and a plain merge of the two excluded lines.
    bool levelShort = false;
    // The refusal here comes from the type id alone, as the other fields are the defaults. The
    // temporary pet lives until the full expression ends, so the raw pointer stays valid during
    // the call.
    EXPECT_FALSE(Pets().CheckMainState(Pet(2, 1071970).get(), levelShort, true, false));
    EXPECT_EQ(Dialog(), "ok:30076");
    for (uint32_t excluded : {1071075u, 1071865u})
    {
        EXPECT_FALSE(Pets().CheckMainState(Pet(3, excluded).get(), levelShort, true, false)) << excluded;
        EXPECT_EQ(Dialog(), "ok:30153") << excluded;
    }
    // Without showTip nothing is shown.
    dialogs.lines.clear();
    // A god merge of a plain pet is refused with 30078 in the table above, so the silence here is
    // due to showTip and not to acceptance.
    EXPECT_FALSE(Pets().CheckMainState(Pet().get(), levelShort, false, true));
    EXPECT_TRUE(dialogs.lines.empty());
}

TEST_F(PetMgrTest, CheckSubStateAppliesTheConditionsAndTheLineRules)
{
    auto main = Pet(1);
    // No rebuild condition has been set yet, so these refusals follow from the pet's own state.
    const CheckCase cases[] = {
        {"same line, initial conditions", [](Item&) {}, false, true, "", false},
        {"soul main", [](Item& p) { p.IsSouldMainPet = true; }, false, false, "ok:30073", false},
        {"soul pet for a plain main", [](Item& p) { p.MonsterSpecialFlag2 = 0x40; }, false, false, "ok:30114", false},
        {"child", [](Item& p) { p.MonsterSpecialFlag2 = 0x1; }, false, false, "ok:30617", false},
        {"raw", [](Item& p) { p.MonsterSpecialFlag = 0x1; }, false, false, "ok:30080", false},
        {"locked", [](Item& p) { p.MonsterSpecialFlag = 0x2; }, false, false, "ok:30618", false},
        {"bound", [](Item& p) { p.MonsterSpecialFlag = 0x8; }, false, false, "ok:30619", false},
        {"token rank", [](Item& p) { p.MonsterSpecialFlag2 = 0x10; }, false, false, "ok:30084", false},
    };
    for (const CheckCase& c : cases)
    {
        dialogs.lines.clear();
        // Differs from the main in id and type but stays in its line, so the line rule cannot be
        // what refuses it.
        auto sub = Pet(2, kLine + 1);
        c.setUp(*sub);
        // Starts true while the rows expect false, which shows that the check resets the flag on
        // acceptance and on refusals unrelated to level.
        bool levelShort = true;
        EXPECT_EQ(Pets().CheckSubState(sub.get(), main.get(), levelShort, true, c.god), c.accepted) << c.name;
        EXPECT_EQ(Dialog(), c.dialog) << c.name;
        EXPECT_EQ(levelShort, c.levelShort) << c.name;
    }

    bool levelShort = false;
    // Another line is refused; a common type is taken by a plain main.
    EXPECT_FALSE(Pets().CheckSubState(Pet(3, 1075560).get(), main.get(), levelShort, true, false));
    EXPECT_EQ(Dialog(), "ok:30085");
    EXPECT_TRUE(Pets().CheckSubState(Pet(4, 1071980).get(), main.get(), levelShort, true, false));
    // A god merge takes no common type.
    EXPECT_FALSE(Pets().CheckSubState(Pet(5, 1071980).get(), main.get(), levelShort, true, true));
    EXPECT_EQ(Dialog(), "ok:30115");

    // Damage types: 5 on either side matches anything; otherwise the condition's type.
    const struct
    {
        // Zero asks for no particular type, which is why damage type 4 passes in the last row.
        int64_t condition;
        uint32_t damage;
        bool accepted;
    } damages[] = {{5, 3, true}, {2, 5, true}, {2, 2, true}, {2, 3, false}, {0, 4, true}};
    for (const auto& d : damages)
    {
        dialogs.lines.clear();
        // The list is read by position: level, quality, fidelity, damage type, god level. A new
        // call replaces the earlier values, so each step below tests one condition with the others
        // at zero.
        Pets().SetRebuildCondition({0, 0, 0, d.condition, 0, 0}, false);
        auto sub = Pet(6, kLine + 2);
        sub->MonsterDamageType = d.damage;
        EXPECT_EQ(Pets().CheckSubState(sub.get(), main.get(), levelShort, true, false), d.accepted)
            << d.condition << "/" << d.damage;
        // The text can be fixed at 2 because the single refused row has condition 2.
        EXPECT_EQ(Dialog(), d.accepted ? "" : "ok:30117[2]") << d.condition << "/" << d.damage;
    }

    // Below the level condition: refused without a word, with levelShort.
    dialogs.lines.clear();
    // One above the default level of 80, the smallest value that refuses the pet.
    Pets().SetRebuildCondition({81, 0, 0, 0, 0, 0}, false);
    EXPECT_FALSE(Pets().CheckSubState(Pet(7, kLine + 3).get(), main.get(), levelShort, true, false));
    EXPECT_TRUE(levelShort);
    EXPECT_TRUE(dialogs.lines.empty());

    // Quality and fidelity conditions, and the god level from the god list.
    Pets().SetRebuildCondition({0, 200, 0, 0, 0, 0}, false);
    // The default quality of 100 is below the 200 asked for.
    EXPECT_FALSE(Pets().CheckSubState(Pet(8, kLine + 4).get(), main.get(), levelShort, true, false));
    EXPECT_EQ(Dialog(), "ok:30116[200]");
    Pets().SetRebuildCondition({0, 0, 5, 0, 0, 0}, false);
    EXPECT_FALSE(Pets().CheckSubState(Pet(9, kLine + 4).get(), main.get(), levelShort, true, false));
    EXPECT_EQ(Dialog(), "ok:30118[5]");
    // The true flag fills the list for god merges, so the check below must also pass true to be
    // measured against the 12.
    Pets().SetRebuildCondition({0, 0, 0, 0, 12, 0}, true);
    auto godMain = Pet(10);
    auto godSub = Pet(11, kLine + 5);
    EXPECT_FALSE(Pets().CheckSubState(godSub.get(), godMain.get(), levelShort, true, true));
    EXPECT_EQ(Dialog(), "ok:30119[12]");
}

TEST_F(PetMgrTest, ACounsellorOrATopQualityPetIsNeverConsumed)
{
    auto main = Pet(1);
    auto counsellor = Pet(2, kLine + 1);
    auto info = std::make_shared<GameLogic::TavrelData::COUNSELLOR_INFO>();
    // Matches the id of the pet above; this is the link that makes the pet a counsellor.
    info->idTavrel = 2;
    info->nType = 30;
    Hero().m_TavrelData.Add(info);
    bool levelShort = false;
    EXPECT_FALSE(Pets().CheckSubState(counsellor.get(), main.get(), levelShort, true, false));
    // For counsellor type 30 the text 30637 is itself the argument of 30633.
    EXPECT_EQ(Dialog(), "ok:30633[30637]");

    ItemContainer& pets = *Hero().GetContainer(ItemContainer::PetPackage);
    auto best = Pet(3, kLine + 2);
    best->QualityLev = 900;
    pets.AddItem(best);
    pets.AddItem(Pet(4, kLine + 3));
    // Sorting comes before the query, once both pets are in the package; quality 900 then stands
    // against the other pet's 100.
    pets.Sort();
    EXPECT_TRUE(Pets().IsTopQualityPet(best.get()));
    // This pet is also of a plain line, which the god-soul check refuses with 30125. Getting 30111
    // shows that top quality is tested first.
    EXPECT_FALSE(Pets().CheckSubStateByGodSoul(best.get(), main.get(), levelShort, true));
    EXPECT_EQ(Dialog(), "ok:30111");
}

TEST_F(PetMgrTest, AShortConditionListReadsZeroesAndSaysSoOnce)
{
    // The single entry is the level condition, which level 80 meets; the missing ones read as zero
    // and so ask for nothing.
    Pets().SetRebuildCondition({5}, false);
    auto main = Pet(1);
    bool levelShort = false;
    EXPECT_TRUE(Pets().CheckSubState(Pet(2, kLine + 1).get(), main.get(), levelShort, true, false));
    EXPECT_TRUE(Pets().CheckSubState(Pet(3, kLine + 2).get(), main.get(), levelShort, true, false));
    size_t warnings = 0;
    // Counts over both checks above, so a warning given on each read would make two.
    for (const std::string& line : log)
        warnings += line.find("merge condition list has 1 entries") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
}

TEST_F(PetMgrTest, GodSoulChecks)
{
    auto main = Pet(1);
    // The starting pet sits just inside its limits: god level 14, or 600 soul points at rank 3,
    // would already be refused.
    main->GodMonsterLev = 15;
    main->GodRank = 3;
    main->GodRankSoul = 599;
    bool levelShort = false;
    EXPECT_TRUE(Pets().CheckMainStateByGodSoul(main.get(), levelShort, true));
    const std::vector<std::pair<std::function<void(Item&)>, std::string>> mains = {
        {[](Item& p) { p.GodMonsterLev = 14; }, "ok:30121[pet1]"},
        {[](Item& p) { p.GodRank = 0; }, "ok:30122"},
        {[](Item& p) { p.GodRank = 20, p.GodRankSoul = 2000; }, "ok:30123"},
        {[](Item& p) { p.GodRankSoul = 600; }, "ok:30124"},
        {[](Item& p) { p.MonsterLev = 69; }, "ok:30120"},
        {[](Item& p) { p.MonsterSpecialFlag2 = 0x1, p.SetEuAttSoulValue(5999); }, "ok:30616[6000]"},
    };
    for (const auto& [setUp, dialog] : mains)
    {
        // Copying the accepted pet means a row's refusal can only come from the fields that row
        // changes.
        auto pet = std::make_shared<Item>(*main);
        setUp(*pet);
        EXPECT_FALSE(Pets().CheckMainStateByGodSoul(pet.get(), levelShort, true)) << dialog;
        EXPECT_EQ(Dialog(), dialog);
    }

    auto sub = Pet(2, 1072990);
    EXPECT_TRUE(Pets().CheckSubStateByGodSoul(sub.get(), main.get(), levelShort, true));
    EXPECT_FALSE(Pets().CheckSubStateByGodSoul(Pet(3, kLine).get(), main.get(), levelShort, true));
    EXPECT_EQ(Dialog(), "ok:30125");
    // The same pet was accepted just above; becoming the hero's blood soul is the only change.
    Hero().SetBloodSoul(sub);
    EXPECT_FALSE(Pets().CheckSubStateByGodSoul(sub.get(), main.get(), levelShort, true));
    EXPECT_EQ(Dialog(), "ok:30623");
    auto young = Pet(4, 1072990);
    // One below the level of 40 that a consumed pet needs here.
    young->MonsterLev = 39;
    EXPECT_FALSE(Pets().CheckSubStateByGodSoul(young.get(), main.get(), levelShort, true));
    EXPECT_EQ(Dialog(), "ok:30126");
    EXPECT_TRUE(levelShort);
}

TEST_F(PetMgrTest, FeedingNeedsHeroLevelTwentyAndAPetBelowHeroLevelPlusThree)
{
    Pets().m_unMonsterFullLevel = 120;
    auto pet = Pet();
    Hero().HeroUserInfo->ucLevel = 19;
    // Level 10 is below both 19 + 3 = 22 and the full level, so only the hero's level can refuse.
    pet->MonsterLev = 10;
    EXPECT_FALSE(Pets().IsCanFeedMonster(pet.get()));
    EXPECT_EQ(Dialog(), "ok:30060");
    Hero().HeroUserInfo->ucLevel = 30;
    // 30 + 3 = 33 is the first level refused; 32, tried next, is still fed.
    pet->MonsterLev = 33;
    EXPECT_FALSE(Pets().IsCanFeedMonster(pet.get()));
    EXPECT_EQ(Dialog(), "ok:30062[pet1]");
    dialogs.lines.clear();
    pet->MonsterLev = 32;
    EXPECT_TRUE(Pets().IsCanFeedMonster(pet.get()));
    EXPECT_TRUE(dialogs.lines.empty());
    // Raises the hero's bound to 203, so that the full level of 120 is what stops the pet.
    Hero().HeroUserInfo->ucLevel = 200;
    pet->MonsterLev = 120;
    EXPECT_FALSE(Pets().IsCanFeedMonster(pet.get()));
    EXPECT_EQ(Dialog(), "ok:30061");
}

TEST_F(PetMgrTest, BloodNeedsAndTheirTexts)
{
    const struct
    {
        const char* name;
        std::function<void(Item&)> setUp;
        Dlg::eCheckState state;
        // In a plain merge the need grows with quality: 510 asks 2000, 1010 asks 3000 and 1011
        // asks 6000. A pet that is neither soul main, blood soul nor child needs 0, as does a
        // god-soul merge whose rank is already full, here 600 points at rank 3. A state without
        // its own rule, such as 7, gives 6000.
        int32_t need;
    } cases[] = {
        {"plain pet", [](Item&) {}, Dlg::kMerge, 0},
        {"soul main Q510", [](Item& p) { p.IsSouldMainPet = true, p.QualityLev = 510; }, Dlg::kMerge, 2000},
        {"child Q1010", [](Item& p) { p.MonsterSpecialFlag2 = 0x1, p.QualityLev = 1010; }, Dlg::kMerge, 3000},
        {"blood soul Q1011", [](Item& p) { p.IsBloodSould = true, p.QualityLev = 1011; }, Dlg::kMerge, 6000},
        {"god merge", [](Item& p) { p.IsBloodSould = true; }, Dlg::kGodMerge, 6000},
        {"god soul 600 of 3", [](Item& p) { p.IsBloodSould = true, p.GodRank = 3, p.GodRankSoul = 600; },
         Dlg::kGodSoulMerge, 0},
        {"god soul 599 of 3", [](Item& p) { p.IsBloodSould = true, p.GodRank = 3, p.GodRankSoul = 599; },
         Dlg::kGodSoulMerge, 6000},
        {"god soul rank 0", [](Item& p) { p.IsBloodSould = true; }, Dlg::kGodSoulMerge, 6000},
        {"another state", [](Item& p) { p.IsBloodSould = true; }, static_cast<Dlg::eCheckState>(7), 6000},
    };
    for (const auto& c : cases)
    {
        auto pet = Pet();
        c.setUp(*pet);
        EXPECT_EQ(Pets().GetBloodNeed(pet.get(), c.state), c.need) << c.name;
    }

    // A blood-soul pet measures the hero's soul value, by profession; a child its own.
    Hero().HeroUserInfo->ucProfession = 60;
    // Lies between the needs of 2000 and 3000, so raising the quality from 510 to 600 below turns
    // a met need into an unmet one.
    Hero().SetSoulValue(2500);
    Hero().SetMaxSoulValue(9000);
    auto blood = Pet();
    blood->IsBloodSould = true;
    blood->QualityLev = 510;
    EXPECT_TRUE(Pets().IsBloodValid(blood.get(), Dlg::kMerge));
    EXPECT_EQ(Pets().GetBloodNeedString(blood.get(), Dlg::kMerge), "30625[2000]");
    EXPECT_EQ(Pets().GetCurBloodString(blood.get(), Dlg::kMerge), "30630[2500/9000]");
    blood->QualityLev = 600;
    EXPECT_FALSE(Pets().IsBloodValid(blood.get(), Dlg::kMerge));
    // An unmet need is the same text wrapped in 30628.
    EXPECT_EQ(Pets().GetBloodNeedString(blood.get(), Dlg::kMerge), "30628[30625[3000]]");
    Hero().HeroUserInfo->ucProfession = 40;
    // Profession 40 yields no need text, but the need is still unmet, so the wrapper remains
    // around nothing.
    EXPECT_EQ(Pets().GetBloodNeedString(blood.get(), Dlg::kMerge), "30628[]");

    auto child = Pet();
    child->MonsterSpecialFlag2 = 0x1;
    // Differs from the hero's 2500 and 9000, so the expected text proves that the child's own
    // values were read.
    child->SetEuAttSoulValue(1500);
    child->SetMaxEuAttSoulValue(4000);
    EXPECT_EQ(Pets().GetCurBloodString(child.get(), Dlg::kMerge), "30628[30632[1500/4000]]");
    // With a need of 0 the pet passes whatever the soul value, and no need text is given.
    EXPECT_TRUE(Pets().IsBloodValid(Pet().get(), Dlg::kMerge));
    EXPECT_EQ(Pets().GetBloodNeedString(Pet().get(), Dlg::kMerge), "");
}

TEST_F(PetMgrTest, TipsListNameTypeLevelQualityAndDamageType)
{
    DataConfig::ItemType row;
    row.uID = kLine;
    row.szName = "Wolf";
    GameContent::Config::ItemTypeConfig::Add(row);
    row.uID = 1075560;
    row.szName = "Bear";
    GameContent::Config::ItemTypeConfig::Add(row);
    auto main = Pet(1, kLine);
    main->QualityLev = 500;
    main->MonsterLev = 49;
    main->MonsterDamageType = 2;
    // Level and damage type have two texts each, one for met and one for unmet. Quality 500
    // requires level 50, so level 49 appears under 30093, the unmet form.
    EXPECT_EQ(Pets().GetTips(main.get(), true, Dlg::kMerge, nullptr),
              "30154[pet1]\n30091[Wolf]\n30093[49]\n30094[500]\n30096[30654]\n");
    EXPECT_EQ(Pets().GetTips(main.get(), true, Dlg::kGodSoulMerge, nullptr),
              "30154[pet1]\n30091[Wolf]\n30093[49]\n30094[500]\n30096[30654]\n");

    Pets().SetRebuildCondition({50, 600, 0, 3, 0, 0}, false);
    auto sub = Pet(2, 1075560);
    sub->MonsterLev = 50;
    sub->QualityLev = 500;
    sub->MonsterDamageType = 2;
    // Level 50 meets its condition and uses 30092. Quality 500 against 600 gives 30095, damage
    // type 2 against 3 gives 30097, and the foreign line gives 30150, the unmet forms of 30094,
    // 30096 and 30091.
    EXPECT_EQ(Pets().GetTips(sub.get(), false, Dlg::kMerge, main.get()),
              "30154[pet2]\n30150[Bear]\n30092[50]\n30095[500]\n30097[30654]\n");
    // The god-soul merge shows only the level against 40; other states show everything met.
    sub->MonsterLev = 39;
    // The conditions set above still stand, yet quality, damage type and line now show as met, so
    // it is the state that leaves them out.
    EXPECT_EQ(Pets().GetTips(sub.get(), false, Dlg::kGodSoulMerge, main.get()),
              "30154[pet2]\n30091[Bear]\n30093[39]\n30094[500]\n30096[30654]\n");
    // A damage type without a name leaves the brackets empty but keeps the line.
    sub->MonsterDamageType = 9;
    EXPECT_EQ(Pets().GetTips(sub.get(), false, static_cast<Dlg::eCheckState>(4), main.get()),
              "30154[pet2]\n30091[Bear]\n30092[39]\n30094[500]\n30096[]\n");
}

} // namespace PetMgrTests
