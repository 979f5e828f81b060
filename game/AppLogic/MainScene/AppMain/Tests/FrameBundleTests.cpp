// The frame's content in the gui bundle of the default release, loaded as the app loads it:
// every panel, tool entry, header and the PIN pad under its path with its behaviour, the tab
// pictures in their colours, and a bottom bar whose copy carries its four tabs and labels.
#include "game/AppLogic/MainScene/AppMain/FrameScripts.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

namespace ResManagerTesting
{
namespace
{
OrvaneEngine::GameObjectRef PrefabAt(const std::string& path)
{
    // Loads whatever lies under the path and accepts it only if its class is exactly GameObject. A
    // missing asset and one of another class both give an empty reference, which the callers see
    // as a failed check.
    const OrvaneEngine::ObjectRef<> asset = ResManager::LoadAsset<OrvaneEngine::Object>(path);
    if (!asset || mono_object_get_class(asset.GetWrapper()) != OrvaneEngine::EngineClass("GameObject"))
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::GameObjectRef(asset.GetWrapper());
}

TEST_F(ResManagerTest, TheGuiBundleHoldsTheFramePrefabsAndTheTabPicturesInTheirColours)
{
    // The classes are registered in the script image first, since mono_class_from_name below looks
    // them up there by namespace and name.
    MonoImage* image = GameScriptImage();
    RegisterGUIKitClasses(image);
    GUIBaseWindow::ClassIn(image);
    RegisterFrameClasses(image);
    GameLogic::Login::GuiSecretTokenWnd::Register(image);
    std::string error;
    ASSERT_TRUE(UpdateToTheDefaultRelease(error)) << error;
    // Path, namespace and class name. The namespace is empty for all but the token window, and a
    // wrong one makes the class lookup fail.
    const std::vector<std::tuple<std::string, const char*, const char*>> prefabs = {
        {"group/gui/frame/GuiMainTopPanel.prefab", "", "GuiMainTopPanel"},
        {"group/gui/frame/GuiMainBottomPanel.prefab", "", "GuiMainBottomPanel"},
        {"group/gui/frame/GuiNoPassportPanel.prefab", "", "GuiNoPassportPanel"},
        {"group/gui/frame/GuiPassportHead.prefab", "", "GuiPassportHead"},
        {"group/gui/frame/tools/AppToolItem0.prefab", "", "AppToolItem"},
        {"group/gui/frame/tools/AppToolItem6.prefab", "", "AppToolItem"},
        {"group/gui/frame/passport/SafetyCheckPassportHeader.prefab", "", "GUISafetyCheckPassportInfo"},
        {"group/gui/frame/passport/ConnectionLogPassportHeader.prefab", "", "GUIConnectionLogPassportInfo"},
        {"group/gui/dlg/GUISecretTokenDlg.prefab", "GameLogic.Login", "GuiSecretTokenWnd"},
    };
    for (const auto& [path, space, name] : prefabs)
    {
        const OrvaneEngine::GameObjectRef prefab = PrefabAt(path);
        // The path is checked before the component, so a failure tells a missing prefab from one
        // that lacks its behaviour.
        ASSERT_TRUE(prefab) << path;
        MonoClass* klass = mono_class_from_name(image, space, name);
        ASSERT_NE(klass, nullptr) << name;
        EXPECT_TRUE(prefab.GetComponent(TypeObjectOfClass(klass))) << path << " holds no " << name;
    }
    // Reads a pixel close to the corner, which is background and not part of the shape. A missing
    // sprite or texture gives black, which matches none of the colours expected below, so it can't
    // pass by accident.
    const auto colourOf = [](const char* path)
    {
        const OrvaneEngine::ObjectRef<OrvaneEngine::Sprite> sprite =
            ResManager::LoadAssetMulti<OrvaneEngine::Sprite>(path);
        EXPECT_TRUE(sprite) << path;
        OrvaneEngine::Texture2D* texture = sprite ? sprite.GetWrapper()->get_texture() : nullptr;
        return texture != nullptr ? texture->GetPixel(1, 1) : OrvaneEngine::Color(0, 0, 0, 0);
    };
    // Channels are floats from 0 to 1, so they are scaled to 0..255 and may differ by less than
    // one step. With 184 expected, 183.5 passes and 183 does not. Alpha is not compared.
    const auto near = [](const OrvaneEngine::Color& c, int r, int g, int b)
    { return std::abs(c.r * 255 - r) < 1 && std::abs(c.g * 255 - g) < 1 && std::abs(c.b * 255 - b) < 1; };
    // Selected and normal pictures differ in background, and the normal and high resolution sets
    // must agree on it.
    for (const auto* set : {&GuiMainBottomPanel::kSelectedSprites, &GuiMainBottomPanel::kSelectedSpritesHigh})
        for (const char* path : *set)
            EXPECT_TRUE(near(colourOf(path), 184, 76, 0)) << path;
    for (const auto* set : {&GuiMainBottomPanel::kNormalSprites, &GuiMainBottomPanel::kNormalSpritesHigh})
        for (const char* path : *set)
            EXPECT_TRUE(near(colourOf(path), 41, 46, 56)) << path;
    // Each tab picture shows its shape over that background: the centre of the shape's square in
    // the upper part of the picture is in the shape's colour.
    const auto shapeOf = [](const char* path)
    {
        const OrvaneEngine::ObjectRef<OrvaneEngine::Sprite> sprite =
            ResManager::LoadAssetMulti<OrvaneEngine::Sprite>(path);
        OrvaneEngine::Texture2D* texture = sprite ? sprite.GetWrapper()->get_texture() : nullptr;
        if (texture == nullptr)
            return OrvaneEngine::Color(0, 0, 0, 0);
        // Rows count from the bottom, so 66 percent of the height lies in the upper part: row 66
        // of a picture 100 high. Multiplying before dividing keeps the integer division from
        // cutting the fraction to zero.
        return texture->GetPixel(texture->get_width() / 2, texture->get_height() * 66 / 100);
    };
    // The shape's colour differs from the background in both states, so a picture of plain
    // background fails here although it passes the corner check.
    for (const auto* set : {&GuiMainBottomPanel::kNormalSprites, &GuiMainBottomPanel::kNormalSpritesHigh})
        for (const char* path : *set)
            EXPECT_TRUE(near(shapeOf(path), 176, 181, 190)) << path;
    for (const auto* set : {&GuiMainBottomPanel::kSelectedSprites, &GuiMainBottomPanel::kSelectedSpritesHigh})
        for (const char* path : *set)
            EXPECT_TRUE(near(shapeOf(path), 255, 255, 255)) << path;

    // A copy of the bar takes the prefab's tabs and labels, so it selects.
    const OrvaneEngine::GameObjectRef copy(
        OrvaneEngine::ObjectRefBase::Instantiate(PrefabAt("group/gui/frame/GuiMainBottomPanel.prefab")).GetWrapper());
    // The copy is made directly and not through AddBottom, so the test calls InitSprite itself
    // before it selects a tab.
    ASSERT_TRUE(copy);
    GuiMainBottomPanel* bar = copy.GetComponent<GuiMainBottomPanel>().GetWrapper();
    ASSERT_NE(bar, nullptr);
    bar->InitSprite();
    // The tab and label counts have to agree, as a bar with arrays of unequal length ignores a
    // selection.
    EXPECT_EQ(bar->TabCount(), 4u);
    EXPECT_EQ(bar->LabelCount(), 4u);
    EXPECT_EQ(bar->NormalSprites().size(), 4u);
    bar->SelectButton(EnumButtomType::SecretTool);
    // The path is relative to the root of the copy, so this finds the copy's own tab and not the
    // prefab's.
    const OrvaneEngine::TransformRef tab = OrvaneEngine::TransformRef(copy.get_transform()).Find("Bar/BtnSecretTool");
    ASSERT_TRUE(tab);
    auto* picture = tab.GetComponent<OrvaneEngine::UI::Image>().GetWrapper();
    ASSERT_NE(picture, nullptr);
    // SecretTool is the tab at index 1. The sprite is compared by identity, so an equal looking
    // picture from another slot would not do.
    EXPECT_EQ(picture->get_sprite(), bar->SelectedSprites()[1].Get());
}
TEST_F(ResManagerTest, AOneColourTextureIsRefusedWithAReasonForAWrongClassColourOrSize)
{
    struct Case
    {
        const char* object;
        const char* reason;
    };
    // Each entry is the rest of a JSON object and a fragment its error must contain. The values
    // sit just outside the rules: three channels for four, 256 for at most 255, a fraction, a zero
    // width. A height of 4096 is also reported by a message that names m_Width, as are sizes left
    // out altogether.
    const Case cases[] = {
        {R"("class": "Sprite", "solidColour": [1, 2, 3, 255])", "only a Texture2D"},
        {R"("class": "Texture2D", "solidColour": [1, 2, 3], "fields": {"m_Width": 2, "m_Height": 2})", "[r, g, b, a]"},
        {R"("class": "Texture2D", "solidColour": [1, 2, 256, 255], "fields": {"m_Width": 2, "m_Height": 2})", "0..255"},
        {R"("class": "Texture2D", "solidColour": [1, 2, 3, 0.5], "fields": {"m_Width": 2, "m_Height": 2})", "0..255"},
        {R"("class": "Texture2D", "solidColour": [1, 2, 3, 255], "fields": {"m_Width": 0, "m_Height": 2})", "m_Width"},
        {R"("class": "Texture2D", "solidColour": [1, 2, 3, 255], "fields": {"m_Width": 2, "m_Height": 4096})",
         "m_Width"},
        {R"("class": "Texture2D", "solidColour": [1, 2, 3, 255])", "m_Width"},
    };
    for (const Case& c : cases)
    {
        ContentFile file;
        std::string error;
        // The fragment follows the id inside the only object of the file, so each file is complete
        // JSON and is refused for its content, not its syntax.
        EXPECT_FALSE(BuildContentFile(
            std::string(R"({"file": "solid-refused", "objects": [{"id": 1, )") + c.object + "}]}", file, error))
            << c.object;
        // Checking the reason as well keeps a case from passing because the build failed over
        // something else.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.object << ": " << error;
    }
}
} // namespace
} // namespace ResManagerTesting
