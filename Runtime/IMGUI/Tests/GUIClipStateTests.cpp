// The clip stack: nested areas cut to their parents without moving their content, local and
// absolute coordinates, the mouse values of the current event, the balance and matrix
// errors, and the clip-texture matrix of a clip rectangle.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kClipRepaint = 7, kClipScrollWheel = 6;

// Each test starts with the root area pushed for a mouse press at (50, 60). The clip state
// rewrites the event's mouse values in place, so the tests read the result from the same event
// they pass in.
class GUIClipStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        event.type = InputEvent::kMouseDown;
        event.mousePosition = Vector2f(50, 60);
        event.delta = Vector2f(2, 3);
        clip.BeginOnGUI(event);
    }
    GUIClipState clip;
    InputEvent event;
};
} // namespace

TEST_F(GUIClipStateTest, ARootAreaLeavesCoordinatesAbsolute)
{
    ASSERT_EQ(clip.GetCount(), 1u);
    EXPECT_EQ(event.mousePosition, Vector2f(50, 60));
    EXPECT_EQ(event.delta, Vector2f(2, 3));
    EXPECT_EQ(clip.m_Enabled, 1);
    // With just the root area and no matrix set, Unclip is the identity.
    EXPECT_EQ(clip.Unclip(Vector2f(1, 2)), Vector2f(1, 2));
}

TEST_F(GUIClipStateTest, ChildrenAreCutToTheirParentAndKeepTheirContentInPlace)
{
    clip.Push(event, Rectf(0, 0, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    struct Case
    {
        const char* name;
        Rectf pushed;
        Rectf physical;
        Vector2f scroll;
    };
    // Physical is the pushed rectangle cut to the 100 by 100 parent, and scroll is what the cut
    // removed at the left or top. Pushing x -5 with width 20 covers -5 to 15, so 0 to 15 remains
    // with scroll -5. An area wholly outside keeps a size of 0 on that axis, not a negative one.
    const Case cases[] = {
        {"inside", Rectf(10, 20, 30, 40), Rectf(10, 20, 30, 40), Vector2f(0, 0)},
        {"cut at the left", Rectf(-5, 0, 20, 10), Rectf(0, 0, 15, 10), Vector2f(-5, 0)},
        {"cut at the top and right", Rectf(90, -8, 20, 10), Rectf(90, 0, 10, 2), Vector2f(0, -8)},
        {"fully outside", Rectf(150, 150, 20, 20), Rectf(150, 150, 0, 0), Vector2f(0, 0)},
        {"fully left", Rectf(-50, 0, 20, 20), Rectf(0, 0, 0, 20), Vector2f(-50, 0)},
    };
    for (const Case& c : cases)
    {
        clip.Push(event, c.pushed, Vector2f(0, 0), Vector2f(0, 0), false);
        const GUIClip& top = clip.GetTop();
        EXPECT_EQ(top.physicalRect, c.physical) << c.name;
        EXPECT_EQ(top.scrollOffset, c.scroll) << c.name;
        EXPECT_GE(top.physicalRect.width, 0) << c.name;
        EXPECT_GE(top.physicalRect.height, 0) << c.name;
        // GetTopRect answers the rectangle as it was pushed, before the cut.
        EXPECT_EQ(clip.GetTopRect(), c.pushed) << c.name;
        if (c.physical.width > 0)
        {
            // The physical origin plus the scroll gives back the pushed origin: for the left cut,
            // 0 + -5 = -5.
            EXPECT_EQ(clip.Unclip(Vector2f(0, 0)), Vector2f(c.pushed.x, c.pushed.y))
                << c.name << ": the local origin stays where it was pushed";
        }
        // Each case has to be a direct child of the 100 by 100 area, so the previous one is popped
        // first.
        clip.Pop(event);
    }
}

TEST_F(GUIClipStateTest, TheMouseIsLocalAndInsideOnlyInTheArea)
{
    clip.Push(event, Rectf(40, 40, 20, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    // The local position is the absolute one less the area's origin: 50 - 40 = 10 and 60 - 40 =
    // 20. The delta is a movement, so a shifted origin leaves it alone.
    EXPECT_EQ(event.mousePosition, Vector2f(10, 20));
    EXPECT_EQ(event.delta, Vector2f(2, 3));
    EXPECT_EQ(clip.m_Enabled, 1);
    EXPECT_EQ(clip.m_VisibleRect, Rectf(0, 0, 20, 30));
    // The child is given in its parent's coordinates: local x 15 is absolute 55, and its right
    // edge at 65 is cut to the parent's 60.
    clip.Push(event, Rectf(15, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(clip.m_Enabled, 0) << "the child is cut to x < 60, the mouse is at 50, 60";
    clip.Pop(event);
    EXPECT_EQ(clip.m_Enabled, 1);
    // Clip goes from absolute to local, the reverse of Unclip: 45 - 40 = 5, with the size
    // unchanged.
    EXPECT_EQ(clip.Clip(Rectf(45, 45, 1, 1)), Rectf(5, 5, 1, 1));
    clip.Pop(event);
    clip.EndOnGUI(event);
    EXPECT_EQ(event.mousePosition, Vector2f(50, 60)) << "the event leaves in absolute coordinates";
    EXPECT_EQ(event.delta, Vector2f(2, 3));

    InputEvent wheel;
    wheel.type = kClipScrollWheel;
    wheel.mousePosition = Vector2f(50, 60);
    wheel.delta = Vector2f(0, -3);
    clip.BeginOnGUI(wheel);
    clip.Push(wheel, Rectf(40, 40, 20, 30), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(wheel.delta, Vector2f(0, -3)) << "a scroll amount is no movement";
}

TEST_F(GUIClipStateTest, UnbalancedStacksAndBadMatricesAreRefusedWithTheirErrors)
{
    CapturedLog log;
    // The root area cannot be popped. The attempt is logged and the count stays 1.
    clip.Pop(event);
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
    EXPECT_EQ(clip.GetCount(), 1u);

    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Push(event, Rectf(0, 0, 5, 5), Vector2f(0, 0), Vector2f(0, 0), false);
    log.Clear();
    // Three entries are on the stack here, the root and two children. Ending reports the imbalance
    // once and takes off one entry, not the whole stack.
    clip.EndOnGUI(event);
    EXPECT_EQ(log.Count("You are pushing more GUIClips than you are popping"), 1u);
    EXPECT_EQ(clip.GetCount(), 2u) << "one entry goes";

    struct Case
    {
        int type;
        bool reported;
    };
    // Ending with an empty stack is an error for an ordinary event, but passes silently when the
    // event is used or ignored.
    for (const Case& c :
         {Case{InputEvent::kUsed, false}, Case{InputEvent::kIgnore, false}, Case{kClipRepaint + 1, true}})
    {
        GUIClipState empty;
        InputEvent e;
        e.type = c.type;
        log.Clear();
        empty.EndOnGUI(e);
        EXPECT_EQ(log.Contains("You are popping more GUIClips than you are pushing"), c.reported) << c.type;
    }

    log.Clear();
    // Empties the stack, root included, so the push that follows has no parent and is refused.
    clip.EndThroughException();
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_TRUE(log.Contains("GUIClip pushing empty stack not allowed."));
    EXPECT_EQ(clip.GetCount(), 0u);

    clip.BeginOnGUI(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, scale);
    EXPECT_EQ(clip.Unclip(Vector2f(3, 4)), Vector2f(6, 8));
    Matrix4x4f flat;
    // A z scale of 0 makes the matrix singular. It has no inverse to map the mouse back with, so
    // SetMatrix keeps the one before.
    flat.SetScale(Vector3f(2, 2, 0));
    log.Clear();
    clip.SetMatrix(event, flat);
    EXPECT_TRUE(log.Contains("Ignoring invalid matrix assinged to GUI.matrix"));
    EXPECT_EQ(clip.Unclip(Vector2f(3, 4)), Vector2f(6, 8)) << "the previous matrix stays";
}

TEST(GUIClipRect, TheTextureMatrixMapsTheRectangleOntoTheOpaqueTexels)
{
    // The rectangle's corners land one texel inside a 16-texel texture: 1/16 = 0.0625 and 15/16 =
    // 0.9375. Across, that is 0.875 of the texture over 100 units.
    const Matrix4x4f m = CalculateGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
    EXPECT_EQ(MultiplyGUIPoint(m, Vector2f(10, 20)), Vector2f(0.0625f, 0.0625f));
    const Vector2f far = MultiplyGUIPoint(m, Vector2f(110, 70));
    EXPECT_FLOAT_EQ(far.x, 0.9375f);
    EXPECT_FLOAT_EQ(far.y, 0.9375f);
    EXPECT_EQ(m[14], 1.0f);
    // A width of 0 divides by zero, and the test expects an infinite scale rather than a replaced
    // value.
    const Matrix4x4f empty = CalculateGUIClipTextureMatrix(Rectf(0, 0, 0, 5));
    EXPECT_TRUE(std::isinf(empty[0]));
}

TEST(GUIClipRepaint, ARepaintLoadsTheAreaProjectionAndTheClipRectangle)
{
    RecordingGfxDevice device;
    RecordingScreenManager screen;
    screen.width = 200;
    screen.height = 100;
    SetGfxDevice(&device);
    SetScreenManager(&screen);
    GUIClipState clip;
    InputEvent repaint;
    repaint.type = kClipRepaint;
    clip.BeginOnGUI(repaint);
    clip.Push(repaint, Rectf(20, 10, 50, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    // The shader's clip rectangle is in the area's local coordinates, so it starts at 0, 0
    // although the area sits at 20, 10.
    EXPECT_EQ(GetGUIClipRect(), Rectf(0, 0, 50, 40));
    // A local point (u, v) lands at target pixel Unclip((u, v)), GUI y counting down from the top.
    const Matrix4x4f& projection = device.GetProjectionMatrix();
    const Vector3f p = projection.MultiplyPoint3(Vector3f(5, 5, 0));
    // Turns the projected -1 to 1 range back into pixels. Local 5 in an area at x 20 is pixel 25
    // of 200, and y gives 10 + 5 = 15 from the top.
    EXPECT_NEAR((p.x + 1) / 2 * 200, 25, 1e-3);
    EXPECT_NEAR((1 - p.y) / 2 * 100, 15, 1e-3);
    // The device and the screen are locals of this test, so the globals must let go of them before
    // it returns.
    SetScreenManager(nullptr);
    SetGfxDevice(nullptr);
}

namespace
{
class GUIClipTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(nullptr);
        // The common names are process-wide. The fixture remembers whether it started them and
        // cleans up only in that case.
        m_StartedNames = !Prismel::CommonPropertyNames::IsInitialized();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticInitialize();
        SetGfxDevice(&device);
        ResetGUIClipTextureForTests();
    }
    void TearDown() override
    {
        // The texture and the shared pass context are dropped while the object model still runs.
        ResetGUIClipTextureForTests();
        ResetSharedPassContextForTests();
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticCleanup();
    }
    RecordingGfxDevice device;
    bool m_StartedNames = false;
};
} // namespace

TEST_F(GUIClipTextureTest, TheClipTextureIsOpaqueInsideItsOneTexelTransparentBorderAndBoundGlobally)
{
    Texture2D* texture = InitializeGUIClipTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(InitializeGUIClipTexture(), texture) << "made once";
    EXPECT_STREQ(texture->GetName(), "OrvaneGUIClip");
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_EQ(texture->GetDataFormat(), kTexFormatAlpha8);
    EXPECT_EQ(texture->GetHideFlags(), 61);
    const uint8_t* texels = texture->GetSharedTextureData()->GetData();
    struct Case
    {
        int x, y;
        uint8_t alpha;
    };
    // Alpha8 has one byte per texel, so y * 16 + x indexes it. A coordinate of 0 or 15 is on the
    // border and transparent, while 1 and 14 are the outermost opaque ones.
    for (const Case& c : {Case{0, 0, 0}, Case{15, 7, 0}, Case{7, 0, 0}, Case{3, 15, 0}, Case{1, 1, 255},
                          Case{14, 14, 255}, Case{8, 5, 255}})
        EXPECT_EQ(texels[c.y * 16 + c.x], c.alpha) << c.x << "," << c.y;
    EXPECT_TRUE(GetDefaultPassContext().properties.HasProperty(Prismel::FastPropertyName("_GUIClipTexture")));
}
