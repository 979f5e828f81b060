// The default release's passport screens: each prefab under the path the dialog manager (or the
// login dialog's owner) asks for, its behaviour on the root and the parts it looks for; the
// common-table keys and the texts the screens read.
#include "game/AppLogic/MainScene/Login/LoginPatterns.h"
#include "game/AppLogic/MainScene/Passport/PassportScreenScripts.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/GameContent/Config/BaseConfig.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/PassportLogin/GuiPassportLoginDlg.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
TEST_F(ResManagerTest, TheDefaultReleaseHoldsThePassportScreens)
{
    MonoImage* image = GameScriptImage();
    AppLogic::MainScene::Passport::RegisterPassportScreenClasses(image);
    VqGUI::PassportLogin::GuiPassportLoginDlg::Register(image);
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    const struct
    {
        const char* path;
        const char* nameSpace;
        const char* behaviour;
        std::vector<const char*> parts;
    } cases[] = {
        {"group/gui/dlg/GUIPassportListDlg.prefab",
         "AppLogic.MainScene.Passport",
         "GuiPassportListDlg",
         {"Content/RowTemplate/NameText", "Content/RowTemplate/NameWidth", "Content/RowTemplate/State1Mark3",
          "Content/RowTemplate/State0Mark2", "Content/RowTemplate/CurrMark2", "Content/RowTemplate/BgSelected",
          "Content/AddRowTemplate", "Menu/MenuArea/BtnSwitch", "Menu/MenuArea/BtnRebind", "Menu/MenuArea/BtnUnBind"}},
        {"group/gui/dlg/GUIAddPassportDlg.prefab",
         "AppLogic.MainScene.Passport",
         "GuiAddPassportDlg",
         {"EdtAccount", "EdtPassword", "BtnEye", "EyeShownSprite", "EyeHiddenSprite", "BtnNext",
          "CheckCodeRow1/EdtCheckCode", "CheckCodeRow2/CheckCodeImage", "CheckCodeRow3", "NoCheckCodeRow"}},
        {"group/gui/dlg/GUIAddPassportVeriCodeDlg.prefab",
         "AppLogic.MainScene.Passport",
         "GuiAddPassportVericodeDlg",
         {"EdtPhone", "EdtCode", "BtnGetCode/BtnGetCodeText", "BtnOk", "Hint"}},
        {"group/gui/dlg/GUIPassportUnbindDlg.prefab",
         "AppLogic.MainScene.Passport",
         "GuiPassportUnbind",
         {"EdtPhone", "EdtCode", "BtnGetCode/BtnGetCodeText", "BtnOk", "Hint"}},
        {"group/gui/dlg/GuiPassportLoginDlg.prefab",
         "VqGUI.PassportLogin",
         "GuiPassportLoginDlg",
         {"Box/Title", "Box/Body/UpperPart/EdtPassword", "Box/Body/CheckCodePanel/CheckCodeImage",
          "Box/Body/CheckCodePanel/EdtCheckCode", "Box/Body/LowerPart/ErrorText", "Box/CheckCodeCompanion",
          "Box/InitWaitLock", "Box/LoginWaitLock", "Box/CheckCodeWaitLock", "Box/BtnNext"}},
    };
    for (const auto& c : cases)
    {
        const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(c.path);
        ASSERT_TRUE(asset) << c.path;
        ASSERT_EQ(mono_object_get_class(asset.GetWrapper()), OrvaneEngine::EngineClass("GameObject")) << c.path;
        const OrvaneEngine::GameObjectRef prefab(asset.GetWrapper());
        MonoClass* klass = mono_class_from_name(image, c.nameSpace, c.behaviour);
        ASSERT_NE(klass, nullptr) << c.behaviour;
        EXPECT_TRUE(prefab.GetComponent(TypeObjectOfClass(klass))) << c.path << " holds no " << c.behaviour;
        const OrvaneEngine::TransformRef root(prefab.get_transform());
        for (const char* part : c.parts)
            EXPECT_TRUE(root.Find(part)) << c.path << ": " << part;
        // The eye's two pictures are sprites of their own; the button starts on the shut one.
        if (const OrvaneEngine::TransformRef shown = root.Find("EyeShownSprite"); shown)
        {
            const auto* open = OrvaneEngine::GameObjectRef(shown.get_gameObject())
                                   .GetComponent<OrvaneEngine::UI::Image>()
                                   .GetWrapper();
            const auto* shut = OrvaneEngine::GameObjectRef(root.Find("EyeHiddenSprite").get_gameObject())
                                   .GetComponent<OrvaneEngine::UI::Image>()
                                   .GetWrapper();
            const auto* eye = OrvaneEngine::GameObjectRef(root.Find("BtnEye").get_gameObject())
                                  .GetComponent<OrvaneEngine::UI::Image>()
                                  .GetWrapper();
            ASSERT_TRUE(open != nullptr && shut != nullptr && eye != nullptr) << c.path;
            EXPECT_NE(open->get_sprite(), nullptr) << c.path;
            EXPECT_NE(open->get_sprite(), shut->get_sprite()) << c.path;
            EXPECT_EQ(eye->get_sprite(), shut->get_sprite()) << c.path;
        }
    }

    GameContents* contents = Singleton<GameContents>::Get();
    contents->Initialize();
    namespace Passport = AppLogic::MainScene::Passport;
    EXPECT_EQ(contents->common->GetNValue(Passport::kLongPressKey), 1);
    EXPECT_GT(contents->common->GetNValue(GameContent::Config::CommonConfig::kUnbindCodeKey), 0);
    const std::string pattern = contents->common->GetStrValue(Passport::kCodePatternKey);
    EXPECT_TRUE(AppLogic::MainScene::Login::MatchesLoginPattern(pattern, "123456")) << pattern;
    EXPECT_FALSE(AppLogic::MainScene::Login::MatchesLoginPattern(pattern, "12345")) << pattern;
    // The forgotten-password page is the web service's, as the settings' pages are.
    EXPECT_EQ(contents->common->GetStrValue(Passport::kForgetPasswordKey).rfind("{web}/", 0), 0u);
    std::vector<int> ids;
    for (int id = 10061; id <= 10124; ++id)
        ids.push_back(id);
    for (int id = 10252; id <= 10267; ++id)
        ids.push_back(id);
    ids.insert(ids.end(), {10200, 10316, 10318, 10322});
    for (const int id : ids)
        EXPECT_EQ(
            GameContent::Config::StrDefConfig::GetStrById(id).find(GameContent::Config::BaseConfig::kMissingMarker),
            std::string::npos)
            << id;
    Singleton<GameContents>::Release();
}
} // namespace
} // namespace ResManagerTesting
