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
#include <utility>

namespace SocialTesting
{
class SocialViewTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    using SocialGame = GameLogic::GameManager;
    // (object name, behaviour class) for every part after the view itself.
    using Behaviours = std::initializer_list<std::pair<const char*, const char*>>;

    void StartView(const char* prefab, Behaviours behaviours)
    {
        AccountScreenTest::SetUp();
        // The main scene starts on its first frame; the view (a window reading input each
        // frame) comes after it and sees no frame.
        Frame();
        // As the app registers them: the GUI kit (the scroller and its cells' base) first.
        RegisterGUIKitClasses(GameScriptImage());
        VqGUI::Social::SocialViewCtrler::Register(GameScriptImage());
        root = Window(prefab, "View", mono_class_from_name(GameScriptImage(), "", "SocialViewCtrler"));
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
