// The legion member list's rows: one row per loaded member through the recycling scroller, in
// the member list's order (online first, higher rank first), each with the member's name, level,
// title and further value, and one frame later its head: the hero's own for the hero, the plain
// head until the details have come, grey for a member who is away.
#include "game/VqGUI/Social/Tests/SocialViewFixture.h"

#include "GameMessages.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/VqGUI/MainView/AvatarCullCtrler.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Social/LegionMemberButtonCellView.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ScrollRect.h"

#include <gtest/gtest.h>

namespace LegionMemberCellTests
{
using VqGUI::Social::LegionMemberButtonCellView;
using VqGUI::Social::LegionScrollViewCtrler;

// The row template stands beside the list, not inside its content. Three rows of 122 take 366 of
// the list's 500 units before any spacing, so the rows of the tests fit on screen together.
const char* const kView = "Canvas: Canvas\n"
                          "  View: size=750x1334\n"
                          "    LegionList: size=700x600\n"
                          "      OnlineCount: Text\n"
                          "      MemberCount: Text\n"
                          "      List: ScrollRect size=700x500\n"
                          "        ListContent: size=700x500\n"
                          "      MemberCell: size=700x122\n"
                          "        Name: Text\n"
                          "        Level: Text\n"
                          "        Title: Text\n"
                          "        Value: Text\n"
                          "        Avatar: size=90x90\n"
                          "          Colour: Image\n"
                          "          Grey: Image\n";

// Hear is bound as a free function, so what it receives has to be kept outside the fixture; a test
// clears it before listening.
std::vector<std::pair<std::string, bool>> s_Heard;
void Hear(OrvaneEngine::Vector3, std::string name, bool online)
{
    s_Heard.emplace_back(std::move(name), online);
}

class LegionMemberCellTest : public SocialTesting::SocialViewTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside StartView returns only from that call, which is why it is tested
        // before objects of the view are used.
        StartView(kView, {{"LegionList", "LegionScrollViewCtrler"}});
        if (HasFatalFailure())
            return;
        // Has to come before the lookup of the class by name further down.
        VqGUI::MainView::AvatarCullCtrler::Register(GameScriptImage());
        Attach(Object("List"), mono_class_from_name(GameScriptImage(), "VqGUI.Scroller", "RecyclingScroller"));
        Attach(Object("MemberCell"), mono_class_from_name(GameScriptImage(), "", "LegionMemberButtonCellView"));
        Attach(Object("Avatar"), mono_class_from_name(GameScriptImage(), "", "AvatarCullCtrler"));
        // Anchored along the top edge with the pivot there too, so the content spans the list's
        // width and extends downwards from the top.
        const OrvaneEngine::RectTransformRef content = Rect("ListContent");
        content.set_anchorMin(OrvaneEngine::Vector2(0.0f, 1.0f));
        content.set_anchorMax(OrvaneEngine::Vector2(1.0f, 1.0f));
        content.set_pivot(OrvaneEngine::Vector2(0.5f, 1.0f));
        Get<OrvaneEngine::UI::ScrollRect>("List").set_content(content);
        for (const int id : {10019, 20004, 20005})
            GameContent::Config::StrDefConfig::SetStr(id, "\u00AB" + std::to_string(id) + "\u00BB");
        auto legion = std::make_shared<GameLogic::SyndicateAttrInfo>();
        // Differs from the number of members the tests load, so a count of 9 can only come from
        // the legion's attributes.
        legion->dwSyndicatePopulation = 9;
        Game().GetSyndicateData().m_AttrInfo = legion;
        // The hero shares its name with one of the members loaded below, which makes that row the
        // hero's own.
        Game().GetHeroData().HeroName = "Bram";
        Game().GetHeroData().HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
        Game().GetHeroData().HeroUserInfo->dwLookFace = 7;
    }
    static SocialGame& Game() { return *Singleton<SocialGame>::Instance(); }
    // The level goes into m_Value4 and the further value into m_Value5. Info stays unset, which is
    // the state before a member's details have arrived.
    static GameLogic::SynMember Member(const char* name, int online, int rank, uint32_t level, int value)
    {
        GameLogic::SynMember member;
        member.Name = name;
        member.m_OnlineState = online;
        member.m_Rank = rank;
        member.m_Value4 = level;
        member.m_Value5 = value;
        return member;
    }
    LegionScrollViewCtrler& List() { return Get<LegionScrollViewCtrler>("LegionList"); }
    VqGUI::Scroller::RecyclingScroller& Scroller() { return Get<VqGUI::Scroller::RecyclingScroller>("List"); }
    // The row showing the member at index, or null.
    LegionMemberButtonCellView* Row(int index)
    {
        // Gives null both for an index without a row and for a cell of another type, so callers
        // test the result.
        return dynamic_cast<LegionMemberButtonCellView*>(Scroller().GetCellViewAtDataIndex(index));
    }
    static std::string Text(LegionMemberButtonCellView& row, const char* part)
    {
        return TextOf(OrvaneEngine::GameObjectRef(OrvaneEngine::BehaviourRef(&row).get_gameObject()), part);
    }
    static bool Shown(LegionMemberButtonCellView& row, const char* part)
    {
        return ActiveSelf(OrvaneEngine::GameObjectRef(OrvaneEngine::BehaviourRef(&row).get_gameObject()), part);
    }
};

TEST_F(LegionMemberCellTest, EachLoadedMemberGetsARowWithItsTextsAndThenItsHead)
{
    GameLogic::SynMemberData& members = Game().GetSynMemberData();
    // Loaded in the reverse of the expected order, so the rows come out right only if the list
    // sorts. Dara has the highest rank, 5, but is away and goes last; of the two online, Bram's
    // rank 3 comes before Aria's 1.
    members.UpdateSynList(Member("Dara", 0, 5, 22, 3));
    members.UpdateSynList(Member("Aria", 1, 1, 37, 120));
    members.UpdateSynList(Member("Bram", 1, 3, 40, 75));
    List().AddData();
    // The view reads input each frame, which this host has none of: its parts step by hand.
    Scroller().LateUpdate();
    // The head must not have been requested when the row is filled, only after the row's own
    // LateUpdate. A missing row is passed over here and reported by the ASSERT_NE in the loop
    // below.
    for (int i = 0; i < 3; ++i)
        if (LegionMemberButtonCellView* row = Row(i))
        {
            EXPECT_FALSE(row->AvatarRequested());
            row->LateUpdate();
        }

    EXPECT_EQ(Scroller().get_NumberOfCells(), 3);
    // The list's order: online first, higher rank first.
    struct Want
    {
        const char* name;
        const char* level;
        const char* value;
        bool colour;
    };
    const Want rows[] = {{"Bram", "40\u00AB20004\u00BB", "75\u00AB20005\u00BB", true},
                         {"Aria", "37\u00AB20004\u00BB", "120\u00AB20005\u00BB", true},
                         {"Dara", "22\u00AB20004\u00BB", "3\u00AB20005\u00BB", false}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        LegionMemberButtonCellView* row = Row(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(Text(*row, "Name"), rows[i].name);
        EXPECT_EQ(Text(*row, "Level"), rows[i].level);
        EXPECT_EQ(Text(*row, "Value"), rows[i].value);
        // No title table on this host: the row says there is no title yet.
        EXPECT_EQ(Text(*row, "Title"), "\u00AB10019\u00BB");
        EXPECT_TRUE(row->AvatarRequested());
        // The two images exclude each other: a member online shows the coloured one, a member away
        // the grey one.
        EXPECT_EQ(Shown(*row, "Colour"), rows[i].colour);
        EXPECT_EQ(Shown(*row, "Grey"), !rows[i].colour);
    }
    // The rows are copies of the template, which stays hidden.
    EXPECT_FALSE(ActiveSelf(root, "MemberCell"));
    // Two of the three loaded members are online, whereas the total is the population from the
    // attributes and not the number of rows.
    EXPECT_EQ(TextOf(root, "OnlineCount"), "2");
    EXPECT_EQ(TextOf(root, "MemberCount"), "9");
}

TEST_F(LegionMemberCellTest, ATappedRowSendsEventSixtyFiveWithTheMembersNameAndState)
{
    Game().GetSynMemberData().UpdateSynList(Member("Dara", 0, 5, 22, 3));
    List().AddData();
    Scroller().LateUpdate();
    LegionMemberButtonCellView* row = Row(0);
    // Stops the test before the listener is added, so a missing row cannot leave the handler on
    // the bus for later tests.
    ASSERT_NE(row, nullptr);
    s_Heard.clear();
    const auto listener = MessageHandler<OrvaneEngine::Vector3, std::string, bool>::Bind<&Hear>();
    MessageHelper::AddListener(MessageName::SocialListButton, listener);
    // Calls the row's handler directly, so no touch has to be simulated.
    row->OnButtonClicked();
    MessageHelper::RemoveListener(MessageName::SocialListButton, listener);
    // Comparing the whole vector also checks that the event was sent exactly once. Dara was loaded
    // with online state 0, hence false.
    EXPECT_EQ(s_Heard, (std::vector<std::pair<std::string, bool>>{{"Dara", false}}));
}

// The look is 10000 plus the face number. Aria without details gives 10000, and with face 5 gives
// 10005. Under the hero's name the hero's face 7 wins over the member's 5 and gives 10007.
TEST(LegionMemberHead, TheHeroHasItsOwnHeadAMemberWithoutDetailsThePlainOne)
{
    GameLogic::SynMember member;
    member.Name = "Aria";
    EXPECT_EQ(LegionMemberButtonCellView::HeadLook(member, "Bram", 7), 10000u);
    member.Info = std::make_shared<GameLogic::SynMemberInfo>();
    member.Info->dwLookFace = 5;
    EXPECT_EQ(LegionMemberButtonCellView::HeadLook(member, "Bram", 7), 10005u);
    member.Name = "Bram";
    EXPECT_EQ(LegionMemberButtonCellView::HeadLook(member, "Bram", 7), 10007u);
    // Before the hero is known no member is taken for it.
    member.Name.clear();
    // Both names are empty and therefore equal, yet the result is the member's 10005 and not the
    // hero's 10007.
    EXPECT_EQ(LegionMemberButtonCellView::HeadLook(member, "", 7), 10005u);
}
} // namespace LegionMemberCellTests
