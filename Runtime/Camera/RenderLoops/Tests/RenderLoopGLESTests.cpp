// The render loop driver and the forward loop: which objects reach which list, which passes a
// subshader draws with which lights, how passes are ordered; and on Mesa, what a camera's
// render leaves in the pixels (depth, blending order, culled objects).
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace RenderLoopGLESTests
{
namespace
{
using LoopTesting::Journal;
using LoopTesting::QuadRenderer;
using Pixel = RealGfxDeviceGLES::Pixel;
using Strings = std::vector<std::string>;
constexpr int kSize = RealGfxDeviceGLES::kSize;

// Both states turn face culling off, so a quad's winding doesn't matter. The opaque one writes
// depth; the blended one only tests it, so a transparent quad never hides another and the result
// depends on the draw order.
const char* const kOpaqueState = "ZTest LEqual ZWrite On Cull Off";
const char* const kBlendState = "ZTest LEqual ZWrite Off Cull Off Blend SrcAlpha OneMinusSrcAlpha";

// The unlit colour shader's programs, for passes of other light modes.
std::string UnlitProgram()
{
    // Cuts the two Program blocks out of the complete shader text. The end is the last run of
    // three closing braces, those of pass, subshader and shader, so the piece can be placed in a
    // pass with other tags.
    const std::string unlit = LoopTesting::UnlitColorShader("x", "", "");
    const size_t begin = unlit.find("Program \"vp\"");
    const size_t end = unlit.rfind("} } }");
    return unlit.substr(begin, end - begin);
}

// Journals a camera renderable's draws.
class JournalRenderable : public Renderable
{
public:
    // Writes to the same journal as the quads, so one comparison shows where it was called among
    // their draws.
    explicit JournalRenderable(std::string n) : name(std::move(n)) {}
    void RenderRenderable(const CullResults&, ShaderPassContext&) override
    {
        Journal().push_back("renderable " + name);
    }
    std::string name;
};

// Sets up a real OpenGL ES device, a screen of kSize by kSize and an empty renderer scene. Tests
// either build the lists from hand-made nodes (BuildLists, then DrawOpaque) or register quads with
// the scene and render through the cameras (RenderAndRead).
class RenderLoopGLES : public ShaderTesting::ShaderTest
{
protected:
    // Set in the constructor so that it is in place before ShaderTest::SetUp runs.
    RenderLoopGLES() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        ShaderTest::SetUp();
        // The scene and the journal are global, so whatever an earlier test left in them is
        // removed first.
        Orvane::DestroyRendererSceneForTests();
        Journal().clear();
        // Skipping returns from SetUp at this point, yet gtest still calls TearDown. TearDown
        // therefore has to cope with a missing device.
        if (!gpu.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        RenderTextureMap::Initialize();
        screen.width = kSize;
        screen.height = kSize;
        SetScreenManager(&screen);
    }
    void TearDown() override
    {
        for (Renderable* r : renderables)
            GetRenderManager().RemoveCameraRenderable(r);
        // There is no device if SetUp skipped the test. Otherwise the screen becomes the active
        // target again before things are taken down.
        if (gpu.device)
            RenderTexture::SetActive(nullptr, 0, -1, 0);
        // The quads go while the device still runs, as their destructor deletes the vertex buffer
        // only if there is a device; gpu.Stop comes later.
        RemoveAllQuads();
        SetScreenManager(nullptr);
        Orvane::DestroyRendererSceneForTests();
        ShaderTest::TearDown();
        gpu.Stop();
        RenderTextureMap::Cleanup();
        Journal().clear();
    }

    // Last first: the scene moves its last node into a removed one's place.
    void RemoveAllQuads()
    {
        // With nodes 0, 1 and 2, removing 0 first would move node 2 into its place and leave
        // handle 2 pointing past the end. From the back, no node that still has a handle is moved.
        for (auto it = handles.rbegin(); it != handles.rend(); ++it)
            Orvane::GetRendererScene().RemoveRenderer(*it);
        handles.clear();
        // Comes after the removal, because the scene refers to the quads by plain pointer.
        quads.clear();
    }
    // An orthographic camera at the origin looking along +z, its view 2 units high.
    Camera& MakeCamera()
    {
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
        Camera& camera = *static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetOrthographic(true);
        // Half the height of the view. A quad with AddQuad's default corners, -1 to 1, therefore
        // fills the square screen.
        camera.SetOrthographicSize(1.0f);
        camera.SetNear(0.1f);
        camera.SetFar(100.0f);
        return camera;
    }
    Orvane::Material& MakeMaterial(const std::string& text, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
    {
        Shader& shader = MakeShader(text);
        Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 0);
        // The unlit shader multiplies nothing and outputs this colour as it is, so tests can
        // compare pixels with it directly.
        material->SetColor(Prismel::FastPropertyName("_Color"), color);
        return *material;
    }
    // A quad registered with the renderer scene (drawn by culling cameras) or not.
    QuadRenderer& AddQuad(const char* name, Orvane::Material* material, float z, const ColorRGBAf& color, bool inScene,
                          float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1)
    {
        // The fixture owns the quad, and owning it by pointer keeps the returned reference valid
        // when more are added.
        quads.push_back(std::make_unique<QuadRenderer>(name));
        QuadRenderer& quad = *quads.back();
        // A null material still takes up a slot, which is how a test gets an object with an empty
        // material.
        quad.materials.push_back(material);
        quad.SetQuad(x0, y0, x1, y1, z, color);
        if (inScene)
            handles.push_back(Orvane::GetRendererScene().AddRenderer(&quad));
        return quad;
    }
    std::vector<Pixel> RenderAndRead()
    {
        GetRenderManager().RenderCameras(0);
        // Makes the screen the active target again, so that the read doesn't come from a texture a
        // camera left behind.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return gpu.Read();
    }
    static Pixel At(const std::vector<Pixel>& pixels, int x, int y)
    {
        // An empty read gives a zero pixel instead of an access out of range. Rows are kSize long:
        // (1, 2) is element 2 * kSize + 1.
        return pixels.empty() ? Pixel{} : pixels[static_cast<size_t>(y) * kSize + x];
    }
    // Compares channel by channel and allows a small difference, for results that depend on how
    // blending rounds.
    static bool Near(const Pixel& a, const Pixel& b, int tolerance = 2)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs(int(a[i]) - int(b[i])) > tolerance)
                return false;
        return true;
    }
    static std::string Text(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }

    // Runs the driver's first step over hand-made visible nodes.
    void BuildLists(Camera& camera, CullResults& results, std::vector<QuadRenderer*> renderers)
    {
        for (QuadRenderer* r : renderers)
            results.nodes.push_back(LoopTesting::MakeVisibleNode(*r));
        // The loop is created by the first call and used again by later ones, so a test that calls
        // this more than once has to stay with the same camera.
        if (!ownLoop)
            ownLoop.reset(CreateRenderLoop(camera));
        loop = ownLoop.get();
        // The loop keeps a plain pointer to the caller's results. Tests whose results go out of
        // scope before the loop does set it back to null.
        loop->cullResults = &results;
        // The frame is prepared before the lists are built, and is told whether a replacement
        // shader is in use; InitShaderReplaceData must have run on the results by then.
        loop->PrepareFrame(false, results.shaderReplaceData.replacementShader != nullptr);
        BuildRenderObjectLists(*loop, results);
    }
    // Draws the loop's opaque list forward, as the driver does.
    void DrawOpaque(CullResults& results, RenderLoopStats* stats = nullptr)
    {
        loop->queueStart = 0;
        // One past 2500, the last queue that goes to the opaque list.
        loop->queueEnd = 2501;
        DoForwardShaderRenderLoop(*loop, loop->opaqueObjects, true, false, results.activeLights, false, 0, stats);
    }

    RealGfxDeviceGLES gpu;
    RecordingScreenManager screen;
    std::vector<std::unique_ptr<QuadRenderer>> quads;
    std::vector<int> handles;
    std::vector<Renderable*> renderables;
    struct LoopDeleter
    {
        // The loop comes from CreateRenderLoop and has to go back through its counterpart, not
        // through delete.
        void operator()(RenderLoop* l) const { DeleteRenderLoop(l); }
    };
    std::unique_ptr<RenderLoop, LoopDeleter> ownLoop;
    // The loop the current test works on; set by BuildLists, so DrawOpaque can't be called before
    // it.
    RenderLoop* loop = nullptr;
};

// ---- The driver's lists ----

TEST_F(RenderLoopGLES, ShadowsOnlyRenderersReachNoListAndQueuesSplitAt2500)
{
    Camera& camera = MakeCamera();
    Orvane::Material& opaque = MakeMaterial(LoopTesting::UnlitColorShader("T/A", "", kOpaqueState));
    Orvane::Material& edge = MakeMaterial(LoopTesting::UnlitColorShader("T/B", "", kOpaqueState));
    // 2500 and 2501 are the two sides of the boundary: the first has to land in the opaque list,
    // the second in the transparent one.
    edge.SetCustomRenderQueue(2500);
    Orvane::Material& above = MakeMaterial(LoopTesting::UnlitColorShader("T/C", "", kOpaqueState));
    above.SetCustomRenderQueue(2501);
    QuadRenderer& a = AddQuad("a", &opaque, 5, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& b = AddQuad("b", &edge, 5, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& c = AddQuad("c", &above, 5, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& shadowsOnly = AddQuad("s", &opaque, 5, ColorRGBAf(1, 0, 0, 1), false);
    shadowsOnly.SetShadowCastingMode(kShadowCastingShadowsOnly);
    QuadRenderer& empty = AddQuad("e", nullptr, 5, ColorRGBAf(1, 0, 0, 1), false);
    CullResults results;
    BuildLists(camera, results, {&a, &b, &c, &shadowsOnly, &empty});
    // Five quads go in: a, b and the one without a material are opaque, c is transparent, and the
    // shadows-only one appears in neither list.
    ASSERT_EQ(loop->opaqueObjects.size(), 3u);
    ASSERT_EQ(loop->transparentObjects.size(), 1u);
    EXPECT_EQ(loop->opaqueObjects[0].material, &opaque);
    EXPECT_EQ(loop->opaqueObjects[1].renderQueue, 2500);
    EXPECT_EQ(loop->transparentObjects[0].renderQueue, 2501);
    EXPECT_EQ(loop->opaqueObjects[2].material, Orvane::Material::GetDefault()) << "an empty slot";
    for (const RenderObjectData& o : loop->opaqueObjects)
    {
        EXPECT_NE(o.node->renderer, &shadowsOnly);
        // Without a replacement shader, building the lists leaves the choice of subshader open.
        EXPECT_EQ(o.GetSubShaderIndex(), kSubShaderIndexUnset);
    }
    // A positive distance would mean the camera's transform was not read.
    EXPECT_LT(loop->opaqueObjects[0].distance, 0.0f) << "orthographic but sort mode 1 uses squared distances";
}

TEST_F(RenderLoopGLES, ReplacementTagsChooseTheSubshaderOrDropTheObject)
{
    Camera& camera = MakeCamera();
    // Subshader 0 answers to RenderType Opaque and subshader 1 to Cutout; the cases below expect
    // these indices.
    Shader& replacement =
        MakeShader("Shader \"T/Replace\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { " + UnlitProgram() +
                   "} } SubShader { Tags { \"RenderType\"=\"Cutout\" } Pass { " + UnlitProgram() + "} } }");
    Orvane::Material& tagged =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Tagged", "Tags { \"RenderType\"=\"Cutout\" }", kOpaqueState));
    Orvane::Material& other =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Other", "Tags { \"RenderType\"=\"Fur\" }", kOpaqueState));
    Orvane::Material& untagged = MakeMaterial(LoopTesting::UnlitColorShader("T/Untagged", "", kOpaqueState));
    Orvane::Material& overridden = MakeMaterial(LoopTesting::UnlitColorShader("T/Over", "", kOpaqueState));
    // The shader itself has no RenderType tag, so this object can be matched only through the
    // material's override.
    overridden.SetOverrideTag("RenderType", "Opaque");
    QuadRenderer& a = AddQuad("tagged", &tagged, 5, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& b = AddQuad("other", &other, 5, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& c = AddQuad("untagged", &untagged, 5, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& d = AddQuad("overridden", &overridden, 5, ColorRGBAf(1, 0, 0, 1), false);

    struct Case
    {
        const char* tag;
        Strings kept;
        std::vector<int> subShaders;
    };
    // By RenderType, the Cutout object gets subshader 1 and the overridden one subshader 0. Fur
    // matches no subshader and the untagged object has nothing to compare, so both are dropped. A
    // tag that no object carries drops all four.
    const Case cases[] = {
        {"RenderType", {"tagged", "overridden"}, {1, 0}},
        {"", {"tagged", "other", "untagged", "overridden"}, {0, 0, 0, 0}}, // no tag: the first subshader
        {"NoSuchTag", {}, {}},
    };
    for (const Case& c2 : cases)
    {
        CullResults results;
        InitShaderReplaceData(&replacement, c2.tag, results.shaderReplaceData);
        // A negative tag ID stands for "no tag given". It is different from a tag that nothing
        // matches, which has an ID and drops objects.
        EXPECT_EQ(results.shaderReplaceData.replacementTagID < 0, std::string(c2.tag).empty()) << c2.tag;
        BuildLists(camera, results, {&a, &b, &c, &d});
        Strings kept;
        std::vector<int> subShaders;
        for (const RenderObjectData& o : loop->opaqueObjects)
        {
            kept.push_back(static_cast<QuadRenderer*>(o.node->renderer)->name);
            subShaders.push_back(o.GetSubShaderIndex());
            EXPECT_EQ(o.shader, &replacement);
        }
        EXPECT_EQ(kept, c2.kept) << "tag '" << c2.tag << "'";
        EXPECT_EQ(subShaders, c2.subShaders) << "tag '" << c2.tag << "'";
        // The results die with this iteration while the loop lives on, so its pointer to them is
        // cleared.
        loop->cullResults = nullptr;
    }
}

TEST_F(RenderLoopGLES, ASubshaderIndexIsFoundForEveryValidShaderWithoutReplacement)
{
    for (const std::string& text :
         {"Shader \"T/One\" { SubShader { Pass { " + UnlitProgram() + "} } }",
          "Shader \"T/Two\" { SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { " + UnlitProgram() + "} } }"})
    {
        Shader& shader = MakeShader(text);
        // Without a replacement shader the last two arguments must not keep an index from being
        // found, so a pair of negative values and a pair of arbitrary ones are tried.
        EXPECT_GE(CalculateSubShaderIndexToUse(&shader, nullptr, -1, -1), 0) << text;
        EXPECT_GE(CalculateSubShaderIndexToUse(&shader, nullptr, 7, 3), 0) << text;
    }
}

// ---- Passes and lights ----

const char* const kLitPasses = R"(
Pass { Tags { "LightMode"="ForwardBase" } %STATE%
%PROGRAM% }
Pass { Tags { "LightMode"="ForwardAdd" } %STATE%
%PROGRAM% } )";

std::string LitShader(const std::string& name, const std::string& extraSubShader)
{
    // The unlit colour program in a ForwardBase and a ForwardAdd pass.
    const std::string program = UnlitProgram();
    // Fills the placeholders in a copy of the template. Each loop runs until its marker is gone
    // and ends because the inserted text doesn't contain the marker; 9 and 7 are the markers'
    // lengths.
    std::string passes = kLitPasses;
    for (size_t at; (at = passes.find("%PROGRAM%")) != std::string::npos;)
        passes.replace(at, 9, program);
    for (size_t at; (at = passes.find("%STATE%")) != std::string::npos;)
        passes.replace(at, 7, kOpaqueState);
    // The lit passes form subshader 0. An extra subshader, if given, follows as subshader 1.
    return "Shader \"" + name + "\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { " + passes +
           "} " + extraSubShader + " }";
}

// Three forced per-pixel lights; the object's culled lights are the first `count`.
void GiveLights(CullResults& results, int count)
{
    // There are three active lights whatever the count, so a loop that used them all and not the
    // object's own list would draw too often.
    results.activeLights.lights.resize_initialized(3);
    for (ActiveLight& light : results.activeLights.lights)
    {
        light.renderMode = 1;
        // Point lights over the whole screen: additional passes, never the base pass's main light.
        light.light = ORVANE_NEW(SharedLightData, kMemDefault)(); // the results' reference
        light.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    }
    results.perObjectLightOffsets.clear();
    // Two offsets mark out the lights of a single object: with a count of 2 they are 0 and 2,
    // covering entries 0 and 1, and with 0 the range is empty. The results therefore suit exactly
    // one visible node.
    results.perObjectLightOffsets.push_back(0);
    results.perObjectLightOffsets.push_back(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        results.perObjectLights.push_back(CulledLight{static_cast<uint32_t>(i), 1.0f});
}

TEST_F(RenderLoopGLES, AnAdditionalLightPassIsDrawnOncePerPixelLightAndNeverBatched)
{
    Camera& camera = MakeCamera();
    Orvane::Material& lit = MakeMaterial(LitShader("T/Lit", ""));
    for (int lights : {0, 2})
    {
        Journal().clear();
        QuadRenderer& a = AddQuad("a", &lit, 5, ColorRGBAf(1, 0, 0, 1), false);
        // Batching is allowed on the renderer, so the zero multiple draws expected below can't be
        // put down to the quad refusing it.
        a.batching = true;
        CullResults results;
        GiveLights(results, lights);
        BuildLists(camera, results, {&a});
        RenderLoopStats stats;
        DrawOpaque(results, &stats);
        // One base pass plus one additional pass for each light: one draw without lights, three
        // with two. The passes share the same journal text, so the number of lines is what counts.
        Strings expected(static_cast<size_t>(1 + lights), "draw a 0");
        EXPECT_EQ(Journal(), expected) << lights << " lights";
        EXPECT_EQ(stats.multipleDraws, 0);
        loop->cullResults = nullptr;
    }
}

TEST_F(RenderLoopGLES, AVertexLitCameraGivesNoObjectPerPixelLights)
{
    Camera& camera = MakeCamera();
    const std::string vertexSubShader = "SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" } " +
                                        std::string(kOpaqueState) + "\n" + UnlitProgram() + "} }";
    Orvane::Material& lit = MakeMaterial(LitShader("T/LitV", vertexSubShader));
    QuadRenderer& a = AddQuad("a", &lit, 5, ColorRGBAf(1, 0, 0, 1), false);
    CullResults results;
    // Has to be set before the lists are built and drawn. The object gets two per-pixel lights all
    // the same, so drawing it just once shows that this path leaves them aside.
    results.sceneCullParameters.renderingPath = kRenderPathVertex;
    GiveLights(results, 2);
    BuildLists(camera, results, {&a});
    DrawOpaque(results);
    ASSERT_EQ(loop->opaqueObjects.size(), 1u);
    // Read after drawing, since building the lists without a replacement shader leaves the index
    // unset.
    EXPECT_EQ(loop->opaqueObjects[0].GetSubShaderIndex(), 1) << "the vertex-lit subshader";
    EXPECT_EQ(Journal(), Strings{"draw a 0"}) << "the vertex pass alone, no additional-light draws";
    loop->cullResults = nullptr;
}

TEST_F(RenderLoopGLES, AShaderWithNeitherForwardNorVertexLitSubshaderDrawsNothing)
{
    Camera& camera = MakeCamera();
    // The only pass is a shadow caster, which the forward loop has no use for, and there is no
    // vertex-lit subshader to fall back on.
    Orvane::Material& casterOnly = MakeMaterial(
        "Shader \"T/Caster\" { SubShader { Pass { Tags { \"LightMode\"=\"ShadowCaster\" } " + UnlitProgram() + "} } }");
    QuadRenderer& a = AddQuad("a", &casterOnly, 5, ColorRGBAf(1, 0, 0, 1), false);
    CullResults results;
    BuildLists(camera, results, {&a});
    RenderLoopStats stats;
    DrawOpaque(results, &stats);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(stats.singleDraws, 0);
    loop->cullResults = nullptr;
}

TEST_F(RenderLoopGLES, OpaqueSortModeTwoSortsByStateBeforeDistance)
{
    Camera& camera = MakeCamera();
    camera.SetOrthographic(false);
    Orvane::Material& first = MakeMaterial(LoopTesting::UnlitColorShader("T/S", "", kOpaqueState));
    // Made from the same shader, so the materials' instance IDs are what separates the two objects
    // by state.
    Orvane::Material& second = *Orvane::Material::CreateMaterial(*first.GetShader(), 0);
    // The far object has the material that sorts first by instance ID.
    Orvane::Material& lowID = first.GetInstanceID() < second.GetInstanceID() ? first : second;
    Orvane::Material& highID = &lowID == &first ? second : first;
    QuadRenderer& nearObject = AddQuad("near", &highID, 2, ColorRGBAf(1, 0, 0, 1), false);
    QuadRenderer& farObject = AddQuad("far", &lowID, 60, ColorRGBAf(1, 0, 0, 1), false);
    for (int mode : {0, 1, 2})
    {
        Journal().clear();
        camera.SetOpaqueSortMode(mode);
        CullResults results;
        // The far quad is submitted first. In modes 0 and 1 the near one must still be drawn
        // first, so that result can't come from the submission order.
        BuildLists(camera, results, {&farObject, &nearObject});
        DrawOpaque(results);
        // In mode 2 the material decides before the distance does, and the far quad has the one
        // with the lower ID.
        const Strings expected =
            mode == 2 ? Strings{"draw far 0", "draw near 0"} : Strings{"draw near 0", "draw far 0"};
        EXPECT_EQ(Journal(), expected) << "mode " << mode;
        loop->cullResults = nullptr;
    }
}

TEST_F(RenderLoopGLES, CameraRenderablesAreDrawnBetweenTheObjectsOfTheirQueues)
{
    MakeCamera();
    JournalRenderable at2450("2450"), at3000("3000");
    // One falls between two object queues, the other shares queue 3000 with a quad. The expected
    // journal has the renderable ahead of the quad where the queues are equal.
    GetRenderManager().AddCameraRenderable(&at2450, 2450);
    GetRenderManager().AddCameraRenderable(&at3000, 3000);
    renderables = {&at2450, &at3000};
    // 2000 and 2500 belong to the opaque list and 3000 to the transparent one, so the renderables
    // are tested in both parts of the frame.
    const int queues[] = {2000, 2500, 3000};
    for (int queue : queues)
    {
        Orvane::Material& m =
            MakeMaterial(LoopTesting::UnlitColorShader("T/Q" + std::to_string(queue), "", kOpaqueState));
        m.SetCustomRenderQueue(queue);
        AddQuad(("q" + std::to_string(queue)).c_str(), &m, 5, ColorRGBAf(1, 0, 0, 1), true);
    }
    RenderAndRead();
    EXPECT_EQ(Journal(),
              (Strings{"draw q2000 0", "renderable 2450", "draw q2500 0", "renderable 3000", "draw q3000 0"}));
}

// ---- Pixels ----

TEST_F(RenderLoopGLES, TheNearerOfTwoQuadsWinsInBothSubmissionOrders)
{
    MakeCamera();
    Orvane::Material& red =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Red", "", kOpaqueState), ColorRGBAf(1, 0, 0, 1));
    Orvane::Material& green =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Green", "", kOpaqueState), ColorRGBAf(0, 1, 0, 1));
    for (bool nearFirst : {true, false})
    {
        // The materials are kept and just the quads are replaced, so the two rounds differ in
        // nothing but the order of registration.
        RemoveAllQuads();
        if (nearFirst)
        {
            // The colour passed here ends up in the vertices, which the unlit shader doesn't read;
            // the pixels show the material's green and red.
            AddQuad("near", &green, 3, ColorRGBAf(), true);
            AddQuad("far", &red, 9, ColorRGBAf(), true);
        }
        else
        {
            AddQuad("far", &red, 9, ColorRGBAf(), true);
            AddQuad("near", &green, 3, ColorRGBAf(), true);
        }
        const std::vector<Pixel> pixels = RenderAndRead();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), (Pixel{0, 255, 0, 255}))
            << (nearFirst ? "near first" : "far first");
        // A second pixel near a corner shows that the near quad covers the view there too, not
        // just in the middle.
        EXPECT_EQ(At(pixels, 1, kSize - 2), (Pixel{0, 255, 0, 255}));
    }
}

TEST_F(RenderLoopGLES, ThreeHalfTransparentQuadsBlendBackToFront)
{
    MakeCamera();
    const std::string tags = "Tags { \"Queue\"=\"Transparent\" }";
    Orvane::Material& blend = MakeMaterial(LoopTesting::VertexColorShader("T/Blend", tags, kBlendState));
    // Registered near to far, so submission order alone would blend them the wrong way round.
    AddQuad("blue", &blend, 3, ColorRGBAf(0, 0, 1, 0.5f), true);
    AddQuad("green", &blend, 6, ColorRGBAf(0, 1, 0, 0.5f), true);
    AddQuad("red", &blend, 9, ColorRGBAf(1, 0, 0, 0.5f), true);
    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    // Red over black, then green, then blue: (0.125, 0.25, 0.5).
    const Pixel centre = At(pixels, kSize / 2, kSize / 2);
    // Step by step: red gives 0.5; green leaves 0.25 red and 0.5 green; blue leaves 0.125, 0.25
    // and 0.5, which times 255 is about 32, 64 and 128. The alpha is compared with itself and so
    // is left out of the check.
    EXPECT_TRUE(Near(centre, Pixel{32, 64, 128, centre[3]})) << Text(centre);
    EXPECT_EQ(Journal(), (Strings{"draw red 0", "draw green 0", "draw blue 0"}));
}

TEST_F(RenderLoopGLES, AnObjectOutsideTheFrustumOrTheCullingMaskIsNeitherDrawnNorListed)
{
    Camera& camera = MakeCamera();
    // Every layer except 5, the one given to the masked quad below.
    camera.SetCullingMask(~(1 << 5));
    Orvane::Material& red =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Red", "", kOpaqueState), ColorRGBAf(1, 0, 0, 1));
    // Each of the three quads is left out for a reason of its own: this one is behind the camera,
    // the next starts at 10 where the view ends at 1, and the last is on the masked layer.
    QuadRenderer& behind = AddQuad("behind", &red, -5, ColorRGBAf(), true);
    QuadRenderer& aside = AddQuad("aside", &red, 5, ColorRGBAf(), true, 10, 10, 12, 12);
    // Added without registering it, because the layer has to be set before the scene takes the
    // renderer in; the handle is then stored by hand so that RemoveAllQuads finds it.
    QuadRenderer& masked = AddQuad("masked", &red, 5, ColorRGBAf(), false);
    masked.layer = 5;
    handles.push_back(Orvane::GetRendererScene().AddRenderer(&masked));
    const std::vector<Pixel> pixels = RenderAndRead();
    ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
    EXPECT_EQ(behind.draws + aside.draws + masked.draws, 0);
    // The camera's background colour, since nothing was drawn over it.
    EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), (Pixel{0, 0, 0, 255}));
    // Nor counted: the camera's loop submitted nothing, and one visible quad counts once.
    ASSERT_NE(camera.GetRenderLoop(), nullptr);
    EXPECT_EQ(camera.GetRenderLoop()->stats.singleDraws + camera.GetRenderLoop()->stats.multipleDraws, 0);
    // The control: the same material and camera with a quad in view must give one draw, one
    // counted submission and a red pixel.
    QuadRenderer& seen = AddQuad("seen", &red, 5, ColorRGBAf(), true);
    const std::vector<Pixel> after = RenderAndRead();
    EXPECT_EQ(seen.draws, 1);
    EXPECT_EQ(camera.GetRenderLoop()->stats.singleDraws + camera.GetRenderLoop()->stats.multipleDraws, 1);
    EXPECT_EQ(At(after, kSize / 2, kSize / 2), (Pixel{255, 0, 0, 255}));
}
TEST_F(RenderLoopGLES, ALODGroupSwitchesLevelsAsTheCameraMovesPastTheLimit)
{
    // Time moves only when the test advances it, so frames don't depend on how fast the test runs.
    ManualClock clock(20.0);
    InitializeLODGroupManager();
    Camera& camera = MakeCamera();
    camera.SetOrthographic(false);
    camera.SetFov(60.0f);
    Orvane::Material& red =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Red", "", kOpaqueState), ColorRGBAf(1, 0, 0, 1));
    Orvane::Material& green =
        MakeMaterial(LoopTesting::UnlitColorShader("T/Green", "", kOpaqueState), ColorRGBAf(0, 1, 0, 1));
    // Both quads lie in the same place, so the colour in the middle tells which level was drawn.
    AddQuad("fine", &red, 5, ColorRGBAf(), true);
    AddQuad("coarse", &green, 5, ColorRGBAf(), true);
    // Size 1 at the quads' centre: level 0 up to LOD distance 2, level 1 up to 10.
    LODGroupDescription group;
    group.lodCount = 2;
    group.screenRelativeHeights[0] = 0.5f;
    group.screenRelativeHeights[1] = 0.1f;
    const int index = GetLODGroupManager().AddLODGroup(group, nullptr, Vector3f(0, 0, 5), 1.0f);
    for (int k = 0; k < 2; ++k)
    {
        // Handle 0 is the fine quad and handle 1 the coarse one, in the order they were added.
        // Each joins the group with the bit of its own level: mask 1 for level 0, mask 2 for level
        // 1.
        SceneNode& node = Orvane::GetRendererScene().GetNode(handles[k]);
        node.lodGroupIndex = static_cast<uint32_t>(index);
        node.lodMask = 1u << k;
    }
    // The LOD distance is the distance times 2 tan 30 degrees.
    struct Case
    {
        float cameraZ;
        Pixel expected;
    } cases[] = {{4.0f, Pixel{255, 0, 0, 255}}, {2.0f, Pixel{0, 255, 0, 255}}, {3.5f, Pixel{255, 0, 0, 255}}};
    for (const Case& c : cases)
    {
        clock.Advance(0.1);
        camera.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 0, c.cameraZ));
        const std::vector<Pixel> pixels = RenderAndRead();
        ASSERT_EQ(pixels.size(), size_t(kSize * kSize));
        EXPECT_EQ(At(pixels, kSize / 2, kSize / 2), c.expected) << c.cameraZ;
    }
    // The quads' nodes still carry the index of the group, so they leave the scene before the LOD
    // manager goes; TearDown would be too late for that.
    RemoveAllQuads();
    CleanupLODGroupManager();
}
} // namespace
} // namespace RenderLoopGLESTests
