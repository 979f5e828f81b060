// The gui bundle's game-side prefabs, loaded as the app loads them: each page holds its
// behaviour, and the parts its behaviours look up by name are there with the behaviour the
// lookup expects (a renamed or missing part would leave a page silently empty).
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/GUILoadingPanel.h"
#include "game/VqGUI/MainView/MainViewPanels.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/ServerChoice/ServerCells.h"
#include "game/VqGUI/ServerChoice/ServerDialogSteps.h"
#include "game/VqGUI/Social/SocialLegionPanel.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialPopMenu.h"
#include "game/VqGUI/Social/SocialViewButtonCtrler.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace GameBundleTests
{
using namespace ResManagerTesting;
using AppLogic::ScreenParts;
using OrvaneEngine::MonoBehaviour;

// A part by name and whether it carries the behaviour its user looks it up as.
struct Part
{
    // The string is both the lookup key and part of the failure message. The table below passes
    // literals, so the bare pointer stays valid for the whole test.
    const char* name;
    // The behaviour type is fixed inside the function, so one list can mix parts of different
    // types. It answers true when the part is found as that type.
    std::function<bool(const ScreenParts&, const char*)> has;
};

// Binds a part's name to a lookup for T. A null from Get<T> counts as absent, so the name alone is
// not enough.
template<class T>
Part Of(const char* name)
{
    // The name comes back in as the second argument, so the function captures nothing and can be
    // copied along with its Part.
    return {name, [](const ScreenParts& parts, const char* part) { return parts.Get<T>(part) != nullptr; }};
}

// One row of the table: a prefab, the behaviour expected on its root object and the parts expected
// below it.
struct Page
{
    const char* path;
    // Returns null when the root lacks the behaviour. The result is the base type, so pages with
    // different root classes fit in one table.
    std::function<MonoBehaviour*(const OrvaneEngine::GameObjectRef&)> root;
    std::vector<Part> parts;
};

// Picks the component of type T on the object itself, not on its children, and hands it over as a
// plain MonoBehaviour.
template<class T>
std::function<MonoBehaviour*(const OrvaneEngine::GameObjectRef&)> Root()
{
    return [](const OrvaneEngine::GameObjectRef& go) -> MonoBehaviour* { return go.GetComponent<T>().GetWrapper(); };
}

using namespace VqGUI::ServerChoice;
using namespace VqGUI::MainView;
using OrvaneEngine::UI::Button;
using OrvaneEngine::UI::Slider;
using OrvaneEngine::UI::Text;
using VqGUI::Scroller::RecyclingScroller;

// Loads each page, checks its root behaviour first and then its parts, since the parts are
// searched from that behaviour. The social dialog is then loaded once more for its captions and
// its scrolling.
TEST_F(ResManagerTest, TheGamePagesAreInTheGuiBundleWithTheirParts)
{
    // Comes before the first load, so the game's script classes are known when the prefabs and the
    // typed lookups need them.
    RegisterGameScriptClasses();
    std::string error;
    // Without the release there would be no bundle to load from, so the test ends here with the
    // updater's own error text.
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    // A name counts per page and type: "List" is a RecyclingScroller in the main dialog but a
    // SocialFriendListGroupCtrler in the social one. A part renamed in a prefab or in its
    // behaviour has to be renamed here too.
    const std::vector<Page> pages = {
        {"group/gui/dlg/GUIGameVersionDlg.prefab",
         Root<ServerDialogStep1b>(),
         {Of<ChooseVersionButton>("Version0"), Of<ChooseVersionButton>("Version3"), Of<Text>("Name"),
          Of<Text>("Second")}},
        {"group/gui/dlg/GUIGameSectionDlg.prefab",
         Root<ServerDialogStep2>(),
         {Of<Text>("Title"), Of<RecyclingScroller>("LeftList"), Of<RecyclingScroller>("RightList"),
          Of<ChooseSectionButtonCellView>("SectionCell")}},
        {"group/gui/dlg/GUIGameServerDlg.prefab",
         Root<ServerDialogStep3>(),
         {Of<Text>("VersionTitle"), Of<Text>("SectionTitle"), Of<RecyclingScroller>("ServerList"),
          Of<ChooseServerButtonCellView>("ServerCell"), Of<Text>("Third"), Of<OrvaneEngine::UI::Image>("Load2")}},
        {"group/gui/dlg/GUIGameMainDlg.prefab",
         Root<MainViewCtrler>(),
         {Of<PlayerPanelCtrler>("Player"), Of<MainPanelCtrler>("Main"), Of<MainViewOfflinePanel>("Offline"),
          Of<MainViewRecentListManager>("RecentList"), Of<RecyclingScroller>("List"),
          Of<RecentButtonCellView>("RecentCell"), Of<Button>("BtnLogin"), Of<Button>("ShowAll"),
          Of<Text>("PassportName"), Of<Text>("Level"), Of<Text>("GodLevel"), Of<Text>("VipText"), Of<Text>("BadgeText"),
          Of<GameLogic::RollingText>("Tips"), Of<Button>("ChatItem"), Of<GameLogic::RollingText>("WorldLine"),
          Of<VqGUI::ZqTextRich>("WorldText")}},
        {"group/gui/dlg/GUISocialDlg.prefab",
         Root<VqGUI::Social::SocialViewCtrler>(),
         {Of<VqGUI::Social::SocialFriendGroupButton>("Friends"), Of<VqGUI::Social::SocialEnemyGroupButton>("Enemies"),
          Of<VqGUI::Social::SocialFriendListGroupCtrler>("List"), Of<VqGUI::Social::SocialFriendButton>("Entry"),
          Of<VqGUI::Social::SocialPopMenu>("PopMenu"), Of<VqGUI::Social::SocialLegionPanel>("LegionPage"),
          Of<Text>("Announce"), Of<VqGUI::Social::LegionScrollViewCtrler>("LegionList"),
          Of<VqGUI::Social::SocialViewButtonCtrler>("Tabs"), Of<Text>("NotJoinedText")}},
        {"group/gui/game/GUILoadingPanel.prefab", Root<GUILoadingPanel>(), {Of<Slider>("Progress")}},
    };
    for (const Page& page : pages)
    {
        // The root object and the lookups are built from this reference's wrapper, so it stays in
        // scope for the whole pass.
        const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(page.path);
        // A failed ASSERT leaves the whole test, not just this pass, so the pages after a broken
        // one are not checked in that run.
        ASSERT_TRUE(asset) << page.path;
        const OrvaneEngine::GameObjectRef root(asset.GetWrapper());
        MonoBehaviour* behaviour = page.root(root);
        // Must hold before the part lookups are built on this behaviour.
        ASSERT_NE(behaviour, nullptr) << page.path;
        const ScreenParts parts(behaviour);
        // EXPECT lets the loop go on, so one run lists all the missing parts of a page, for
        // example "group/gui/dlg/GUIGameMainDlg.prefab: Tips".
        for (const Part& part : page.parts)
            EXPECT_TRUE(part.has(parts, part.name)) << page.path << ": " << part.name;
    }

    // The social groups' captions are words a person reads, not the names their objects carry
    // for the behaviours' lookups.
    const OrvaneEngine::ObjectRef<> social =
        ResManager::LoadAsset<OrvaneEngine::Object>("group/gui/dlg/GUISocialDlg.prefab");
    ASSERT_TRUE(social);
    // The component is not checked for null again: the table's social row has already proved that
    // this root carries it.
    const ScreenParts groups(
        OrvaneEngine::GameObjectRef(social.GetWrapper()).GetComponent<VqGUI::Social::SocialViewCtrler>().GetWrapper());
    // The object's name comes first, then the text it must show: "SchoolMembersTitle" has to read
    // "School members".
    const std::pair<const char*, const char*> captions[] = {{"FriendsTitle", "Friends"},
                                                            {"SchoolMembersTitle", "School members"},
                                                            {"PartnersTitle", "Partners"},
                                                            {"ContactsTitle", "Contacts"},
                                                            {"EnemiesTitle", "Enemies"}};
    for (const auto& [part, caption] : captions)
        EXPECT_EQ(groups.Text(part), caption) << part;
    // The groups scroll in the friends page, whose lists fill entries only for the rows in it.
    auto* scroll = groups.Get<OrvaneEngine::UI::ScrollRect>("FriendsPage");
    // The pointer is used on the next line, so a missing scroll view has to end the test here.
    ASSERT_NE(scroll, nullptr);
    const OrvaneEngine::TransformRef content(scroll->get_content());
    ASSERT_TRUE(content);
    // Checks which object the view moves: it must be the one holding the groups, not just some
    // content.
    EXPECT_EQ(OrvaneEngine::GameObjectRef(content.get_gameObject()).get_name(), "Groups");
    // Both groups have to be found from the scrolled content; a group placed outside it would not
    // move with the page.
    EXPECT_TRUE(content.Find("Friends"));
    EXPECT_TRUE(content.Find("Enemies"));
}
} // namespace GameBundleTests
