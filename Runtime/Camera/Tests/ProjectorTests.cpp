// Projectors: the clip repairs, the queue they register under, what they project on (frustum,
// ignored layers, sub-meshes whose shader ignores projectors) and on Mesa where their texture
// coordinates land.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/Halo.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Camera/Tests/RenderablePixelFixture.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The null pointer ends the list of component names. No material is set, so the projector starts
// out under the default queue.
Projector& MakeProjector(const char* name = "projector")
{
    Orvane::GameObject& go = CreateGameObject(name, "Transform", "Projector", nullptr);
    return *go.QueryComponent<Projector>();
}

// The queue the render manager lists the renderable under; -1 when it is not listed.
int ListedQueue(const Renderable* renderable)
{
    // Stops at the first match, so a renderable listed twice looks the same as one listed once; a
    // test that cares has to count the entries itself.
    for (const auto& [queue, listed] : GetRenderManager().GetRenderables())
        if (listed == renderable)
            return queue;
    return -1;
}
} // namespace

// Adds nothing to CameraTest; it names the suite for the projector tests that draw nothing.
class ProjectorTest : public CameraTest
{
};

TEST_F(ProjectorTest, ClipPlanesAndSizesAreRepairedIntoAUsableFrustum)
{
    struct Case
    {
        const char* what;
        bool orthographic;
        float nearIn, farIn, fovIn;
        float nearOut, farOut, fovOut;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A gap between the planes that is too small grows to 0.01 and keeps its sign in orthographic
    // mode: 5.5 to 5.495 becomes 5.5 to 5.49. Perspective needs a near plane above zero and a far
    // plane beyond it, so 3 to 1 becomes 3 to 3.01. The field of view also keeps its sign when it
    // is pushed away from zero.
    const Case cases[] = {
        {"orthographic, no depth", true, 5.0f, 5.0f, 60.0f, 5.0f, 5.01f, 60.0f},
        {"orthographic, a little reversed", true, 5.5f, 5.495f, 60.0f, 5.5f, 5.49f, 60.0f},
        {"orthographic keeps a near of 0", true, 0.0f, 10.0f, 60.0f, 0.0f, 10.0f, 60.0f},
        {"perspective at zero", false, 0.0f, 0.0f, 60.0f, 0.01f, 0.02f, 60.0f},
        {"perspective far behind near", false, 3.0f, 1.0f, 60.0f, 3.0f, 3.01f, 60.0f},
        {"no field of view", false, 1.0f, 10.0f, 0.0f, 1.0f, 10.0f, 1e-8f},
        {"a tiny negative field of view", false, 1.0f, 10.0f, -1e-9f, 1.0f, 10.0f, -1e-8f},
        {"non-finite values take the defaults", false, nan, std::numeric_limits<float>::infinity(), nan, 0.1f, 100.0f,
         60.0f},
    };
    // One projector serves all the cases, and CheckConsistency overwrites its fields, so every
    // field has to be set again at the top of the loop.
    Projector& projector = MakeProjector();
    for (const Case& c : cases)
    {
        projector.m_Orthographic = c.orthographic;
        projector.m_NearClipPlane = c.nearIn;
        projector.m_FarClipPlane = c.farIn;
        projector.m_FieldOfView = c.fovIn;
        // Zero aspect and zero size go in with every case, whatever else it tests, and must come
        // out as the smallest value allowed.
        projector.m_AspectRatio = 0.0f;
        projector.m_OrthographicSize = 0.0f;
        projector.CheckConsistency();
        // The planes and the angle are compared within a few float steps, because a sum such as 5
        // + 0.01 need not round to the same float as the literal 5.01.
        EXPECT_FLOAT_EQ(projector.m_NearClipPlane, c.nearOut) << c.what;
        EXPECT_FLOAT_EQ(projector.m_FarClipPlane, c.farOut) << c.what;
        EXPECT_FLOAT_EQ(projector.m_FieldOfView, c.fovOut) << c.what;
        EXPECT_EQ(projector.m_AspectRatio, 1e-8f) << c.what;
        EXPECT_EQ(projector.m_OrthographicSize, 1e-8f) << c.what;
        // The purpose of the repairs: with a zero depth, aspect, size or angle left in, the
        // projection would divide by zero and put infinities or NaN into the matrix.
        const Matrix4x4f projection = projector.CalculateProjectionMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(projection.m_Data[i])) << c.what << " element " << i;
    }
}

TEST_F(ProjectorTest, AnEnabledProjectorIsACameraRenderableUntilDisabled)
{
    Projector& projector = MakeProjector();
    EXPECT_EQ(ListedQueue(&projector), Projector::kDefaultQueue) << "no material: after the opaque geometry";
    projector.SetEnabled(false);
    EXPECT_EQ(ListedQueue(&projector), -1);
}

// ---- With materials, and on Mesa ----

namespace
{
// The projector draws the same geometry a second time, at equal depth, so the test has to be
// LEqual. Depth writes stay off because the surface is already in the depth buffer.
const char* const kProjectedState = "ZTest LEqual ZWrite Off Cull Off";

// Paints (u, v, 1) where the projector's texture coordinates fall inside its frustum.
std::string ProjectedCoordinatesShader(const std::string& name, const std::string& tags)
{
    // The vertex goes through _Projector in object space, and the division by w waits until the
    // fragment program, so that interpolation stays correct in perspective. Fragments outside 0 to
    // 1 are discarded and keep the colour below. The constant blue of 1 tells a painted pixel from
    // the plain red quad.
    return "Shader \"" + name + "\" { SubShader { " + tags + "\nPass { " + kProjectedState + "\n" +
           LoopTesting::ProgramText(
               "in highp vec4 _glesVertex;\nout highp vec4 v_Projected;\n"
               "void main() { v_Projected = _Projector * _glesVertex; gl_Position = glstate_matrix_mvp * "
               "_glesVertex; }",
               "in highp vec4 v_Projected;\n"
               "void main() { highp vec2 uv = v_Projected.xy / v_Projected.w;\n"
               "if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) discard;\n"
               "fragColor = vec4(uv, 1.0, 1.0); }",
               "uniform highp mat4 _Projector;", "Bind \"vertex\" Vertex") +
           "} } }";
}
} // namespace

// Offers two ways to look at a projector: a whole frame whose pixels are read back, or
// DrawProjectorOnly, where the journal lists which renderer and material slot were drawn.
class ProjectorPixels : public RenderablePixelTest
{
protected:
    // Orthographic, half a unit high and wide, at (-0.5, 0, 0) looking along +z: it covers the
    // left half of the camera's view, from y -0.5 to 0.5.
    Projector& MakeLeftHalfProjector(Orvane::Material* material)
    {
        Projector& projector = MakeProjector();
        projector.GetGameObject().GetComponentTransform().SetPosition(Vector3f(-0.5f, 0, 0));
        projector.m_Orthographic = true;
        // The size is half the height, so 0.5 reaches from y -0.5 to 0.5; with the centre at x
        // -0.5, the projector spans x from -1 to 0.
        projector.m_OrthographicSize = 0.5f;
        projector.SetMaterial(material);
        // The queue is read from the material when the projector is enabled, so one that is
        // already enabled must be switched off and on to be listed under the new queue.
        projector.SetEnabled(false);
        projector.SetEnabled(true);
        return projector;
    }
    // The projector's draw alone, for hand-made visible nodes.
    void DrawProjectorOnly(Camera& camera, Projector& projector, std::vector<LoopTesting::QuadRenderer*> renderers,
                           bool replacement = false)
    {
        // The nodes are made by hand, without the camera's culling, so whatever is missing from
        // the journal was left out by the projector itself.
        CullResults results;
        for (LoopTesting::QuadRenderer* r : renderers)
            results.nodes.push_back(LoopTesting::MakeVisibleNode(*r));
        if (replacement)
            results.shaderReplaceData.replacementShader =
                &MakeShader(LoopTesting::UnlitColorShader("T/Replacement", "", kProjectedState));
        // The camera must be current while the projector draws. It is cleared again at the end so
        // that the render manager does not keep pointing at it between draws.
        GetRenderManager().SetCurrentCamera(&camera);
        camera.SetupRender(GetDefaultPassContext(), 0);
        // Cleared after the camera set-up and right before the draw, so the journal holds the
        // projector's draws and nothing from an earlier call.
        LoopTesting::Journal().clear();
        projector.RenderRenderable(results, GetDefaultPassContext());
        GetRenderManager().SetCurrentCamera(nullptr);
    }
};

TEST_F(ProjectorPixels, TheQueueIsTheMaterialsWith2000MovedAfterTheOpaqueGeometry)
{
    struct Case
    {
        int materialQueue, listed;
    };
    // Of these queues only 2000 is moved, to 2501, just past the opaque range; 2450 and 1000 are
    // kept although they also lie below 2501.
    const Case cases[] = {{2000, 2501}, {3000, 3000}, {2450, 2450}, {1000, 1000}};
    Orvane::Material& material = MakeMaterial(ProjectedCoordinatesShader("T/Projected", ""));
    Projector& projector = MakeProjector();
    int previous = ListedQueue(&projector);
    for (const Case& c : cases)
    {
        material.SetCustomRenderQueue(c.materialQueue);
        projector.SetMaterial(&material);
        // In the first round the projector is still under the default queue while its material
        // already asks for 2000; after the enable it is under 2501, which is what the second round
        // then expects to see until its own enable gives 3000.
        EXPECT_EQ(ListedQueue(&projector), previous) << "a new queue waits for the next enable";
        previous = c.listed;
        projector.SetEnabled(false);
        projector.SetEnabled(true);
        EXPECT_EQ(ListedQueue(&projector), c.listed) << "material queue " << c.materialQueue;
    }
    int entries = 0;
    // Counts every entry, since ListedQueue would not notice a second one left over from the
    // repeated enabling.
    for (const auto& entry : GetRenderManager().GetRenderables())
        entries += entry.second == &projector ? 1 : 0;
    EXPECT_EQ(entries, 1) << "listed once, whatever the enables";
}

TEST_F(ProjectorPixels, AProjectorPaintsItsTextureCoordinatesOverTheVisibleRenderersInItsFrustum)
{
    MakeCamera();
    // Writes depth, which the projection is then tested against.
    Orvane::Material& red = MakeMaterial(LoopTesting::UnlitColorShader("T/Red", "", "ZTest LEqual ZWrite On Cull Off"),
                                         ColorRGBAf(1, 0, 0, 1));
    AddQuad("quad", {&red}, 5, ColorRGBAf(1, 0, 0, 1));
    Orvane::Material& projected = MakeMaterial(ProjectedCoordinatesShader("T/Projected", ""));
    // Has to come before MakeLeftHalfProjector, which enables the projector and so fixes its
    // queue. At 3000 it is drawn after the red quad it paints over.
    projected.SetCustomRenderQueue(3000);
    MakeLeftHalfProjector(&projected);

    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // Pixel (x, y) sees world (-1 + (x + 0.5) / 32, ...); u = world x + 1, v = world y + 0.5.
    struct Probe
    {
        int x, y;
        bool projected;
    };
    // The last three points each miss the frustum on one side: x = 48 gives u = 1.52, y = 60 gives
    // v = 1.39 and y = 4 gives v = -0.36.
    for (const Probe& p :
         {Probe{8, 32, true}, Probe{24, 20, true}, Probe{48, 32, false}, Probe{8, 60, false}, Probe{8, 4, false}})
    {
        const Pixel got = At(pixels, p.x, p.y);
        if (!p.projected)
        {
            EXPECT_EQ(got, (Pixel{255, 0, 0, 255})) << p.x << "," << p.y << " is outside the frustum";
            continue;
        }
        // For pixel (8, 32), u is 8.5 / 32 = 0.266 and v is -0.5 + 32.5 / 32 = 0.516, so the
        // expected colour is (68, 131, 255, 255).
        const float u = (p.x + 0.5f) / 32.0f, v = -0.5f + (p.y + 0.5f) / 32.0f;
        const Pixel expected{static_cast<uint8_t>(std::lround(u * 255)), static_cast<uint8_t>(std::lround(v * 255)),
                             255, 255};
        EXPECT_TRUE(Near(got, expected, 3)) << p.x << "," << p.y << ": " << Text(got) << " for " << Text(expected);
    }
    EXPECT_EQ(gpu.DrainGLErrors(), 0u);
}

TEST_F(ProjectorPixels, IgnoredLayersMaskedProjectorsReplacementsAndIgnoringShadersGetNoProjection)
{
    Camera& camera = MakeCamera();
    Orvane::Material& plain = MakeMaterial(LoopTesting::UnlitColorShader("T/Plain", "", kProjectedState));
    Orvane::Material& ignoring = MakeMaterial(
        LoopTesting::UnlitColorShader("T/Ignoring", "Tags { \"IgnoreProjector\"=\"True\" }", kProjectedState));
    LoopTesting::QuadRenderer two("two");
    // Three slots on one renderer show that the choice is made per sub-mesh: slot 1 is skipped for
    // its tag, while slot 2 is still drawn although its material is null.
    two.materials = {&plain, &ignoring, nullptr};
    two.SetQuad(-1, -1, 0, 0, 5, ColorRGBAf(1, 1, 1, 1));
    LoopTesting::QuadRenderer onFour("four");
    onFour.materials = {&plain};
    onFour.layer = 4;
    onFour.SetQuad(-1, -1, 0, 0, 5, ColorRGBAf(1, 1, 1, 1));
    LoopTesting::QuadRenderer outside("outside");
    outside.materials = {&plain};
    // Covers x and y from 0.5 to 1, to the right of the projector's span, which ends at x = 0.
    outside.SetQuad(0.5f, 0.5f, 1, 1, 5, ColorRGBAf(1, 1, 1, 1));

    Orvane::Material& projected = MakeMaterial(ProjectedCoordinatesShader("T/Projected", ""));
    Projector& projector = MakeLeftHalfProjector(&projected);
    // One bit per layer: bit 4 matches the layer of the renderer named four.
    projector.m_IgnoreLayers = 1u << 4;
    DrawProjectorOnly(camera, projector, {&two, &onFour, &outside});
    EXPECT_EQ(LoopTesting::Journal(), (Strings{"draw two 0", "draw two 2"}))
        << "the ignoring slot, the ignored layer and the renderer outside the frustum are left out";

    DrawProjectorOnly(camera, projector, {&two}, true);
    EXPECT_TRUE(LoopTesting::Journal().empty()) << "a replacement shader";

    projector.GetGameObject().SetLayer(6);
    // Every layer but 6, the one the projector's own object has just moved to.
    camera.SetCullingMask(~(1 << 6));
    DrawProjectorOnly(camera, projector, {&two});
    EXPECT_TRUE(LoopTesting::Journal().empty()) << "the camera does not see the projector's layer";

    // The mask must be opened again first; otherwise the hidden layer alone would keep the journal
    // empty and the null material would go untested.
    camera.SetCullingMask(-1);
    projector.SetMaterial(nullptr);
    DrawProjectorOnly(camera, projector, {&two});
    EXPECT_TRUE(LoopTesting::Journal().empty()) << "no material";
}

// ---- Stored forms ----

TEST_F(ProjectorTest, HalosProjectorsAndGUITexturesStoreTheirFieldsInTheirOwnOrderAfterTheBehaviours)
{
    struct Case
    {
        ClassIDType classID;
        int version;
        Strings fields;
    };
    // Each entry holds a field's name and type in stored order, so a field that is renamed, moved
    // or retyped fails here. Version is the one on the root of the type tree.
    const Case cases[] = {
        {Halo::kClassID, 1, {"m_Color ColorRGBA", "m_Size float"}},
        {Projector::kClassID,
         2,
         {"m_NearClipPlane float", "m_FarClipPlane float", "m_FieldOfView float", "m_AspectRatio float",
          "m_Orthographic bool", "m_OrthographicSize float", "m_Material PPtr<Material>", "m_IgnoreLayers BitField"}},
        {GUITexture::kClassID,
         1,
         {"m_Texture PPtr<Texture>", "m_Color ColorRGBA", "m_PixelInset Rectf", "m_LeftBorder int", "m_RightBorder int",
          "m_TopBorder int", "m_BottomBorder int"}},
    };
    for (const Case& c : cases)
    {
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kCreateObjectDefault);
        // The object's own transfer function is run with a proxy that records names and types into
        // the tree, so the list comes from the code that does the storing.
        TypeTree tree;
        ProxyTransfer proxy(tree, 0, object, 0);
        object->VirtualRedirectTransfer(proxy);
        EXPECT_EQ(tree.GetNode(0).m_Version, c.version) << Object::ClassIDToString(c.classID);
        Strings fields;
        // Walks the direct children of the root only; the parts of a colour or a rectangle are not
        // listed.
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            fields.push_back(std::string(child.Name()) + " " + child.Type());
        // The component's and the behaviour's fields come first.
        ASSERT_EQ(fields.size(), c.fields.size() + 2) << Object::ClassIDToString(c.classID);
        // Compares the tail of the list. The size check before it keeps the start in range: a Halo
        // has four fields, and the last two are compared.
        EXPECT_EQ(Strings(fields.end() - static_cast<long>(c.fields.size()), fields.end()), c.fields)
            << Object::ClassIDToString(c.classID);
        // The test made the object itself, so it also destroys it, once per class.
        DestroySingleObject(object);
    }
}
