// The transform visualizer on Mesa: its lines drawn with the shipped line shader and read back
// (a pixel matrix of 8 pixels per unit, so each line lands on known pixels), the marker that
// follows the received target, the owner who sees nothing, and the one shared line material.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/GL.h"
#include "scripting-api/Material.h"
#include "scripting-api/Shader.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/components/NetworkTransformVisualizer.h"
#include "scripting-api/networking/components/Tests/NetworkTransformFixture.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/transport/NetworkClient.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkTransformVisualizerTests
{
namespace
{
using NetworkTransformTesting::AxisMode;
using NetworkTransformTesting::NetworkTransformTest;
using NetworkTransformTesting::TransformMode;
using OrvaneEngine::GL;
using OrvaneEngine::Quaternion;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkTransformVisualizer;
using OrvaneEngine::Networking::NetworkWriter;
using Pixel = RealGfxDeviceGLES::Pixel;

// Pixel centres: x in units is (pixel + 0.5) / 8 - 4.
constexpr float Unit(int pixel)
{
    // Pixel 8 gives 8.5 / 8 - 4 = -2.9375 and pixel 48 gives 2.0625. Aiming at centres keeps a
    // line's end away from the border between two pixels, where rounding could put it on either
    // side. The divisor and offset must agree with the matrix loaded in Draw.
    return (static_cast<float>(pixel) + 0.5f) / 8.0f - 4.0f;
}
// Object and target share row 8, so a line between them is horizontal and covers 5 units, or 40
// pixels, from column 8 to column 48.
const Vector3 kObject(Unit(8), Unit(8), 0.0f);
const Vector3 kTarget(Unit(48), Unit(8), 0.0f);

class NetworkTransformVisualizerTest : public NetworkTransformTest
{
protected:
    void SetUp() override
    {
        NetworkTransformTest::SetUp();
        SetGfxDevice(nullptr);
        // A skip returns from SetUp here, and TearDown still runs afterwards. m_Started is then
        // false, so the teardown leaves alone the graphics state that was never built.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context on the host";
        // Set before the steps that can still fail, so a shader that does not load is followed by
        // a full teardown.
        m_Started = true;
        // The script faces of shaders and materials, which the networking fixture leaves out.
        OrvaneEngine::Shader::Register();
        OrvaneEngine::Material::Register();
        // The class table is rebuilt after both registrations, so that it takes in the shader and
        // material classes just added.
        m_Manager->RebuildClassIDToScriptingClass();
        // Remembers whether this fixture initialised the shared property names, so that TearDown
        // cleans up only what was started here and not names that were there before.
        m_StartedNames = !Prismel::CommonPropertyNames::IsInitialized();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticInitialize();
        m_Mapper = static_cast<ScriptMapper*>(
            ::Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The mapper goes into the manager context before a visualizer is made, since the line
        // shader is looked up through it by name.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        std::string error;
        m_LineShader = ContentShadersForTests::LoadContentShader("Internal-Lines", &error);
        ASSERT_NE(m_LineShader, nullptr) << error;
        // Added under the visualizer's own constant, so the lookup and this entry cannot drift
        // apart even though the content file is loaded by a shorter name.
        m_Mapper->AddShader(m_LineShader, NetworkTransformVisualizer::kLineShaderName);
        NetworkClient::SetActive(true);
    }
    void TearDown() override
    {
        NetworkClient::SetActive(false);
        if (m_Started)
        {
            // The mapper leaves the context first, then the shared material and the shader state
            // are dropped, and the device stops after them, so that nothing made on the device is
            // released once it is gone.
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            // The line material is static and would outlive the test. Without this reset the next
            // test would get a material made for a stopped device, and the test without a shader
            // would find one already built.
            NetworkTransformVisualizer::ResetForTests();
            ::Shader::ResetForTests();
            gpu.Stop();
            ResetSharedPassContextForTests();
            if (m_StartedNames)
                Prismel::CommonPropertyNames::StaticCleanup();
        }
        // The base teardown comes last and also runs after a skip, matching the base SetUp that
        // ran first.
        NetworkTransformTest::TearDown();
    }
    struct Watched
    {
        Mover mover;
        // Borrowed: the visualizer is a component on the mover's object, so the pointer is good
        // for as long as that object lives.
        NetworkTransformVisualizer* visualizer = nullptr;
    };
    // A client's copy at kObject with a visualizer whose marker template is a plain object.
    Watched MakeWatched(const char* name, TransformMode mode, bool localPlayerAuthority = false)
    {
        Watched watched;
        watched.mover = MakeMover(name, mode, AxisMode::XYZ);
        auto& native = *static_cast<Orvane::GameObject*>(watched.mover.object.gameObject.GetCachedPtr());
        // The order from here on matters. Template, authority, id and position are all in place
        // before OnStartClient, because that call makes the marker from the template at the spot
        // where the object stands then.
        watched.visualizer = &Script<NetworkTransformVisualizer>(
            Attach(native, mono_orvane_class_for_cpp_type(typeid(NetworkTransformVisualizer))));
        watched.visualizer->visualizerPrefab = MakePlainObject("Marker");
        watched.mover.object.identity->set_localPlayerAuthority(localPlayerAuthority);
        watched.mover.object.identity->SetNetworkInstanceId(NetworkInstanceId(30));
        PlaceAt(watched, kObject, Quaternion::get_identity());
        watched.mover.object.identity->OnStartClient();
        return watched;
    }
    static void PlaceAt(const Watched& watched, const Vector3& position, const Quaternion& rotation)
    {
        const TransformRef transform(watched.mover.object.gameObject.get_transform());
        transform.set_position(position);
        transform.set_rotation(rotation);
    }
    // A state update (not the initial one) at kTarget with the rotation.
    void Receive(const Watched& watched, const Quaternion& rotation)
    {
        NetworkWriter update;
        // The dirty flag that leads a state update. A packed 1 takes one byte, and a 0 would
        // announce that no record follows.
        update.WritePackedUInt32(1);
        update.Write(kTarget);
        // The 3D body record has a velocity between position and rotation, the transform record
        // has not. With the flag, that makes 37 bytes against 25. Leaving the velocity out would
        // shift the angles into its place.
        if (watched.mover.transform->transformSyncMode == TransformMode::Mode3D)
            update.Write(Vector3());
        const Vector3 euler = rotation.get_eulerAngles();
        // All three angles go as full floats in x, y, z order, which has to match the XYZ axes and
        // the compression that MakeWatched's mover is made with.
        update.Write(euler.x);
        update.Write(euler.y);
        update.Write(euler.z);
        NetworkReader reader(update.ToArray());
        // The clock moves off zero before the record is read, so the receiving time can be told
        // apart from never having received anything.
        SetClock(1.0f);
        watched.mover.transform->OnDeserialize(reader, false);
    }
    std::vector<Pixel> Draw(NetworkTransformVisualizer& visualizer)
    {
        // An opaque black background, so that lit pixels come from this draw and a second Draw in
        // the same test does not see the first one's lines.
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        GL::PushMatrix();
        // Eight units across at 8 pixels per unit, the scale that Unit assumes. The push and pop
        // around it keep this matrix from reaching later drawing.
        GL::LoadPixelMatrix(-4.0f, 4.0f, -4.0f, 4.0f);
        visualizer.OnRenderObject();
        GL::PopMatrix();
        // This has to be a non-fatal check: the fatal form returns without a value, which a
        // function returning pixels does not allow.
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read();
    }
    static int Lit(const std::vector<Pixel>& pixels)
    {
        int lit = 0;
        // Alpha is left out of the test because the clear already sets it to full. The threshold
        // of 20 lets small deviations from black pass as unlit.
        for (const Pixel& p : pixels)
            lit += (p[0] > 20 || p[1] > 20 || p[2] > 20) ? 1 : 0;
        return lit;
    }
    struct Probe
    {
        const char* what;
        int x;
        int y;
        Pixel colour;
    };
    static void ExpectProbes(const std::vector<Pixel>& pixels, std::initializer_list<Probe> probes)
    {
        for (const Probe& probe : probes)
        {
            const Pixel drawn = RealGfxDeviceGLES::At(pixels, probe.x, probe.y);
            // Each channel may be off by 3, which allows for rounding on the way to 8 bits. The
            // check is non-fatal, so one run reports all the probes that miss.
            EXPECT_TRUE(RealGfxDeviceGLES::Near(drawn, probe.colour, 3))
                << probe.what << " at " << probe.x << "," << probe.y << ": " << RealGfxDeviceGLES::Text(drawn);
        }
    }
    static constexpr Pixel kWhite{255, 255, 255, 255};
    static constexpr Pixel kYellow{255, 235, 4, 255};
    static constexpr Pixel kGreen{0, 255, 0, 255};
    static constexpr Pixel kBlack{0, 0, 0, 255};

    RealGfxDeviceGLES gpu;
    // Kept as a member so that a test can take the mapper out of the context and put it back.
    ScriptMapper* m_Mapper = nullptr;
    ::Shader* m_LineShader = nullptr;
    bool m_Started = false;
    bool m_StartedNames = false;
};

TEST_F(NetworkTransformVisualizerTest, BeforeARecordTheMarkerWaitsAtTheOriginAndNoLineIsDrawn)
{
    Watched watched = MakeWatched("Copy", TransformMode::ModeTransform);
    ASSERT_TRUE(watched.visualizer->get_visualizer());
    const TransformRef marker(watched.visualizer->get_visualizer().get_transform());
    EXPECT_EQ(marker.get_position(), kObject) << "made where the object stands";
    // Called by hand, so the marker moves exactly here and its starting position could be read
    // first.
    watched.visualizer->FixedUpdate();
    EXPECT_EQ(marker.get_position(), Vector3()) << "it follows the target, the zero vector so far";
    // The target already reads as the zero vector, so a line drawn without waiting for a record
    // would run to the centre, as it does in the next test.
    EXPECT_EQ(Lit(Draw(*watched.visualizer)), 0);
}

TEST_F(NetworkTransformVisualizerTest, InTransformModeOnlyTheWhiteLineIsDrawnTowardTheUnstoredTarget)
{
    // The transform mode applies a record to the transform at once and stores no target, so the
    // marker and the white line's end stay at the zero vector.
    Watched watched = MakeWatched("Copy", TransformMode::ModeTransform);
    // The received 180 degrees would call for the coloured axes in a body mode, so their absence
    // below comes from the mode and not from an unrotated record.
    Receive(watched, Quaternion::Euler(0.0f, 0.0f, 180.0f));
    EXPECT_EQ(TransformRef(watched.mover.object.gameObject.get_transform()).get_position(), kTarget);
    // Receiving has moved the object to the target, so it is put back for the line to start at
    // pixel (8, 8). At 90 degrees its right axis points up, where a yellow line would be easy to
    // find.
    PlaceAt(watched, Vector3(Unit(8), Unit(8), 0.0f), Quaternion::Euler(0.0f, 0.0f, 90.0f));
    watched.visualizer->FixedUpdate();
    EXPECT_EQ(TransformRef(watched.visualizer->get_visualizer().get_transform()).get_position(), Vector3());
    const std::vector<Pixel> pixels = Draw(*watched.visualizer);
    int white = 0;
    int coloured = 0;
    for (const Pixel& p : pixels)
    {
        // White is bright in all three channels. The count below it takes bright green with little
        // blue, which fits yellow (235 and 4) and green (255 and 0) but not white.
        white += (p[0] > 200 && p[1] > 200 && p[2] > 200) ? 1 : 0;
        coloured += (p[1] > 100 && p[2] < 100) ? 1 : 0;
    }
    // From -2.9375 to 0 is 2.9375 units, about 23 pixels along the diagonal. Asking for 20 leaves
    // room for how the ends are rasterized.
    EXPECT_GE(white, 20) << "a diagonal from (8, 8) to the centre";
    EXPECT_EQ(coloured, 0) << "no yellow or green line";
    ExpectProbes(pixels, {{"the diagonal", 20, 20, kWhite}, {"no yellow right axis", 8, 13, kBlack}});
}

TEST_F(NetworkTransformVisualizerTest, InThreeDimensionalBodyModeTheYellowAndGreenAxesCompareTheRotations)
{
    Watched watched = MakeWatched("Copy", TransformMode::Mode3D);
    // Unlike the transform mode, this mode keeps the received target, so the white line runs along
    // row 8 to column 48.
    Receive(watched, Quaternion::Euler(0.0f, 0.0f, 180.0f));
    // The object's right axis points up (yellow), the received one left (green).
    PlaceAt(watched, kObject, Quaternion::Euler(0.0f, 0.0f, 90.0f));
    const std::vector<Pixel> pixels = Draw(*watched.visualizer);
    // Both axes start at the object and are one unit, or 8 pixels, long. Yellow goes up from (8,
    // 8) to about (8, 16), so row 13 is on it and row 20 is past its end. Green goes left from the
    // same pixel towards column 0, passing column 3. Column 28 is the middle of the white line.
    ExpectProbes(pixels, {{"the white line", 28, 8, kWhite},
                          {"the yellow right axis", 8, 13, kYellow},
                          {"the green received axis", 3, 8, kGreen},
                          {"beyond the yellow unit", 8, 20, kBlack}});

    // A received identity rotation draws the white line only.
    Watched plain = MakeWatched("Plain", TransformMode::Mode3D);
    // The object is turned by 90 degrees as before, so the received rotation is the one difference
    // that can remove the yellow axis.
    Receive(plain, Quaternion::get_identity());
    PlaceAt(plain, kObject, Quaternion::Euler(0.0f, 0.0f, 90.0f));
    ExpectProbes(Draw(*plain.visualizer), {{"the white line", 28, 8, kWhite}, {"no yellow", 8, 13, kBlack}});
}

TEST_F(NetworkTransformVisualizerTest, TheOwnerOfAPlayerSeesNoMarkerAndTwoVisualizersShareOneMaterial)
{
    Watched own = MakeWatched("Own", TransformMode::Mode3D, true);
    ASSERT_TRUE(own.visualizer->get_visualizer());
    // Authority is given before the callback, so the object already belongs to this player when
    // OnStartLocalPlayer runs.
    own.mover.object.identity->ForceAuthority(true);
    own.visualizer->OnStartLocalPlayer();
    // A frame passes before the check, which gives a destruction requested by the callback time to
    // take effect.
    Frame();
    EXPECT_FALSE(own.visualizer->get_visualizer()) << "destroyed for the owner";
    // A record still arrives for the owner, with a rotation that would draw all three lines on
    // someone else's copy.
    Receive(own, Quaternion::Euler(0.0f, 0.0f, 180.0f));
    EXPECT_EQ(Lit(Draw(*own.visualizer)), 0);

    Watched other = MakeWatched("Other", TransformMode::Mode3D);
    OrvaneEngine::Material* shared = NetworkTransformVisualizer::get_lineMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->get_hideFlags(), 61);
    EXPECT_EQ(shared->Native()->GetFloat(Prismel::FastPropertyName("_DepthTest")), 0.0f);
    // The getter is static, so going through the second visualizer must give the same pointer and
    // not a material of its own.
    EXPECT_EQ(other.visualizer->get_lineMaterial(), shared) << "made once";
}

TEST_F(NetworkTransformVisualizerTest, WithoutTheLineShaderTheMarkerStillMovesAndNothingIsDrawn)
{
    // The mapper is removed before the visualizer is made, because the shader is looked up then.
    // The log capture is also open by that time, so the message naming the shader is caught.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    CapturedLog log;
    Watched watched = MakeWatched("Copy", TransformMode::Mode3D);
    EXPECT_TRUE(log.Contains("Hidden/Internal-Lines")) << log.Text();
    EXPECT_EQ(NetworkTransformVisualizer::get_lineMaterial(), nullptr);
    // The same record that draws three lines elsewhere, so the empty picture below comes from the
    // absent material alone.
    Receive(watched, Quaternion::Euler(0.0f, 0.0f, 180.0f));
    watched.visualizer->FixedUpdate();
    // The marker does not depend on the material: in this mode the target is stored and followed
    // as usual.
    EXPECT_EQ(TransformRef(watched.visualizer->get_visualizer().get_transform()).get_position(), kTarget);
    EXPECT_EQ(Lit(Draw(*watched.visualizer)), 0);
    // The mapper goes back into the context, so TearDown meets the state that SetUp left.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
}
} // namespace
} // namespace NetworkTransformVisualizerTests
