// The access dialog drawn on Mesa at a phone's landscape size and read back: where its window
// and buttons lie, that each button answers the pending request, what it does on a screen too
// small to hold it, and that a mode it has no message for leaves the layout balanced.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUILayout.h"
#include "scripting-api/GUILayoutGroup.h"
#include "scripting-api/GUILayoutUtility.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Tests/IMGUIScriptPixelFixture.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UserAuthorizationDialog.h"

#include <gtest/gtest.h>

#include <array>

namespace OrvaneEngine
{
namespace UserAuthorizationDialogPixelTests
{
namespace
{
using IMGUIPixelTesting::Pixel;
constexpr int kMouseDown = 0, kMouseUp = 1, kRepaint = 7;
constexpr int kBoth = UserAuthorizationManager::kWebCam | UserAuthorizationManager::kMicrophone;

// Where the layout puts the buttons on a 1024 x 768 screen: their outlines' columns, and the
// rows of the button strip's outline.
struct ButtonSpan
{
    const char* caption;
    int left;
    int right;
};
constexpr ButtonSpan kButtons[] = {{"Deny", 328, 380}, {"Always Allow", 527, 633}, {"Allow", 643, 696}};
constexpr int kButtonTop = 423, kButtonBottom = 446;

class DialogPixelTest : public IMGUIPixelTesting::GUIScriptPixelTest
{
protected:
    void SetUp() override
    {
        m_Width = 1024;
        m_Height = 768;
        GUIScriptPixelTest::SetUp();
        if (!m_Started)
            return;
        Font font = UITesting::DejaVuSans(14);
        if (font.GetWrapper() == nullptr)
            GTEST_SKIP() << "the DejaVu fonts are not installed";
        GetBuiltinGameSkin()->set_font(font);
        // The engine library's class, which the script API's registration adds.
        m_Dialog = mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine",
                                        "UserAuthorizationDialog");
        ASSERT_NE(m_Dialog, nullptr);
        GetUserAuthorizationManager().ResetForTests();
        // Nothing granted yet, so a grant shows.
        GetUserAuthorizationManager().SetAuthorizedModes(0);
    }
    void TearDown() override
    {
        GetUserAuthorizationManager().ResetForTests();
        GUIScriptPixelTest::TearDown();
    }
    // The dialog on the manager's hidden object for a pending request of the given mode,
    // started as the object's first frame starts it.
    UserAuthorizationDialog& Pending(int mode)
    {
        UserAuthorizationManager& manager = GetUserAuthorizationManager();
        manager.RequestUserAuthorization(mode, nullptr);
        manager.GetAuthorizationDialog();
        Orvane::GameObject* object = manager.GetDialogGameObjectForTests();
        EXPECT_NE(object, nullptr);
        auto& dialog = Script<UserAuthorizationDialog>(Attach(*object, m_Dialog));
        dialog.Start();
        return dialog;
    }
    static bool IsClear(const Pixel& p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }
    // The window texture's fill and outline, and the button texture's, over the black clear.
    static bool IsWindowFill(const Pixel& p) { return Is(p, 28, 31, 38); }
    static bool IsWindowOutline(const Pixel& p) { return Is(p, 100, 108, 124); }
    static bool IsButtonFill(const Pixel& p) { return Is(p, 58, 64, 78); }
    static bool IsButtonOutline(const Pixel& p) { return Is(p, 120, 128, 146); }

    MonoClass* m_Dialog = nullptr;
};

TEST_F(DialogPixelTest, AskingForBothKindsShowsTheWindowAndItsButtonsWhereTheLayoutPutsThem)
{
    const Rect window = Pending(kBoth).GetWindowRect();
    EXPECT_EQ((std::array<float, 4>{window.m_XMin, window.m_YMin, window.m_Width, window.m_Height}),
              (std::array<float, 4>{320, 307, 385, 155}));
    CapturedLog log;
    const std::vector<Pixel> pixels = RepaintAndRead("user_authorization_dialog.png");
    EXPECT_EQ(log.Text(), "");

    // The window's outline on its four sides, its fill inside, the clear colour just outside.
    for (const auto& [x, y] : {std::pair{320, 384}, {704, 384}, {512, 307}, {512, 461}})
        EXPECT_TRUE(IsWindowOutline(At(pixels, x, y)))
            << x << "," << y << ": " << RealGfxDeviceGLES::Text(At(pixels, x, y));
    for (const auto& [x, y] : {std::pair{330, 455}, {700, 330}, {450, 435}, {638, 435}})
        EXPECT_TRUE(IsWindowFill(At(pixels, x, y)))
            << x << "," << y << ": " << RealGfxDeviceGLES::Text(At(pixels, x, y));
    for (const auto& [x, y] : {std::pair{319, 384}, {705, 384}, {512, 306}, {512, 462}, {10, 10}, {1013, 757}})
        EXPECT_TRUE(IsClear(At(pixels, x, y))) << x << "," << y << ": " << RealGfxDeviceGLES::Text(At(pixels, x, y));
    // The message's text inside the box above the buttons.
    EXPECT_GT(InkIn(pixels, 330, 340, 695, 406), 20);
    // The warning icon at the box's left, its 16 texels one pixel each: the amber fill, the dark
    // mark's dot and the triangle's base, and the box itself beside the apex.
    const std::pair<int, int> iconFill[] = {{356, 377}, {360, 369}, {364, 378}};
    for (const auto& [x, y] : iconFill)
        EXPECT_TRUE(Is(At(pixels, x, y), 250, 196, 32))
            << x << "," << y << ": " << RealGfxDeviceGLES::Text(At(pixels, x, y));
    const std::pair<int, int> iconInk[] = {{359, 377}, {360, 373}, {352, 380}, {367, 380}};
    for (const auto& [x, y] : iconInk)
        EXPECT_TRUE(Is(At(pixels, x, y), 40, 32, 16))
            << x << "," << y << ": " << RealGfxDeviceGLES::Text(At(pixels, x, y));
    EXPECT_EQ(At(pixels, 355, 368), At(pixels, 340, 390)) << "beside the apex the box shows";

    for (const ButtonSpan& button : kButtons)
    {
        SCOPED_TRACE(button.caption);
        const int middle = (kButtonTop + kButtonBottom) / 2;
        EXPECT_TRUE(IsButtonOutline(At(pixels, button.left, middle)));
        EXPECT_TRUE(IsButtonOutline(At(pixels, button.right, middle)));
        EXPECT_TRUE(IsButtonOutline(At(pixels, button.left + 3, kButtonTop)));
        EXPECT_TRUE(IsButtonOutline(At(pixels, button.left + 3, kButtonBottom)));
        EXPECT_TRUE(IsButtonFill(At(pixels, button.left + 2, kButtonTop + 3)))
            << RealGfxDeviceGLES::Text(At(pixels, button.left + 2, kButtonTop + 3));
        EXPECT_TRUE(IsWindowFill(At(pixels, button.left - 1, middle)) ||
                    IsWindowOutline(At(pixels, button.left - 1, middle)));
        EXPECT_GT(InkIn(pixels, button.left + 1, kButtonTop + 1, button.right, kButtonBottom), 3); // its caption
    }
}

TEST_F(DialogPixelTest, EachButtonAnswersThePendingRequestAndTheDialogGoes)
{
    const struct
    {
        int button;
        bool granted;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(kButtons[c.button].caption);
        UserAuthorizationManager& manager = GetUserAuthorizationManager();
        manager.SetAuthorizedModes(0);
        Pending(kBoth);
        const float x = float(kButtons[c.button].left + kButtons[c.button].right) / 2;
        const float y = float(kButtonTop + kButtonBottom) / 2;
        // A click on the window outside the buttons answers nothing.
        Send(kMouseDown, 512, 455);
        Send(kMouseUp, 512, 455);
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), kBoth);
        Send(kMouseDown, x, y);
        Send(kMouseUp, x, y);
        EXPECT_EQ(manager.GetUserAuthorizationRequestMode(), 0) << "answered: nothing pending";
        EXPECT_EQ(manager.HasUserAuthorization(kBoth), c.granted);
        Send(kRepaint);
        EXPECT_EQ(manager.GetDialogGameObjectForTests(), nullptr) << "nothing pending: the dialog's object is gone";
    }
}

TEST_F(DialogPixelTest, AScreenTooSmallForTheWindowRefusesAtOnce)
{
    m_Screen.width = 320;
    m_Screen.height = 480;
    CapturedLog log;
    Pending(kBoth);
    EXPECT_EQ(GetUserAuthorizationManager().GetUserAuthorizationRequestMode(), 0);
    EXPECT_FALSE(GetUserAuthorizationManager().HasUserAuthorization(UserAuthorizationManager::kWebCam));
    EXPECT_TRUE(log.Contains("the screen is too small to ask for access")) << log.Text();
}

TEST_F(DialogPixelTest, AModeWithoutAMessageClosesItsGroupsAndShowsNoButtons)
{
    Pending(4);
    CapturedLog log;
    const std::vector<Pixel> pixels = RepaintAndRead("user_authorization_dialog_no_message.png");
    EXPECT_EQ(log.Text(), "") << "the layout stayed balanced";
    EXPECT_TRUE(IsWindowOutline(At(pixels, 320, 384)));
    for (const ButtonSpan& button : kButtons)
        EXPECT_FALSE(IsButtonFill(At(pixels, button.left + 2, kButtonTop + 3))) << button.caption;
    EXPECT_EQ(GetUserAuthorizationManager().GetUserAuthorizationRequestMode(), 4);
}

TEST_F(DialogPixelTest, AModeWithoutAMessageLeavesTheCallersLayoutGroupCurrent)
{
    // The content function inside another script's group: what it opens it closes, in the
    // layout pass and in the repaint. The request is pending only while it runs, so the GUI
    // manager keeps calling the ordinary GUI scripts.
    UserAuthorizationManager& manager = GetUserAuthorizationManager();
    // Disabled: only the probe calls it.
    auto& dialog = Script<UserAuthorizationDialog>(Attach(MakeObject("content"), m_Dialog, false));
    int calls = 0;
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [&]
    {
        GUILayout::BeginVertical();
        GUILayoutGroup* before = GUILayoutUtility::get_topLevel();
        manager.RequestUserAuthorization(4, nullptr);
        dialog.DoUserAuthorizationDialog(0);
        manager.ReplyToUserAuthorizationRequest(false);
        EXPECT_EQ(GUILayoutUtility::get_topLevel(), before);
        GUILayout::EndVertical();
        ++calls;
    };
    CapturedLog log;
    RepaintAndRead("user_authorization_content.png");
    EXPECT_EQ(calls, 2) << probe.seen.size();
    EXPECT_EQ(log.Text(), "");
}

} // namespace
} // namespace UserAuthorizationDialogPixelTests
} // namespace OrvaneEngine
