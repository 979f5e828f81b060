/*
 * Checks the numbers a camera gives for its conversions, rays, planes and projections, and the
 * clip planes a device publishes to shaders. The tests that take a camera from the fixture lean on
 * its untouched state: at the origin looking along world +z, near plane 0.3, orthographic size 5,
 * on a 1024 by 768 screen. A test changes a few settings and compares what the getters then return
 * with a matrix built by hand, a worked number or the opposite conversion. Setters act on later
 * getters, so the order of steps within a test matters. One test swaps in a global VR device and
 * the last one works on the device's matrices without a camera.
 */
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

#include <cmath>

namespace
{
// Compares axis by axis, so the tolerance bounds each component and not the length of the
// difference. The checks are non-fatal: a wrong x still lets y and z report, under the same label.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A VR device that is on and overrides the field of view and the aspect of game cameras.
class OverridingVRDevice : public IVRDevice
{
public:
    bool GetEnabled() override { return true; }
    bool GetHasLostFocus() override { return false; }
    bool GetApplicationHasVRFocus() override { return true; }
    void VRFocusLoop() override {}
    void SetPause(bool) override {}
    bool GetShowVRSplashScreen() override { return false; }
    AsyncOperation* CreateVRSplashScreen() override { return nullptr; }
    // Each override is a flag plus a value. The values differ from what the test camera has by
    // itself (aspect 0.5 against 1024 / 768, about 1.333), so a getter's result shows which source
    // it used.
    bool GetOverrideFieldOfView() override { return true; }
    float GetFieldOfView() override { return 100.0f; }
    bool GetOverrideAspect() override { return true; }
    float GetAspect() override { return 0.5f; }
};

using CameraMatricesTest = CameraTest;

TEST(CameraProject, APointOnTheCameraPlaneHasNoPixel)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // Starts at 9 so that the zeros expected below prove that a refused projection still writes
    // its output.
    Vector3f out(9.0f, 9.0f, 9.0f);
    // The camera at the origin looking down -z: w is 0 for any point with z = 0.
    EXPECT_FALSE(CameraProject(Vector3f(1.0f, 2.0f, 0.0f), Matrix4x4f::identity, projection, RectInt(0, 0, 100, 100),
                               out, false));
    EXPECT_EQ(out, Vector3f(0.0f, 0.0f, 0.0f));
    // A point in front lands at its pixel, with its distance as z.
    EXPECT_TRUE(CameraProject(Vector3f(0.0f, 0.0f, -5.0f), Matrix4x4f::identity, projection, RectInt(10, 20, 100, 50),
                              out, false));
    // The view axis meets the middle of the rectangle: x = 10 + 100 / 2 = 60 and y = 20 + 50 / 2 =
    // 45. The offset of the rectangle is part of the result.
    ExpectNear(out, Vector3f(60.0f, 45.0f, 5.0f), 1e-4f, "centre");
}

TEST_F(CameraMatricesTest, UnprojectingAtDepthZeroGivesThePositionAndRoundTripsElsewhere)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The view rays of a perspective camera meet at its position, so at depth 0 the pixel has no
    // influence; an off-centre one is used to show that.
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(100.0f, 700.0f, 0.0f)), Vector3f(1.0f, 2.0f, 3.0f), 1e-4f, "depth 0");
    const Vector3f world(2.0f, 1.0f, 10.0f);
    const Vector3f screen = camera.WorldToScreenPoint(world);
    // The camera stands at z = 3 and looks along +z, so the point at z = 10 is 7 away. This z is a
    // distance in world units, not a normalised depth, which is what lets the result be fed
    // straight back in.
    EXPECT_NEAR(screen.z, 7.0f, 1e-4f) << "distance along the view axis";
    ExpectNear(camera.ScreenToWorldPoint(screen), world, 1e-3f, "round trip");
    // The camera rectangle's bottom-left corner is viewport (0, 0) at any depth.
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.5f));
    for (float depth : {0.5f, 10.0f, 900.0f})
    {
        // The pixel of that corner is (0.25 * 1024, 0.5 * 768) = (256, 384).
        const Vector3f corner = camera.ScreenToWorldPoint(Vector3f(256.0f, 384.0f, depth));
        const Vector3f viewport = camera.WorldToViewportPoint(corner);
        EXPECT_NEAR(viewport.x, 0.0f, 1e-4f) << depth;
        EXPECT_NEAR(viewport.y, 0.0f, 1e-4f) << depth;
    }
}

TEST_F(CameraMatricesTest, AZeroSizeRectangleGivesFiniteConversions)
{
    Camera& camera = MakeCamera();
    // The width is zero but the height is not. A conversion that divides by the rectangle's size
    // has no answer here and must fall back to fixed values.
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f));
    // Both x and y become 0 although only the width is empty; the depth is passed through.
    EXPECT_EQ(camera.ScreenToViewportPoint(Vector3f(5.0f, 6.0f, 7.0f)), Vector3f(0.0f, 0.0f, 7.0f));
    EXPECT_EQ(camera.WorldToViewportPoint(Vector3f(0.0f, 0.0f, 5.0f)).x, 0.0f);
    EXPECT_EQ(camera.ScreenToWorldPoint(Vector3f(1.0f, 1.0f, 3.0f)), Vector3f(0.0f, 0.0f, 0.0f));
    const Ray ray = camera.ScreenPointToRay(Vector2f(1.0f, 1.0f));
    EXPECT_EQ(ray.GetDirection(), Vector3f(0.0f, 0.0f, 1.0f)) << "the fallback ray";
    // Only finiteness is required of the origin, whereas the direction has a fixed fallback value.
    for (float v : {ray.GetOrigin().x, ray.GetOrigin().y, ray.GetOrigin().z})
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(CameraMatricesTest, ViewportToCameraPointDividesTheDepthByFar)
{
    Camera& camera = MakeCamera();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    camera.SetAspect(1.0f);
    camera.SetNear(1.0f);
    camera.SetFar(11.0f);
    // Half the height is 2 and the aspect is 1, so x spans -2 to 2: viewport x = 1 gives 2 and the
    // middle y = 0.5 gives 0. The z that comes back is the depth passed in.
    const Vector3f p = camera.ViewportToCameraPoint(Vector3f(1.0f, 0.5f, 6.0f));
    EXPECT_NEAR(p.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_EQ(p.z, 6.0f);
    // Perspective, near 1 and far 3: the inverse's bottom row is (0, 0, -1/3, 2/3), so a depth
    // whose normalised z is 2 (5.5 = 1 + 1.5 far) gives w = 0.
    camera.SetOrthographic(false);
    camera.SetFar(3.0f);
    // The normalised z is 2 * (5.5 - 1) / 3 - 1 = 2, and w = -2/3 + 2/3 = 0. Dividing by far -
    // near = 2 instead would give z = 3.5 and a usable w, so this depth tells the two formulas
    // apart. With w = 0 the x and y fall back to 0 and the depth is kept.
    EXPECT_EQ(camera.ViewportToCameraPoint(Vector3f(0.3f, 0.7f, 5.5f)), Vector3f(0.0f, 0.0f, 5.5f));
}

TEST_F(CameraMatricesTest, TheSkyboxFollowsAnOffCentreProjectionButNotAnObliqueOne)
{
    Camera& camera = MakeCamera();
    camera.SetNear(1.0f);
    camera.SetFar(100.0f);
    camera.SetAspect(1.0f);
    // Oblique: the skybox keeps the implicit projection at its own near distance.
    Matrix4x4f oblique;
    oblique.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    // Puts an x term into the row that produces depth, which tilts the near and far planes. Such a
    // matrix no longer describes a plain frustum with one near distance.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    Matrix4x4f skybox;
    camera.GetSkyboxProjectionMatrix(0.5f, skybox);
    Matrix4x4f implicit;
    implicit.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    EXPECT_TRUE(CompareApproximately(skybox, implicit)) << "oblique";
    EXPECT_EQ(camera.GetProjectionNear(), 1.0f) << "sheared: the stored near plane";

    // Off-centre without shear: its frustum, read back and rescaled to the skybox's near.
    Matrix4x4f offCentre;
    offCentre.SetFrustum(-0.5f, 1.5f, -1.0f, 1.0f, 1.0f, 100.0f);
    camera.SetProjectionMatrix(offCentre);
    camera.GetSkyboxProjectionMatrix(0.5f, skybox);
    Matrix4x4f expected;
    // Side planes pass through the eye, so their extents shrink with the near distance: from 1 to
    // 0.5 they halve, -0.5 and 1.5 becoming -0.25 and 0.75. The far distance stays 100.
    expected.SetFrustum(-0.25f, 0.75f, -0.5f, 0.5f, 0.5f, 100.0f);
    EXPECT_TRUE(CompareApproximately(skybox, expected, 1e-5f)) << "off-centre";
    EXPECT_NEAR(camera.GetProjectionNear(), 1.0f, 1e-4f);
    // Far is the less precise value to recover from a matrix: here it is -2.0202 / (-1.0202 + 1),
    // a division by a small difference.
    EXPECT_NEAR(camera.GetProjectionFar(), 100.0f, 1e-2f);
    camera.ResetProjectionMatrix();
    camera.GetSkyboxProjectionMatrix(0.5f, skybox);
    EXPECT_TRUE(CompareApproximately(skybox, implicit));
}

TEST_F(CameraMatricesTest, AVRDeviceOverridesThePerspectiveButNotTheOrthographicAspect)
{
    Camera& camera = MakeCamera();
    camera.SetAspect(2.0f);
    // Drops the explicit 2 again, so neither 2 nor 0.5 may show up where the camera's own aspect
    // is expected.
    camera.ResetAspect(); // implicit: 1024 / 768
    OverridingVRDevice device;
    SetIVRDevice(&device);
    EXPECT_EQ(camera.GetAspect(), 0.5f);
    EXPECT_EQ(camera.GetFov(), 100.0f);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(3.0f);
    Matrix4x4f expected;
    const float stored = 1024.0f / 768.0f;
    // Half the height is 3, so half the width is 3 * 1.333 = 4; the device's aspect would have
    // made it 1.5.
    expected.SetOrtho(-3.0f * stored, 3.0f * stored, -3.0f, 3.0f, camera.GetNear(), camera.GetFar());
    EXPECT_TRUE(CompareApproximately(camera.GetProjectionMatrix(), expected));
    // A camera of another type is left alone.
    camera.SetCameraType(2);
    EXPECT_FLOAT_EQ(camera.GetAspect(), stored);
    // The global pointer refers to a local object and must be cleared before that object dies. The
    // checks above are non-fatal, so a failed one still reaches this line.
    SetIVRDevice(nullptr);
}

TEST_F(CameraMatricesTest, AnExplicitViewKeepsTheMatrixPlanesAndReturnsTheFarPlaneBase)
{
    Camera& camera = MakeCamera();
    TransformOf(camera).SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    Plane planes[6];
    float base = 0.0f;
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 50.0f, base, false);
    // Implicit: exact planes along the view axis (world +z here); the base is the camera's
    // place on that axis as the far plane measures it.
    EXPECT_NEAR(base, 5.0f, 1e-5f);
    ExpectNear(planes[4].normal, Vector3f(0.0f, 0.0f, 1.0f), 1e-5f, "near normal");
    // 55 is the base 5 plus the far distance 50 passed in, which puts the far plane at world z =
    // 55.
    EXPECT_NEAR(planes[5].distance, 55.0f, 1e-4f);

    Matrix4x4f view;
    // This view belongs to a camera at z = 20 looking along world -z, so its place on its own axis
    // is -20.
    view.SetTranslate(Vector3f(0.0f, 0.0f, -20.0f));
    camera.SetWorldToCameraMatrix(view);
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 50.0f, base, false);
    Plane fromMatrix[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), fromMatrix);
    EXPECT_EQ(planes[5].distance, fromMatrix[5].distance);
    // The far plane now comes from the matrix and ignores the 50, but the base is still that
    // plane's distance less 50, so the two stay consistent with each other.
    EXPECT_EQ(base, fromMatrix[5].distance - 50.0f);
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 50.0f, base, true);
    EXPECT_NEAR(base, -20.0f, 1e-4f) << "forced: the exact planes of the explicit view";
}

TEST_F(CameraMatricesTest, PerspectiveRaysAimBeyondTheNearPlaneAndOrthographicRaysAreParallel)
{
    Camera& camera = MakeCamera();
    const Ray centre = camera.ScreenPointToRay(Vector2f(512.0f, 384.0f));
    ExpectNear(centre.GetOrigin(), Vector3f(0.0f, 0.0f, 0.3f), 1e-4f, "on the near plane");
    ExpectNear(centre.GetDirection(), Vector3f(0.0f, 0.0f, 1.0f), 1e-5f, "down the view axis");
    const Ray corner = camera.ScreenPointToRay(Vector2f(0.0f, 0.0f));
    // 1000.3 is the near distance 0.3 plus 1000. Aiming at a distant point keeps rounding in the
    // two unprojected points from turning the ray noticeably.
    const Vector3f far = camera.ScreenToWorldPoint(Vector3f(0.0f, 0.0f, 1000.3f));
    ExpectNear(corner.GetDirection(), Normalize(far - corner.GetOrigin()), 1e-4f, "towards near + 1000");
    camera.SetOrthographic(true);
    for (const Vector2f& p : {Vector2f(0.0f, 0.0f), Vector2f(1000.0f, 700.0f)})
        ExpectNear(camera.ScreenPointToRay(p).GetDirection(), Vector3f(0.0f, 0.0f, 1.0f), 1e-5f, "parallel");
    const Ray viewport = camera.ViewportPointToRay(Vector2f(1.0f, 1.0f));
    EXPECT_NEAR(viewport.GetOrigin().y, 5.0f, 1e-4f) << "the top edge at the orthographic size";
}

TEST_F(CameraMatricesTest, TheTransformChangeMarksTheViewDirtyAndARestorePutsTheStateBack)
{
    Camera& camera = MakeCamera();
    // Reading the product first lets the camera compute it, so the comparison after the move would
    // catch a stale matrix.
    const Matrix4x4f before = camera.GetWorldToClipMatrix();
    TransformOf(camera).SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    // The view moves the world opposite to the camera, so y = 3 shows up as -3 in the translation
    // column.
    EXPECT_NEAR(camera.GetWorldToCameraMatrix().Get(1, 3), -3.0f, 1e-6f);
    EXPECT_FALSE(SameMatrix(camera.GetWorldToClipMatrix(), before));
    Camera::MatrixState state;
    camera.SaveMatrixState(state);
    Matrix4x4f custom;
    custom.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    camera.SetProjectionMatrix(custom);
    camera.SetWorldToCameraMatrix(custom);
    camera.RestoreMatrixState(state);
    EXPECT_TRUE(camera.IsProjectionMatrixImplicit());
    EXPECT_TRUE(camera.IsWorldToCameraMatrixImplicit());
    // The custom scale has 0 in this place, so -3 means the view follows the transform again.
    EXPECT_NEAR(camera.GetWorldToCameraMatrix().Get(1, 3), -3.0f, 1e-6f);
}

TEST_F(CameraMatricesTest, TheShaderClipPlanesFollowTheDevicesProjectionIncludingAFlip)
{
    Matrix4x4f projection;
    projection.SetOrtho(-1.0f, 1.0f, -2.0f, 4.0f, 0.0f, 10.0f);
    // With an identity view, world space and view space coincide and the planes can be read off
    // the projection's extents.
    m_Device.SetViewMatrix(Matrix4x4f::identity);
    m_Device.SetProjectionMatrix(projection);
    SetClippingPlaneShaderProps(m_Device);
    int bottom = -1;
    int top = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_CameraWorldClipPlanes2", &bottom));
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_CameraWorldClipPlanes3", &top));
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    // The bottom edge is at y = -2 and the plane faces inward: y + 2 >= 0, hence a normal y of 1
    // and a w of 2. The top one is -y + 4 >= 0, which explains the -1 and 4 after the flip.
    EXPECT_NEAR(values.GetVectorParam(bottom).y, 1.0f, 1e-6f);
    EXPECT_NEAR(values.GetVectorParam(bottom).w, 2.0f, 1e-5f);
    // Rendering into a texture flips y: the bottom plane is now the old top one.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    m_Device.SetProjectionMatrix(flip * projection);
    SetClippingPlaneShaderProps(m_Device);
    EXPECT_NEAR(values.GetVectorParam(bottom).y, -1.0f, 1e-6f);
    EXPECT_NEAR(values.GetVectorParam(bottom).w, 4.0f, 1e-5f);
    EXPECT_NEAR(values.GetVectorParam(top).w, 2.0f, 1e-5f);
    {
        // Saves the device's matrices on construction and puts them back at the closing brace, so
        // the two changes below must not outlive the block.
        DeviceMVPMatricesState saved(m_Device);
        m_Device.SetProjectionMatrix(Matrix4x4f::identity);
        m_Device.SetWorldMatrix(flip);
    }
    EXPECT_TRUE(SameMatrix(m_Device.GetProjectionMatrix(), flip * projection));
    EXPECT_TRUE(SameMatrix(m_Device.GetWorldMatrix(), Matrix4x4f::identity));
}
} // namespace
