/*
 * Pins down how a camera stores, repairs, resets and serialises its settings, without rendering
 * anything. Tests about the screen or the render manager build a camera on a game object and
 * change the recording screen's size, while tests of plain values use a bare produced camera. The
 * expected numbers follow from the fixture's 1024 x 768 screen and from the defaults near 0.3, far
 * 1000, field of view 60 and orthographic size 5. Several tests depend on the order of their
 * calls, because the projection and the aspect are remembered between them.
 */
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Serialize/AllowNameConversions.h"

#include <cmath>
#include <limits>

namespace
{
using ObjectTransferTesting::ExpectRoundTripsAllWays;
using ObjectTransferTesting::Produce;

TEST_F(CameraTest, AViewportBeyondTheTargetIsClampedIntoIt)
{
    Camera& camera = MakeCamera();
    // In pixels this spans x 512 to 1536 and y 384 to 1152. Cut at 1024 and 768, it leaves 512 x
    // 384.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(camera.GetCameraRect(true), Rectf(512.0f, 384.0f, 512.0f, 384.0f));
    EXPECT_EQ(camera.GetScreenViewportRectInt(), RectInt(512, 384, 512, 384));
    // A viewport left of and below the target keeps only its part inside.
    camera.SetNormalizedViewportRect(Rectf(-0.25f, -0.5f, 0.5f, 0.75f));
    // The rectangle runs from -256 to 256 across and from -384 to 192 up. Moving only the origin
    // to 0 would keep the size at 512 x 576, so the size has to shrink with it.
    EXPECT_EQ(camera.GetCameraRect(true), Rectf(0.0f, 0.0f, 256.0f, 192.0f));
    // Pixels back to the normalised form; a target without size gives an empty viewport.
    camera.SetScreenViewportRect(Rectf(256.0f, 192.0f, 512.0f, 384.0f));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.25f, 0.25f, 0.5f, 0.5f));
    // Only the width is zero, yet the whole normalised rectangle becomes empty and the aspect
    // falls back to 1 instead of dividing by the missing size.
    m_Screen.width = 0;
    camera.SetScreenViewportRect(Rectf(1.0f, 1.0f, 2.0f, 2.0f));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraTest, ResettingTheFieldOfViewRestoresSixtyButLeavesTheCachedProjection)
{
    Camera& camera = MakeCamera();
    camera.SetFov(30.0f);
    // Reading the matrix here fills the cache at 30 degrees. Without this read there would be no
    // older projection for the reset to leave behind.
    const Matrix4x4f at30 = camera.GetProjectionMatrix();
    camera.ResetFieldOfView();
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_TRUE(SameMatrix(camera.GetProjectionMatrix(), at30)) << "nothing marked the projection dirty";
    // Setting near to its present value changes no number but does mark the projection dirty, so
    // the next read is built from 60 degrees.
    camera.SetNear(camera.GetNear());
    Matrix4x4f at60;
    at60.SetPerspective(60.0f, camera.GetAspect(), camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(SameMatrix(camera.GetProjectionMatrix(), at60));
}

TEST_F(CameraTest, AnExplicitAspectIgnoresWindowChangesUntilReset)
{
    Camera& camera = MakeCamera();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1024.0f / 768.0f);
    camera.SetAspect(2.0f);
    m_Screen.width = 300;
    m_Screen.height = 300;
    // The window is now square, so a camera that still followed it would report 1 instead of the
    // explicit 2.
    GetRenderManager().OnWindowSizeHasChanged();
    EXPECT_EQ(camera.GetAspect(), 2.0f);
    camera.ResetAspect();
    EXPECT_EQ(camera.GetAspect(), 1.0f);
    // 600 / 300 gives 2 again, but the 1 read in between shows that this value comes from the
    // window and not from the earlier explicit aspect.
    m_Screen.width = 600;
    GetRenderManager().OnWindowSizeHasChanged();
    EXPECT_EQ(camera.GetAspect(), 2.0f);
}

TEST_F(CameraTest, CheckConsistencyRepairsWhatAFileMayHold)
{
    struct Case
    {
        const char* name;
        int path;
        bool orthographic;
        float nearClip, farClip, fov, size, depth;
        Rectf viewport;
        int expectedPath;
        float expectedNear, expectedFar, expectedFov, expectedSize, expectedDepth;
        Rectf expectedViewport;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    // Rendering paths are limited to -1 through 3. A perspective near plane is raised to 0.01,
    // while an orthographic one may be negative. A far plane below near moves to near + 0.01, so 2
    // and 1 become 2 and 2.01. Values that are not finite return to their defaults, and one NaN in
    // the viewport resets the whole rectangle.
    const Case cases[] = {
        {"path 7", 7, false, 0.3f, 1000.0f, 60.0f, 5.0f, 0.0f, full, 3, 0.3f, 1000.0f, 60.0f, 5.0f, 0.0f, full},
        {"path -5", -5, false, 0.3f, 1000.0f, 60.0f, 5.0f, 0.0f, full, -1, 0.3f, 1000.0f, 60.0f, 5.0f, 0.0f, full},
        {"near 0 perspective", 1, false, 0.0f, 1000.0f, 60.0f, 5.0f, 0.0f, full, 1, 0.01f, 1000.0f, 60.0f, 5.0f, 0.0f,
         full},
        {"near -10 orthographic", 1, true, -10.0f, 5.0f, 60.0f, 5.0f, 0.0f, full, 1, -10.0f, 5.0f, 60.0f, 5.0f, 0.0f,
         full},
        {"far below near", 1, false, 2.0f, 1.0f, 60.0f, 5.0f, 0.0f, full, 1, 2.0f, 2.01f, 60.0f, 5.0f, 0.0f, full},
        {"not finite", 1, false, nan, inf, -inf, nan, inf, Rectf(nan, 0.0f, 1.0f, 1.0f), 1, 0.3f, 1000.0f, 60.0f, 5.0f,
         0.0f, full},
    };
    for (const Case& c : cases)
    {
        // A new camera for each row keeps one row's repaired values out of the next.
        Camera& camera = *Produce<Camera>();
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetDepth(c.depth);
        // The setters run first and the repair once at the end, because the near and far rules
        // depend on each other and on the projection kind.
        camera.CheckConsistency();
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath) << c.name;
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear) << c.name;
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar) << c.name;
        // NaN equals nothing, itself included, so a NaN that survived the repair would fail these
        // comparisons too.
        EXPECT_EQ(camera.GetFov(), c.expectedFov) << c.name;
        EXPECT_EQ(camera.GetOrthographicSize(), c.expectedSize) << c.name;
        EXPECT_EQ(camera.GetDepth(), c.expectedDepth) << c.name;
        EXPECT_EQ(camera.GetNormalizedViewportRect(), c.expectedViewport) << c.name;
    }
}

TEST_F(CameraTest, ResetKeepsTheMaskTheTargetAndTheStereoSettings)
{
    Camera& camera = MakeCamera();
    camera.SetCullingMask(0x10);
    camera.SetClearFlags(kCameraClearNothing);
    camera.SetDepth(4.0f);
    camera.SetNear(2.0f);
    camera.SetAspect(3.0f);
    auto* target = Produce<RenderTexture>();
    // Attached before the reset, so that the pointer read afterwards shows the target was kept and
    // not merely never set.
    camera.SetTargetTexture(target);
    camera.Reset();
    EXPECT_EQ(camera.GetCullingMask(), 0x10);
    EXPECT_EQ(camera.GetTargetTexture(), target);
    EXPECT_EQ(camera.GetClearFlags(), kCameraClearSkybox);
    EXPECT_EQ(camera.GetDepth(), 0.0f);
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.3f);
    // Neither the explicit 3 nor the screen's 1024 / 768 is left after the reset.
    EXPECT_EQ(camera.GetAspect(), 1.0f);
    const ColorRGBAf background = camera.GetBackgroundColor();
    EXPECT_FLOAT_EQ(background.r, 49.0f / 255.0f);
    EXPECT_FLOAT_EQ(background.g, 77.0f / 255.0f);
    EXPECT_FLOAT_EQ(background.b, 121.0f / 255.0f);
    EXPECT_FLOAT_EQ(background.a, 5.0f / 255.0f);
}

TEST_F(CameraTest, TheStoredFormRoundTripsEveryWayAndNamesItsFieldsInOrder)
{
    // The values set here differ from the defaults, for example near 0.5 against 0.3 and far 50
    // against 1000, so a field lost in transfer shows up as its default.
    Camera& source = *Produce<Camera>();
    source.SetClearFlags(kCameraClearSolidColor);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNear(0.5f);
    source.SetFar(50.0f);
    source.SetFov(45.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.0f);
    source.SetDepth(-2.0f);
    source.SetCullingMask(0x55);
    source.SetRenderingPath(2);
    source.SetTargetDisplay(1);
    source.SetHDR(true);
    ExpectRoundTripsAllWays<Camera>(
        source, [] { return Produce<Camera>(); },
        [](Camera& c)
        {
            EXPECT_EQ(c.GetClearFlags(), kCameraClearSolidColor);
            EXPECT_EQ(c.GetBackgroundColor().b, 0.3f);
            EXPECT_EQ(c.GetNormalizedViewportRect(), Rectf(0.1f, 0.2f, 0.3f, 0.4f));
            EXPECT_EQ(c.GetNear(), 0.5f);
            EXPECT_EQ(c.GetFar(), 50.0f);
            EXPECT_EQ(c.GetFov(), 45.0f);
            EXPECT_TRUE(c.GetOrthographic());
            EXPECT_EQ(c.GetOrthographicSize(), 7.0f);
            EXPECT_EQ(c.GetDepth(), -2.0f);
            EXPECT_EQ(c.GetCullingMask(), 0x55);
            EXPECT_EQ(c.GetRenderingPath(), 2);
            EXPECT_EQ(c.GetTargetDisplay(), 1);
            EXPECT_TRUE(c.GetHDR());
        });
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    std::vector<std::string> names;
    // Visits only the root's direct children, in stored order. The parts of nested values such as
    // the colour or the viewport are not listed.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.emplace_back(child.Name());
    // Compared as an ordered list, so renaming, moving, adding or dropping a stored field fails
    // here. The names with spaces are the stored spelling and must be kept as they are.
    const std::vector<std::string> expected = {
        "m_GameObject",      "m_Enabled",      "m_ClearFlags",       "m_BackGroundColor",   "m_NormalizedViewPortRect",
        "near clip plane",   "far clip plane", "field of view",      "orthographic",        "orthographic size",
        "m_Depth",           "m_CullingMask",  "m_RenderingPath",    "m_TargetTexture",     "m_TargetDisplay",
        "m_TargetEye",       "m_HDR",          "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation",
        "m_StereoMirrorMode"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_NE(GetAllowNameConversions(GetGlobalAllowNameConversions(), "Camera", "orthographic"), nullptr);
}

TEST_F(CameraTest, ACameraForADisplayThatDoesNotExistDisablesItself)
{
    Camera& camera = MakeCamera();
    // Turned off first, so that enabling is the step that meets the missing display 3. The camera
    // must then switch itself off again and stay out of the onscreen list.
    camera.SetEnabled(false);
    camera.SetTargetDisplay(3);
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
}

TEST_F(CameraTest, ValidityNeedsAViewportOnTheTargetAClipRangeAndAnAngleOrSize)
{
    struct Case
    {
        const char* name;
        Rectf viewport;
        bool orthographic;
        float nearClip, farClip, fov, size;
        bool valid;
    };
    const Rectf full(0.0f, 0.0f, 1.0f, 1.0f);
    // The two viewports off the target only touch its edge: one starts at x = 1, the other ends at
    // y = 0, and neither covers a pixel. The orthographic rows show that only the active
    // projection's settings count: a field of view of 0 does no harm there, but a size of 0 does.
    const Case cases[] = {
        {"default", full, false, 0.3f, 1000.0f, 60.0f, 5.0f, true},
        {"empty width", Rectf(0.0f, 0.0f, 0.0f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"right of the target", Rectf(1.0f, 0.0f, 1.0f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"below the target", Rectf(0.0f, -1.0f, 1.0f, 1.0f), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {"far equals near", full, false, 1.0f, 1.0f, 60.0f, 5.0f, false},
        {"perspective near 0", full, false, 0.0f, 1000.0f, 60.0f, 5.0f, false},
        {"field of view 0", full, false, 0.3f, 1000.0f, 0.0f, 5.0f, false},
        {"orthographic near -10", full, true, -10.0f, 10.0f, 0.0f, 5.0f, true},
        {"orthographic size 0", full, true, 0.3f, 10.0f, 60.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        // CheckConsistency is deliberately not called: it would raise the perspective near plane
        // from 0 to 0.01 and hide the invalid input from the validity check.
        Camera& camera = *Produce<Camera>();
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fov);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << c.name;
    }
}
} // namespace
