#pragma once
// The frame's tests: the GUI kit host with a main scene of probe dialogs, the frame classes
// registered, pictures made on request and recorded by name, a recording view of the common
// dialogs, an input manager, the strings the frame shows, and the passport store filled by each test.
#include "GameMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainTopPanel.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace FrameTesting
{
inline std::shared_ptr<CppMsg::CppMsgPassportInfo> Passport(const std::string& name, int state, bool current = false)
{
    auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    info->passportName = name;
    info->state = static_cast<CppMsg::CppMsgPassportInfo_PassportState>(state);
    info->bIsCurrPassport = current;
    return info;
}

class FrameTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // The dialogs read the back key every frame.
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        RegisterFrameClasses(GameScriptImage());
        rig = std::make_unique<DialogRig>();
        dialogs = std::make_unique<CommonDlgRecorder>();
        texture = Scripting::New<OrvaneEngine::Texture2D>(8, 4, OrvaneEngine::kTextureFormatARGB32, false);
        AppLogic::Frame::SetSpriteSourceForTests([this](const std::string& path) { return MadeSprite(path); });
        GuiMainBottomPanel::ResetForTests();
        GuiMainTopPanel::ResetForTests();
        for (const auto& [id, text] : std::map<int, std::string>{{10180, "Add a passport first?"},
                                                                 {10270, "Add"},
                                                                 {10271, "Not now"},
                                                                 {10315, "Web 1"},
                                                                 {10316, "Web 2"},
                                                                 {10317, "Web 3"}})
            GameContent::Config::StrDefConfig::SetStr(id, text);
    }
    void TearDown() override
    {
        Singleton<AppLogic::PassportInfoMgr>::Release();
        GameContent::Config::ResetCommonConfigStringsForTests();
        GameContent::Config::StrDefConfig::ResetForTests();
        GuiMainBottomPanel::ResetForTests();
        GuiMainTopPanel::ResetForTests();
        AppLogic::Frame::SetSpriteSourceForTests(nullptr);
        sprites.clear();
        texture = nullptr;
        dialogs.reset();
        rig.reset();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        GuiKitHost::TearDown();
    }

    // A picture per path, made once; sizes differ by path so a native size tells them apart.
    OrvaneEngine::Sprite* MadeSprite(const std::string& path)
    {
        requested.push_back(path);
        auto& sprite = sprites[path];
        if (!sprite)
        {
            const float width = 2.0f + static_cast<float>(sprites.size() % 6);
            sprite = OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, width, 4),
                                                  OrvaneEngine::Vector2(0.5f, 0.5f), 100.0f, 0,
                                                  OrvaneEngine::SpriteMeshType::FullRect, OrvaneEngine::Vector4());
        }
        return sprite.Get();
    }
    static void SetPassports(const std::vector<std::shared_ptr<CppMsg::CppMsgPassportInfo>>& passports)
    {
        CppMsg::CppMsgPassportInfoList list;
        list.infos = passports;
        Singleton<AppLogic::PassportInfoMgr>::Get()->SetInfos(list);
    }
    // A prefab root with a rectangle and the class T, on the rig's shelf under the path.
    template<class T>
    T& PutPrefab(const std::string& path, const std::string& name)
    {
        Orvane::GameObject& root = MakeRect(name);
        Attach(root, mono_orvane_class_for_cpp_type(typeid(T)));
        rig->Put(path, Handle(name));
        return Get<T>(name);
    }

    std::unique_ptr<DialogRig> rig;
    std::unique_ptr<CommonDlgRecorder> dialogs;
    ScriptRef<OrvaneEngine::Texture2D> texture;
    std::map<std::string, ScriptRef<OrvaneEngine::Sprite>> sprites;
    std::vector<std::string> requested;
};
} // namespace FrameTesting
