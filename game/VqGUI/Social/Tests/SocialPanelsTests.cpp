// The social groups' counts and arrows, the look faces of same-named players, the pop-up menu's
// place on screen and its three choices, and the legion page.
#include "game/VqGUI/Social/Tests/SocialViewFixture.h"

#include "game/CppInterface/CppMsgSender.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/LegionMsgs.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Social/SocialLegionPanel.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialPopMenu.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/ScrollRect.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace VqGUI::Social;

// The legion page after the group and the menu: not joined, or joined with the legion's rows
// and its member list.
const std::string kPages = "    LegionPage: size=700x900\n"
                           "      NotJoined: size=10x10\n"
                           "      Joined: size=700x800\n"
                           "        SynName: Text\n"
                           "        SynRank: Text\n"
                           "        Leader: Text\n"
                           "        Title: Text\n"
                           "        Fixed: Text\n"
                           "        Proffer: Text\n"
                           "        AnnounceRoot: size=700x100\n"
                           "          Announce: Text\n"
                           "        Announce2: Text\n" +
                           SocialTesting::LegionListPrefab(8);

class SocialPanelsTest : public SocialTesting::SocialViewTest
{
protected:
    void SetUp() override
    {
        StartSocialView(kPages, {{"LegionPage", "SocialLegionPanel"}});
        if (HasFatalFailure())
            return;
        popMenu = OrvaneEngine::GameObjectRef::Find("PopMenu");
        legionPage = OrvaneEngine::GameObjectRef::Find("LegionPage");
        pointer.width = 750;
        GameContent::Config::StrDefConfig::SetStr(SocialPopMenu::kPlayerOfflineTip, "offline {0}");
        for (const int id : {20001, 20002, 20009, 20026})
            GameContent::Config::StrDefConfig::SetStr(id, "\u00AB" + std::to_string(id) + "\u00BB");
        Hero().HeroName = "Aria";
        rig->Log().clear();
    }
    static GameLogic::HeroData& Hero() { return Singleton<SocialGame>::Instance()->GetHeroData(); }
    SocialFriendListGroupCtrler& List()
    {
        return *OrvaneEngine::GameObjectRef::Find("List").GetComponent<SocialFriendListGroupCtrler>().GetWrapper();
    }
    SocialPopMenu& Menu() { return *popMenu.GetComponent<SocialPopMenu>().GetWrapper(); }
    SocialLegionPanel& Legion() { return *legionPage.GetComponent<SocialLegionPanel>().GetWrapper(); }
    std::vector<std::string> Tips() const
    {
        std::vector<std::string> tips;
        for (const std::string& line : dialogs.lines)
            if (line.rfind("tip:", 0) == 0)
                tips.push_back(line.substr(4));
        return tips;
    }

    OrvaneEngine::GameObjectRef popMenu;
    OrvaneEngine::GameObjectRef legionPage;
};

TEST_F(SocialPanelsTest, CountsFollowAddsAndOnlineChangesAndAnEmptyGroupStillSwitchesArrows)
{
    // Expanding the empty group: no list, but the arrows change.
    Group().ButtonClicked();
    EXPECT_FALSE(ActiveSelf(root, "List"));
    EXPECT_FALSE(ActiveSelf(root, "Collapsed"));
    EXPECT_TRUE(ActiveSelf(root, "Expanded"));
    Group().ButtonClicked();
    EXPECT_TRUE(ActiveSelf(root, "Collapsed"));
    EXPECT_FALSE(ActiveSelf(root, "Expanded"));

    Group().Add(Person(1, "Ann", true));
    Group().Add(Person(2, "Bo", false));
    EXPECT_EQ(TextOf(root, "OnlineCount"), "1");
    EXPECT_EQ(TextOf(root, "TotalCount"), "2");
    // An online change recounts from the list, whatever the count was.
    Group().ChangeOnlineState(Person(2, "Bo", true));
    Group().ChangeOnlineState(Person(2, "Bo", true));
    EXPECT_EQ(Group().OnlineCount(), 2);
    Group().ChangeOnlineState(Person(1, "Ann", false));
    EXPECT_EQ(Group().OnlineCount(), 1);
    EXPECT_EQ(TextOf(root, "OnlineCount"), "1");
    EXPECT_EQ(Group().TotalCount(), 2);
    Group().ButtonClicked();
    EXPECT_TRUE(ActiveSelf(root, "List"));
}

// A friend's record sent again (online again, renamed) updates the one entry it has.
TEST_F(SocialPanelsTest, ARecordSentAgainUpdatesItsEntryAndTheCounts)
{
    Group().Add(Person(1, "Ann", true));
    Group().Add(Person(2, "Bo", true));
    Group().Add(Person(1, "Ann", true));
    Group().Add(Person(2, "Bob", false));
    List().LateUpdate();
    EXPECT_EQ(List().EntryCount(), 2u);
    EXPECT_EQ(List().GetTotalNum(), 2);
    EXPECT_EQ(TextOf(root, "OnlineCount"), "1");
    EXPECT_EQ(TextOf(root, "TotalCount"), "2");
    ASSERT_NE(List().EntryOf(2), nullptr);
    EXPECT_EQ(List().EntryOf(2)->Data().Name, "Bob");
    EXPECT_EQ(List().GetOnlineNum(), 1);
}

// An expanded group shows one row per player, one under the other, and the next group's header
// follows the list's end; collapsed, it follows the header.
TEST_F(SocialPanelsTest, AnExpandedGroupStacksItsRowsAndTheNextGroupFollowsItsList)
{
    using OrvaneEngine::GameObjectRef;
    using OrvaneEngine::RectTransformRef;
    const auto top = [](const RectTransformRef& rect)
    { return rect.get_anchoredPosition().y + (1.0f - rect.get_pivot().y) * rect.get_rect().get_height(); };
    const auto rectOf = [](const GameObjectRef& object)
    { return RectTransformRef::From(OrvaneEngine::TransformRef(object.get_transform())); };
    // A second group after the first: a copy of it, empty.
    const GameObjectRef friends = GameObjectRef::Find("Friends");
    const GameObjectRef next(OrvaneEngine::ObjectRefBase::Instantiate(friends).GetWrapper());
    ASSERT_TRUE(next);
    next.set_name("Next");
    OrvaneEngine::TransformRef(next.get_transform()).SetParent(OrvaneEngine::TransformRef(root.get_transform()), false);
    OrvaneEngine::TransformRef(next.get_transform()).SetSiblingIndex(1);
    // Collapsed, as every group starts; the name lookups below then find the first group's list.
    GameObjectRef(OrvaneEngine::TransformRef(next.get_transform()).Find("List").get_gameObject()).SetActive(false);

    Group().Add(Person(1, "Ann", false));
    Group().Add(Person(2, "Bo", false));
    Group().Add(Person(3, "Cy", true));
    Group().ButtonClicked();
    ASSERT_TRUE(ActiveSelf(root, "List"));
    const RectTransformRef list = rectOf(GameObjectRef::Find("List"));
    const float first = top(rectOf(GameObjectRef::Find("Cy")));
    EXPECT_FLOAT_EQ(top(rectOf(GameObjectRef::Find("Ann"))), first - 100.0f);
    EXPECT_FLOAT_EQ(top(rectOf(GameObjectRef::Find("Bo"))), first - 200.0f);
    EXPECT_FLOAT_EQ(list.get_rect().get_height(), 300.0f);
    const float friendsBottom = top(rectOf(friends)) - rectOf(friends).get_rect().get_height();
    // Ten units between one group's end and the next header.
    EXPECT_FLOAT_EQ(top(rectOf(next)), friendsBottom - 300.0f - 10.0f);

    // Bo comes online: the rows swap places at the frame's layout, the list keeps its height.
    Group().ChangeOnlineState(Person(2, "Bo", true));
    EXPECT_TRUE(List().LayoutPending()) << "moves lay out once a frame";
    // The frame's late update (the view, a window reading input, cannot run a frame here).
    List().LateUpdate();
    EXPECT_FALSE(List().LayoutPending());
    EXPECT_FLOAT_EQ(top(rectOf(GameObjectRef::Find("Bo"))), first);
    EXPECT_FLOAT_EQ(top(rectOf(GameObjectRef::Find("Ann"))), first - 200.0f);

    Group().ButtonClicked();
    EXPECT_FLOAT_EQ(top(rectOf(next)), friendsBottom - 10.0f);
}

const std::string kSocialScrolledView = "Canvas: Canvas\n"
                                        "  View: size=750x1334\n"
                                        "    Page: ScrollRect RectMask2D size=700x500\n"
                                        "      Groups: size=700x2000\n" +
                                        SocialTesting::FriendsGroupPrefab(8);

class SocialScrolledGroupTest : public SocialTesting::SocialViewTest
{
protected:
    void SetUp() override { StartFriendsView(kSocialScrolledView, {}); }
    SocialFriendListGroupCtrler& List()
    {
        return *OrvaneEngine::GameObjectRef::Find("List").GetComponent<SocialFriendListGroupCtrler>().GetWrapper();
    }
    // The content moved up by the distance: the view shows rows further down.
    static void ScrollBy(float distance)
    {
        const OrvaneEngine::RectTransformRef content = OrvaneEngine::RectTransformRef::From(
            OrvaneEngine::TransformRef(OrvaneEngine::GameObjectRef::Find("Groups").get_transform()));
        OrvaneEngine::Vector2 position = content.get_anchoredPosition();
        position.y += distance;
        content.set_anchoredPosition(position);
    }
    // The name each entry in view shows, and whether it sits at its row (100 units a row from
    // the first row's top, the entry template's).
    std::vector<std::string> RowsShown(int firstRow)
    {
        std::vector<std::string> names;
        const OrvaneEngine::TransformRef list(OrvaneEngine::GameObjectRef::Find("List").get_transform());
        int row = firstRow;
        for (int i = 0; i < list.get_childCount(); ++i)
        {
            const OrvaneEngine::GameObjectRef child(list.GetChild(i).get_gameObject());
            if (!child.get_activeSelf())
                continue;
            const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(list.GetChild(i));
            const float top =
                rect.get_anchoredPosition().y + (1.0f - rect.get_pivot().y) * rect.get_rect().get_height();
            names.push_back(TextOf(child, "Name") + (top == 50.0f - 100.0f * static_cast<float>(row) ? "" : "?"));
            ++row;
        }
        return names;
    }
};

// A thousand players make entries only for the rows in the scroll view's viewport; scrolled, the
// same entries show the rows now in view, and a player coming online moves every row below the
// top one down.
TEST_F(SocialScrolledGroupTest, ThousandsOfPlayersCostTheEntriesInViewAndScrollingFillsThemAnew)
{
    OrvaneEngine::GameObjectRef::Find("Page").GetComponent<OrvaneEngine::UI::ScrollRect>().GetWrapper()->set_content(
        OrvaneEngine::RectTransformRef::From(
            OrvaneEngine::TransformRef(OrvaneEngine::GameObjectRef::Find("Groups").get_transform())));
    for (uint32_t id = 1; id <= 1000; ++id)
        Group().Add(Person(id, ("P" + std::to_string(id)).c_str(), false));
    Group().ButtonClicked();
    EXPECT_EQ(Group().TotalCount(), 1000);
    // The viewport's 500 units hold the first three rows (the first row's top is at its middle).
    EXPECT_EQ(RowsShown(0), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(List().EntryCount(), 3u);
    ASSERT_NE(List().EntryOf(3), nullptr);
    EXPECT_EQ(List().EntryOf(4), nullptr);
    EXPECT_FLOAT_EQ(OrvaneEngine::RectTransformRef::From(
                        OrvaneEngine::TransformRef(OrvaneEngine::GameObjectRef::Find("List").get_transform()))
                        .get_rect()
                        .get_height(),
                    100000.0f)
        << "the list is as tall as all its rows";

    ScrollBy(1000.0f);
    List().LateUpdate();
    EXPECT_EQ(RowsShown(8), (std::vector<std::string>{"P9", "P10", "P11", "P12", "P13"}));
    EXPECT_EQ(List().EntryCount(), 5u) << "the three entries serve again, two more for the taller view";
    EXPECT_EQ(List().EntryOf(1), nullptr);
    ASSERT_NE(List().EntryOf(9), nullptr);
    EXPECT_EQ(List().EntryOf(9)->Data().Name, "P9");

    // P500 comes online: first in the list, so the rows in view each show the player above.
    Group().ChangeOnlineState(Person(500, "P500", true));
    List().LateUpdate();
    EXPECT_EQ(RowsShown(8), (std::vector<std::string>{"P8", "P9", "P10", "P11", "P12"}));
    ScrollBy(-1000.0f);
    List().LateUpdate();
    EXPECT_EQ(RowsShown(0), (std::vector<std::string>{"P500", "P1", "P2"}));
    ASSERT_NE(List().EntryOf(500), nullptr);
    EXPECT_TRUE(List().EntryOf(500)->Online());
    EXPECT_TRUE(ActiveSelf(OrvaneEngine::GameObjectRef::Find("P500"), "GameOnline"));
    EXPECT_TRUE(ActiveSelf(OrvaneEngine::GameObjectRef::Find("P1"), "Offline"));
    EXPECT_EQ(List().EntryCount(), 5u);
    EXPECT_EQ(Group().OnlineCount(), 1);
}

TEST_F(SocialPanelsTest, TheLookFaceGoesToTheFirstOfTwoPlayersWithTheSameName)
{
    Group().Add(Person(1, "Bo", false));
    Group().Add(Person(2, "Bo", true));
    Group().Add(Person(3, "<color=red>Al", true));
    List().LateUpdate();
    EXPECT_EQ(TextOf(OrvaneEngine::GameObjectRef::Find("<color=red>Al"), "Name").find('<'), std::string::npos);
    List().SetLookFace("Bo", 1234567);
    ASSERT_NE(List().EntryOf(1), nullptr);
    EXPECT_EQ(List().EntryOf(1)->Data().LookFace, 1234567u);
    EXPECT_EQ(List().EntryOf(2)->Data().LookFace, 0u);
    // Names match exactly.
    List().SetLookFace("bo", 7);
    EXPECT_EQ(List().EntryOf(1)->Data().LookFace, 1234567u);
}

TEST_F(SocialPanelsTest, ThePopMenuStaysOnScreenAtBothEdges)
{
    struct Case
    {
        float touch, menu, screen, x;
    };
    const Case cases[] = {
        {740, 200, 750, 650},
        {10, 200, 750, 100},
        {300, 200, 750, 300},
        {650, 200, 750, 650},
        // Wider than the screen: right of W - w/2 at W - w/2, any other touch at w/2.
        {700, 900, 750, 300},
        {200, 900, 750, 450},
        {0, 900, 750, 450},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocialPopMenu::PlacedX(c.touch, c.menu, c.screen), c.x) << c.touch << " " << c.menu;

    pointer.MoveTo(745, 400);
    Menu().Show(OrvaneEngine::Vector3{1, 2, 0}, "Bo", true);
    const OrvaneEngine::Vector3 at = OrvaneEngine::TransformRef(popMenu.get_transform()).get_position();
    EXPECT_EQ(at.x, 650.0f);
    EXPECT_EQ(at.y, 400.0f);
    EXPECT_EQ(TextOf(popMenu, "Name"), "Bo");

    // A tap outside hides it; one inside keeps it.
    pointer.MoveTo(650, 400);
    pointer.mouseDown = true;
    Menu().Update();
    EXPECT_TRUE(popMenu.get_activeSelf());
    pointer.MoveTo(100, 1000);
    pointer.mouseDown = true;
    Menu().Update();
    EXPECT_FALSE(popMenu.get_activeSelf());
}

TEST_F(SocialPanelsTest, ThePopMenusChoicesByWhoseNameItHolds)
{
    Menu().Start();
    EXPECT_EQ(TextOf(root, "Label1"), "«20001»");
    EXPECT_EQ(TextOf(root, "Label2"), "«20002»");

    // One's own name: a tip, no private chat.
    Menu().Show(OrvaneEngine::Vector3{}, "Aria", true);
    Menu().PrivateChat();
    EXPECT_EQ(Tips(), std::vector<std::string>{"«20009»"});
    EXPECT_TRUE(rig->Log().empty());
    Menu().Show(OrvaneEngine::Vector3{}, "Bo", true);
    Menu().PrivateChat();
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"28:ArgPrivateChat ArgOn Bo,ArgFromSocial ArgOn->24"});

    // A name shows without opening a tag, and is copied as it is.
    Menu().Show(OrvaneEngine::Vector3{}, "Cy <b>Two", false);
    EXPECT_EQ(TextOf(popMenu, "Name").find('<'), std::string::npos);
    Menu().CopyNameToClipboard();
    EXPECT_EQ(PlatFormFunc::HostClipboardText(), "Cy <b>Two");

    // Information: an offline player is a tip with the name; another player a query by name.
    dialogs.lines.clear();
    Menu().BtnPlayerInfo();
    EXPECT_EQ(Tips(), std::vector<std::string>{"offline Cy \xEF\xBC\x9C"
                                               "b>Two"});
    EXPECT_EQ(nameRequests, 0);
    Hero().GetDummy().Id = 55;
    Menu().Show(OrvaneEngine::Vector3{}, "Bo", true);
    Menu().BtnPlayerInfo();
    EXPECT_EQ(nameRequests, 1);
    EXPECT_EQ(Hero().GetDummy().Id, 0u);
}

TEST_F(SocialPanelsTest, TheLegionPageShowsTheLegionAndAsksForMembersOnlyWhenJoined)
{
    Legion().Init();
    EXPECT_TRUE(ActiveSelf(root, "NotJoined"));
    EXPECT_FALSE(ActiveSelf(root, "Joined"));
    EXPECT_EQ(nameRequests, 0);

    auto legion = std::make_shared<GameLogic::SyndicateAttrInfo>();
    legion->idSyndicate = 8;
    legion->szLeader = "Lea<b>";
    legion->ucSynRank = 3;
    Singleton<SocialGame>::Instance()->GetSyndicateData().m_AttrInfo = legion;
    Singleton<SocialGame>::Instance()->GetSyndicateData().m_Text = " \n \n";
    Legion().Init();
    EXPECT_TRUE(ActiveSelf(root, "Joined"));
    EXPECT_FALSE(ActiveSelf(root, "NotJoined"));
    EXPECT_EQ(TextOf(root, "SynRank"), "3");
    EXPECT_EQ(TextOf(root, "Leader").find("<b>"), std::string::npos);
    EXPECT_EQ(TextOf(root, "Proffer"), "0");
    EXPECT_EQ(nameRequests, 1) << "the member list's first page";

    Legion().SetSynAnnounceMsg("  \n");
    EXPECT_EQ(TextOf(root, "Announce"), "«20026»");
    Legion().SetSynAnnounceMsg("\n Meet at nine \n");
    EXPECT_EQ(TextOf(root, "Announce"), "Meet at nine");
    EXPECT_EQ(TextOf(root, "Announce2"), "Meet at nine");
    Legion().ShowLegionAnnouncement(false);
    EXPECT_FALSE(ActiveSelf(root, "AnnounceRoot"));

    // A legion id of 0 is no legion.
    legion->idSyndicate = 0;
    Legion().Init();
    EXPECT_TRUE(ActiveSelf(root, "NotJoined"));
    EXPECT_EQ(nameRequests, 1);
}

// The legion events reach the shown panel: the attributes show the joined page and ask for
// the legion's details, then its name, announcement and the hero's contribution arrive.
TEST_F(SocialPanelsTest, TheLegionPanelHearsItsEvents)
{
    auto legion = std::make_shared<GameLogic::SyndicateAttrInfo>();
    legion->idSyndicate = 8;
    legion->ucSynRank = 2;
    Singleton<SocialGame>::Instance()->GetSyndicateData().m_AttrInfo = legion;
    std::vector<int16_t> sent;
    CppInterface::CppMsgSender::SetObserverForTests([&](const IExtensible*, CppInterface::CppMsgId id)
                                                    { sent.push_back(static_cast<int16_t>(id)); });
    MessageHelper::Broadcast<>(MessageName::LegionAttributesReceived);
    EXPECT_TRUE(ActiveSelf(root, "Joined"));
    EXPECT_EQ(TextOf(root, "SynRank"), "2");
    EXPECT_NE(std::find(sent.begin(), sent.end(), Network::StructMsg::MsgSyndicate::kId), sent.end());

    MessageHelper::Broadcast<std::string>(MessageName::LegionMessageReceived, "Wolves");
    EXPECT_EQ(TextOf(root, "SynName"), "Wolves");
    MessageHelper::Broadcast<std::string>(MessageName::SocialViewText, " Meet at nine ");
    EXPECT_EQ(TextOf(root, "Announce"), "Meet at nine");
    EXPECT_EQ(Singleton<SocialGame>::Instance()->GetSyndicateData().m_Text, " Meet at nine ");
    Singleton<SocialGame>::Instance()->GetHeroAttribute().m_SyndicateProffer[0] = 42;
    MessageHelper::Broadcast<uint32_t>(MessageName::LegionContributionReceived, 1);
    EXPECT_EQ(TextOf(root, "Proffer"), "42");
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::SynMember>>(MessageName::LegionMemberInfoSet, nullptr);
}

} // namespace
