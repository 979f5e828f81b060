// The social view on the account screens' host: the order and markers of a group's entries,
// the legion list's request for more members, and what event 67 opens.
#include "game/VqGUI/Social/Tests/SocialViewFixture.h"

#include "game/AppLogic/AppMainScene.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialPopMenu.h"
#include "game/VqGUI/Social/SocialViewButtonCtrler.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <gtest/gtest.h>

#include <string>

namespace SocialTests
{
namespace
{
using namespace VqGUI::Social;

// The pages after the group and the menu: the legion list and the tabs that switch the two pages.
const std::string kPages = SocialTesting::LegionListPrefab(4) + "    Tabs: size=700x80\n"
                                                                "      Tab0: Image\n"
                                                                "      Tab1: Image\n"
                                                                "    FriendsPage: size=10x10\n"
                                                                "    LegionPage: size=10x10\n";

// Works on a whole view built by StartSocialView: Friends, List and Entry get their behaviours
// first, then PopMenu and LegionList, then the Tabs given here, and the view registers its
// listeners last. Tests then broadcast messages or call a behaviour directly, and read the outcome
// from objects found by name or from the rig's log, which setup leaves empty.
class SocialTest : public SocialTesting::SocialViewTest
{
protected:
    // The base SetUp isn't called here because StartView, at the end of the chain, calls it
    // itself.
    void SetUp() override { StartSocialView(kPages, {{"Tabs", "SocialViewButtonCtrler"}}); }
    // The names of the list's entries in their order, at the frame's layout.
    static std::vector<std::string> Order()
    {
        // No frame runs between a broadcast and this read, so the layout has to be forced first or
        // the order could be a stale one.
        LayOut();
        std::vector<std::string> names;
        const OrvaneEngine::TransformRef list(OrvaneEngine::GameObjectRef::Find("List").get_transform());
        for (int i = 0; i < list.get_childCount(); ++i)
        {
            const OrvaneEngine::GameObjectRef child(list.GetChild(i).get_gameObject());
            // Inactive children are skipped, so a hidden entry or template under List doesn't
            // count as a player.
            if (child.get_activeSelf())
                names.push_back(child.get_name());
        }
        return names;
    }
    // The list's late update (the view, a window reading input, runs no frame here).
    static void LayOut()
    {
        // LateUpdate is called by hand on the wrapper, standing in for the frame that would
        // otherwise run it.
        OrvaneEngine::GameObjectRef::Find("List")
            .GetComponent<SocialFriendListGroupCtrler>()
            .GetWrapper()
            ->LateUpdate();
    }
};

TEST_F(SocialTest, OnlinePlayersGoToTheTopAndOfflineOnesToTheBottom)
{
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded, Person(1, "Ann", false));
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded, Person(2, "Bo", false));
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded, Person(3, "Cy", true));
    // Cy arrives last but leads because she is online; Ann and Bo, both offline, keep their order
    // of arrival.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Cy", "Ann", "Bo"}));
    EXPECT_EQ(Group().OnlineCount(), 1);
    EXPECT_EQ(Group().TotalCount(), 3);
    EXPECT_EQ(TextOf(OrvaneEngine::GameObjectRef::Find("Friends"), "TotalCount"), "3");

    // Person makes a new object on each call, so the entry has to be matched by what the object
    // holds, not by its address.
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendOnlineChanged,
                                                                 Person(2, "Bo", true));
    // A player who comes online goes to the very top, ahead of Cy who was online already, and not
    // behind the last online entry.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Bo", "Cy", "Ann"}));
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendOnlineChanged,
                                                                 Person(3, "Cy", false));
    // Going offline moves Cy past Ann to the very end. The online count has gone 1, 2, 1 while the
    // total stays at 3.
    EXPECT_EQ(Order(), (std::vector<std::string>{"Bo", "Ann", "Cy"}));
    EXPECT_EQ(Group().OnlineCount(), 1);
    // Someone not in the list changes nothing.
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendOnlineChanged,
                                                                 Person(9, "Zed", true));
    EXPECT_EQ(Order(), (std::vector<std::string>{"Bo", "Ann", "Cy"}));

    SocialViewCtrler::ResetInterface();
    EXPECT_EQ(Group().TotalCount(), 0);
}

TEST_F(SocialTest, AnOnlineEntryShowsWhetherThePlayerIsOnTheAppOrInTheGame)
{
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded,
                                                                 Person(1, "Ann", true, true));
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded,
                                                                 Person(2, "Bo", true, false));
    // Cy is offline with the app flag set, the case that shows the offline state winning over the
    // flag.
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded,
                                                                 Person(3, "Cy", false, true));
    LayOut();
    // Joins the names of all active markers, so two shown at once would read "appgame" and fail; a
    // match on one name also proves the other two hidden.
    const auto markers = [](const char* name)
    {
        const OrvaneEngine::GameObjectRef entry = OrvaneEngine::GameObjectRef::Find(name);
        return std::string(ActiveSelf(entry, "AppOnline") ? "app" : "") +
               (ActiveSelf(entry, "GameOnline") ? "game" : "") + (ActiveSelf(entry, "Offline") ? "offline" : "");
    };
    EXPECT_EQ(markers("Ann"), "app");
    EXPECT_EQ(markers("Bo"), "game");
    EXPECT_EQ(markers("Cy"), "offline");
}

TEST_F(SocialTest, TheLegionListAsksForMoreOnceNearTheEndOfWhatIsLoaded)
{
    auto legion = std::make_shared<GameLogic::SyndicateAttrInfo>();
    // The population is larger than the twelve members loaded below, so there is still something
    // to ask for.
    legion->dwSyndicatePopulation = 40;
    Singleton<SocialGame>::Instance()->GetSyndicateData().m_AttrInfo = legion;
    GameLogic::SynMemberData& members = Singleton<SocialGame>::Instance()->GetSynMemberData();
    for (int i = 0; i < 12; ++i)
    {
        GameLogic::SynMember member;
        member.Name = "M" + std::to_string(i);
        member.m_Index = i;
        members.UpdateSynList(member);
    }
    auto& list = *OrvaneEngine::GameObjectRef::Find("LegionList").GetComponent<LegionScrollViewCtrler>().GetWrapper();
    // One unit short of the threshold: no request goes out yet, though page 3 already counts as
    // reached.
    list.ScrollerScrolled(975.0f, 0.0f); // (12 - 4) x 122 = 976
    EXPECT_EQ(nameRequests, 0);
    EXPECT_EQ(list.ReachedPage(), 3);
    // At exactly 976 the request is sent. The further scroll to 1100 sends no second one while the
    // first is pending, so the counter stays at 1.
    list.ScrollerScrolled(976.0f, 0.0f);
    list.ScrollerScrolled(1100.0f, 0.0f);
    EXPECT_EQ(nameRequests, 1);
    EXPECT_TRUE(list.MoreRequested());

    // The next arrival clears the request; a thirteenth member reaches page 3 still.
    GameLogic::SynMember more;
    more.Name = "M12";
    more.m_Index = 12;
    // Two steps: the member goes into the game's data first, then AddData tells the list that data
    // has arrived.
    members.UpdateSynList(more);
    list.AddData();
    EXPECT_FALSE(list.MoreRequested());
    // Back at offset 0 the reached page is still 3, so it doesn't follow the scroll position down.
    list.ScrollerScrolled(0.0f, 0.0f);
    EXPECT_EQ(list.ReachedPage(), 3);
    // The label shows the legion's population of 40, not the 13 members loaded.
    EXPECT_EQ(TextOf(OrvaneEngine::GameObjectRef::Find("LegionList"), "MemberCount"), "40");
}

TEST_F(SocialTest, EventSixtySevenOpensTheChatWindowOnlyForTwo)
{
    // Values on both sides of 2 are tried, and the log must stay empty after all three.
    for (const int what : {0, 1, 3})
        MessageHelper::Broadcast<int>(MessageName::SocialViewInt, what);
    EXPECT_TRUE(rig->Log().empty());
    MessageHelper::Broadcast<int>(MessageName::SocialViewInt, 2);
    // Exactly one entry is expected, with nothing between the colon and the arrow because this
    // opening passes no arguments.
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"28:->24"});
}

TEST_F(SocialTest, APrivateChatOpensTheChatWindowWithItsArguments)
{
    MessageHelper::Broadcast<std::string>(MessageName::PrivateChatRequested, "Bo");
    // The arguments are comma-separated, and the player's name from the message follows the first
    // pair.
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"28:ArgPrivateChat ArgOn Bo,ArgFromSocial ArgOn->24"});
}
TEST_F(SocialTest, ThePageTabsSwitchThePagesOnceTheViewHasListeners)
{
    auto& tabs = *OrvaneEngine::GameObjectRef::Find("Tabs").GetComponent<SocialViewButtonCtrler>().GetWrapper();
    // The switch goes through a callback, so it works only after the view's RegisterListener,
    // which setup has already called.
    tabs.SelectLegionButton();
    EXPECT_EQ(tabs.Selected(), 1);
    // The selected tab's own image is the active one, and the pages follow the same index.
    EXPECT_FALSE(ActiveSelf(root, "Tab0"));
    EXPECT_TRUE(ActiveSelf(root, "Tab1"));
    EXPECT_FALSE(ActiveSelf(root, "FriendsPage"));
    EXPECT_TRUE(ActiveSelf(root, "LegionPage"));
    tabs.SelectFriendsButton();
    EXPECT_EQ(tabs.Selected(), 0);
    EXPECT_TRUE(ActiveSelf(root, "FriendsPage"));

    // A tab without its callback does nothing.
    tabs.legionSelected = nullptr;
    // Friends was selected last, so index 0 and Tab0 must both survive the call; a half-done
    // switch would show in one of them.
    tabs.SelectLegionButton();
    EXPECT_EQ(tabs.Selected(), 0);
    EXPECT_TRUE(ActiveSelf(root, "Tab0"));
}
TEST_F(SocialTest, AnEntrysClickOpensThePopMenuWhosePrivateChatOpensTheChat)
{
    MessageHelper::Broadcast<std::shared_ptr<GameLogic::Friend>>(MessageName::FriendAdded, Person(2, "Bo", true));
    LayOut();
    // An entry's object bears its player's name, which is how Find reaches it.
    OrvaneEngine::GameObjectRef::Find("Bo").GetComponent<SocialFriendButton>().GetWrapper()->OnButtonClick();
    auto& menu = *OrvaneEngine::GameObjectRef::Find("PopMenu").GetComponent<SocialPopMenu>().GetWrapper();
    EXPECT_EQ(menu.Name(), "Bo");
    EXPECT_TRUE(menu.Online());
    EXPECT_EQ(TextOf(OrvaneEngine::GameObjectRef::Find("PopMenu"), "Name"), "Bo");
    menu.OnPrivateChat();
    // Choosing an action also closes the menu: a search under the view no longer yields one.
    EXPECT_FALSE(OrvaneEngine::GameObjectRef::Find("View").GetComponentInChildren<SocialPopMenu>().GetWrapper());
    // The same log line as a PrivateChatRequested message for "Bo" gives, so both ways in open the
    // chat alike.
    EXPECT_EQ(rig->Log(), std::vector<std::string>{"28:ArgPrivateChat ArgOn Bo,ArgFromSocial ArgOn->24"});
}
} // namespace
} // namespace SocialTests
