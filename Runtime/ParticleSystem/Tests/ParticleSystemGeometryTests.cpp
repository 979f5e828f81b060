// Particle vertices from the per-camera frame data: the corners of every mode against
// references written from the geometry of each mode, the screen-size limits, the texture
// sheet, normals, and the shared-rotation path giving the same bytes as the per-particle one;
// and the sort of the streams (keys on the camera plane, ages, agreement with a stable sort).
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Utilities/Rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace ParticleSystemGeometryTests
{
namespace
{
// Checks each component by itself, so a failure names the axis that is off. EXPECT does not stop
// the test, so the remaining axes and corners are still reported; a tolerance of 0 demands equal
// values.
void ExpectNear(const Vector3f& got, const Vector3f& want, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// One renderer's frame for one camera, without the component: the streams, the settings and
// the main-thread half of the frame data are set by the test.
struct Frame
{
    // No size limit unless a test sets one.
    Frame() { temp.maxSizeOffset = 1000.0f; }

    ParticleSystemParticles ps;
    ParticleSystemRendererData data;
    ParticleSystemTempData temp;
    // Null until Prepare creates it, sized for the particles present at that moment. Draw
    // dereferences it, so Prepare must come first.
    std::unique_ptr<ParticleSystemParticlesTempData> look;
    // Four vertices per particle in stream order: particle i owns out[4 * i] to out[4 * i + 3].
    std::vector<ParticleSystemVertex> out;

    // Gives every stream it touches a known value after the resize. Tests that want another
    // velocity, age or X and Y rotation must write it after Add, which would otherwise overwrite
    // it with its own default.
    void Add(const Vector3f& position, float size, float rotation = 0.0f,
             ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
    {
        const size_t i = ps.array_size();
        ps.array_resize(i + 1);
        ps.position[i] = position;
        ps.velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        // The X and Y rotation streams are written only for particles with 3D rotation, so
        // SetUses3DRotation has to be called before the first Add. The rotation argument goes to
        // the Z stream in both cases.
        for (int a = 0; a < 3; ++a)
            if (a == 2 || ps.uses3DRotation)
                ps.rotation[a][i] = a == 2 ? rotation : 0.0f;
        ps.size[i] = size;
        ps.color[i] = color;
        // Gives the particles different, non-zero seeds: 1, 7920, 15839 and so on.
        ps.randomSeed[i] = static_cast<uint32_t>(i * 7919u + 1u);
        ps.agePercent[i] = 0.0f;
        ps.invStartLifetime[i] = 1.0f;
    }
    // The camera at `position` turned by `rotation`.
    void Camera(const Vector3f& position, const Quaternionf& rotation)
    {
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetTR(position, rotation);
        InvertMatrix4x4_General3D(cameraToWorld.GetPtr(), temp.worldToCamera.GetPtr());
    }
    // Must follow the last Add, because the per-particle data is allocated for the current count.
    // With a sort mode set, this step also reorders the streams of ps in place, so an index taken
    // before it may name another particle afterwards.
    void Prepare(bool sheet = false)
    {
        look = std::make_unique<ParticleSystemParticlesTempData>(ps.array_size(), sheet);
        PrepareForRenderThreaded(ParticleSystemNonIncrementalModules(), *look, ps, temp, data);
    }
    // Can be repeated after one Prepare. That lets a test change temp or the per-particle data
    // between the two steps and see the effect in the vertices alone; out is replaced each time.
    void Draw()
    {
        out.assign(ps.array_size() * 4, ParticleSystemVertex());
        DrawParticles(temp, data, ps, *look, out.data());
    }
    void Run(bool sheet = false)
    {
        Prepare(sheet);
        Draw();
    }
    // Valid after Prepare or Run, since it reads the cameraToWorld matrix of the prepared frame.
    // It turns a direction and ignores the camera's position.
    Vector3f CameraToWorldVector(const Vector3f& v) const { return temp.cameraToWorld.MultiplyVector3(v); }
};

// Takes yaw first, but the Euler vector is ordered by axis: pitch about X, yaw about Y, roll about
// Z, in radians.
Quaternionf Turn(float yaw, float pitch, float roll)
{
    return EulerToQuaternion(Vector3f(pitch, yaw, roll));
}
} // namespace

TEST(ParticleGeometryTest, OneWorldAlignedParticleAtTheOriginIsTheUnitSquareOfTheWholeTexture)
{
    Frame f;
    f.data.m_RenderAlignment = kParticleRenderSpaceWorld;
    // The camera is moved and tilted on purpose: world alignment has to ignore it, so any
    // dependence on the camera would move the corners off the unit square.
    f.Camera(Vector3f(3, -2, 7), Turn(0.4f, 0.2f, 0.1f));
    f.Add(Vector3f(0, 0, 0), 1.0f);
    f.Run();
    // Corner order shared by the billboard tests: top left, top right, bottom right, bottom left.
    const Vector3f positions[4] = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        ExpectNear(f.out[k].position, positions[k], 1e-6f, "corner " + std::to_string(k));
        EXPECT_EQ(f.out[k].texcoord0.x, uv[k][0]) << k;
        EXPECT_EQ(f.out[k].texcoord0.y, uv[k][1]) << k;
        // Without a texture sheet the tangent repeats the texture coordinates and has zero blend.
        // The comparison is by bytes, so a negative zero would fail.
        const float tangent[4] = {uv[k][0], uv[k][1], 0.0f, 0.0f};
        EXPECT_EQ(std::memcmp(f.out[k].tangent, tangent, 16), 0) << k;
        EXPECT_EQ(f.out[k].color.r, 255) << k;
    }
}

// The reference corners of a billboard: the square of side 2h turned by -theta about the
// view axis in the camera's plane (the view alignment), or in the world's XY plane (world).
TEST(ParticleGeometryTest, BillboardCornersMatchTheTurnedSquareForRandomSizesRotationsAndAlignments)
{
    // A fixed seed makes the trials repeatable.
    Rand random(12345);
    for (int trial = 0; trial < 50; ++trial)
    {
        Frame f;
        const int alignment = trial % 2 == 0 ? kParticleRenderSpaceView : kParticleRenderSpaceWorld;
        f.data.m_RenderAlignment = alignment;
        // Braces evaluate their elements from left to right, so the draws land in the same
        // components on every compiler. Function arguments have no such order, which is why yaw
        // and pitch are drawn into variables first and only one draw remains inside the call to
        // Turn.
        const Vector3f eye{random.GetFloat() * 4 - 2, random.GetFloat() * 4 - 2, 10.0f};
        const float yaw = random.GetFloat() - 0.5f;
        const float pitch = random.GetFloat() - 0.5f;
        f.Camera(eye, Turn(yaw, pitch, random.GetFloat() - 0.5f));
        const Vector3f centre{random.GetFloat() * 2 - 1, random.GetFloat() * 2 - 1, random.GetFloat() * 2 - 1};
        const float size = 0.1f + random.GetFloat() * 3;
        const float theta = random.GetFloat() * 12 - 6;
        f.Add(centre, size, theta);
        f.temp.maxSizeOffset = 1000.0f;
        f.Run();
        // Read after Run, because the view axes come from the prepared cameraToWorld matrix.
        const Vector3f axisX = alignment == kParticleRenderSpaceWorld ? Vector3f(1, 0, 0)
                                                                      : f.CameraToWorldVector(Vector3f(1, 0, 0));
        const Vector3f axisY = alignment == kParticleRenderSpaceWorld ? Vector3f(0, 1, 0)
                                                                      : f.CameraToWorldVector(Vector3f(0, 1, 0));
        const float h = size * 0.5f;
        const float us[4] = {-h, h, h, -h}, vs[4] = {h, h, -h, -h};
        for (int k = 0; k < 4; ++k)
        {
            // A positive theta turns the square clockwise as seen with X to the right and Y up.
            // With theta at a quarter turn the top left corner (-h, h) gives x = h and y = h, the
            // place of the top right corner.
            const float x = us[k] * std::cos(theta) + vs[k] * std::sin(theta);
            const float y = -us[k] * std::sin(theta) + vs[k] * std::cos(theta);
            ExpectNear(f.out[k].position, centre + x * axisX + y * axisY, 2e-5f,
                       "trial " + std::to_string(trial) + " corner " + std::to_string(k));
        }
    }
}

TEST(ParticleGeometryTest, ThreeDRotatedBillboardsTurnTheSquareByTheNegatedEulerAngles)
{
    Rand random(777);
    for (int trial = 0; trial < 20; ++trial)
    {
        Frame f;
        // Has to come before Add, so that the X and Y rotation streams exist when the angles are
        // written below.
        f.ps.SetUses3DRotation();
        f.data.m_RenderAlignment = kParticleRenderSpaceWorld;
        f.Add(Vector3f(1, 2, 3), 2.0f);
        const Vector3f euler{random.GetFloat() * 6, random.GetFloat() * 6, random.GetFloat() * 6};
        f.ps.rotation[0][0] = euler.x;
        f.ps.rotation[1][0] = euler.y;
        f.ps.rotation[2][0] = euler.z;
        f.temp.maxSizeOffset = 1000.0f;
        f.Run();
        // The particle's angles negated, turned in the engine's Euler order.
        Matrix3x3f turn;
        EulerToMatrix(-euler, turn);
        // Half of size 2 is 1, so the corners of the unturned square are at plus and minus 1.
        const Vector3f corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
        for (int k = 0; k < 4; ++k)
            ExpectNear(f.out[k].position, Vector3f(1, 2, 3) + turn.MultiplyVector3(corners[k]), 2e-5f,
                       std::to_string(trial) + "/" + std::to_string(k));
    }
}

TEST(ParticleGeometryTest, HorizontalBillboardsLieOnTheWorldDiagonalsAndVerticalOnesStandUpright)
{
    for (int mode : {kParticleSystemRenderModeHorizontalBillboard, kParticleSystemRenderModeVerticalBillboard})
        for (float theta : {0.0f, 0.7f, -2.1f})
        {
            Frame f;
            f.data.m_RenderMode = static_cast<uint16_t>(mode);
            const Quaternionf view = Turn(0.6f, -0.3f, 0.0f);
            f.Camera(Vector3f(0, 1, 8), view);
            f.Add(Vector3f(0.5f, 0.25f, -1), 2.0f, theta);
            f.temp.maxSizeOffset = 1000.0f;
            f.Run();
            // The in-plane axes of the horizontal mode: u points along negative X and v along
            // positive Z.
            Vector3f u(-1, 0, 0), v(0, 0, 1);
            if (mode == kParticleSystemRenderModeVerticalBillboard)
            {
                Matrix3x3f toWorld;
                QuaternionToMatrix(view, toWorld);
                v = Vector3f(0, 1, 0);
                // The horizontal axis is perpendicular to both the camera's up and world Z; for an
                // unturned camera it is Y cross Z, which is positive X. A tilted up vector is not
                // at right angles to Z, so the product is shorter than 1 and needs normalizing.
                u = Normalize(Cross(toWorld.MultiplyVector3(Vector3f(0, 1, 0)), Vector3f(0, 0, 1)));
            }
            // The extra eighth of a turn puts the corners on the diagonals of u and v. U and W are
            // perpendicular unit vectors, so with size 2 each corner is 1 from the centre, half
            // the size, and not the 1.414 of a square with sides of 2. At theta 0 in the
            // horizontal mode U is (-0.707, 0, 0.707).
            const float a = theta + 0.785398163f;
            const Vector3f U = std::cos(a) * u + std::sin(a) * v;
            const Vector3f W = std::cos(a) * v - std::sin(a) * u;
            const Vector3f want[4] = {U, W, -U, -W};
            for (int k = 0; k < 4; ++k)
                ExpectNear(f.out[k].position, Vector3f(0.5f, 0.25f, -1) + want[k], 2e-5f,
                           std::to_string(mode) + " " + std::to_string(theta) + " corner " + std::to_string(k));
            if (mode == kParticleSystemRenderModeHorizontalBillboard && theta == 0.0f)
            {
                // Distance h from the centre along the diagonals of X and Z.
                const float d = 0.707106781f;
                ExpectNear(f.out[0].position - Vector3f(0.5f, 0.25f, -1), Vector3f(-d, 0, d), 1e-5f, "diagonal 0");
                ExpectNear(f.out[1].position - Vector3f(0.5f, 0.25f, -1), Vector3f(d, 0, d), 1e-5f, "diagonal 1");
            }
        }
}

TEST(ParticleGeometryTest, AStretchedParticleRunsBackAlongItsVelocityAndWithoutVelocityHasNoLength)
{
    Frame f;
    f.data.m_RenderMode = kParticleSystemRenderModeStretch;
    f.data.m_LengthScale = 2.0f;
    f.data.m_VelocityScale = 0.5f;
    f.Add(Vector3f(0, 0, -10), 1.0f);
    f.Add(Vector3f(3, 0, -10), 1.0f);
    // Written after Add, which zeroes the velocity. The second particle keeps zero velocity.
    f.ps.velocity[0] = Vector3f(4, 0, 0);
    f.temp.maxSizeOffset = 1000.0f;
    f.Run();
    // Length: speed 4 x 0.5 plus size 1 x 2; width: the size across.
    ExpectNear(f.out[0].position, Vector3f(0, -0.5f, -10), 1e-5f, "head");
    ExpectNear(f.out[1].position, Vector3f(-4, -0.5f, -10), 1e-5f, "tail");
    ExpectNear(f.out[2].position, Vector3f(-4, 0.5f, -10), 1e-5f, "tail'");
    ExpectNear(f.out[3].position, Vector3f(0, 0.5f, -10), 1e-5f, "head'");
    // All four corners coincide with the position exactly, although size times length scale alone
    // would give a length of 2. Without a velocity there is no direction to stretch along.
    for (int k = 0; k < 4; ++k)
        ExpectNear(f.out[4 + k].position, Vector3f(3, 0, -10), 0.0f, "still particle corner " + std::to_string(k));
}

TEST(ParticleGeometryTest, TheMaximumSizeLimitsAHugeParticleInFrontButNotOneBehindTheCamera)
{
    // A perspective camera whose far plane (100 away) is 80 wide: at 10 away the view is 8 wide,
    // and half of it is the largest a particle may be.
    for (float z : {-10.0f, 10.0f})
    {
        Frame f;
        f.data.m_RenderAlignment = kParticleRenderSpaceWorld;
        // The limit is slope times camera-space Z plus offset. The slope is -0.4, so at Z -10 the
        // size may be 4 and the half size is 2. At Z 10 the same product is -4, yet the particle
        // keeps its full size of 50, half of which is 25.
        f.temp.maxSizeSlope = -(80.0f * 0.5f) / 100.0f;
        // Replaces the large offset from the constructor, which would otherwise lift the limit far
        // above the particle's size.
        f.temp.maxSizeOffset = 0.0f;
        f.Add(Vector3f(0, 0, z), 50.0f);
        f.Run();
        const float half = z < 0 ? 2.0f : 25.0f;
        ExpectNear(f.out[0].position, Vector3f(-half, half, z), 1e-4f, "z " + std::to_string(z));
    }
    // A minimum grows a tiny particle the same way.
    Frame f;
    f.data.m_RenderAlignment = kParticleRenderSpaceWorld;
    // The slope is -0.08, so at Z -10 the smallest size is 0.8. The particle of 0.01 grows to
    // that, with corners 0.4 from the centre.
    f.temp.minSizeSlope = -(80.0f * 0.1f) / 100.0f;
    f.temp.maxSizeOffset = 1000.0f;
    f.Add(Vector3f(0, 0, -10), 0.01f);
    f.Run();
    ExpectNear(f.out[1].position, Vector3f(0.4f, 0.4f, -10), 1e-5f, "grown");
}

TEST(ParticleGeometryTest, ASheetIndexPicksTheFrameTheNextFrameAndTheBlend)
{
    Frame f;
    f.data.m_RenderAlignment = kParticleRenderSpaceWorld;
    f.temp.numTilesX = 2;
    f.temp.numTilesY = 2;
    f.temp.maxSizeOffset = 1000.0f;
    f.Add(Vector3f(0, 0, 0), 1.0f);
    f.Add(Vector3f(0, 0, 0), 1.0f);
    // Prepare and Draw are called separately because the sheet indices can be written only once
    // Prepare has allocated them, and must be in place before Draw reads them.
    f.Prepare(true);
    ASSERT_TRUE(f.temp.HasSheetIndex());
    // The index is a fraction of the whole sheet: 0.6 times 4 tiles is 2.4, so the whole part
    // picks frame 2 and the rest is the blend. For the second particle 0.76 times 4 is 3.04, frame
    // 3, followed by frame 4.
    f.look->sheetIndex[0] = 0.6f;  // frame 2 (row 1, column 0), next 3, blend 0.4
    f.look->sheetIndex[1] = 0.76f; // the last frame: the next one lies outside the sheet
    f.Draw();
    // Rows count down from the top of the texture while V grows upwards, so row 1 of 2 spans V
    // from 0.5 at its top to 0 at its bottom.
    const float current[4][2] = {{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 0}, {0, 0}};
    const float next[4][2] = {{0.5f, 0.5f}, {1, 0.5f}, {1, 0}, {0.5f, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(f.out[k].texcoord0.x, current[k][0]) << k;
        EXPECT_FLOAT_EQ(f.out[k].texcoord0.y, current[k][1]) << k;
        // The first two tangent components carry the next frame's texture coordinates and the
        // third carries the blend.
        EXPECT_FLOAT_EQ(f.out[k].tangent[0], next[k][0]) << k;
        EXPECT_FLOAT_EQ(f.out[k].tangent[1], next[k][1]) << k;
        EXPECT_NEAR(f.out[k].tangent[2], 0.4f, 1e-6f) << k;
    }
    EXPECT_FLOAT_EQ(f.out[4].tangent[0], 0.0f) << "frame 4 is column 0";
    EXPECT_FLOAT_EQ(f.out[4].tangent[1], 0.0f) << "of row 2, below the sheet";
}

TEST(ParticleGeometryTest, HalfwayNormalsMixTheCornerDirectionAndTheCamerasBackwardAxis)
{
    for (float direction : {0.0f, 0.5f, 1.0f})
    {
        Frame f;
        f.data.m_NormalDirection = direction;
        f.Camera(Vector3f(1, 2, 3), Turn(0.3f, 0.5f, 0.2f));
        f.Add(Vector3f(0, 0, 0), 1.0f, 0.3f);
        f.temp.maxSizeOffset = 1000.0f;
        f.Run();
        // Direction 0 to 1 maps to an angle of 0 to a quarter turn. At 0 the normal is 0.707 times
        // the corner direction, at 1 it is the backward axis alone, and at 0.5 it is 0.5 of the
        // corner plus 0.707 of the axis. The result is not unit length in general.
        const float a = direction * 1.57079633f;
        const Vector3f backward = f.CameraToWorldVector(Vector3f(0, 0, 1));
        for (int k = 0; k < 4; ++k)
        {
            // The particle sits at the world origin, so a vertex position is also the direction
            // from the centre to that corner.
            const Vector3f corner = Normalize(f.out[k].position);
            ExpectNear(f.out[k].normal, std::cos(a) * 0.707106781f * corner + std::sin(a) * backward, 2e-5f,
                       std::to_string(direction) + " corner " + std::to_string(k));
        }
    }
}

// A thread keeps the last normal angle's sine and cosine: along a run of renderers whose normal
// directions change (-0 after 0, two different NaNs, repeats), each renderer's normal terms are
// the bits of a thread that prepares that renderer alone.
TEST(ParticleGeometryTest, NormalTermsOfADirectionDoNotDependOnTheRenderersBeforeIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Setting payload bits keeps the value a NaN but gives it a different bit pattern.
    const float otherNan = std::bit_cast<float>(std::bit_cast<uint32_t>(nan) | 0x1234u);
    // The order matters, because each entry meets whatever the entry before it left on this
    // thread. The list also ends with the value it starts with, so the second mode begins with a
    // repeat.
    const float directions[] = {1.0f, 1.0f, 0.5f, 0.0f, -0.0f, -0.0f, 0.0f, nan, otherNan, 0.25f, 0.5f, 1.0f};
    for (uint16_t mode : {uint16_t(kParticleSystemRenderModeBillboard), uint16_t(kParticleSystemRenderModeStretch)})
        for (float direction : directions)
        {
            auto terms = [&]
            {
                Frame f;
                f.data.m_RenderMode = mode;
                f.data.m_NormalDirection = direction;
                f.Camera(Vector3f(1, 2, 3), Turn(0.3f, 0.5f, 0.2f));
                f.Add(Vector3f(0, 0, 0), 1.0f, 0.3f);
                f.Prepare();
                std::vector<uint8_t> bytes(16);
                // Raw bytes are compared because float equality would treat 0 and -0 as equal and
                // a NaN as different from itself.
                std::memcpy(bytes.data(), &f.temp.normalBend, 4);
                std::memcpy(bytes.data() + 4, &f.temp.normalFacing, 12);
                return bytes;
            };
            const std::vector<uint8_t> got = terms();
            std::vector<uint8_t> alone;
            // A new thread starts with no state from earlier renderers. It is joined before alone
            // is read, so the write to it has finished.
            std::thread([&] { alone = terms(); }).join();
            EXPECT_EQ(got, alone) << "mode " << mode << ", direction bits 0x" << std::hex
                                  << std::bit_cast<uint32_t>(direction);
        }
}

TEST(ParticleGeometryTest, SharedRotationWritesTheSameBytesAsThePerParticlePath)
{
    for (int mode : {0, 2, 3})
        for (bool threeD : {false, true})
        {
            Frame f;
            f.data.m_RenderMode = static_cast<uint16_t>(mode);
            if (threeD)
                f.ps.SetUses3DRotation();
            f.Camera(Vector3f(0, 0, 5), Turn(0.2f, 0.1f, 0.0f));
            for (int i = 0; i < 6; ++i)
                f.Add(Vector3f(float(i), float(i % 2), -float(i)), 0.5f + 0.25f * float(i), 1.25f);
            if (threeD)
                for (size_t i = 0; i < 6; ++i)
                {
                    // Written after Add, which sets these two streams to zero. All six particles
                    // get the same values, so the rotation is still shared.
                    f.ps.rotation[0][i] = 0.5f;
                    f.ps.rotation[1][i] = -0.75f;
                }
            f.temp.maxSizeOffset = 1000.0f;
            f.Run();
            ASSERT_TRUE(f.temp.sameRotation);
            // A copy, because the second Draw overwrites out.
            const std::vector<ParticleSystemVertex> shared = f.out;
            // Cleared after Run and followed by Draw alone: another Prepare would work the flag
            // out again from the equal rotations and take the shared path a second time.
            f.temp.sameRotation = false;
            f.Draw();
            EXPECT_EQ(std::memcmp(shared.data(), f.out.data(), shared.size() * sizeof(ParticleSystemVertex)), 0)
                << "mode " << mode << (threeD ? " 3D" : " 2D");
        }
    // Two particles that differ in rotation must not be marked as sharing it.
    Frame f;
    f.Add(Vector3f(0, 0, 0), 1.0f, 1.0f);
    f.Add(Vector3f(0, 0, 0), 1.0f, 1.5f);
    f.Run();
    EXPECT_FALSE(f.temp.sameRotation);
}

TEST(ParticleGeometryTest, TheMeshChoiceFollowsTheFirstXorshiftDrawOfTheParticlesSeed)
{
    // The generator written out: x from the seed, the other words by 1812433253 x + 1, the first
    // output's low 23 bits over 8388607 picking among equal parts.
    auto reference = [](uint32_t seed, int meshes)
    {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, so seeds below the constant are fine.
        // The words y and z serve only to reach w, since the first output depends on x and w
        // alone.
        uint32_t x = seed - 1135456673u, y = x * 1812433253u + 1u, z = y * 1812433253u + 1u,
                 w = z * 1812433253u + 1u;
        const uint32_t t = x ^ (x << 11);
        w = w ^ (w >> 19) ^ (t ^ (t >> 8));
        (void)y;
        (void)z;
        // The quotient can reach exactly 1, so both ends of a part are inclusive. A value on a
        // boundary goes to the lower part: 0.5 of 4 meshes gives 1. Neighbouring parts share their
        // boundary, so for one mesh or more the loop finds a match.
        const float r = float(w & 0x7FFFFF) / 8388607.0f;
        for (int k = 0; k < meshes; ++k)
            if (float(k) / float(meshes) <= r && r <= float(k + 1) / float(meshes))
                return k;
        return 0;
    };
    Rand seeds(2024);
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 10000; ++i)
    {
        const uint32_t seed = seeds.Get();
        for (int meshes = 1; meshes <= 4; ++meshes)
            ASSERT_EQ(ChooseParticleMesh(seed, meshes), reference(seed, meshes)) << seed << " of " << meshes;
        ++counts[ChooseParticleMesh(seed, 4)];
    }
    // An even split of 10000 draws among 4 meshes is 2500 each; the standard deviation is about
    // 43, so 200 leaves ample room.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(counts[k], 2500, 200) << k;
}

// ---- sorting ---------------------------------------------------------------------------

TEST(ParticleSortTest, DistanceKeysAreNegativeAndAParticleOnTheCameraPlaneIsDrawnLastOfThoseInFront)
{
    Frame f;
    f.data.m_SortMode = kParticleSortModeDistance;
    // The red channel holds each particle's distance, so the order can be read from the colours
    // after the streams have moved.
    f.Add(Vector3f(0, 0, -3), 1.0f, 0.0f, ColorRGBA32(3, 0, 0, 255));
    f.Add(Vector3f(0, 0, 0), 1.0f, 0.0f, ColorRGBA32(0, 0, 0, 255)); // on the plane
    f.Add(Vector3f(0, 0, -9), 1.0f, 0.0f, ColorRGBA32(9, 0, 0, 255));
    f.Add(Vector3f(0, 0, -1), 1.0f, 0.0f, ColorRGBA32(1, 0, 0, 255));
    // Normal along Z and no offset, so a particle's signed distance to the plane is its Z.
    ParticleSortPlane plane{Vector3f(0, 0, 1), 0.0f};
    ParticleSort sorts[4];
    // Called before Run, while index 1 is still the particle on the plane; Run reorders the
    // streams.
    GenerateSortIndices(sorts, plane, f.ps, kParticleSortModeDistance);
    // A distance of zero is replaced by the negated float epsilon, which keeps the key negative.
    // The key field stores the bits of a float, hence the cast.
    EXPECT_EQ(std::bit_cast<float>(sorts[1].key), -1.1920929e-7f);
    EXPECT_EQ(std::bit_cast<float>(sorts[2].key), -9.0f);
    f.Run();
    const uint8_t order[4] = {9, 3, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.ps.color[i].r, order[i]) << i;
}

TEST(ParticleSortTest, OldestInFrontDrawsTheOldestLastAndYoungestInFrontTheReverse)
{
    for (int mode : {kParticleSortModeOldestInFront, kParticleSortModeYoungestInFront})
    {
        Frame f;
        f.data.m_SortMode = static_cast<uint16_t>(mode);
        const float ages[3] = {50, 90, 10};
        for (float age : ages)
        {
            f.Add(Vector3f(0, 0, -1), 1.0f);
            // Set after Add, which starts each particle at age 0.
            f.ps.agePercent[f.ps.array_size() - 1] = age;
        }
        f.Run();
        // Particles later in the stream are drawn over earlier ones, so the one meant to be in
        // front comes last.
        const float oldestLast[3] = {10, 50, 90}, youngestLast[3] = {90, 50, 10};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(f.ps.agePercent[i], mode == kParticleSortModeOldestInFront ? oldestLast[i] : youngestLast[i])
                << mode << " " << i;
    }
}

TEST(ParticleSortTest, TheSortMovesEveryStreamLikeAStableSortOfTheSameDistinctKeys)
{
    Rand random(99);
    Frame f;
    f.data.m_SortMode = kParticleSortModeDistance;
    // Every particle in front of the camera, so every key is its own distance.
    f.Camera(Vector3f(1, 2, 40), Turn(0.2f, 0.1f, 0.3f));
    // The particles fill a cube reaching 10 from the origin on each axis, well short of the camera
    // at Z 40. The rotation stream carries the particle's original index as a tag that travels
    // with it.
    for (int i = 0; i < 700; ++i)
        f.Add(Vector3f{random.GetFloat() * 20 - 10, random.GetFloat() * 20 - 10, random.GetFloat() * 20 - 10}, 1.0f,
              float(i));
    // The reference: distance in front of the camera, farthest first.
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4_General3D(f.temp.worldToCamera.GetPtr(), cameraToWorld.GetPtr());
    std::vector<std::pair<float, float>> keyed; // (depth key, the particle's rotation tag)
    // The keys are collected before Prepare, while the streams are still in the order they were
    // added.
    for (size_t i = 0; i < f.ps.array_size(); ++i)
        keyed.emplace_back(f.temp.worldToCamera.MultiplyPoint3(f.ps.position[i]).z, f.ps.rotation[2][i]);
    // Z is negative in front of the camera, so ascending order puts the farthest particle first.
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Sorting happens in the prepare step, so no vertices need to be drawn.
    f.Prepare();
    for (size_t i = 0; i < keyed.size(); ++i)
        ASSERT_EQ(f.ps.rotation[2][i], keyed[i].second) << i;
}

TEST(ParticleSortTest, SortModesOutOfRangeLeaveTheStorageOrder)
{
    Frame f;
    f.data.m_SortMode = 7;
    // The particles are added nearest first, so a distance sort would reverse the tags and be
    // noticed.
    for (int i = 0; i < 5; ++i)
        f.Add(Vector3f(0, 0, -float(i)), 1.0f, float(i));
    f.Run();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.ps.rotation[2][size_t(i)], float(i));
}
} // namespace ParticleSystemGeometryTests
