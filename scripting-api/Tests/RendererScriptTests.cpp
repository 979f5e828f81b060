// The script faces of the renderer family and of MeshFilter over their native components:
// material slots, shadow modes, per-renderer properties, line colours and refusals, the sprite
// renderer's sprite, the trail's fields, the mesh filter's copy and a destroyed component.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/LineRendererRef.h"
#include "scripting-api/Material.h"
#include "scripting-api/MaterialPropertyBlock.h"
#include "scripting-api/MeshRendererRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/SpriteRendererRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rendererscripttests
{
using OrvaneEngine::Color;
using OrvaneEngine::LineRendererRef;
using OrvaneEngine::Material;
using OrvaneEngine::MeshFilterRef;
using OrvaneEngine::MeshRendererRef;
using OrvaneEngine::RendererRef;
using OrvaneEngine::SpriteRendererRef;
using OrvaneEngine::TrailRendererRef;
using OrvaneEngine::Rendering::ShadowCastingMode;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Drives the script handles of the renderer family and of MeshFilter, then compares what they
// report with the native component underneath. A test makes the component, wraps it with the
// handle's From(), writes through the handle and reads back from the handle, the component or
// both. A refused call shows up either as a script exception, turned into text by
// ScriptExceptionRaisedBy, or as a line in CapturedLog. The recording device belongs to the
// fixture; it is installed after the base SetUp and removed before the base TearDown.
class RendererScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        SetGfxDevice(&device);
    }
    // Undoes SetUp in reverse: Texture2D is reset while the device is still installed, then the
    // device is taken out before the base class shuts down. The device is a member of this
    // fixture, so its address must not stay set once the fixture is gone.
    void TearDown() override
    {
        OrvaneEngine::Texture2D::ResetForTests();
        SetGfxDevice(nullptr);
        ScriptingApiTest::TearDown();
    }
    // Makes a game object that carries a Transform and the named component, and returns that
    // component. The string decides what is added and T what is looked up, so the two must name
    // the same class. The trailing nullptr ends the list of component names.
    template<class T>
    T& Make(const char* component)
    {
        Orvane::GameObject& go = CreateGameObject(component, "Transform", component, nullptr);
        return *go.QueryComponent<T>();
    }
    static Orvane::Material* NewMaterial(const char* name)
    {
        Orvane::Material* material = Orvane::Material::CreateWithoutShader(0);
        material->SetName(name);
        return material;
    }

    RecordingGfxDevice device;
};

TEST_F(RendererScriptTest, MaterialSlotsGrowOnSetAndAreRefusedAsANullArray)
{
    MeshRenderer& native = Make<MeshRenderer>("MeshRenderer");
    const RendererRef renderer = RendererRef::From(&native);
    EXPECT_EQ(renderer.get_sharedMaterial(), nullptr) << "no slot at all";
    Material* a = Material::Of(NewMaterial("a"));
    renderer.set_sharedMaterial(a);
    EXPECT_EQ(native.GetMaterialCount(), 1);
    EXPECT_EQ(static_cast<Orvane::Material*>(native.GetMaterial(0)), a->Native())
        << "the slot holds the handle's engine material";
    EXPECT_EQ(renderer.get_sharedMaterial(), a) << "and reads back as the same handle";

    // nullopt stands for a null array, which is refused; an array with a null element is accepted,
    // as the three-slot case below shows.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { renderer.set_materials(std::nullopt); }),
              "NullReferenceException: material array is null");
    EXPECT_EQ(native.GetMaterialCount(), 1) << "the refused array changes nothing";

    Material* b = Material::Of(NewMaterial("b"));
    renderer.set_sharedMaterials(std::vector<Material*>{a, nullptr, b});
    EXPECT_EQ(renderer.get_sharedMaterials(), (std::vector<Material*>{a, nullptr, b}));

    // The renderer's own copies: made once, kept in the slots, the shared ones untouched.
    const std::vector<Material*> own = renderer.get_materials();
    ASSERT_EQ(own.size(), 3u);
    EXPECT_NE(own[0], a);
    EXPECT_NE(own[0]->Native(), a->Native());
    EXPECT_NE(own[2], b);
    EXPECT_EQ(own[0]->get_name(), "a (Instance)");
    // Reading the copies has already put them in the slots, so get_material returns own[0] instead
    // of making a further copy, and even the shared getter now returns own[2].
    EXPECT_EQ(renderer.get_material(), own[0]);
    EXPECT_EQ(renderer.get_sharedMaterials()[2], own[2]);
    renderer.set_materials(std::vector<Material*>{b});
    EXPECT_EQ(native.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.get_sharedMaterial(), b);

    // A destroyed handle leaves its slot empty.
    Material* gone = Material::Of(NewMaterial("gone"));
    // Destroys the engine material alone; the script handle stays and is passed on, so the setter
    // must cope with a handle that has nothing behind it.
    DestroySingleObject(gone->Native());
    renderer.set_sharedMaterial(gone);
    EXPECT_EQ(static_cast<Orvane::Material*>(native.GetMaterial(0)), nullptr);
    EXPECT_EQ(renderer.get_sharedMaterial(), nullptr);
}

TEST_F(RendererScriptTest, CastShadowsIsTheModeSeenAsOnOrOff)
{
    const RendererRef renderer = RendererRef::From(&Make<MeshRenderer>("MeshRenderer"));
    struct Case
    {
        ShadowCastingMode mode;
        bool casts;
    };
    for (const Case c : {Case{ShadowCastingMode::Off, false}, Case{ShadowCastingMode::On, true},
                         Case{ShadowCastingMode::TwoSided, true}, Case{ShadowCastingMode::ShadowsOnly, true}})
    {
        renderer.set_shadowCastingMode(c.mode);
        EXPECT_EQ(renderer.get_castShadows(), c.casts) << static_cast<int>(c.mode);
    }
    renderer.set_shadowCastingMode(ShadowCastingMode::TwoSided);
    // Writing the boolean loses detail: castShadows already reads true for TwoSided, yet writing
    // true turns the mode into On. Code that copies the boolean back therefore changes the
    // renderer.
    renderer.set_castShadows(true);
    EXPECT_EQ(renderer.get_shadowCastingMode(), ShadowCastingMode::On);
    renderer.set_castShadows(false);
    EXPECT_EQ(renderer.get_shadowCastingMode(), ShadowCastingMode::Off);
}

TEST_F(RendererScriptTest, APropertyBlockIsCopiedInAndOutAndNullRemovesIt)
{
    MeshRenderer& native = Make<MeshRenderer>("MeshRenderer");
    const RendererRef renderer = RendererRef::From(&native);
    ScriptRef<OrvaneEngine::MaterialPropertyBlock> block = Scripting::New<OrvaneEngine::MaterialPropertyBlock>();
    block->SetFloat("_Glow", 0.75f);
    renderer.SetPropertyBlock(block.Get());
    // Changed after the block was handed over. The read below must still give 0.75, which it would
    // not if the renderer kept a pointer to this block.
    block->SetFloat("_Glow", 0.25f);
    ASSERT_NE(native.GetCustomProperties(), nullptr);

    ScriptRef<OrvaneEngine::MaterialPropertyBlock> dest = Scripting::New<OrvaneEngine::MaterialPropertyBlock>();
    renderer.GetPropertyBlock(dest.Get());
    EXPECT_EQ(dest->GetFloat("_Glow"), 0.75f) << "the renderer kept a copy";

    renderer.SetPropertyBlock(nullptr);
    EXPECT_EQ(native.GetCustomProperties(), nullptr);
    // dest still holds 0.75 from the earlier read, so an empty result proves that the getter
    // clears what was there, not merely that it adds nothing.
    renderer.GetPropertyBlock(dest.Get());
    EXPECT_TRUE(dest->get_isEmpty()) << "no properties clear the block";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { renderer.GetPropertyBlock(nullptr); }),
              "NullReferenceException: dest property block is null");
}

TEST_F(RendererScriptTest, SortingAndSubsetsReachTheRenderer)
{
    MeshRenderer& native = Make<MeshRenderer>("MeshRenderer");
    const RendererRef renderer = RendererRef::From(&native);
    renderer.set_sortingOrder(-7);
    EXPECT_EQ(renderer.get_sortingOrder(), -7);
    EXPECT_EQ(native.GetSortingOrder(), -7);
    renderer.SetSubsetIndex(2, 5);
    EXPECT_EQ(native.GetMaterialCount(), 3) << "the slot count follows the index";
    EXPECT_EQ(native.GetSubsetIndex(2), 5);
    EXPECT_FALSE(renderer.get_isPartOfStaticBatch()) << "no batched mesh";
}

TEST_F(RendererScriptTest, LineColoursAreRoundedBytesAndBadCountsAndIndicesAreRefused)
{
    LineRenderer& native = Make<LineRenderer>("LineRenderer");
    const LineRendererRef line = LineRendererRef::From(&native);
    struct Case
    {
        Color color;
        ColorRGBA32 stored;
    };
    // Channels are clamped to 0..1, scaled by 255 and rounded to nearest: 1.2 gives 255, -1 gives
    // 0, and 0.5 gives 127.5, stored as 128 where truncation would store 127. In the second case
    // 0.499 of a step falls to 0 while a full step gives 1.
    const Case cases[] = {
        {Color(1.2f, 0.5f, -1.0f, 0.2f), ColorRGBA32(255, 128, 0, 51)},
        {Color(0.0f, 1.0f / 255.0f, 0.499f / 255.0f, 1.0f), ColorRGBA32(0, 1, 0, 255)},
    };
    for (const Case& c : cases)
    {
        // The other end gets zeros, so mixing up start and end would show.
        line.SetColors(c.color, Color(0, 0, 0, 0));
        EXPECT_EQ(native.GetParameters().m_StartColor.GetUInt32(), c.stored.GetUInt32());
        line.SetColors(Color(0, 0, 0, 0), c.color);
        EXPECT_EQ(native.GetParameters().m_EndColor.GetUInt32(), c.stored.GetUInt32());
    }
    line.SetWidth(0.5f, 2.0f);
    EXPECT_EQ(native.GetParameters().startWidth, 0.5f);
    EXPECT_EQ(native.GetParameters().endWidth, 2.0f);

    line.SetPositions({OrvaneEngine::Vector3(1, 2, 3), OrvaneEngine::Vector3(4, 5, 6)});
    EXPECT_EQ(native.GetVertexCount(), 2);
    CapturedLog log;
    // With two points the valid indices are 0 and 1, so 2 is the first one refused. The call is
    // logged rather than raised, and the points stay as they were.
    line.SetPosition(2, OrvaneEngine::Vector3(9, 9, 9));
    EXPECT_TRUE(log.Contains("LineRenderer.SetPosition index out of bounds!"));
    ASSERT_EQ(native.GetVertexCount(), 2);
    EXPECT_EQ(native.GetPositions()[1], Vector3f(4, 5, 6));
    // Unlike the index out of range, this call is logged but still takes effect: the count becomes
    // 0 and the points are gone.
    line.SetVertexCount(-1);
    EXPECT_TRUE(log.Contains("LineRenderer.SetVertexCount: Vertex count can't be set to negative value!"));
    EXPECT_EQ(native.GetVertexCount(), 0) << "a negative count is taken as none";
    line.set_useWorldSpace(true);
    EXPECT_TRUE(native.GetUseWorldSpace());
}

// The points are made when the count is set: a count no line could draw raises instead of asking
// for gigabytes, and keeps the points; counts up to the bound work.
TEST_F(RendererScriptTest, LineVertexCountsNoLineCouldDrawRaiseAndKeepThePoints)
{
    LineRenderer& native = Make<LineRenderer>("LineRenderer");
    const LineRendererRef line = LineRendererRef::From(&native);
    line.SetPositions({OrvaneEngine::Vector3(1, 2, 3), OrvaneEngine::Vector3(4, 5, 6)});
    // The largest int and the smallest refused count, so both the extreme and the exact edge of
    // the bound are covered.
    for (const int count : {INT_MAX, LineRendererRef::kMaxScriptVertexCount + 1})
    {
        SCOPED_TRACE(count);
        // rfind with position 0 asks whether the text starts with the prefix: 0 if so, npos if
        // not. The rest of the message is left open.
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { line.SetVertexCount(count); }).rfind("ArgumentException: ", 0), 0u);
        ASSERT_EQ(native.GetVertexCount(), 2);
        EXPECT_EQ(native.GetPositions()[1], Vector3f(4, 5, 6));
    }
    // The first count grows the line from 2 points and the next two shrink it, so the second point
    // has to survive both directions. No count is below 3, which keeps index 2 readable; growth
    // filled it with zeros.
    for (const int count : {LineRendererRef::kMaxScriptVertexCount, 100000, 3})
    {
        SCOPED_TRACE(count);
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { line.SetVertexCount(count); }), "");
        ASSERT_EQ(native.GetVertexCount(), count);
        EXPECT_EQ(native.GetPositions()[1], Vector3f(4, 5, 6));
        EXPECT_EQ(native.GetPositions()[2], Vector3f(0, 0, 0));
    }
}

TEST_F(RendererScriptTest, TheTrailFaceWritesTheComponentsFields)
{
    TrailRenderer& native = Make<TrailRenderer>("TrailRenderer");
    const TrailRendererRef trail = TrailRendererRef::From(&native);
    trail.set_time(2.5f);
    trail.set_startWidth(0.3f);
    trail.set_endWidth(0.1f);
    trail.set_autodestruct(true);
    EXPECT_EQ(native.m_Time, 2.5f);
    EXPECT_EQ(native.m_Parameters.startWidth, 0.3f);
    EXPECT_EQ(native.m_Parameters.endWidth, 0.1f);
    EXPECT_TRUE(native.m_Autodestruct);
    EXPECT_EQ(trail.get_time(), 2.5f);
}

TEST_F(RendererScriptTest, TheSpriteRendererHoldsTheEngineSpriteByReference)
{
    SpriteRenderer& native = Make<SpriteRenderer>("SpriteRenderer");
    const SpriteRendererRef renderer = SpriteRendererRef::From(&native);
    ScriptRef<OrvaneEngine::Texture2D> texture =
        Scripting::New<OrvaneEngine::Texture2D>(8, 8, OrvaneEngine::kTextureFormatARGB32, false);
    ScriptRef<OrvaneEngine::Sprite> sprite =
        OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, 8, 8), OrvaneEngine::Vector2());
    renderer.set_sprite(sprite.Get());
    // Compares addresses with the engine sprite behind the script sprite, which a copy would fail.
    EXPECT_EQ(static_cast<::Sprite*>(native.GetSprite()), &sprite->NativeRef());
    EXPECT_EQ(renderer.get_sprite(), sprite.Get());
    renderer.set_color(Color(0.25f, 0.5f, 0.75f, 0.1f));
    EXPECT_EQ(native.GetColor().b, 0.75f) << "four floats, not bytes";
    renderer.set_flipX(true);
    EXPECT_TRUE(native.GetFlipX());
    EXPECT_FALSE(renderer.get_flipY());

    // Destroys the engine sprite but not the script object, which can therefore be set once more
    // below. The first read finds nothing behind the stored reference; the later set writes 0 in
    // its place.
    DestroySingleObject(&sprite->NativeRef());
    EXPECT_EQ(renderer.get_sprite(), nullptr) << "a destroyed sprite reads back as none";
    renderer.set_sprite(sprite.Get());
    EXPECT_EQ(native.GetSprite().GetInstanceID(), 0) << "and stores no reference";
}

TEST_F(RendererScriptTest, TheFiltersOwnMeshIsACopyItThenShows)
{
    Orvane::GameObject& go = CreateGameObject("filtered", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    const MeshFilterRef filter = MeshFilterRef::From(go.QueryComponent<MeshFilter>());
    OrvaneEngine::Mesh shared;
    shared.set_vertices(
        {OrvaneEngine::Vector3(0, 0, 0), OrvaneEngine::Vector3(1, 0, 0), OrvaneEngine::Vector3(0, 1, 0)});
    filter.set_sharedMesh(shared);
    EXPECT_EQ(filter.get_sharedMesh(), shared);
    // Not a plain read: the first get_mesh() copies the shared mesh and puts the copy in the
    // filter. The sharedMesh read after it thus returns the copy, and a second get_mesh() copies
    // nothing.
    const OrvaneEngine::Mesh own = filter.get_mesh();
    EXPECT_FALSE(own == shared) << "a copy";
    EXPECT_EQ(own.get_vertexCount(), 3);
    EXPECT_EQ(filter.get_sharedMesh(), own) << "the filter now shows its copy";
    EXPECT_EQ(filter.get_mesh(), own) << "made once";
    filter.set_sharedMesh(OrvaneEngine::Mesh(nullptr));
    EXPECT_FALSE(filter.get_sharedMesh());
}

TEST_F(RendererScriptTest, ADestroyedRendererRaisesTheNullReference)
{
    LineRenderer& native = Make<LineRenderer>("LineRenderer");
    const LineRendererRef line = LineRendererRef::From(&native);
    // Takes the component down with its game object. native refers to a dead object from here on,
    // so the calls go through line alone.
    DestroyObjectHighLevel(native.GetGameObjectPtr());
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { line.get_enabled(); }, [&] { line.SetVertexCount(2); },
                                            [&] { line.set_sharedMaterial(nullptr); }})
        EXPECT_EQ(ScriptExceptionRaisedBy(call), "NullReferenceException: ");
    // A handle that never had a component is refused too; matching just the start leaves its
    // message free to differ from that of a destroyed one.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { RendererRef().get_bounds(); }).rfind("NullReferenceException", 0), 0u);
}
} // namespace rendererscripttests
