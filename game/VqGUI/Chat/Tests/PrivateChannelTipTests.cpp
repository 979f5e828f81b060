// The name popup: shown with its parent at a point, kept by a press inside it, closed with its
// parent by a press outside; the copy button puts the name on the clipboard and closes it.
#include "game/VqGUI/GUICtrl/Tests/GuiKitHost.h"

#include "game/Global/PlatFormFunc.h"
#include "game/VqGUI/Chat/GUIPrivateChannelTip.h"
#include "game/VqGUI/ChatScripts.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using VqGUI::Chat::GUIPrivateChannelTip;

// Drives the popup through its whole cycle on one small tree: a name is set, the popup is shown,
// and a press or a button closes it. Clipboard and private chat calls are caught in local lists
// instead of reaching the platform or a chat window.
class NamePopupTest : public GuiKitTesting::GuiKitHost
{
protected:
    void SetUp() override
    {
        GuiKitHost::SetUp();
        RegisterChatClasses(GameScriptImage());
    }
};

TEST_F(NamePopupTest, ShowsAtAPointAndClosesOnAPressOutside)
{
    // Holder starts inactive, so Show has to activate the parent as well as the tip for it to be
    // visible.
    Build("Canvas: Canvas\n  Holder: size=800x600 -inactive\n    Tip: size=100x50\n"
          "      Name: CanvasRenderer Text size=100x20\n");
    auto& tip = AttachKit<GUIPrivateChannelTip>(
        "Tip", [this](GUIPrivateChannelTip& t)
        { t.NameText = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text>(&Get<OrvaneEngine::UI::Text>("Name")); });
    std::vector<std::string> opened, copied;
    tip.OpenPrivateChat = [&](const std::string& name) { opened.push_back(name); };
    PlatFormFunc::Natives natives;
    natives.copytoClipboard = [&](const std::string& text) { copied.push_back(text); };
    PlatFormFunc::SetNatives(natives);

    tip.SetData("Mira", 42);
    EXPECT_EQ(Get<OrvaneEngine::UI::Text>("Name").get_text(), "Mira");
    tip.Show(OrvaneEngine::Vector3(300, 200, 0));
    EXPECT_TRUE(Shown("Holder"));
    EXPECT_TRUE(Shown("Tip"));
    EXPECT_EQ(OrvaneEngine::TransformRef(Rect("Tip")).get_position(), OrvaneEngine::Vector3(300, 200, 0));

    // Offset by 10 and 5 from the shown point, within the tip's 100x50 size.
    pointer.MoveTo(310, 205);
    pointer.mouseDown = true;
    Run(0.1f);
    EXPECT_TRUE(Shown("Tip")) << "a press inside keeps it";
    // 280 and 180 away from the shown point, more than the tip's width and height, so outside it
    // wherever its pivot lies.
    pointer.MoveTo(20, 20);
    pointer.mouseDown = true;
    Run(0.1f);
    EXPECT_FALSE(Shown("Tip"));
    EXPECT_FALSE(Shown("Holder"));

    // Each button closes the popup, so it is shown again before each one. SetData is not repeated:
    // the name must survive closing.
    tip.Show(OrvaneEngine::Vector3(300, 200, 0));
    tip.OnBtnCopyToClipboard();
    EXPECT_EQ(copied, (std::vector<std::string>{"Mira"}));
    EXPECT_FALSE(Shown("Tip"));
    tip.Show(OrvaneEngine::Vector3(300, 200, 0));
    tip.OnBtnPrivateChat();
    EXPECT_EQ(opened, (std::vector<std::string>{"Mira"}));
    EXPECT_FALSE(Shown("Holder"));
    // The clipboard function holds a reference to the local list, so it is removed before the test
    // returns.
    PlatFormFunc::SetNatives({});
}
} // namespace
