// The emotion picker builds one button per emotion with frames, in number order, each handing
// its token and trailer to the input and closing the picker; the system tip shows an announced
// text for two seconds, and a second text restarts the two seconds.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Chat/GUIEmotion.h"
#include "game/VqGUI/Chat/Tests/ChatEventBus.h"
#include "game/VqGUI/ChatScripts.h"
#include "game/VqGUI/GUICtrl/ImageAni.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "game/VqGUI/Resource/IniTables.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using VqGUI::Chat::ChatEmotionItem;
using VqGUI::Chat::GUIEmotion;
using VqGUI::Chat::GUISystemTip;
using VqGUI::Resource::EmotionResource;
using VqGUI::Resource::IniTableResource;

// Feeds the chat scripts from memory: the ini reader serves one small emotion table, and the
// sprite loader makes a new sprite per request and notes its path, so a test can go from a shown
// image back to the frame it came from. Each test builds its object tree from indented text,
// attaches the scripts, then advances time with Frame or Run and checks what is visible. The
// reader, loader and prefab source are set through static hooks that outlast a test, so TearDown
// clears them.
class EmotionAndTipTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        // Windows read the back key every frame.
        SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
        RegisterChatClasses(GameScriptImage());
        texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2, OrvaneEngine::kTextureFormatARGB32, false);
        // Answers for the emotion asset alone; a request for another table gets nullopt.
        IniTableResource::SetReaderForTests(
            [](const std::string& name) -> std::optional<std::vector<uint8_t>>
            {
                if (name != VqGUI::Resource::kEmotionAsset)
                    return std::nullopt;
                // Numbers 1, 3, 4 and 6 are left out so that a token must come from the section
                // number, not the button's position: the second button is #02, not #01. Section 7
                // exists with Count=0, which must give no button.
                const std::string text = "[Emotion0]\nCount=2\nFrame0=a0\nFrame1=a1\n[Emotion2]\nCount=1\nFrame0=b0\n"
                                         "[Emotion5]\nCount=1\nFrame0=c0\n[Emotion7]\nCount=0\n";
                return std::vector<uint8_t>(text.begin(), text.end());
            });
        EmotionResource::SetSpriteLoaderForTests(
            [this](const std::string& path)
            {
                auto sprite = OrvaneEngine::Sprite::Create(
                    texture.Get(), OrvaneEngine::Rect(0, 0, 2, 2), OrvaneEngine::Vector2(0.5f, 0.5f), 100.0f, 0,
                    OrvaneEngine::SpriteMeshType::FullRect, OrvaneEngine::Vector4());
                // The sprites share one texture and rect, so the pointer is what tells them apart.
                sprites[sprite.Get()] = path;
                return sprite;
            });
    }
    void TearDown() override
    {
        // The sprite loader captures this, so it must be gone before the fixture is destroyed.
        IniTableResource::SetReaderForTests(nullptr);
        EmotionResource::SetSpriteLoaderForTests(nullptr);
        VqGUI::Chat::SetChatPrefabSourceForTests(nullptr);
        GuiKitHost::TearDown();
    }
    ScriptRef<OrvaneEngine::Texture2D> texture;
    std::map<OrvaneEngine::Sprite*, std::string> sprites;
};

TEST_F(EmotionAndTipTest, ThePickerHasAButtonPerEmotionWithFramesAndAChoiceFillsTheInput)
{
    // Button is the item template. It sits beside Picker rather than under Grid, so Grid's child
    // count covers just the copies, and it starts inactive, so the active check below shows that
    // the picker switches its copies on.
    Build("Canvas: Canvas\n  Picker: size=300x100\n    Grid: size=300x100\n"
          "  Button: size=40x40 -inactive\n    Face: CanvasRenderer Image size=32x32\n");
    AttachKit<ChatEmotionItem>("Button");
    AttachKit<VqGUI::GUICtrl::ImageAni>("Face");
    VqGUI::Chat::SetChatPrefabSourceForTests(
        [this](const std::string& name) {
            return name == GameLogic::ChatMarkup::kEmotionItemPrefab ? Handle("Button") : OrvaneEngine::GameObjectRef();
        });
    std::string input = "hi ";
    auto& picker = AttachKit<GUIEmotion>("Picker",
                                         [&](GUIEmotion& p)
                                         {
                                             p.Grid = Rect("Grid");
                                             p.Callback = [&](const std::string& token) { input += token; };
                                         });
    Frame();
    const OrvaneEngine::TransformRef grid = Rect("Grid");
    ASSERT_EQ(grid.get_childCount(), 3) << "emotions 0, 2 and 5 have frames";
    std::vector<std::string> tokens, firstFrames;
    // Both lists are filled in child order, so comparing them checks the buttons' order as well as
    // their content. After a single frame the animation must still be on its first picture, a0
    // rather than a1 for emotion 0.
    for (int i = 0; i < grid.get_childCount(); ++i)
    {
        const OrvaneEngine::GameObjectRef button = grid.GetChild(i).get_gameObject();
        EXPECT_TRUE(button.get_activeSelf());
        tokens.push_back(button.GetComponent<ChatEmotionItem>().GetWrapper()->EmotionToken);
        auto image = button.GetComponentInChildren<OrvaneEngine::UI::Image>();
        // A sprite that did not come from the loader would read as an empty path here and fail the
        // comparison below.
        firstFrames.push_back(sprites[image.GetWrapper()->get_sprite()]);
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"#00", "#02", "#05"}));
    EXPECT_EQ(firstFrames,
              (std::vector<std::string>{"group/icons/emotion/a0", "group/icons/emotion/b0", "group/icons/emotion/c0"}));
    // 0 and 9 need a leading zero to be as long as 42 and 99; tokens have one fixed length.
    for (int n : {0, 9, 42, 99})
        EXPECT_EQ(GUIEmotion::TokenOf(n).size(), GameLogic::ChatMarkup::kEmotionTokenLength) << n;

    // Child 1 is emotion 2. Its token is #02, and the callback receives it with a trailing space,
    // so "hi " becomes "hi #02 ".
    grid.GetChild(1).get_gameObject().GetComponent<ChatEmotionItem>().GetWrapper()->OnClick();
    EXPECT_EQ(input, "hi #02 ");
    EXPECT_FALSE(Shown("Picker"));
    (void)picker;
}

TEST_F(EmotionAndTipTest, ASystemTipShowsTwoSecondsAndASecondTextRestartsThem)
{
    Build("Canvas: Canvas\n  Tip: size=300x60\n    Label: CanvasRenderer Text size=300x60\n");
    auto& tip = AttachKit<GUISystemTip>(
        "Tip", [this](GUISystemTip& t)
        { t.TipText = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text>(&Get<OrvaneEngine::UI::Text>("Label")); });
    // Lets the script run its first frames, in which the tip hides itself.
    Run(0.1f);
    EXPECT_FALSE(Shown("Tip")) << "hidden at start";

    ChatTesting::BroadcastSystemTip("first");
    EXPECT_TRUE(Shown("Tip"));
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Label").get_text(), "first");
    // 1.5 seconds is short of the two-second limit, so the second text arrives while the first is
    // still up.
    Run(1.5f);
    EXPECT_TRUE(Shown("Tip"));
    ChatTesting::BroadcastSystemTip("second");
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Label").get_text(), "second");
    // Had the second text kept the old timer, the tip would have gone 0.5 seconds into this run.
    Run(1.5f);
    EXPECT_TRUE(Shown("Tip")) << "three seconds after the first, 1.5 after the second";
    // Brings the time since the second text to 2.1 seconds, just past the limit.
    Run(0.6f);
    EXPECT_FALSE(Shown("Tip"));
    EXPECT_FLOAT_EQ(tip.ShowSeconds, 2.0f);
}
} // namespace
