// A camera's renders outside the one-view pattern: the faces of a cube, the two eyes of a VR
// device, and copying one camera's settings onto another.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// A VR device with its own matrices per eye that writes the stereo calls it gets.
class FakeStereoDevice : public IVRDevice
{
public:
    // The eyes differ in both matrices: views shifted by +0.5 and -0.5, projections with 2 and 3
    // in their first element. A render that used the wrong eye's matrix therefore fails the
    // comparison.
    FakeStereoDevice()
    {
        for (int eye = 0; eye < 2; ++eye)
        {
            views[eye].SetTranslate(Vector3f(eye == 0 ? 0.5f : -0.5f, 0.0f, 0.0f));
            projections[eye].Get(0, 0) = eye == 0 ? 2.0f : 3.0f;
        }
    }
    bool GetEnabled() override { return true; }
    bool GetHasLostFocus() override { return false; }
    bool GetApplicationHasVRFocus() override { return true; }
    void VRFocusLoop() override {}
    void SetPause(bool) override {}
    bool GetShowVRSplashScreen() override { return false; }
    AsyncOperation* CreateVRSplashScreen() override { return nullptr; }

    // This call and the three below leave a line in the journal, so a test can compare the whole
    // sequence, including which eye was targeted or ended.
    void SetActiveCameraPreRender(Camera*) override { calls.push_back("pre-render"); }
    void SetStereoRenderTarget(int eye) override { calls.push_back("target " + std::to_string(eye)); }
    void EndEye(int eye) override { calls.push_back("end " + std::to_string(eye)); }
    void PostRender() override { calls.push_back("post-render"); }
    Matrix4x4f GetViewMatrix(int eye) override { return views[eye]; }
    Matrix4x4f GetProjectionMatrix(int eye) override { return projections[eye]; }
    // Its journal line tells whether both eyes shared one cull. The matrices handed out are simply
    // those of eye 0, as the tests look at the call and not at what was culled.
    void GetCullingParameters(Matrix4x4f& view, Matrix4x4f& projection, float& separation) override
    {
        calls.push_back("combined culling");
        view = views[0];
        projection = projections[0];
        separation = 0.1f;
    }

    Matrix4x4f views[2];
    Matrix4x4f projections[2];
    Strings calls;
};

// Saves the graphics capabilities, turns on render textures and cube targets, and creates the
// render buffer pool that cube and filter renders borrow from. It also holds the tools for the
// central check of these tests: what each render saw, and whether the camera is afterwards as it
// was.
class CameraSpecialRenderTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GetGraphicsCaps().hasRenderToTexture = true;
        GetGraphicsCaps().hasRenderToCubemap = true;
        RenderBufferManager::InitRenderBufferManager();
    }
    void TearDown() override
    {
        // A test may end with its local stereo device still installed, so the global pointer is
        // cleared before anything else is torn down. The active target is then reset before the
        // pool that may own it is emptied.
        SetIVRDevice(nullptr);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        GetGraphicsCaps() = m_SavedCaps;
        CameraTest::TearDown();
    }
    // What each render of the camera saw at its pre-render message.
    struct Seen
    {
        int path;
        float fov;
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
    };
    // Installs a hook that stores a copy of the camera's state at every OnPreRender, the point
    // where the matrices for that render are in place. It replaces any earlier hook and does not
    // clear the list, so a test that renders in a loop must clear m_Seen itself.
    std::vector<Seen>& WatchRenders()
    {
        CameraMessageProbe::Hook() = [this](Camera& c, const std::string& message)
        {
            if (message == "OnPreRender")
                m_Seen.push_back(
                    Seen{c.GetRenderingPath(), c.GetFov(), c.GetWorldToCameraMatrix(), c.GetProjectionMatrix()});
        };
        return m_Seen;
    }
    // The implicit flags are kept beside the matrices because a render could put back the right
    // matrix and still leave it marked as explicitly set, after which it would no longer follow
    // the transform or the field of view.
    struct CameraSnapshot
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        bool implicitWorldToCamera;
        bool implicitProjection;
        bool implicitAspect;
        Rectf viewport;
        float fov;
        float aspect;
        int path;
        RenderTexture* target;

        // Floats are compared exactly: a camera that is put back must hold the same values, not
        // merely close ones.
        bool operator==(const CameraSnapshot& o) const
        {
            return SameMatrix(worldToCamera, o.worldToCamera) && SameMatrix(projection, o.projection) &&
                   implicitWorldToCamera == o.implicitWorldToCamera && implicitProjection == o.implicitProjection &&
                   implicitAspect == o.implicitAspect && viewport == o.viewport && fov == o.fov && aspect == o.aspect &&
                   path == o.path && target == o.target;
        }
    };
    static CameraSnapshot Snapshot(Camera& c)
    {
        return CameraSnapshot{c.GetWorldToCameraMatrix(),
                              c.GetProjectionMatrix(),
                              c.IsWorldToCameraMatrixImplicit(),
                              c.IsProjectionMatrixImplicit(),
                              c.IsAspectImplicit(),
                              c.GetNormalizedViewportRect(),
                              c.GetFov(),
                              c.GetAspect(),
                              c.GetRenderingPath(),
                              c.GetTargetTexture()};
    }
    Cubemap& MakeCubemap(int size, TextureFormat format)
    {
        auto* cube = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemTexture, kCreateObjectDefault));
        // EXPECT is used because the fatal ASSERT macros can only appear in functions that return
        // void.
        EXPECT_TRUE(cube->InitTexture(size, size, format, 0, 6));
        return *cube;
    }

    GraphicsCaps m_SavedCaps;
    std::vector<Seen> m_Seen;
};
} // namespace

// ---- Cube faces ----

TEST_F(CameraSpecialRenderTest, AnEmptyFaceMaskRendersNothingAndLeavesTheCameraAsItWas)
{
    Camera& camera = MakeProbedCamera("cam");
    // Differs from the 90 degrees used for cube faces, so a field of view that was changed and not
    // put back would show in the snapshot.
    camera.SetFov(50.0f);
    std::vector<Seen>& seen = WatchRenders();
    const CameraSnapshot before = Snapshot(camera);
    // A mask of 0 counts as success: true is returned although no face was asked for and no render
    // message was sent.
    EXPECT_TRUE(camera.StandaloneRenderToCubemap(&MakeCubemap(16, kTexFormatARGB32), 0, nullptr, nullptr));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Snapshot(camera) == before);
}

// Each message is tried in turn as the point of destruction. The first face completes, the
// callback of the second destroys the camera, and the call must then return false without touching
// the camera again.
TEST_F(CameraSpecialRenderTest, ACameraDestroyedByAFacesCallbackEndsTheCubeRenderAndGivesBackItsBuffer)
{
    for (const char* message : {"OnPreCull", "OnPreRender", "OnPostRender"})
    {
        SCOPED_TRACE(message);
        Camera& camera = MakeProbedCamera("cam");
        int calls = 0;
        const std::string killer = message;
        CameraMessageProbe::Hook() = [&calls, killer](Camera& c, const std::string& name)
        {
            // The second face's callback destroys the camera.
            if (name == killer && ++calls == 2)
                DestroyObjectHighLevel(&c.GetGameObject());
        };
        CameraMessageProbe::Journal().clear();
        // Gives the check at the end of the loop a known starting point: no active target before
        // the call, so none after it.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        // 63 has the six lowest bits set, one per face, so four faces are still outstanding when
        // the camera goes.
        EXPECT_FALSE(camera.StandaloneRenderToCubemap(&MakeCubemap(16, kTexFormatARGB32), 63, nullptr, nullptr));
        // The hook refers to the loop's local counter, so it is removed before that counter goes
        // out of scope.
        CameraMessageProbe::Hook() = nullptr;
        EXPECT_EQ(calls, 2) << "no face after the destroying one";
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
        EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the target active before is back";
    }
}

// An image filter that destroys its camera's game object at once, counting its calls.
int s_DestroyingFilterCalls = 0;
// An image filter is a plain function pointer and cannot capture anything, so the count lives in a
// file-level variable that the test resets for each case.
void DestroyingFilter(Orvane::Component* component, RenderTexture*, RenderTexture*)
{
    ++s_DestroyingFilterCalls;
    DestroyObjectHighLevel(&component->GetGameObject());
}

TEST_F(CameraSpecialRenderTest, ACameraDestroyedByItsImageFilterEndsItsRenderAndTheFrameGoesOn)
{
    // The chain's textures are screen-sized.
    GetGraphicsCaps().npotRT = 1;
    GetGraphicsCaps().maxTextureSize = 1024;
    GetGraphicsCaps().maxRenderTextureSize = 1024;
    struct Case
    {
        bool afterOpaque;
        Strings journal;
    };
    // The two journals differ in one entry. An after-opaque filter runs before the camera's
    // OnPostRender, so destroying the camera there means that message is never sent. A final
    // filter runs after it, so "self OnPostRender" is present. In both cases the second camera
    // renders in full.
    const Case cases[] = {
        {true, {"self OnPreCull", "self OnPreRender", "after OnPreCull", "after OnPreRender", "after OnPostRender"}},
        {false,
         {"self OnPreCull", "self OnPreRender", "self OnPostRender", "after OnPreCull", "after OnPreRender",
          "after OnPostRender"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.afterOpaque ? "after opaque" : "final");
        Camera& self = MakeProbedCamera("self");
        Camera& after = MakeProbedCamera("after");
        // The greater depth places this camera after the one that is destroyed, so its messages
        // prove that the frame carried on.
        after.SetDepth(1.0f);
        ImageFilters::ImageFilter filter;
        filter.component = &self;
        filter.renderFunc = &DestroyingFilter;
        filter.afterOpaque = c.afterOpaque;
        // The second filter of the chain must not run once the first destroyed the camera.
        self.AddImageFilter(filter);
        self.AddImageFilter(filter);
        s_DestroyingFilterCalls = 0;
        CameraMessageProbe::Journal().clear();
        GetRenderManager().RenderCameras(0);
        EXPECT_EQ(s_DestroyingFilterCalls, 1);
        EXPECT_EQ(CameraMessageProbe::Journal(), c.journal);
        // Only the second camera is left in the list. The first took itself out when it was
        // destroyed in the middle of the frame.
        EXPECT_EQ(GetRenderManager().GetOnscreenCameras().size(), 1u);
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << "the chain's textures went back to the pool";
        DestroyObjectHighLevel(&after.GetGameObject());
    }
}

TEST_F(CameraSpecialRenderTest, DeferredCamerasRenderTheFacesForwardAtNinetyDegreesAndGetTheirPathBack)
{
    GetGraphicsCaps().renderingPath3Available = true;
    Camera& camera = MakeProbedCamera("cam");
    camera.SetRenderingPath(kRenderPathDeferred);
    camera.SetFov(50.0f);
    // A position away from the origin makes the face matrices carry a translation, which the two
    // points checked below depend on.
    TransformOf(camera).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    std::vector<Seen>& seen = WatchRenders();
    const CameraSnapshot before = Snapshot(camera);
    // Faces 0 (+X) and 4 (+Z).
    ASSERT_TRUE(camera.StandaloneRenderToCubemap(&MakeCubemap(16, kTexFormatRGB24), 1 | 16, nullptr, nullptr));
    ASSERT_EQ(seen.size(), 2u);
    // At the time of the pre-render message the path is forward and the field of view 90, although
    // the camera was set to deferred and 50. The snapshot at the end shows both settings restored.
    for (const Seen& s : seen)
    {
        EXPECT_EQ(s.path, kRenderPathForward);
        EXPECT_EQ(s.fov, 90.0f);
    }
    // +X: the camera's forward (-z in view space) is world +X, seen from the camera's position.
    const Vector3f aheadX = seen[0].worldToCamera.MultiplyPoint3(Vector3f(2.0f, 2.0f, 3.0f));
    EXPECT_NEAR(aheadX.z, -1.0f, 1e-5f);
    EXPECT_NEAR(aheadX.x, 0.0f, 1e-5f);
    // The second render is face +Z. The point (1, 2, 5) is two units ahead of the camera there,
    // which gives z = -2.
    const Vector3f aheadZ = seen[1].worldToCamera.MultiplyPoint3(Vector3f(1.0f, 2.0f, 5.0f));
    EXPECT_NEAR(aheadZ.z, -2.0f, 1e-5f);
    EXPECT_TRUE(Snapshot(camera) == before);
}

// Each target fails for a different reason: pixel format, readability, not being a cube, and being
// null. All must be refused before any face is rendered, hence no recorded render and an unchanged
// camera.
TEST_F(CameraSpecialRenderTest, TargetsThatCannotTakeTheFacesAreRefusedAndLeftUntouched)
{
    Camera& camera = MakeProbedCamera("cam");
    std::vector<Seen>& seen = WatchRenders();
    Cubemap& alpha8 = MakeCubemap(4, kTexFormatAlpha8);
    Cubemap& unreadable = MakeCubemap(4, kTexFormatARGB32);
    unreadable.SetIsReadable(false);
    auto* flat =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    flat->SetWidth(4);
    flat->SetHeight(4);
    struct Case
    {
        Texture* target;
        const char* error;
    };
    const Case cases[] = {
        {&alpha8, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {&unreadable, "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {flat, "Render texture must be a cubemap"},
        {nullptr, "A valid Cubemap texture or render texture must be provided"},
    };
    // Sixteen pixels are one whole 4 by 4 face. The content is read before the refused calls and
    // compared with the same face afterwards.
    std::vector<ColorRGBA32> pixels(16);
    ASSERT_TRUE(alpha8.GetPixels32(0, pixels.data(), 16));
    const CameraSnapshot before = Snapshot(camera);
    for (const Case& c : cases)
    {
        // A new log for each case, so a message left by an earlier target cannot satisfy the check
        // for this one.
        CapturedLog log;
        EXPECT_FALSE(camera.StandaloneRenderToCubemap(c.target, 63, nullptr, nullptr)) << c.error;
        EXPECT_TRUE(log.Contains(c.error)) << log.Text();
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Snapshot(camera) == before);
    std::vector<ColorRGBA32> after(16);
    ASSERT_TRUE(alpha8.GetPixels32(0, after.data(), 16));
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), after.begin(),
                           [](const ColorRGBA32& a, const ColorRGBA32& b) { return a.GetUInt32() == b.GetUInt32(); }));
}

// ---- Stereo ----

TEST_F(CameraSpecialRenderTest, TheTargetedEyesRenderWithTheirOwnMatricesAndTheCameraIsPutBack)
{
    // The field calls is the full sequence expected from the device, and eyes names, for each
    // render in order, the eye whose matrices it must use. targetEye is a bit mask: 2 selects eye
    // 1 alone and 3 selects both.
    struct Case
    {
        const char* name;
        int targetEye;
        bool mirror;
        bool explicitView;
        Strings calls;
        std::vector<int> eyes;
    };
    // Every sequence ends with "target 0" and "post-render", whichever eyes were drawn. The
    // combined cull appears when both eyes are targeted and their views come from the device. It
    // is absent for a single eye and for explicit views.
    const Case cases[] = {
        {"both eyes, culled once",
         3,
         false,
         false,
         {"pre-render", "combined culling", "target 0", "end 0", "target 1", "end 1", "target 0", "post-render"},
         {0, 1}},
        {"right eye only", 2, false, false, {"pre-render", "target 1", "end 1", "target 0", "post-render"}, {1}},
        {"mirror mode: eye 0 only",
         3,
         true,
         false,
         {"pre-render", "combined culling", "target 0", "end 0", "target 0", "post-render"},
         {0}},
        {"explicit views cull each eye",
         3,
         false,
         true,
         {"pre-render", "target 0", "end 0", "target 1", "end 1", "target 0", "post-render"},
         {0, 1}},
    };
    for (const Case& c : cases)
    {
        FakeStereoDevice device;
        SetIVRDevice(&device);
        Camera& camera = MakeProbedCamera("cam");
        camera.SetTargetEye(c.targetEye);
        camera.SetStereoMirrorMode(c.mirror);
        // The matrices equal the device's own, so the expected views stay the same. What changes
        // is that they now count as explicit, which makes each eye cull for itself.
        if (c.explicitView)
            camera.SetStereoViewMatrices(device.views[0], device.views[1]);
        // The half-width viewport and the explicit view matrix give the render something of the
        // camera's own to put back. The eyes must still use the device's matrices and not this
        // one.
        camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
        camera.SetWorldToCameraMatrix(Matrix4x4f().SetTranslate(Vector3f(7.0f, 0.0f, 0.0f)));
        m_Seen.clear();
        std::vector<Seen>& seen = WatchRenders();
        const CameraSnapshot before = Snapshot(camera);
        camera.RenderStereo(kRenderFlagSetRenderTarget);
        EXPECT_EQ(device.calls, c.calls) << c.name;
        // Fatal on a mismatch, because the loop below uses the same index for both lists.
        ASSERT_EQ(seen.size(), c.eyes.size()) << c.name;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            // The index counts renders, not eyes. In the case with the right eye only, render 0 is
            // compared with the matrices of eye 1.
            EXPECT_TRUE(SameMatrix(seen[i].worldToCamera, device.views[c.eyes[i]])) << c.name << " eye " << i;
            EXPECT_TRUE(SameMatrix(seen[i].projection, device.projections[c.eyes[i]])) << c.name << " eye " << i;
        }
        EXPECT_TRUE(Snapshot(camera) == before) << c.name;
        EXPECT_FALSE(camera.IsRenderingStereo()) << c.name;
        SetIVRDevice(nullptr);
        DestroyGameObjectHierarchy(camera.GetGameObject());
    }
}

// However far the render got, the device must still receive the closing "target 0" and
// "post-render", and no further eye may begin once the camera is gone.
TEST_F(CameraSpecialRenderTest, ACameraDestroyedByAnEyesCallbackClosesTheDevicesFrameAndStops)
{
    struct Case
    {
        const char* message;
        int ordinal; // of that message in the render
        bool explicitView;
        Strings calls;
    };
    // In the second case the second OnPreCull destroys the camera and no eye has been ended, as
    // both culls come before the first eye is drawn. In the third, the first "target 0" opens eye
    // 0 and the second belongs to the closing pair, with no "end 0" between them. In the last, eye
    // 0 is complete and eye 1 is targeted but never ended.
    const Case cases[] = {
        {"OnPreCull", 1, false, {"pre-render", "combined culling", "target 0", "post-render"}},
        {"OnPreCull", 2, true, {"pre-render", "target 0", "post-render"}},
        {"OnPreRender", 1, false, {"pre-render", "combined culling", "target 0", "target 0", "post-render"}},
        {"OnPostRender",
         2,
         false,
         {"pre-render", "combined culling", "target 0", "end 0", "target 1", "target 0", "post-render"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.ordinal));
        FakeStereoDevice device;
        SetIVRDevice(&device);
        Camera& camera = MakeProbedCamera("cam");
        if (c.explicitView)
            camera.SetStereoViewMatrices(device.views[0], device.views[1]);
        int calls = 0;
        const std::string killer = c.message;
        const int ordinal = c.ordinal;
        // The message and its ordinal are copied into the hook, while the counter is shared by
        // reference and starts from zero for each case.
        CameraMessageProbe::Hook() = [&calls, killer, ordinal](Camera& cam, const std::string& name)
        {
            if (name == killer && ++calls == ordinal)
                DestroyObjectHighLevel(&cam.GetGameObject());
        };
        camera.RenderStereo(kRenderFlagSetRenderTarget);
        CameraMessageProbe::Hook() = nullptr;
        EXPECT_EQ(device.calls, c.calls);
        SetIVRDevice(nullptr);
    }
}

TEST_F(CameraSpecialRenderTest, WithoutAVRDeviceAStereoRenderDrawsNothing)
{
    Camera& camera = MakeProbedCamera("cam");
    std::vector<Seen>& seen = WatchRenders();
    const CameraSnapshot before = Snapshot(camera);
    // Without a device the call returns before any render message is sent, and the camera does not
    // stay marked as rendering in stereo.
    camera.RenderStereo(kRenderFlagSetRenderTarget);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Snapshot(camera) == before);
    EXPECT_FALSE(camera.IsRenderingStereo());
}

TEST_F(CameraSpecialRenderTest, ImplicitStereoMatricesComeFromTheDeviceUntilSetExplicitly)
{
    FakeStereoDevice device;
    SetIVRDevice(&device);
    Camera& camera = MakeCamera();
    EXPECT_TRUE(SameMatrix(camera.GetStereoViewMatrix(1), device.views[1]));
    EXPECT_TRUE(SameMatrix(camera.GetStereoProjectionMatrix(0), device.projections[0]));
    const Matrix4x4f left = Matrix4x4f().SetTranslate(Vector3f(0, 9, 0));
    // Setting the views ends their link to the device for both eyes. Resetting them restores it,
    // so the next read gives the device's matrix again.
    camera.SetStereoViewMatrices(left, left);
    EXPECT_FALSE(camera.IsStereoViewMatrixImplicit());
    EXPECT_TRUE(SameMatrix(camera.GetStereoViewMatrix(0), left));
    camera.ResetStereoViewMatrices();
    EXPECT_TRUE(SameMatrix(camera.GetStereoViewMatrix(0), device.views[0]));

    // Besides returning the parameters, this call leaves the matrices of eye 1 on the camera. Its
    // view matrix is explicit from then on, and its projection is the device's.
    const CameraRenderingParams params = camera.ExtractStereoCameraRenderingParams(1);
    EXPECT_NEAR(params.position.x, 0.5f, 1e-6f) << "the inverse of a translation by -0.5";
    EXPECT_FALSE(camera.IsWorldToCameraMatrixImplicit());
    EXPECT_TRUE(SameMatrix(camera.GetProjectionMatrix(), device.projections[1]));
}

// ---- Copying ----

TEST_F(CameraSpecialRenderTest, CopyFromTakesTheSettingsTransformAndLayerButLeavesTheRenderOrder)
{
    Camera& target = MakeCamera("target");
    Camera& source = MakeCamera("source");
    // The depths 0 and 5 fix the starting order as target, then source. The check at the end needs
    // that known order.
    target.SetDepth(0.0f);
    source.SetDepth(5.0f);
    RenderManager& manager = GetRenderManager();
    // Turns the manager's list into plain pointers, so that two orders can be compared as ordinary
    // vectors.
    const auto order = [&manager]
    {
        std::vector<Camera*> cameras;
        for (const PPtr<Camera>& c : manager.GetOnscreenCameras())
            cameras.push_back(c);
        return cameras;
    };
    const std::vector<Camera*> before = order();
    ASSERT_EQ(before, (std::vector<Camera*>{&target, &source}));

    // From here on only the source is changed. The target is left alone until the copy, so the
    // values read from it afterwards can be traced to CopyFrom.
    source.SetDepth(10.0f);
    source.SetClearFlags(kCameraClearSolidColor);
    source.SetBackgroundColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    source.SetNear(0.5f);
    source.SetFar(300.0f);
    source.SetFov(35.0f);
    source.SetOrthographic(true);
    source.SetOrthographicSize(7.0f);
    source.SetCullingMask(0x55);
    source.SetEventMask(0x3);
    source.SetRenderingPath(kRenderPathVertex);
    source.SetTargetEye(1);
    source.SetStereoSeparation(0.5f);
    source.SetStereoConvergence(4.0f);
    source.SetStereoMirrorMode(true);
    source.SetLayerCullDistance(6, 42.0f);
    source.SetLayerCullSpherical(true);
    source.SetOpaqueSortMode(2);
    source.SetTransparencySortMode(1);
    source.SetDepthTextureMode(3);
    source.SetCameraType(2);
    source.SetNormalizedViewportRect(Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    // Makes the projection explicit. The copy has to carry over that state as well as the matrix,
    // or the target would go on computing a projection from its own settings.
    source.SetProjectionMatrix(Matrix4x4f().SetTranslate(Vector3f(0, 0, 2)));
    // The layer belongs to the game object and the position and scale to its transform, so these
    // lines check that the copy reaches beyond the camera component.
    source.GetGameObject().SetLayer(9);
    TransformOf(source).SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    TransformOf(source).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));

    target.CopyFrom(source);
    EXPECT_EQ(target.GetDepth(), 10.0f);
    EXPECT_EQ(target.GetClearFlags(), kCameraClearSolidColor);
    EXPECT_EQ(target.GetBackgroundColor().b, 0.3f);
    EXPECT_EQ(target.GetNear(), 0.5f);
    EXPECT_EQ(target.GetFar(), 300.0f);
    EXPECT_EQ(target.GetFov(), 35.0f);
    EXPECT_TRUE(target.GetOrthographic());
    EXPECT_EQ(target.GetOrthographicSize(), 7.0f);
    EXPECT_EQ(target.GetCullingMask(), 0x55);
    EXPECT_EQ(target.GetEventMask(), 0x3);
    EXPECT_EQ(target.GetRenderingPath(), kRenderPathVertex);
    EXPECT_EQ(target.GetTargetEye(), 1);
    EXPECT_EQ(target.GetStereoConvergence(), 4.0f);
    EXPECT_TRUE(target.GetStereoMirrorMode());
    EXPECT_EQ(target.GetLayerCullDistance(6), 42.0f);
    EXPECT_TRUE(target.GetLayerCullSpherical());
    EXPECT_EQ(target.GetOpaqueSortMode(), 2);
    EXPECT_EQ(target.GetTransparencySortMode(), 1);
    EXPECT_EQ(target.GetDepthTextureMode(), 3);
    EXPECT_EQ(target.GetCameraType(), 2);
    EXPECT_TRUE(target.GetNormalizedViewportRect() == Rectf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FALSE(target.IsProjectionMatrixImplicit());
    EXPECT_TRUE(SameMatrix(target.GetProjectionMatrix(), source.GetProjectionMatrix()));
    EXPECT_EQ(target.GetGameObject().GetLayer(), 9u);
    EXPECT_EQ(TransformOf(target).GetPosition(), Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(TransformOf(target).GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
    // The new depth takes effect in the render order only when the camera is added again.
    EXPECT_EQ(order(), before);
}
