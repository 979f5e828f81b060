// The decisions of the deferred loops that need no pixels: lighting-layer slots and light
// masks, the stencil tests of light passes, when a light is a quad, marked or drawn from
// inside, the light volume meshes, reflection probe order and values, and the object order.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/BuiltinLightMeshes.h"
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(LightingLayersTest, SlotsGoToTheFirstFourExcludedLayersFromTheTopSlotDown)
{
    const LightingLayers none(0);
    EXPECT_EQ(none.count, 0);
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(none.layerIndex[layer], -1) << layer;

    // Layers take slots in ascending order while the slots count down: 1, 5, 9 and 20 get 3, 2, 1
    // and 0. Layer 30 comes fifth and gets -1, yet count still includes it, so count is the number
    // of excluded layers and may exceed the four slots.
    const LightingLayers layers((1u << 1) | (1u << 5) | (1u << 9) | (1u << 20) | (1u << 30));
    EXPECT_EQ(layers.count, 5);
    struct Case
    {
        int layer;
        int slot;
    };
    const Case cases[] = {{1, 3}, {5, 2}, {9, 1}, {20, 0}, {30, -1}, {0, -1}, {2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(layers.layerIndex[c.layer], c.slot) << "layer " << c.layer;
}

TEST(LightingLayersTest, ALightMaskNamesTheSlotsOfTheLayersTheLightExcludes)
{
    const LightingLayers layers((1u << 1) | (1u << 5) | (1u << 9) | (1u << 20) | (1u << 30));
    struct Case
    {
        uint32_t cullingMask;
        uint32_t mask;
    };
    // With slots 3, 2, 1 and 0 on layers 1, 5, 9 and 20, a mask that leaves out layers 5 and 20
    // sets bits 2 and 0, which is 5. Layers without a slot add no bit.
    const Case cases[] = {
        {~0u, 0u},             // lights everything, slots or not
        {~(1u << 30), 0u},     // excludes only a layer without a slot
        {~(1u << 1), 1u << 3}, // the lowest excluded layer holds slot 3
        {~((1u << 5) | (1u << 20)), (1u << 2) | (1u << 0)},
        {~(1u << 7), 0u}, // excludes a layer no light excludes: no slot
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightMask(c.cullingMask, layers), c.mask) << std::hex << c.cullingMask;
}

TEST(LightingLayersTest, LightsWithAnEmptyMaskNeitherWidenNorNarrowTheLayers)
{
    std::vector<SharedLightData*> lights;
    auto add = [&](uint32_t mask)
    {
        // The test keeps the reference it creates here; the loop at the end gives it back under
        // the same memory label.
        SharedLightData* light = ORVANE_NEW(SharedLightData, kMemDefault)();
        light->m_CullingMask = mask;
        GetLightManager().AddLight(light);
        lights.push_back(light);
    };
    // CalculateLightingLayers takes no argument and reads the global light manager, so this holds
    // only when no earlier test left a light registered there.
    EXPECT_EQ(CalculateLightingLayers(), 0u) << "no lights";
    // Inverting an empty mask would name all 32 layers as excluded. The result stays 0 because
    // such a light is passed over.
    add(0u);
    EXPECT_EQ(CalculateLightingLayers(), 0u) << "only an empty mask";
    add(~(1u << 4));
    add(~(1u << 9));
    add(0u);
    // The result is the union of what the two remaining lights exclude, 0x10 | 0x200 = 0x210,
    // wherever the empty masks stand in the list.
    EXPECT_EQ(CalculateLightingLayers(), (1u << 4) | (1u << 9));
    for (SharedLightData* light : lights)
    {
        // Each light leaves the manager before its reference is released, so the manager does not
        // list a freed light.
        GetLightManager().RemoveLight(light);
        light->Release(kMemDefault);
    }
}

TEST(DeferredStencilTest, ObjectReferencesFollowTheLayout)
{
    const LightingLayers layers((1u << 3) | (1u << 8));
    struct Case
    {
        bool noLightmap;
        bool beyond;
        int layer;
        uint32_t ref;
    };
    // Every object has 0x80; no lightmap adds 0x40, lying beyond the shadow distance 0x20, and an
    // excluded layer the bit of its slot. Layer 3 holds slot 3 (0x08) and layer 8 slot 2 (0x04),
    // so the last case is 0x80 + 0x40 + 0x20 + 0x04 = 0xE4.
    const Case cases[] = {
        {false, false, 0, 0x80}, {true, false, 0, 0xC0}, {false, true, 0, 0xA0},
        {false, false, 3, 0x88}, {true, true, 8, 0xE4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeferredObjectStencilRef(c.noLightmap, c.beyond, c.layer, layers), c.ref) << c.layer;
}

TEST(DeferredStencilTest, AnObjectOnTheShadowDistanceIsWithinReach)
{
    // The box reaches 1 to each side of its centre along the view axis. An object at 10.5
    // therefore starts at 9.5, within the distance of 10, while one at 11.5 starts at 10.5, beyond
    // it.
    const AABB bounds(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    const Vector3f viewRow(0, 0, -1);
    EXPECT_FALSE(IsBeyondShadowDistance(10.0f, 10.0f, bounds, viewRow)) << "equal counts as within";
    EXPECT_FALSE(IsBeyondShadowDistance(10.5f, 10.0f, bounds, viewRow)) << "its bounds still reach back";
    EXPECT_TRUE(IsBeyondShadowDistance(11.5f, 10.0f, bounds, viewRow));
}

// ---- Light passes ----

struct LightCase
{
    const char* name;
    int type;
    // This and the next field are inputs: whether the light's volume crosses the near or the far
    // plane. The three after them are the choices expected.
    bool nearPlane;
    bool farPlane;
    bool quad;
    bool marked;
    bool inside;
};

TEST(DeferredLightPassTest, QuadMarkingAndInsideChoices)
{
    // A directional light is a quad whatever the planes say. For the others, crossing both planes
    // gives a quad, the near one alone a volume drawn from inside, the far one alone a plain
    // volume, and neither a volume marked in the stencil first.
    const LightCase cases[] = {
        {"directional", kLightDirectional, true, true, true, false, false},
        {"directional between the planes", kLightDirectional, false, false, true, false, false},
        {"point between the planes", kLightPoint, false, false, false, true, false},
        {"point around the camera", kLightPoint, true, false, false, false, true},
        {"point past the far plane", kLightPoint, false, true, false, false, false},
        {"spot reaching both planes", kLightSpot, true, true, true, false, false},
    };
    for (const LightCase& c : cases)
    {
        SharedLightData data;
        data.m_Type = c.type;
        ActiveLight light;
        light.light = &data;
        light.intersectsNear = c.nearPlane;
        light.intersectsFar = c.farPlane;
        EXPECT_EQ(LightDrawnAsQuad(light), c.quad) << c.name;
        EXPECT_EQ(ShouldMarkLightVolume(light, 0), c.marked) << c.name;
        EXPECT_EQ(LightDrawnFromInside(light), c.inside) << c.name;
        // The light data lives on the stack and no reference was added for it, so the pointer is
        // cleared before ActiveLight is destroyed and releases what it holds.
        light.light = nullptr;
    }
    SharedLightData baked;
    baked.m_Type = kLightPoint;
    // The bake category comes from both fields: lightmapped with m_Lightmapping 1 gives category
    // 1, and the marking check is handed that category instead of 0.
    baked.m_ActuallyLightmapped = true;
    baked.m_Lightmapping = 1;
    ActiveLight light;
    light.light = &baked;
    EXPECT_EQ(LightBakeCategory(baked), 1);
    EXPECT_FALSE(ShouldMarkLightVolume(light, LightBakeCategory(baked))) << "only realtime volumes are marked";
    light.light = nullptr;
}

TEST(DeferredLightPassTest, StencilTestsOfLightPasses)
{
    struct Case
    {
        const char* name;
        int bake;
        uint32_t lightMask;
        bool marked;
        // The pass number matters for bake category 2, whose two passes split the objects between
        // them by the 0x40 bit.
        int pass;
        int readMask;
        int reference;
        int writeMask;
        int passOp;
    };
    // The read mask is built from 0x80, 0x40 for any baked category, 0x10 for a marked volume, and
    // the light mask. The reference takes 0x80 and 0x10 alike, but 0x40 only in the first pass and
    // the light mask not at all. The last case thus reads 0x80 + 0x40 + 0x04 = 0xC4 and compares
    // with 0x80.
    const Case cases[] = {
        {"realtime", 0, 0, false, 0, 0x80, 0x80, 0xFF, kStencilOpKeep},
        // Mixed lights light only objects without lightmaps: stencil has both 0x80 and 0x40.
        {"mixed", 1, 0, false, 0, 0xC0, 0xC0, 0xFF, kStencilOpKeep},
        // An excluded slot joins the read mask but not the reference: those pixels never match.
        {"excluded layer", 0, 0x04, false, 0, 0x84, 0x80, 0xFF, kStencilOpKeep},
        {"marked volume clears its mark", 0, 0, true, 0, 0x90, 0x90, 0x10, kStencilOpZero},
        // Partly baked: the first pass lights objects without lightmaps, the second the others.
        {"baked, first pass", 2, 0, false, 0, 0xC0, 0xC0, 0xFF, kStencilOpKeep},
        {"baked, second pass", 2, 0, false, 1, 0xC0, 0x80, 0xFF, kStencilOpKeep},
        {"baked, second pass, excluded layer", 2, 0x04, false, 1, 0xC4, 0x80, 0xFF, kStencilOpKeep},
    };
    for (const Case& c : cases)
    {
        const LightPassStencil s = CalculateLightPassStencil(c.bake, c.lightMask, c.marked, c.pass);
        EXPECT_EQ(s.state.stencilEnable, 1) << c.name;
        EXPECT_EQ(s.state.stencilFuncFront, kFuncEqual) << c.name;
        EXPECT_EQ(s.state.readMask, c.readMask) << c.name;
        EXPECT_EQ(s.reference, c.reference) << c.name;
        // For a marked volume the write mask is 0x10 alone, so zeroing the mark leaves the
        // object's own stencil bits for the lights that follow.
        EXPECT_EQ(s.state.writeMask, c.writeMask) << c.name;
        EXPECT_EQ(s.state.stencilPassOpBack, c.passOp) << c.name;
        // The depth-fail operation must match the pass operation: a mark has to be cleared where
        // the depth test rejects the volume too, or it would remain for a later light.
        EXPECT_EQ(s.state.stencilZFailOpFront, c.passOp) << c.name;
    }
}

TEST(DeferredLightPassTest, HardOnlyQualityGivesSoftLightsTheHardKeywords)
{
    // The first argument acts as a ceiling: 1 lowers soft shadows to hard, 2 lets them through,
    // and a light without shadows gains none.
    EXPECT_EQ(ShadowTypeForKeywords(1, kShadowSoft), kShadowHard);
    EXPECT_EQ(ShadowTypeForKeywords(2, kShadowSoft), kShadowSoft);
    EXPECT_EQ(ShadowTypeForKeywords(1, kShadowNone), kShadowNone);
}

TEST(DeferredLightPassTest, PointLightsTakeTheFinerSphereAboveAQuarterOfTheScreen)
{
    // The comparison is strict: exactly a quarter of the screen still takes the coarser
    // icosahedron, and the first value just above it takes the icosphere.
    EXPECT_EQ(PointLightMeshFor(0.25f), kLightMeshIcosahedron);
    EXPECT_EQ(PointLightMeshFor(0.2501f), kLightMeshIcosphere);
    EXPECT_EQ(PointLightMeshFor(0.0f), kLightMeshIcosahedron);
}

// The resolve is handed the render loop of a real camera: it must not touch it on these devices.
using DeferredDepthResolveTest = CameraTest;

TEST_F(DeferredDepthResolveTest, DepthIsResolvedOnlyOnDevicesThatCanCopyIt)
{
    RenderLoop loop(MakeCamera());
    const GfxDeviceRenderer untouched[] = {kGfxRendererMetal, kGfxRendererOpenGLES20};
    for (GfxDeviceRenderer renderer : untouched)
    {
        RecordingGfxDevice device;
        device.SetRendererForTests(renderer);
        SetGfxDevice(&device);
        // The pointer is a marker that refers to no texture, and the ID of 77 below is one too.
        // The call must hand both back unchanged and must not follow the pointer.
        RenderTexture* texture = reinterpret_cast<RenderTexture*>(0x10);
        TextureID id;
        id.m_ID = 77;
        bool resolved = false;
        ResolveDepthIntoTextureIfNeeded(device, loop, kDepthFormat24, texture, &id, &resolved);
        EXPECT_EQ(texture, reinterpret_cast<RenderTexture*>(0x10)) << renderer;
        EXPECT_EQ(id.m_ID, 77) << renderer;
        EXPECT_FALSE(resolved) << renderer;
        // The recording device ends with this iteration, so the global pointer to it is dropped
        // first.
        SetGfxDevice(nullptr);
    }
}

TEST(DeferredLightPassTest, ForwardObjectsGoIntoDepthOnlyForADepthTextureOrAShadowedSun)
{
    struct Case
    {
        const char* name;
        int depthTextureMode;
        int mainType;
        int mainShadows;
        bool hasMain;
        bool needed;
    };
    // Depth is needed when the mode has bit 1, or when there is a main light that casts shadows.
    // Mode 2 alone does not ask for it.
    const Case cases[] = {
        {"no mode, unshadowed sun", 0, kLightDirectional, kShadowNone, true, false},
        {"no mode, shadowed sun", 0, kLightDirectional, kShadowHard, true, true},
        {"depth mode", 1, kLightDirectional, kShadowNone, true, true},
        {"depth-normals mode only", 2, kLightDirectional, kShadowNone, true, false},
        {"no main light", 0, kLightDirectional, kShadowSoft, false, false},
    };
    for (const Case& c : cases)
    {
        SharedLightData sun;
        sun.m_Type = c.mainType;
        sun.m_Shadows.m_Type = c.mainShadows;
        ActiveLights lights;
        // The sun is in the list in every case, also in the one without a main light, so there the
        // flag alone turns the answer to false despite soft shadows.
        lights.lights.emplace_back().light = &sun;
        lights.hasMainLight = c.hasMain;
        EXPECT_EQ(ForwardObjectsNeedDepth(c.depthTextureMode, lights), c.needed) << c.name;
        lights.lights[0].light = nullptr; // not counted: the lights release what they hold
    }
}

// ---- Volume meshes ----

struct MeshFacts
{
    // The smallest signed distance from the origin to a face's plane, measured along the face's
    // normal. It starts huge so that the first face replaces it; a face wound the other way round
    // would bring it below zero.
    float nearestFace = 1e9f;
    // The radius about the origin that holds every vertex, that is, how far the mesh sticks out
    // beyond the volume it stands for.
    float farthestVertex = 0.0f;
    AABB bounds;
};

MeshFacts Measure(const char* name)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(43, 0, kMemBaseObject, kCreateObjectDefault));
    MeshFacts facts;
    EXPECT_TRUE(BuildBuiltinVolumeMesh(name, *mesh)) << name;
    // ExtractVertexArray gets a bare pointer, so the vector must already have room for every
    // vertex.
    std::vector<Vector3f> vertices(mesh->GetVertexCount());
    mesh->ExtractVertexArray(vertices.data());
    std::vector<uint32_t> indices;
    mesh->GetTriangles(indices, 0);
    for (const Vector3f& v : vertices)
        facts.farthestVertex = std::max(facts.farthestVertex, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    // Writing the bound as i + 2 < size avoids subtracting from an unsigned size, and an
    // incomplete last triangle is left out.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const Vector3f a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
        const Vector3f u = b - a, w = c - a;
        // The cross product of two edges is perpendicular to the face but not of unit length,
        // hence the division by its length below. Any corner of the triangle gives the same plane
        // distance; a is used.
        Vector3f n(u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x);
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        const float distance = (n.x * a.x + n.y * a.y + n.z * a.z) / length;
        // Every face's plane lies on the far side of the centre from its normal's tail, with
        // the same winding for all faces: distance has one sign throughout.
        facts.nearestFace = std::min(facts.nearestFace, distance);
    }
    facts.bounds = mesh->GetLocalAABB();
    // The facts are plain values by now, so the mesh can go and the caller has nothing to free.
    DestroySingleObject(mesh);
    return facts;
}

class BuiltinVolumeMeshTest : public ::testing::Test
{
protected:
    // The meshes are produced as engine objects, so the object model has to run around each of
    // these tests, unlike the plain tests above.
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

TEST_F(BuiltinVolumeMeshTest, SpheresCoverTheUnitSphereWithConsistentWinding)
{
    for (const char* name : {"icosahedron.fbx", "icosphere.fbx"})
    {
        // An icosahedron whose faces touch the unit sphere has its corners at about 1.258, so the
        // limit of 1.3 leaves little slack. The lower limit of 0.9999 allows for rounding.
        const MeshFacts facts = Measure(name);
        // A face inside the unit sphere would leave lit pixels of the light's range out.
        EXPECT_GE(facts.nearestFace, 0.9999f) << name;
        EXPECT_LT(facts.farthestVertex, 1.3f) << name;
    }
    EXPECT_LT(Measure("icosphere.fbx").farthestVertex, Measure("icosahedron.fbx").farthestVertex)
        << "the finer sphere hugs the range more closely";
}

TEST_F(BuiltinVolumeMeshTest, PyramidAndCubeSpanTheirUnitVolumes)
{
    const MeshFacts pyramid = Measure("pyramid.fbx");
    // The side faces contain the apex at the origin, so their distance is 0, while the base at z =
    // 1 is the one face away from it. The minimum is therefore 0, and a face turned round would
    // make it negative.
    EXPECT_GE(pyramid.nearestFace, 0.0f) << "one winding, apex face planes through the origin";
    EXPECT_NEAR(pyramid.bounds.GetMin().z, 0.0f, 1e-6f);
    EXPECT_NEAR(pyramid.bounds.GetMax().z, 1.0f, 1e-6f);
    // The extent is half the size: the base is 2 wide at depth 1. For the cube below, an extent of
    // 0.5 means edges of length 1.
    EXPECT_NEAR(pyramid.bounds.GetExtent().x, 1.0f, 1e-6f);
    const MeshFacts cube = Measure("Cube.fbx");
    EXPECT_NEAR(cube.nearestFace, 0.5f, 1e-6f);
    EXPECT_NEAR(cube.bounds.GetExtent().y, 0.5f, 1e-6f);
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(43, 0, kMemBaseObject, kCreateObjectDefault));
    // A name the builder does not know is reported by the return value; the mesh still belongs to
    // the test and is destroyed as usual.
    EXPECT_FALSE(BuildBuiltinVolumeMesh("Sphere.fbx", *mesh));
    DestroySingleObject(mesh);
}

// ---- Reflections ----

DeferredReflectionProbe Probe(int importance, float extent, float blend = 0.0f)
{
    DeferredReflectionProbe probe;
    probe.importance = importance;
    // The box is centred 10 along z and extent is its half size, so an extent of 1 spans z 9 to
    // 11.
    probe.globalBounds = AABB(Vector3f(0, 0, 10), Vector3f(extent, extent, extent));
    probe.blendDistance = blend;
    return probe;
}

TEST(DeferredReflectionsTest, ProbesDrawByImportanceThenLargestFirst)
{
    const DeferredReflectionProbe small = Probe(1, 1.0f), large = Probe(1, 3.0f), important = Probe(2, 0.5f);
    // Each size comparison is made both ways round, as a sort needs a strict order: if large comes
    // before small, small must not come before large.
    EXPECT_TRUE(ReflProbeSorter(&large, &small));
    EXPECT_FALSE(ReflProbeSorter(&small, &large));
    EXPECT_TRUE(ReflProbeSorter(&small, &important)) << "importance 2 after every importance 1";
    EXPECT_TRUE(ReflProbeSorter(&large, &important));
    EXPECT_TRUE(ReflProbeSorter(&small, nullptr)) << "a missing probe has no extent";
    EXPECT_FALSE(ReflProbeSorter(nullptr, &small));
}

TEST(DeferredReflectionsTest, ProbeValuesAndPlaneReach)
{
    const Vector3f camera(0, 0, 0), forward(0, 0, 1);
    // The box spans z 9 to 11, between the near plane at 0.3 and the far plane at 100, so neither
    // is reached.
    const ReflectionProbeDraw sharp = CalculateReflectionProbeDraw(Probe(1, 1.0f, 0.0f), camera, forward, 0.3f, 100.f);
    EXPECT_FLOAT_EQ(sharp.blendDistance.w, 0.001f) << "blend distance 0 is kept just above 0";
    EXPECT_FALSE(sharp.reachesNear);
    EXPECT_FALSE(sharp.reachesFar);
    EXPECT_FLOAT_EQ(sharp.boxMin.z, 9.0f);
    EXPECT_FLOAT_EQ(sharp.boxMax.w, 1.0f);
    EXPECT_FLOAT_EQ(sharp.volume.Get(0, 0), 2.0f) << "the unit cube scaled to the box";

    const ReflectionProbeDraw blended =
        CalculateReflectionProbeDraw(Probe(1, 1.0f, 0.5f), camera, forward, 0.3f, 100.f);
    EXPECT_FLOAT_EQ(blended.blendDistance.w, 0.5f);
    // The unit cube is scaled to the full size including the blend distance on both sides: 2 * (1
    // + 0.5) = 3, against 2 for the sharp probe.
    EXPECT_FLOAT_EQ(blended.volume.Get(1, 1), 3.0f) << "grown by the blend distance";

    // With a half size of 12 the box runs from z -2 to 22, so it holds the camera at the origin
    // but stays short of the far plane at 100.
    const ReflectionProbeDraw around = CalculateReflectionProbeDraw(Probe(1, 12.0f), camera, forward, 0.3f, 100.f);
    EXPECT_TRUE(around.reachesNear) << "the volume contains the camera";
    EXPECT_FALSE(around.reachesFar);
}

// ---- Object order ----

TEST(DeferredObjectSortTest, EqualMaterialAndDistanceOrderByPriorityInThePrePass)
{
    RenderObjectData a, b;
    // Distances are negative here, so the larger value is the nearer object: -2 sorts before -4
    // further down.
    a.distance = b.distance = -4.0f;
    a.distanceSortPriority = 1;
    b.distanceSortPriority = 0xFFFF; // compared as unsigned: the highest priority
    RenderDeferredObjectSorter prePass;
    prePass.usePriority = true;
    // Read as a signed 16-bit value 0xFFFF would be -1 and lose to 1; as 65535 it puts b first.
    EXPECT_TRUE(prePass(b, a));
    EXPECT_FALSE(prePass(a, b));
    RenderDeferredObjectSorter deferred;
    // False both ways makes the two objects equivalent to the sort, although their priorities
    // still differ. This sorter keeps the default, with usePriority off.
    EXPECT_FALSE(deferred(a, b));
    EXPECT_FALSE(deferred(b, a)) << "deferred shading has no priority key";

    b.distance = -2.0f; // nearer: larger distance first
    EXPECT_TRUE(prePass(b, a));
    // b is now both nearer and of higher priority, yet a goes first, so the batch index outranks
    // both keys.
    a.staticBatchIndex = 3;
    EXPECT_TRUE(prePass(a, b)) << "static batches descending before distance";
}
} // namespace
