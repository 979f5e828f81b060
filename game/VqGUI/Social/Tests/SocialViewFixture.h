#pragma once
// The social view on the account screens' host: a test names its prefab and the behaviour each
// part carries; the view listens, the pop-up menu reads a scripted pointer, and the name
// requests the view sends are counted.
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"
#include "scripting-api/GameObjectRef.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SocialTesting
{
// Rows indented by indent more spaces.
inline std::string Indented(std::initializer_list<const char*> rows, int indent)
{
    std::string prefab;
    for (const char* row : rows)
        prefab += std::string(static_cast<size_t>(indent), ' ') + row + "\n";
    return prefab;
}

// The friends group of the view's prefab, each row indented by indent more spaces: its header
// with the counts and the arrows, its list and the list's entry template.
inline std::string FriendsGroupPrefab(int indent)
{
    return Indented({"Friends: size=700x80", "  OnlineCount: Text", "  TotalCount: Text", "  Collapsed: Image",
                     "  Expanded: Image", "  List: size=700x600", "    Entry: size=700x100", "      Name: Text",
                     "      Offline: Image", "      AppOnline: Image", "      GameOnline: Image"},
                    indent);
}

// The legion's member list with its online and member counts, indented as above.
inline std::string LegionListPrefab(int indent)
{
    return Indented({"LegionList: size=700x600", "  OnlineCount: Text", "  MemberCount: Text"}, indent);
}

// The whole social view: the friends group, the pop-up menu with the name and its two choices'
// labels, then the test's pages (which hold a LegionListPrefab).
inline std::string SocialViewPrefab(const std::string& pages)
{
    return "Canvas: Canvas\n"
           "  View: size=750x1334\n" +
           FriendsGroupPrefab(4) +
           Indented({"PopMenu: size=200x100", "  Name: Text", "  Label1: Text", "  Label2: Text"}, 4) + pages;
}

class SocialViewTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    using SocialGame = GameLogic::GameManager;
    // (object name, behaviour class) for every part after the view itself.
    using Behaviours = std::vector<std::pair<const char*, const char*>>;

    void StartView(const std::string& prefab, const Behaviours& behaviours)
    {
        AccountScreenTest::SetUp();
        // The main scene starts on its first frame; the view (a window reading input each
        // frame) comes after it and sees no frame.
        Frame();
        // As the app registers them: the GUI kit (the scroller and its cells' base) first.
        RegisterGUIKitClasses(GameScriptImage());
        VqGUI::Social::SocialViewCtrler::Register(GameScriptImage());
        root = Window(prefab.c_str(), "View", mono_class_from_name(GameScriptImage(), "", "SocialViewCtrler"));
        for (const auto& [object, behaviour] : behaviours)
            Attach(Object(object), mono_class_from_name(GameScriptImage(), "", behaviour));
        view = root.GetComponent<VqGUI::Social::SocialViewCtrler>().GetWrapper();
        ASSERT_NE(view, nullptr);
        view->RegisterListener();
        // The pop-up menu reads the pointer; the host has no input of its own.
        VqGUI::GUICtrl::SetPointerForTests(&pointer);
        rig->Log().clear();
        CppInterface::CppMsgSender::SetObserverForTests(
            [this](const IExtensible*, CppInterface::CppMsgId id)
            {
                if (static_cast<int16_t>(id) == Network::StructMsg::MsgName::kId)
                    ++nameRequests;
            });
    }
    // A view holding FriendsGroupPrefab: its group, list and entry behaviours, then more.
    void StartFriendsView(const std::string& prefab, const Behaviours& more)
    {
        Behaviours behaviours = {{"Friends", "SocialFriendGroupButton"},
                                 {"List", "SocialFriendListGroupCtrler"},
                                 {"Entry", "SocialFriendButton"}};
        behaviours.insert(behaviours.end(), more.begin(), more.end());
        StartView(prefab, behaviours);
    }
    // A view of SocialViewPrefab(pages): the friends group's behaviours, the pop-up menu's and
    // the legion list's, then more.
    void StartSocialView(const std::string& pages, const Behaviours& more)
    {
        Behaviours behaviours = {{"PopMenu", "SocialPopMenu"}, {"LegionList", "LegionScrollViewCtrler"}};
        behaviours.insert(behaviours.end(), more.begin(), more.end());
        StartFriendsView(SocialViewPrefab(pages), behaviours);
    }
    void TearDown() override
    {
        CppInterface::CppMsgSender::SetObserverForTests(nullptr);
        VqGUI::GUICtrl::SetPointerForTests(nullptr);
        Singleton<SocialGame>::Release();
        AccountScreenTest::TearDown();
    }
    static std::shared_ptr<GameLogic::Friend> Person(uint32_t id, const char* name, bool online, bool app = false)
    {
        auto person = std::make_shared<GameLogic::Friend>();
        person->Id = id;
        person->Name = name;
        person->OnlineFlag = online ? 1 : 0;
        person->CompanionApp = app ? 1 : 0;
        return person;
    }
    VqGUI::Social::SocialFriendGroupButton& Group()
    {
        return *OrvaneEngine::GameObjectRef::Find("Friends")
                    .GetComponent<VqGUI::Social::SocialFriendGroupButton>()
                    .GetWrapper();
    }

    OrvaneEngine::GameObjectRef root;
    VqGUI::Social::SocialViewCtrler* view = nullptr;
    VqGUI::GUICtrl::ScriptedPointer pointer;
    int nameRequests = 0;
};
} // namespace SocialTesting
