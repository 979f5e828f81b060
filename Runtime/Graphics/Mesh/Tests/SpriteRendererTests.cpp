// The sprite renderer on the recording device: one sprite per draw (flips, colours, the
// material-count warning), runs of sprites through geometry jobs (records of 64, batches cut
// below 32768 vertices, a sprite too big for any batch), the texture properties and the
// alpha-texture keyword, bounds, the stored form and the sprite animation binding.
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/RecordingAnimation.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRendererAnimationBinding.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Tests/ConfinedToCores.h"
#include "Runtime/Jobs/Tests/WorkerGate.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace SpriteRendererTesting
{
constexpr uint32_t kStride = 24; // position, colour, uv

struct WrittenVertex
{
    Vector3f pos;
    ColorRGBA32 color;
    Vector2f uv;
};

class SpriteRendererTest : public ShaderTesting::ShaderTest
{
protected:
    SpriteRendererTest() { extraRegistration = &RegisterClass_Material; }
    void SetUp() override
    {
        SetIAnimation(&animation);
        ShaderTest::SetUp();
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
        channels.Bind(0, 0); // position
        channels.Bind(2, 2); // colour
        channels.Bind(3, 3); // uv 0
    }
    void TearDown() override
    {
        ShaderTest::TearDown();
        SetGfxDevice(nullptr);
        SetIAnimation(nullptr);
        ResetActiveColorSpaceForTests();
        DynamicVBO::ResetForTests();
    }

    Texture2D* MakeTexture(int width, int height)
    {
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(width, height, kTexFormatRGBA32);
        return texture;
    }
    // A 10 x 10 pixel quad of one unit with the pivot at the given point.
    Sprite* MakeSprite(Vector2f pivot = Vector2f(0.5f, 0.5f))
    {
        if (texture == nullptr)
            texture = MakeTexture(16, 16);
        auto* sprite = static_cast<Sprite*>(Object::Produce(Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(sprite->Initialize(texture, Rectf(0, 0, 10, 10), pivot, 10.0f, 0, kSpriteMeshTypeFullRect,
                                       Vector4f(), false));
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }
    // A sprite of `vertices` vertices (one triangle), for batch limits.
    Sprite* MakeSpriteWithVertices(uint32_t vertices)
    {
        Sprite* sprite = MakeSprite();
        std::vector<Vector2f> points(vertices);
        for (uint32_t i = 0; i < vertices; ++i)
            points[i] = Vector2f(float(i % 10), float(i / 10 % 10));
        const uint16_t triangle[3] = {0, 1, 2};
        EXPECT_TRUE(sprite->OverrideGeometry(points.data(), points.size(), triangle, 3));
        return sprite;
    }

public:
    // For the change cases, which are plain functions.
    SpriteRenderer& MakeRendererForCase(Sprite* sprite) { return MakeRenderer(sprite, "case"); }

protected:
    SpriteRenderer& MakeRenderer(Sprite* sprite, const char* name = "sprite")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "SpriteRenderer", nullptr);
        auto& renderer = *go.QueryComponent<SpriteRenderer>();
        renderer.SetSprite(sprite);
        return renderer;
    }

    static std::vector<WrittenVertex> Vertices(const RecordedDraw& draw, uint32_t count)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
        std::vector<WrittenVertex> out(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* at = bytes.data() + size_t(draw.range.baseVertex + i) * kStride;
            std::memcpy(&out[i].pos, at, 12);
            std::memcpy(&out[i].color, at + 12, 4);
            std::memcpy(&out[i].uv, at + 16, 8);
        }
        return out;
    }
    static std::vector<uint16_t> Indices(const RecordedDraw& draw)
    {
        const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.indexBuffer)->bytes;
        std::vector<uint16_t> out(draw.range.indexCount);
        std::memcpy(out.data(), bytes.data() + draw.range.firstIndexByte, out.size() * 2);
        return out;
    }
    static const std::vector<SpriteVertex>& SpriteVertices(Sprite& sprite)
    {
        return sprite.GetRenderData().GetSharedData().vertices;
    }
    // A run of renderers as the batch renderer hands it over.
    void DrawRun(const std::vector<SpriteRenderer*>& renderers, const std::vector<Matrix4x4f>& matrices)
    {
        std::vector<BatchInstanceData> instances(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            instances[i].matrix = matrices[i];
            instances[i].renderer = renderers[i];
            instances[i].nodeIndex = -1;
        }
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.instanceCount = static_cast<uint32_t>(instances.size());
        renderers[0]->RenderMultiple(data, channels);
    }
    // Geometry job calls the device was given, over every fence slot.
    size_t JobRecords()
    {
        size_t calls = 0;
        GeometryJobTasks& tasks = device.GetGeometryJobTasks();
        for (uint32_t slot = 0; slot < tasks.GetTaskCount(); ++slot)
            calls += tasks.GetTask(slot)->calls.size();
        return calls;
    }
    static bool Same(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
    }
    static Matrix4x4f Translation(float x, float y = 0.0f)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(x, y, 0));
        return m;
    }

    RecordingAnimation animation;
    RecordingGfxDevice device;
    ChannelAssigns channels;
    Texture2D* texture = nullptr;
};

TEST_F(SpriteRendererTest, ColoursBecomeVertexBytesInGammaAndLinearSpace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        ColorRGBAf color;
        bool linear;
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 0.5f}, false, {128, 128, 128, 128}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, true, {55, 55, 55, 128}}, // alpha stays as it is
        {{1.0f, 0.0f, 0.02f, 1.0f}, true, {255, 0, 0, 255}}, // 0.02 / 12.92 * 255 rounds to 0
        {{2.0f, -1.0f, nan, 1.5f}, false, {255, 0, 0, 255}},
        {{2.0f, -1.0f, nan, nan}, true, {255, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const ColorRGBA32 got = SpriteRenderer::ConvertColor(c.color, c.linear);
        EXPECT_EQ(got, c.expected) << c.color.r << " linear " << c.linear << " got " << int(got.r) << "," << int(got.g)
                                   << "," << int(got.b) << "," << int(got.a);
    }
}

TEST_F(SpriteRendererTest, ASingleDrawWritesTheSpriteMirroredByItsFlipsAndTintedByItsColour)
{
    struct Case
    {
        bool flipX, flipY;
        float sx, sy;
    };
    const Case cases[] = {{false, false, 1, 1}, {true, false, -1, 1}, {false, true, 1, -1}, {true, true, -1, -1}};
    // Pivot off centre, so a mirror through the pivot differs from one through the centre.
    Sprite* sprite = MakeSprite(Vector2f(0.2f, 0.3f));
    SpriteRenderer& renderer = MakeRenderer(sprite);
    renderer.SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    const std::vector<SpriteVertex>& source = SpriteVertices(*sprite);
    ASSERT_EQ(source.size(), 4u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flip " << c.flipX << c.flipY);
        device.ClearDraws();
        renderer.SetFlipX(c.flipX);
        renderer.SetFlipY(c.flipY);
        renderer.Render(0, channels);
        ASSERT_EQ(device.Draws().size(), 1u);
        const RecordedDraw& draw = device.Draws()[0];
        EXPECT_EQ(draw.stride, kStride);
        EXPECT_EQ(draw.range.indexCount, 6u);
        const std::vector<WrittenVertex> written = Vertices(draw, 4);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(written[i].pos.x, c.sx * source[i].pos.x);
            EXPECT_FLOAT_EQ(written[i].pos.y, c.sy * source[i].pos.y);
            EXPECT_EQ(written[i].color, ColorRGBA32(255, 128, 0, 255));
            EXPECT_EQ(written[i].uv, source[i].uv) << "a flip moves positions, never the texture";
        }
        EXPECT_EQ(Indices(draw), sprite->GetRenderData().GetSharedData().indices);
    }
}

TEST_F(SpriteRendererTest, ALinearProjectWritesLinearColours)
{
    SetValidatedColorSpaceProvider([] { return int(kLinearColorSpace); });
    SpriteRenderer& renderer = MakeRenderer(MakeSprite());
    renderer.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    renderer.Render(0, channels);
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(Vertices(device.Draws()[0], 1)[0].color, ColorRGBA32(55, 55, 55, 128));
}

TEST_F(SpriteRendererTest, ASecondSubMeshWarnsNamingTheGameObjectAndDrawsNothing)
{
    SpriteRenderer& renderer = MakeRenderer(MakeSprite(), "Hero");
    renderer.SetMaterialCount(2);
    CapturedLog log;
    renderer.Render(0, channels);
    EXPECT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(log.Text(), "");
    renderer.Render(1, channels);
    renderer.Render(1, channels);
    EXPECT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(log.Count("Hero has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset "
                        "the SpriteRenderer's material list."),
              2u)
        << log.Text();
}

TEST_F(SpriteRendererTest, AResetBeforeTheGraphicsStartLeavesOneEmptySlotAndNoShadows)
{
    SpriteRenderer& renderer = MakeRenderer(nullptr);
    renderer.SetMaterialCount(3);
    renderer.SmartReset();
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_TRUE(renderer.GetMaterial(0).IsNull());
    EXPECT_EQ(renderer.GetShadowCastingMode(), kShadowCastingOff);
    EXPECT_FALSE(renderer.GetReceiveShadows());
}

TEST_F(SpriteRendererTest, WithoutASpriteNothingDrawsAndTheBoundsAreTheZeroBox)
{
    SpriteRenderer& renderer = MakeRenderer(nullptr);
    CapturedLog log;
    renderer.Render(0, channels);
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_EQ(log.Text(), "");
    AABB box;
    renderer.GetLocalAABB(box);
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(box.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(SpriteRendererTest, TheBoundsFollowTheSpriteAndItsFlips)
{
    Sprite* sprite = MakeSprite(Vector2f(0.2f, 0.5f));
    SpriteRenderer& renderer = MakeRenderer(sprite);
    renderer.SetFlipX(true);
    AABB box;
    renderer.GetLocalAABB(box);
    const AABB expected = sprite->GetBounds(Vector2f(0, 0), true, false);
    EXPECT_EQ(box.GetCenter(), expected.GetCenter());
    EXPECT_EQ(box.GetExtent(), expected.GetExtent());
    // Pivot at 0.2 of a one-unit sprite: the mirrored box spans -0.8 .. 0.2 on x.
    EXPECT_FLOAT_EQ(box.GetCenter().x, -0.3f);
    EXPECT_EQ(renderer.GetTransformInfo().transformType & 7u, uint32_t(kNonUniformScaleTransform));
}

TEST_F(SpriteRendererTest, ARunOf65SpritesIsTwoJobRecordsAndOneDraw)
{
    Sprite* sprite = MakeSprite();
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < 65; ++i)
    {
        renderers.push_back(&MakeRenderer(sprite));
        matrices.push_back(Translation(float(i)));
    }
    renderers[64]->SetFlipX(true);
    renderers[64]->SetColor(ColorRGBAf(0, 0, 1, 1));
    // Tints changing inside a record: each sprite keeps its own.
    renderers[1]->SetColor(ColorRGBAf(1, 0, 0, 1));
    renderers[3]->SetColor(ColorRGBAf(1, 0, 0, 1));
    // Runs give back their fence ids: the next free one is the same after them.
    UniqueIDGenerator& ids = device.GetGeometryJobIDGenerator();
    const UniqueSmallID probe = ids.CreateID();
    ids.DestroyID(probe);
    for (int run = 0; run < 3; ++run)
        DrawRun({renderers[0]}, {matrices[0]});
    const UniqueSmallID after = ids.CreateID();
    EXPECT_EQ(after.GetIndex(), probe.GetIndex());
    ids.DestroyID(after);
    device.ClearDraws();
    DrawRun(renderers, matrices);
    EXPECT_EQ(JobRecords(), 2u);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    EXPECT_EQ(draw.range.vertexCount, 260u);
    EXPECT_EQ(draw.range.indexCount, 390u);
    EXPECT_TRUE(Same(draw.world, Matrix4x4f::identity)) << "batched vertices are in world space";

    // Every sprite at its own place, its indices raised by the vertices before it; the second and
    // fourth red between white ones; the last, in the second record, mirrored and blue.
    const std::vector<WrittenVertex> written = Vertices(draw, 260);
    const std::vector<uint16_t> indices = Indices(draw);
    const std::vector<SpriteVertex>& source = SpriteVertices(*sprite);
    const std::vector<uint16_t>& sourceIndices = sprite->GetRenderData().GetSharedData().indices;
    for (int s : {0, 1, 2, 3, 4, 63, 64})
    {
        const float sx = s == 64 ? -1.0f : 1.0f;
        const ColorRGBA32 tint = s == 64            ? ColorRGBA32(0, 0, 255, 255)
                                 : s == 1 || s == 3 ? ColorRGBA32(255, 0, 0, 255)
                                                    : ColorRGBA32(255, 255, 255, 255);
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_FLOAT_EQ(written[s * 4 + v].pos.x, sx * source[v].pos.x + float(s)) << s;
            EXPECT_EQ(written[s * 4 + v].color, tint) << s;
        }
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(indices[s * 6 + i], sourceIndices[i] + s * 4) << s;
    }
}

// A run holds the meshes only while it draws: mixed and repeated sprites, across a record's end
// and the big sprite drawn alone, all give their references back.
TEST_F(SpriteRendererTest, ARunGivesBackEveryReferenceItTookOnItsMeshes)
{
    Sprite* a = MakeSprite();
    Sprite* b = MakeSprite();
    Sprite* big = MakeSpriteWithVertices(40000);
    const SharedSpriteRenderData* meshes[] = {a->GetRenderData().PeekSharedData(), b->GetRenderData().PeekSharedData(),
                                              big->GetRenderData().PeekSharedData()};
    int32_t before[3];
    for (int m = 0; m < 3; ++m)
        before[m] = meshes[m]->GetRefCount();
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    // 62 of a, then b, a, a across the first record's end, the big one, then b twice.
    for (int i = 0; i < 62; ++i)
        renderers.push_back(&MakeRenderer(a));
    for (Sprite* sprite : {b, a, a, big, b, b})
        renderers.push_back(&MakeRenderer(sprite));
    for (size_t i = 0; i < renderers.size(); ++i)
        matrices.push_back(Translation(float(i)));
    device.ClearDraws();
    for (int frame = 0; frame < 2; ++frame)
        DrawRun(renderers, matrices);
    // Each frame: the 65 before the big one, the big one alone, the two after it.
    EXPECT_EQ(device.Draws().size(), 6u);
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(meshes[m]->GetRefCount(), before[m]) << m;
}

TEST_F(SpriteRendererTest, ARunIsCutBeforeItsVerticesReach32768AndABiggerSpriteDrawsAlone)
{
    Sprite* big = MakeSpriteWithVertices(8000);
    Sprite* huge = MakeSpriteWithVertices(32768);
    struct Case
    {
        const char* name;
        std::vector<Sprite*> sprites;
        std::vector<uint32_t> drawVertices;
    };
    const Case cases[] = {
        // 4 x 8000 = 32000 fits; a fifth would make 40000.
        {"five", {big, big, big, big, big}, {32000, 8000}},
        // 32768 fits no batch: the run before it is drawn, it alone, then the rest.
        {"huge", {big, huge, big, big}, {8000, 32768, 16000}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.ClearDraws();
        std::vector<SpriteRenderer*> renderers;
        std::vector<Matrix4x4f> matrices;
        for (Sprite* s : c.sprites)
        {
            renderers.push_back(&MakeRenderer(s));
            matrices.push_back(Translation(5.0f));
        }
        DrawRun(renderers, matrices);
        ASSERT_EQ(device.Draws().size(), c.drawVertices.size());
        for (size_t d = 0; d < c.drawVertices.size(); ++d)
            EXPECT_EQ(device.Draws()[d].range.vertexCount, c.drawVertices[d]) << d;
    }
    // The lone sprite draws with its own transform; the batches in world space.
    EXPECT_TRUE(Same(device.Draws()[1].world, Translation(5.0f)));
    EXPECT_TRUE(Same(device.Draws()[2].world, Matrix4x4f::identity));
}

TEST_F(SpriteRendererTest, TheTextureReachesTheShaderAndAnAlphaTextureTogglesTheKeywordOnTheMaterials)
{
    Sprite* plain = MakeSprite();
    Sprite* withAlpha = MakeSprite();
    Texture2D* alpha = MakeTexture(8, 8);
    withAlpha->GetRenderData().alphaTexture = alpha;
    Shader& shader = MakeShader("Shader \"T/S\" { SubShader { Pass { } } }");
    Orvane::Material* material = Orvane::Material::CreateMaterial(shader, 0);

    SpriteRenderer& renderer = MakeRenderer(nullptr);
    renderer.SetMaterial(material, 0);
    renderer.SetSprite(withAlpha);
    EXPECT_TRUE(material->IsKeywordEnabled("ETC1_EXTERNAL_ALPHA"));
    ShaderPropertySheet* properties = renderer.GetCustomProperties();
    ASSERT_NE(properties, nullptr);
    const auto find = [&](const char* name, ShaderPropertySheet::PropertyType type)
    { return properties->FindPropertyOffset(Prismel::FastPropertyName(name), type); };
    EXPECT_GE(find("_MainTex", ShaderPropertySheet::kTexture), 0);
    EXPECT_GE(find("_AlphaTex", ShaderPropertySheet::kTexture), 0);
    const int32_t texelSize = find("_MainTex_TexelSize", ShaderPropertySheet::kVector);
    ASSERT_GE(texelSize, 0);
    EXPECT_EQ(properties->GetVectorValue(texelSize), Vector4f(1.0f / 16, 1.0f / 16, 16, 16));

    renderer.SetSprite(plain);
    EXPECT_FALSE(material->IsKeywordEnabled("ETC1_EXTERNAL_ALPHA"));
}

TEST_F(SpriteRendererTest, TheStoredFormKeepsSpriteColourAndFlips)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer& source = MakeRenderer(sprite);
    source.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    source.SetFlipY(true);
    SpriteRenderer& copy = MakeRenderer(nullptr, "copy");
    ShaderTesting::ReadStreamed(copy, ShaderTesting::WriteStreamed(source));
    EXPECT_EQ(copy.GetSprite(), PPtr<Sprite>(sprite));
    EXPECT_EQ(copy.GetColor(), source.GetColor());
    EXPECT_FALSE(copy.GetFlipX());
    EXPECT_TRUE(copy.GetFlipY());
}

TEST_F(SpriteRendererTest, AnObjectCurveOnTheSpriteSwapsItAndNoOtherPathIsBound)
{
    IAnimationBinding* binding = nullptr;
    for (const RecordingAnimation::Registration& r : animation.registrations)
        if (r.classID == SpriteRenderer::kClassID && r.customBindingType == kSpriteRendererCustomBindingType)
            binding = r.binding;
    ASSERT_NE(binding, nullptr);
    OrvaneEngine::Animation::GenericBinding generic;
    EXPECT_FALSE(binding->GenerateBinding("m_Color.r", false, generic));
    EXPECT_FALSE(binding->GenerateBinding("m_SpriteX", true, generic));
    ASSERT_TRUE(binding->GenerateBinding("m_Sprite", true, generic));

    Sprite* first = MakeSprite(Vector2f(0.5f, 0.5f));
    Sprite* second = MakeSprite(Vector2f(0.0f, 0.0f));
    SpriteRenderer& renderer = MakeRenderer(first);
    OrvaneEngine::Animation::BoundCurve bound;
    bound.targetObject = &renderer;
    EXPECT_EQ(binding->BindValue(renderer, generic, bound), Sprite::kClassID);
    EXPECT_EQ(binding->GetPPtrValue(bound), first->GetInstanceID());
    AABB before;
    renderer.GetLocalAABB(before);
    binding->SetPPtrValue(bound, second->GetInstanceID());
    EXPECT_EQ(renderer.GetSprite(), PPtr<Sprite>(second));
    AABB after;
    renderer.GetLocalAABB(after);
    EXPECT_NE(after.GetCenter(), before.GetCenter()) << "the new sprite's pivot moves the bounds";
}

// Entry i of a generated run: a tint and flips that differ from entry to entry, so a tint or a
// flip taken from a neighbour shows.
void DressEntry(SpriteRenderer& r, uint32_t i)
{
    r.SetColor(ColorRGBAf(float(i % 5) / 4.0f, float(i % 3) / 2.0f, 0.25f, float(i % 2)));
    r.SetFlipX(i % 3 == 1);
    r.SetFlipY(i % 4 == 2);
}

// Entry i's matrix: rows of 100 entries, each turned angleStep further about z than the one
// before, its x scale cycling through 1 .. scaleCycle and its y scale yScale.
Matrix4x4f EntryMatrix(uint32_t i, float angleStep, uint32_t scaleCycle, float yScale)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(float(i % 100), float(i / 100), 0.5f),
             Quaternionf(0.0f, 0.0f, std::sin(angleStep * float(i)), std::cos(angleStep * float(i))),
             Vector3f(1.0f + float(i % scaleCycle), yScale, 1.0f));
    return m;
}

// What a run must draw, written one sprite at a time in run order: a batch takes sprites until
// the next would bring it to 32768 vertices or it has started its 128th record of 64; a sprite of
// 32768 vertices or more is drawn alone in its own space; entries without a renderer or a mesh
// are left out.
struct ExpectedDraw
{
    bool alone = false;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

std::vector<ExpectedDraw> DrawOneByOne(const std::vector<SpriteRenderer*>& renderers,
                                       const std::vector<Matrix4x4f>& matrices, uint32_t mask, bool linear = false)
{
    std::vector<ExpectedDraw> draws;
    uint32_t batchVertices = 0, batchSprites = 0;
    bool open = false;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        if (renderers[i] == nullptr)
            continue;
        const SpriteRenderer& r = *renderers[i];
        const Sprite* sprite = r.GetSprite();
        if (sprite == nullptr)
            continue;
        const SharedSpriteRenderData* mesh = const_cast<Sprite*>(sprite)->GetRenderData().PeekSharedData();
        const auto vertexCount = static_cast<uint32_t>(mesh->vertices.size());
        const auto indexCount = static_cast<uint32_t>(mesh->indices.size());
        const uint32_t color = [&]
        {
            const ColorRGBA32 c = SpriteRenderer::ConvertColor(r.GetColor(), linear);
            uint32_t word;
            std::memcpy(&word, &c, 4);
            return word;
        }();
        Matrix4x4f flip;
        flip(0, 0) = r.GetFlipX() ? -1.0f : 1.0f;
        flip(1, 1) = r.GetFlipY() ? -1.0f : 1.0f;
        auto write = [&](ExpectedDraw& draw, const Matrix4x4f& matrix, uint32_t base)
        {
            const size_t v = draw.vertices.size(), x = draw.indices.size();
            draw.vertices.resize(v + size_t(vertexCount) * kStride);
            draw.indices.resize(x + indexCount);
            uint8_t* vp = draw.vertices.data() + v;
            uint16_t* ip = draw.indices.data() + x;
            TransformSprite(vp, ip, mask, matrix, mesh->vertices.data(), vertexCount, mesh->indices.data(), indexCount,
                            color, base);
        };
        if (vertexCount >= SpriteRenderer::kMaxBatchVertices)
        {
            ExpectedDraw alone;
            alone.alone = true;
            write(alone, flip, 0);
            draws.push_back(std::move(alone));
            open = false;
            continue;
        }
        // A batch closes as soon as its 128th record has started (with its first sprite).
        const bool recordsFull =
            batchSprites == SpriteRenderer::kSpritesPerJob * (SpriteRenderer::kJobsPerBatch - 1) + 1;
        if (!open || batchVertices + vertexCount >= SpriteRenderer::kMaxBatchVertices || recordsFull)
        {
            draws.emplace_back();
            batchVertices = batchSprites = 0;
            open = true;
        }
        Matrix4x4f world = matrices[i];
        if (r.GetFlipX() || r.GetFlipY())
            world.Scale(Vector3f(flip(0, 0), flip(1, 1), 1.0f));
        write(draws.back(), world, batchVertices);
        batchVertices += vertexCount;
        ++batchSprites;
    }
    return draws;
}

// The batched run against the one-by-one writes, byte for byte: mixed meshes, tints, flips and
// entries without a sprite across record and batch ends, a sprite drawn alone mid-run, and
// batches closed by their record count; short runs are gathered on the render thread, long ones by jobs.
TEST_F(SpriteRendererTest, ARunDrawsTheSameBytesAndDrawsAsItsSpritesWrittenOneByOne)
{
    CreateJobSystem(4);
    Sprite* quad = MakeSprite(Vector2f(0.2f, 0.7f));
    Sprite* triangle = MakeSpriteWithVertices(3);
    Sprite* wide = MakeSpriteWithVertices(300);
    Sprite* big = MakeSpriteWithVertices(40000);
    struct Case
    {
        const char* name;
        uint32_t count;
        // The sprite of entry i (null: a renderer without one).
        Sprite* (*pick)(uint32_t i, Sprite* quad, Sprite* triangle, Sprite* wide, Sprite* big);
        size_t draws;
    };
    const Case cases[] = {
        {"short mixed", 100,
         [](uint32_t i, Sprite* q, Sprite*, Sprite* w, Sprite*) -> Sprite* {
             return i % 13 == 5 ? nullptr : i % 7 == 3 ? w : q;
         },
         1},
        {"long mixed with a big sprite", 2000,
         [](uint32_t i, Sprite* q, Sprite*, Sprite* w, Sprite* b) -> Sprite* {
             return i == 1000 ? b : i % 13 == 5 ? nullptr : i % 7 == 3 ? w : q;
         },
         5},
        {"one mesh cut by the vertex limit inside its run", 250,
         [](uint32_t, Sprite*, Sprite*, Sprite* w, Sprite*) -> Sprite* { return w; }, 3},
        {"batches closed by their 128th record", 9000,
         [](uint32_t i, Sprite*, Sprite* t, Sprite*, Sprite*) -> Sprite* { return i % 97 == 1 ? nullptr : t; }, 2},
    };
    std::vector<SpriteRenderer*> pool;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.ClearDraws();
        std::vector<SpriteRenderer*> renderers;
        std::vector<Matrix4x4f> matrices;
        for (uint32_t i = 0; i < c.count; ++i)
        {
            if (pool.size() <= i)
                pool.push_back(&MakeRenderer(nullptr));
            SpriteRenderer& r = *pool[i];
            r.SetSprite(c.pick(i, quad, triangle, wide, big));
            DressEntry(r, i);
            renderers.push_back(&r);
            matrices.push_back(EntryMatrix(i, 0.01f, 4, 1.0f));
        }
        const std::vector<ExpectedDraw> expected = DrawOneByOne(renderers, matrices, (1u << 0) | (1u << 2) | (1u << 3));
        ASSERT_EQ(expected.size(), c.draws) << "the case no longer has the shape it was chosen for";
        DrawRun(renderers, matrices);
        ASSERT_EQ(device.Draws().size(), expected.size());
        for (size_t d = 0; d < expected.size(); ++d)
        {
            const RecordedDraw& draw = device.Draws()[d];
            const ExpectedDraw& want = expected[d];
            ASSERT_EQ(draw.range.vertexCount, want.vertices.size() / kStride) << d;
            ASSERT_EQ(draw.range.indexCount, want.indices.size()) << d;
            EXPECT_EQ(Same(draw.world, Matrix4x4f::identity), !want.alone) << d;
            const auto& vb = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
            const uint8_t* got = vb.data() + size_t(draw.range.baseVertex) * kStride;
            size_t firstDiff = want.vertices.size();
            for (size_t b = 0; b < want.vertices.size(); ++b)
                if (got[b] != want.vertices[b])
                {
                    firstDiff = b;
                    break;
                }
            EXPECT_EQ(firstDiff, want.vertices.size())
                << "draw " << d << ": first differing vertex " << firstDiff / kStride;
            EXPECT_EQ(Indices(draw), want.indices) << d;
        }
    }
    DestroyJobSystem();
}

TEST_F(SpriteRendererTest, ThreadedFourWorkersWriteEverySpriteOfLongRuns)
{
    CreateJobSystem(4);
    Sprite* sprite = MakeSprite();
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < 1000; ++i)
    {
        renderers.push_back(&MakeRenderer(sprite));
        matrices.push_back(Translation(float(i % 100), float(i / 100)));
    }
    DrawRun(renderers, matrices);
    DestroyJobSystem();
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(JobRecords(), 16u); // ceil(1000 / 64)
    const std::vector<WrittenVertex> written = Vertices(device.Draws()[0], 4000);
    const std::vector<SpriteVertex>& source = SpriteVertices(*sprite);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_FLOAT_EQ(written[i * 4 + 2].pos.x, source[2].pos.x + float(i % 100)) << i;
        EXPECT_FLOAT_EQ(written[i * 4 + 2].pos.y, source[2].pos.y + float(i / 100)) << i;
    }
}

// The recording device, but one that says its geometry jobs may run after their fence, as a
// device that replays recorded commands does: runs must then give their jobs copies.
class DeferringRecordingGfxDevice : public RecordingGfxDevice
{
public:
    bool DefersGeometryJobs() const override { return true; }
};

// Compares the draws the device recorded with the expected ones, byte for byte.
void ExpectDraws(const RecordingGfxDevice& device, const std::vector<ExpectedDraw>& expected)
{
    ASSERT_EQ(device.Draws().size(), expected.size());
    for (size_t d = 0; d < expected.size(); ++d)
    {
        const RecordedDraw& draw = device.Draws()[d];
        const ExpectedDraw& want = expected[d];
        ASSERT_EQ(draw.range.vertexCount, want.vertices.size() / kStride) << d;
        ASSERT_EQ(draw.range.indexCount, want.indices.size()) << d;
        const auto& vb = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
        const uint8_t* got = vb.data() + size_t(draw.range.baseVertex) * kStride;
        size_t firstDiff = want.vertices.size();
        for (size_t b = 0; b < want.vertices.size(); ++b)
            if (got[b] != want.vertices[b])
            {
                firstDiff = b;
                break;
            }
        EXPECT_EQ(firstDiff, want.vertices.size())
            << "draw " << d << ": first differing vertex " << firstDiff / kStride;
        const auto& ib = static_cast<const RecordingGfxBuffer*>(draw.indexBuffer)->bytes;
        std::vector<uint16_t> indices(draw.range.indexCount);
        std::memcpy(indices.data(), ib.data() + draw.range.firstIndexByte, indices.size() * 2);
        EXPECT_EQ(indices, want.indices) << d;
    }
}

// Jobs on a device that has run them all once their fence is put back read each entry's matrix
// where the caller keeps it and the tint from the renderer's draw record; on a device that may
// run them later they read copies. Both, with no worker (gathered here), one and four, write
// exactly what the sprites written one by one give: flips, tints, missing sprites, a sprite drawn
// alone, across records and batches.
TEST_F(SpriteRendererTest, RunsWriteTheSameBytesWhetherTheirJobsReadTheEntriesInPlaceOrCopied)
{
    Sprite* quad = MakeSprite(Vector2f(0.2f, 0.7f));
    Sprite* wide = MakeSpriteWithVertices(300);
    Sprite* big = MakeSpriteWithVertices(40000);
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    for (uint32_t i = 0; i < 2000; ++i)
    {
        SpriteRenderer& r = MakeRenderer(i == 700 ? big : i % 11 == 4 ? nullptr : i % 9 == 2 ? wide : quad);
        DressEntry(r, i);
        renderers.push_back(&r);
        matrices.push_back(EntryMatrix(i, 0.02f, 3, 2.0f));
    }
    const std::vector<ExpectedDraw> expected = DrawOneByOne(renderers, matrices, (1u << 0) | (1u << 2) | (1u << 3));
    ASSERT_EQ(expected.size(), 4u) << "the run no longer has the shape it was chosen for";
    DeferringRecordingGfxDevice deferring;
    for (const bool defer : {false, true})
        for (const int workers : {0, 1, 4})
        {
            SCOPED_TRACE(std::string(defer ? "copies, " : "in place, ") + std::to_string(workers) + " workers");
            RecordingGfxDevice& target = defer ? deferring : device;
            SetGfxDevice(&target);
            CreateJobSystem(workers);
            target.ClearDraws();
            DrawRun(renderers, matrices);
            DestroyJobSystem();
            ExpectDraws(target, expected);
        }
    SetGfxDevice(&device);
}

// The device journals each batch's schedule with the fence its jobs carry, and each fence put.
class FenceJournalDevice : public RecordingGfxDevice
{
public:
    FenceJournalDevice(bool defer, std::vector<std::string>* journal)
        : RecordingGfxDevice(journal), m_Defer(defer), m_Journal(*journal)
    {
    }
    bool DefersGeometryJobs() const override { return m_Defer; }
    void ScheduleDynamicVBOGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                                uint32_t count, GfxPrimitiveType primitive,
                                                DynamicVBOChunkHandle* chunk) override
    {
        bool oneFence = true;
        for (uint32_t i = 1; i < count; ++i)
            oneFence = oneFence && instructions[i].fence == instructions[0].fence;
        m_Journal.push_back("Schedule " + std::to_string(count) + (oneFence ? "" : " mixed fences"));
        m_LastScheduled = count != 0 ? instructions[0].fence : 0;
        RecordingGfxDevice::ScheduleDynamicVBOGeometryJobsInternal(function, instructions, count, primitive, chunk);
    }
    void PutGeometryJobFence(GeometryJobFence fence) override
    {
        m_Journal.push_back(fence != 0 && fence == m_LastScheduled ? "Put the fence scheduled last"
                                                                   : "Put another fence");
        RecordingGfxDevice::PutGeometryJobFence(fence);
    }

private:
    bool m_Defer;
    std::vector<std::string>& m_Journal;
    GeometryJobFence m_LastScheduled = 0;
};

// The render thread goes on through a run while the workers write the batch it scheduled, but
// the device still sees every batch scheduled, its fence put, its properties set and it drawn
// before the next batch is scheduled or a sprite is drawn alone, with 0, 1 and 4 workers.
TEST_F(SpriteRendererTest, EachBatchIsScheduledFencedAndDrawnBeforeTheNextOneIsScheduled)
{
    Sprite* quad = MakeSprite();
    Sprite* huge = MakeSpriteWithVertices(32768);
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    for (uint32_t i = 0; i < 9101; ++i)
    {
        renderers.push_back(&MakeRenderer(i == 9000 ? huge : quad));
        matrices.push_back(Translation(float(i % 50), float(i / 50)));
    }
    // 128 records end the first batch at the entry that starts the last one (127 * 64 + 1
    // sprites); the 871 quads left make 14 records; the huge sprite is drawn alone between
    // batches; the last 100 quads make 2 records.
    const std::vector<std::string> batch = {"Put the fence scheduled last", "SetShaderPropertiesShared", "DrawBuffers"};
    std::vector<std::string> expected = {"Schedule 128"};
    expected.insert(expected.end(), batch.begin(), batch.end());
    expected.push_back("Schedule 14");
    expected.insert(expected.end(), batch.begin(), batch.end());
    for (const char* alone : {"SetWorldMatrix", "SetShaderPropertiesShared", "DrawBuffers", "SetWorldMatrix"})
        expected.push_back(alone);
    expected.push_back("Schedule 2");
    expected.insert(expected.end(), batch.begin(), batch.end());
    for (const bool defer : {false, true})
        for (const int workers : {0, 1, 4})
        {
            SCOPED_TRACE(std::string(defer ? "copies, " : "in place, ") + std::to_string(workers) + " workers");
            std::vector<std::string> journalled;
            FenceJournalDevice journal(defer, &journalled);
            SetGfxDevice(&journal);
            CreateJobSystem(workers);
            DrawRun(renderers, matrices);
            DestroyJobSystem();
            std::vector<std::string> calls;
            bool started = false;
            for (const std::string& call : journalled)
            {
                const std::string name = call.substr(0, call.find(' '));
                started = started || name == "Schedule";
                if (started && (name == "Schedule" || name == "Put" || name == "SetShaderPropertiesShared" ||
                                name == "DrawBuffers" || name == "SetWorldMatrix"))
                    calls.push_back(name == "Schedule" || name == "Put" ? call : name);
            }
            EXPECT_EQ(calls, expected);
        }
    SetGfxDevice(&device);
}

// Runs every batch's jobs before its schedule returns, as a device whose workers are quick may.
class JobsAtOnceDevice : public RecordingGfxDevice
{
public:
    explicit JobsAtOnceDevice(bool defer) : m_Defer(defer) {}
    bool DefersGeometryJobs() const override { return m_Defer; }
    void ScheduleDynamicVBOGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                                uint32_t count, GfxPrimitiveType primitive,
                                                DynamicVBOChunkHandle* chunk) override
    {
        RecordingGfxDevice::ScheduleDynamicVBOGeometryJobsInternal(function, instructions, count, primitive, chunk);
        if (count == 0)
            return;
        if (const GeometryJobTask* task = GetGeometryJobTasks().GetTask(instructions[0].fence & 0xFFFFFFu))
            CompleteFenceInternal(const_cast<JobFence&>(task->fence));
    }

private:
    bool m_Defer;
};

// A batch's jobs may run as soon as it is scheduled (here, inside the schedule):
// every entry of the batch, the copied matrices of a device that runs the jobs later among them,
// must be complete by then. The run buffer still holds the first frame's matrices, which a late
// copy would leave in the second frame's vertices.
TEST_F(SpriteRendererTest, EveryEntryIsCompleteWhenTheJobsOfItsBatchCanStart)
{
    // One other sprite first puts every record's start one entry into a stretch of one sprite,
    // so the first batch ends (at the start of its 128th record) on the last entry of a stretch.
    Sprite* quad = MakeSprite(Vector2f(0.3f, 0.6f));
    Sprite* other = MakeSprite(Vector2f(0.9f, 0.1f));
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> first, second;
    for (uint32_t i = 0; i < 8200; ++i)
    {
        renderers.push_back(&MakeRenderer(i == 0 ? other : quad));
        renderers.back()->SetFlipX(i % 7 == 3);
        first.push_back(Translation(-float(i), 9.0f));
        second.push_back(Translation(float(i % 90), float(i / 90)));
    }
    const std::vector<ExpectedDraw> expected = DrawOneByOne(renderers, second, (1u << 0) | (1u << 2) | (1u << 3));
    for (const bool defer : {false, true})
        for (const int workers : {0, 4})
        {
            SCOPED_TRACE(std::string(defer ? "copies, " : "in place, ") + std::to_string(workers) + " workers");
            JobsAtOnceDevice target(defer);
            SetGfxDevice(&target);
            CreateJobSystem(workers);
            DrawRun(renderers, first);
            target.ClearDraws();
            DrawRun(renderers, second);
            DestroyJobSystem();
            ASSERT_EQ(target.Draws().size(), 2u);
            ExpectDraws(target, expected);
        }
    SetGfxDevice(&device);
}

// A run remembers where each renderer's draw record is, so the next run over the same renderers
// reads no renderer; every way a renderer or the sprite it shows changes between two runs must
// show in the second.
TEST_F(SpriteRendererTest, ARunAfterItsRenderersChangedDrawsWhatTheyShowNow)
{
    Sprite* shifted = MakeSprite(Vector2f(0.0f, 1.0f));
    struct Case
    {
        const char* name;
        void (*change)(std::vector<SpriteRenderer*>& renderers, SpriteRendererTest& test, Sprite* other);
        bool linear;
    };
    const Case cases[] = {
        {"tint",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite*)
         {
             r[5]->SetColor(ColorRGBAf(0, 1, 0, 1));
             r[900]->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
         },
         false},
        {"sprite",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite* other)
         {
             r[6]->SetSprite(other);
             r[901]->SetSprite(other);
         },
         false},
        {"sprite taken away",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite*) { r[7]->SetSprite(nullptr); }, false},
        {"flips",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite*)
         {
             r[8]->SetFlipX(true);
             r[902]->SetFlipY(true);
         },
         false},
        {"stored form read",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest& t, Sprite* other)
         {
             SpriteRenderer& source = t.MakeRendererForCase(other);
             source.SetColor(ColorRGBAf(1, 0, 1, 1));
             source.SetFlipX(true);
             ShaderTesting::ReadStreamed(*r[9], ShaderTesting::WriteStreamed(source));
         },
         false},
        {"renderer replaced",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest& t, Sprite* other)
         {
             for (size_t k : {size_t(0), size_t(903)})
             {
                 DestroyObjectHighLevel(&r[k]->GetGameObject());
                 r[k] = &t.MakeRendererForCase(other);
                 r[k]->SetColor(ColorRGBAf(0, 0, 1, 1));
             }
         },
         false},
        {"linear project", [](std::vector<SpriteRenderer*>&, SpriteRendererTest&, Sprite*) {}, true},
        // The sprites themselves: every renderer showing one now draws its new mesh, or nothing.
        {"mesh of the sprite shown replaced",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite*)
         {
             const Vector2f points[5] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 6}};
             const uint16_t triangles[9] = {0, 1, 2, 0, 2, 3, 3, 2, 4};
             Sprite* shown = r[1]->GetSprite();
             EXPECT_TRUE(shown->OverrideGeometry(points, 5, triangles, 9));
         },
         false},
        {"sprite shown destroyed",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite*)
         { DestroySingleObject(static_cast<Sprite*>(r[1]->GetSprite())); },
         false},
    };
    for (const Case& c : cases)
        for (const int workers : {0, 4})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(workers) + " workers");
            Sprite* quad = MakeSprite();
            Sprite* wide = MakeSpriteWithVertices(300);
            CreateJobSystem(workers);
            std::vector<SpriteRenderer*> renderers;
            std::vector<Matrix4x4f> matrices;
            for (uint32_t i = 0; i < 1200; ++i)
            {
                renderers.push_back(&MakeRenderer(i % 10 == 3 ? wide : quad));
                renderers.back()->SetColor(ColorRGBAf(0.5f, float(i % 3) / 2.0f, 1.0f, 1.0f));
                matrices.push_back(Translation(float(i % 40), float(i / 40)));
            }
            DrawRun(renderers, matrices);
            c.change(renderers, *this, shifted);
            if (c.linear)
                SetValidatedColorSpaceProvider([] { return int(kLinearColorSpace); });
            device.ClearDraws();
            DrawRun(renderers, matrices);
            DestroyJobSystem();
            ExpectDraws(device, DrawOneByOne(renderers, matrices, (1u << 0) | (1u << 2) | (1u << 3), c.linear));
            ResetActiveColorSpaceForTests();
        }
}
// Long runs on several workers are read by jobs, a share of the run each, and cut afterwards
// by the stretches of one sprite the jobs found; with no worker or one, the render thread reads
// them in its one pass. Either way a run draws what its sprites written one by one give, with
// every kind of entry and every change between two frames placed on the ends of those shares
// (every 1,024 entries) and inside them: stretches running across an end, the sprite changing
// right at one, entries without a renderer or a sprite, sprites drawn alone, in place and copied.
TEST_F(SpriteRendererTest, ARunReadInSharesByJobsDrawsWhatItsSpritesWrittenOneByOneGive)
{
    Sprite* quad = MakeSprite(Vector2f(0.2f, 0.7f));
    Sprite* other = MakeSprite(Vector2f(0.9f, 0.1f));
    Sprite* wide = MakeSpriteWithVertices(300);
    Sprite* big = MakeSpriteWithVertices(32768);
    constexpr uint32_t kCount = 5000;
    const auto pick = [&](uint32_t i) -> Sprite*
    {
        if (i == 1024 || i == 3000)
            return nullptr; // a renderer without a sprite
        if (i == 2048 || i == 4095)
            return big;
        if (i >= 1010 && i < 1040)
            return wide; // one stretch over the first share's end
        if (i >= 3072 && i < 3100)
            return i % 2 == 0 ? other : quad;
        return i < 2048 ? quad : other;
    };
    std::vector<SpriteRenderer*> kept;
    std::vector<Matrix4x4f> matrices;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        SpriteRenderer& r = MakeRenderer(pick(i));
        DressEntry(r, i);
        kept.push_back(&r);
        matrices.push_back(EntryMatrix(i, 0.02f, 3, 2.0f));
    }
    // Entries without a renderer, one on a share's first entry, one on a last, one inside.
    const std::vector<uint32_t> empty = {1023, 3071, 3073, 4096};
    struct Change
    {
        const char* name;
        void (*change)(std::vector<SpriteRenderer*>& renderers, SpriteRendererTest& test, Sprite* other);
    };
    const Change changes[] = {
        {"nothing", [](std::vector<SpriteRenderer*>&, SpriteRendererTest&, Sprite*) {}},
        {"tints, sprites and flips on share ends",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest&, Sprite* other)
         {
             r[1022]->SetColor(ColorRGBAf(0, 1, 0, 1));
             r[1025]->SetSprite(other);
             r[2049]->SetSprite(nullptr);
             r[3072]->SetFlipX(true);
             r[4094]->SetSprite(other);
             r[4097]->SetFlipY(true);
         }},
        {"renderers replaced on share ends",
         [](std::vector<SpriteRenderer*>& r, SpriteRendererTest& t, Sprite* other)
         {
             for (size_t k : {size_t(1025), size_t(2046), size_t(4097)})
             {
                 DestroyObjectHighLevel(&r[k]->GetGameObject());
                 r[k] = &t.MakeRendererForCase(other);
                 r[k]->SetColor(ColorRGBAf(0, 0, 1, 1));
             }
         }},
    };
    const uint32_t mask = (1u << 0) | (1u << 2) | (1u << 3);
    DeferringRecordingGfxDevice deferring;
    for (const bool defer : {false, true})
        for (const int workers : {0, 1, 4})
        {
            SCOPED_TRACE(std::string(defer ? "copies, " : "in place, ") + std::to_string(workers) + " workers");
            RecordingGfxDevice& target = defer ? deferring : device;
            SetGfxDevice(&target);
            CreateJobSystem(workers);
            std::vector<SpriteRenderer*> renderers = kept;
            for (uint32_t e : empty)
                renderers[e] = nullptr;
            for (const Change& c : changes)
            {
                SCOPED_TRACE(c.name);
                c.change(renderers, *this, other);
                for (size_t k = 0; k < renderers.size(); ++k)
                    if (renderers[k] != nullptr)
                        kept[k] = renderers[k];
                const std::vector<ExpectedDraw> expected = DrawOneByOne(renderers, matrices, mask);
                ASSERT_EQ(expected.size(), 5u) << "the run no longer has the shape it was chosen for";
                target.ClearDraws();
                DrawRun(renderers, matrices);
                ExpectDraws(target, expected);
            }
            DestroyJobSystem();
        }
    SetGfxDevice(&device);
}

// A run whose jobs have all run when it returns needs no worker: it wakes a sleeping one only
// for a core beside the render thread that no awake worker takes. On one core, or on two with
// the other core's worker busy, it wakes none and still draws every sprite; a run whose jobs may
// outlive it wakes one as any other work does.
TEST_F(SpriteRendererTest, ARunThatRunsItsOwnJobsWakesNoWorkerWithoutAnIdleCore)
{
    Sprite* quad = MakeSprite(Vector2f(0.2f, 0.7f));
    std::vector<SpriteRenderer*> renderers;
    std::vector<Matrix4x4f> matrices;
    for (uint32_t i = 0; i < 5000; ++i)
    {
        renderers.push_back(&MakeRenderer(quad));
        DressEntry(*renderers.back(), i);
        matrices.push_back(EntryMatrix(i, 0.02f, 3, 2.0f));
    }
    const std::vector<ExpectedDraw> expected = DrawOneByOne(renderers, matrices, (1u << 0) | (1u << 2) | (1u << 3));
    struct Case
    {
        int cores, held;
        bool defer;
        bool wakes;
    };
    const Case cases[] = {{1, 0, false, false}, {2, 1, false, false}, {1, 0, true, true}};
    DeferringRecordingGfxDevice deferring;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cores) + " cores, " + std::to_string(c.held) + " workers held" +
                     (c.defer ? ", copies" : ", in place"));
        ConfinedToCores confined(c.cores);
        if (!confined.Ok() && c.cores > 1)
            continue;
        ASSERT_TRUE(confined.Ok());
        RecordingGfxDevice& target = c.defer ? deferring : device;
        SetGfxDevice(&target);
        target.ClearDraws();
        CreateJobSystem(4);
        ASSERT_TRUE(WaitUntilWorkersAwake(0));
        Gate gate;
        std::vector<JobFence> holding = HoldWorkers(gate, c.held);
        ASSERT_TRUE(WaitUntilWorkersAwake(c.held));
        const uint32_t before = GetJobQueue().GetWakeSignalCount();
        DrawRun(renderers, matrices);
        const uint32_t signals = GetJobQueue().GetWakeSignalCount() - before;
        gate.open = true;
        for (JobFence& f : holding)
            CompleteFenceInternal(f);
        DestroyJobSystem();
        EXPECT_EQ(signals != 0, c.wakes) << signals << " signals";
        ExpectDraws(target, expected);
    }
    SetGfxDevice(&device);
}
} // namespace SpriteRendererTesting
