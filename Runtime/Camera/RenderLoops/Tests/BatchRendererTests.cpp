// The batch renderer over renderers that journal their draws: what becomes one draw, what one
// multiple draw, what breaks a batch; the per-draw caches and the small per-object helpers.
#include "Runtime/Camera/RenderLoops/BasicShaderRenderState.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/LoopTestFixture.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

namespace BatchRendererTests
{
namespace
{
using LoopTesting::Journal;
using LoopTesting::QuadRenderer;
using Strings = std::vector<std::string>;

// Gives each test a recording device and fresh counters. The device pointer and the journal
// outlive a single test, so both are set up before it and reset after it.
class BatchRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeBuiltinShaderParamNames();
        SetGfxDevice(&device);
        Journal().clear();
        // The three bindings differ on purpose: withColor has the binding of withPosition plus one
        // more, and withoutPosition has only that extra one.
        withPosition.Bind(0, 0);
        withColor.Bind(0, 0);
        withColor.Bind(2, 1);
        withoutPosition.Bind(2, 1);
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        SetGfxDevice(nullptr);
        Journal().clear();
    }
    // Reads back a built-in vector by name. An unknown name fails the test and yields a default
    // vector, so the index -1 never reaches the parameter array.
    static Vector4f Builtin(GfxDevice& d, const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return index >= 0 ? d.GetBuiltinParamValues().GetVectorParam(index) : Vector4f();
    }

    RecordingGfxDevice device;
    RenderLoopStats stats;
    ChannelAssigns withPosition;
    ChannelAssigns withColor;
    ChannelAssigns withoutPosition;
};

// Returns a reference that stays valid as more renderers are added: the vector may move its
// unique_ptrs, but the renderers themselves stay where they are.
QuadRenderer& Batchable(std::vector<std::unique_ptr<QuadRenderer>>& owned, const char* name, uint8_t type = 0)
{
    owned.push_back(std::make_unique<QuadRenderer>(name, type));
    owned.back()->batching = true;
    return *owned.back();
}

// Add only holds the draw and Flush issues it. A batch of one goes out as a plain draw with its
// subset, 3, and does not count as a multiple draw.
TEST_F(BatchRendererTest, ASingleBatchableDrawFlushedIsASingleDraw)
{
    std::vector<std::unique_ptr<QuadRenderer>> owned;
    QuadRenderer& a = Batchable(owned, "a");
    BatchRenderer batch(stats);
    batch.Add(a, a.GetTransformInfo(), 3, &withPosition);
    EXPECT_TRUE(Journal().empty()) << "held until the flush";
    batch.Flush();
    EXPECT_EQ(Journal(), (Strings{"draw a 3"}));
    EXPECT_EQ(stats.multipleDraws, 0);
}

TEST_F(BatchRendererTest, WhatBreaksABatch)
{
    struct Case
    {
        const char* what;
        uint8_t secondType;
        bool secondChannelsDiffer;
        bool secondBatchable;
        Strings expected;
    };
    // The first row is the case that batches, and each later row changes one condition from it. A
    // multiple draw journals its own line and then one line per renderer, so only the first row
    // has three entries.
    const Case cases[] = {
        {"same channels and type", 0, false, true, {"multiple 2 batching", "draw a 0", "draw b 0"}},
        {"another renderer type", 5, false, true, {"draw a 0", "draw b 0"}},
        {"other channels", 0, true, true, {"draw a 0", "draw b 0"}},
        {"a renderer that does not batch", 0, false, false, {"draw a 0", "draw b 0"}},
    };
    for (const Case& c : cases)
    {
        Journal().clear();
        std::vector<std::unique_ptr<QuadRenderer>> owned;
        QuadRenderer& a = Batchable(owned, "a");
        QuadRenderer& b = Batchable(owned, "b", c.secondType);
        // Batchable has already switched batching on, so the case's value must be written
        // afterwards.
        b.batching = c.secondBatchable;
        RenderLoopStats local;
        BatchRenderer batch(local);
        batch.Add(a, a.GetTransformInfo(), 0, &withPosition);
        batch.Add(b, b.GetTransformInfo(), 0, c.secondChannelsDiffer ? &withColor : &withPosition);
        // If b could not join a, this flush issues only what is still held. The expected order is
        // a before b in every row, so breaking a batch must not reorder draws.
        batch.Flush();
        EXPECT_EQ(Journal(), c.expected) << c.what;
    }
}

// Nodes of a queue batch the same way, and a node's draw callback stands in for its renderer.
TEST_F(BatchRendererTest, NodesOfAQueueBatchByTheirFlagsAndDrawThroughTheirCallback)
{
    std::vector<std::unique_ptr<QuadRenderer>> owned;
    QuadRenderer& a = Batchable(owned, "a");
    QuadRenderer& b = Batchable(owned, "b");
    QuadRenderer& c = Batchable(owned, "c");
    c.batching = false;
    RenderNodeQueue queue;
    // Flattening in this order gives a, b and c the node indices 0, 1 and 2, which the callback
    // and the Add calls below rely on.
    for (QuadRenderer* r : {&a, &b, &c})
        EXPECT_GE(BaseRenderer::FlattenToRenderQueue(queue, *r, -1, -1, -1), 0);
    queue.nodes[2].drawCallback = [](const RenderNodeQueue&, int node, const ChannelAssigns&, int subset)
    { Journal().push_back("callback " + std::to_string(node) + " " + std::to_string(subset)); };
    BatchRenderer batch(stats, &queue);
    batch.Add(0u, 1, &withPosition);
    batch.Add(1u, 1, &withPosition);
    // Node 2 does not batch, so the held pair has to be drawn before it. Its callback then
    // receives node 2 and subset 4, and no "draw c" line appears.
    batch.Add(2u, 4, &withPosition);
    batch.Flush();
    EXPECT_EQ(Journal(), (Strings{"multiple 2 batching", "draw a 1", "draw b 1", "callback 2 4"}));
}

TEST_F(BatchRendererTest, APassWithoutPositionsIsNeverBatched)
{
    std::vector<std::unique_ptr<QuadRenderer>> owned;
    QuadRenderer& a = Batchable(owned, "a");
    QuadRenderer& b = Batchable(owned, "b");
    BatchRenderer batch(stats);
    // Without a position binding, Add draws immediately. The later Flush therefore has nothing
    // left to issue, and the journal holds each draw exactly once.
    batch.Add(a, a.GetTransformInfo(), 0, &withoutPosition);
    EXPECT_EQ(Journal(), (Strings{"draw a 0"})) << "drawn at once";
    batch.Add(b, b.GetTransformInfo(), 0, &withoutPosition);
    batch.Flush();
    EXPECT_EQ(Journal(), (Strings{"draw a 0", "draw b 0"}));
    EXPECT_EQ(stats.multipleDraws, 0);
}

TEST_F(BatchRendererTest, WithDynamicBatchingOffBatchesStillGoThroughTheMultipleDraw)
{
    std::vector<std::unique_ptr<QuadRenderer>> owned;
    QuadRenderer& a = Batchable(owned, "a");
    QuadRenderer& b = Batchable(owned, "b");
    BatchRenderer batch(stats);
    // Switching dynamic batching off does not split the pair: both still reach one multiple draw,
    // which is merely marked "unbatched". Only the first journal line is checked, as that is where
    // the mark appears.
    batch.SetAllowDynamicBatching(false);
    batch.Add(a, a.GetTransformInfo(), 0, &withPosition);
    batch.Add(b, b.GetTransformInfo(), 0, &withPosition);
    batch.Flush();
    EXPECT_EQ(Journal().front(), "multiple 2 unbatched");
}

TEST_F(BatchRendererTest, AStaticallyBatchedObjectAlwaysGetsTheIdentityLightmapScaleOffset)
{
    std::vector<std::unique_ptr<QuadRenderer>> owned;
    QuadRenderer& lit = Batchable(owned, "lit");
    lit.SetLightmapIndexIntNoDirty(2, kStaticLightmap);
    lit.SetLightmapSTNoDirty(Vector4f(0.5f, 0.25f, 0.125f, 0.0625f), kStaticLightmap);
    BatchRenderer batch(stats);
    LightmapSTCache cache(batch, stats);
    // The second argument is the static batch index. With 0 the renderer's own scale and offset
    // are sent; with 7, below, the identity (1, 1, 0, 0) replaces them although the renderer still
    // holds 0.5 and 0.0625.
    cache.Apply(lit, 0);
    const Vector4f own = Builtin(device, "orvane_LightmapST");
    EXPECT_EQ(own.x, 0.5f);
    EXPECT_EQ(own.w, 0.0625f);
    cache.Apply(lit, 7);
    const Vector4f identity = Builtin(device, "orvane_LightmapST");
    EXPECT_EQ(identity.x, 1.0f);
    EXPECT_EQ(identity.y, 1.0f);
    EXPECT_EQ(identity.z, 0.0f);
    EXPECT_EQ(identity.w, 0.0f);
    // The count is taken after the identity has been sent, so a repeated Apply must leave it
    // unchanged.
    const int changes = stats.lightmapSTChanges;
    cache.Apply(lit, 7);
    EXPECT_EQ(stats.lightmapSTChanges, changes) << "the identity is not sent twice";
}

TEST_F(BatchRendererTest, ALightmapChangeClosesTheOpenBatchFirst)
{
    std::vector<std::unique_ptr<QuadRenderer>> owned;
    QuadRenderer& a = Batchable(owned, "a");
    QuadRenderer& b = Batchable(owned, "b");
    b.SetLightmapIndexIntNoDirty(0, kStaticLightmap);
    BatchRenderer batch(stats);
    LightmapSTCache cache(batch, stats);
    batch.Add(a, a.GetTransformInfo(), 0, &withPosition);
    // Only a was added and nothing has called Flush, so a's journal line can come only from the
    // cache closing the batch. Were the values changed first, a would be drawn with b's lightmap
    // settings.
    cache.Apply(b, 0);
    EXPECT_EQ(Journal(), (Strings{"draw a 0"})) << "a's batch drew with the old values";
}

TEST_F(BatchRendererTest, HarmonicsBecomeTheSevenVectorsAndAreSentOnlyWhenTheyChange)
{
    // The floats run from 1 to 27, nine per colour channel, so each expected value shows which
    // coefficient it came from: k3 of red is 4, k0 - k6 is 1 - 7 = -6, and the three k8 are 9, 18
    // and 27.
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = static_cast<float>(i + 1);
    BatchRenderer batch(stats);
    SHConstantCache cache(batch, stats);
    EXPECT_TRUE(cache.Set(sh));
    EXPECT_FALSE(cache.Set(sh));
    // Red is floats 1..9: (k3, k1, k2, k0 - k6), (k4, k5, 3 k6, k7); C is the three k8.
    const Vector4f ar = Builtin(device, "orvane_SHAr");
    EXPECT_EQ(ar.x, 4.0f);
    EXPECT_EQ(ar.y, 2.0f);
    EXPECT_EQ(ar.z, 3.0f);
    EXPECT_EQ(ar.w, 1.0f - 7.0f);
    const Vector4f br = Builtin(device, "orvane_SHBr");
    EXPECT_EQ(br.z, 21.0f);
    EXPECT_EQ(br.w, 8.0f);
    const Vector4f c = Builtin(device, "orvane_SHC");
    EXPECT_EQ(c.x, 9.0f);
    EXPECT_EQ(c.y, 18.0f);
    EXPECT_EQ(c.z, 27.0f);
    EXPECT_EQ(c.w, 1.0f);
    // The neutral harmonics differ from the set just sent, so they count as a change and overwrite
    // the earlier values on the device.
    EXPECT_TRUE(cache.Set(cache.GetNeutral()));
    EXPECT_EQ(Builtin(device, "orvane_SHAr").x, 0.0f);
}

TEST_F(BatchRendererTest, LODFadeKeywordsFollowTheSignAndOddScaleFlipsTheWorldTransformSign)
{
    ShaderPassContext context;
    const int percentage = keywords::Create("LOD_FADE_PERCENTAGE");
    const int crossFade = keywords::Create("LOD_FADE_CROSSFADE");
    const struct
    {
        float fade;
        bool percentage;
        bool crossFade;
    } cases[] = {{-0.25f, true, false}, {0.0f, false, false}, {0.75f, false, true}};
    // One context serves all the cases, so each call must also clear what the previous one
    // enabled: after -0.25 turns the percentage keyword on, 0 has to turn it off. The device
    // receives the magnitude, 0.25 for -0.25.
    for (const auto& c : cases)
    {
        SetupLODFade(device, context, c.fade);
        EXPECT_EQ(context.keywords.IsEnabled(percentage), c.percentage) << c.fade;
        EXPECT_EQ(context.keywords.IsEnabled(crossFade), c.crossFade) << c.fade;
        EXPECT_EQ(Builtin(device, "orvane_LODFade").x, std::fabs(c.fade));
    }
    SetupOddNegativeScale(device, true);
    EXPECT_EQ(Builtin(device, "orvane_WorldTransformParams").w, -1.0f);
    // The second call checks that the sign returns to 1, since a value left at -1 would carry over
    // to the next object.
    SetupOddNegativeScale(device, false);
    EXPECT_EQ(Builtin(device, "orvane_WorldTransformParams").w, 1.0f);
}

TEST(BasicShaderRenderStateTest, LODFadesCompareBySignClassAndSixteenths)
{
    const struct
    {
        float a, b;
        bool differ;
    } cases[] = {
        {0.50f, 0.53f, false},  // both 8 sixteenths
        {0.50f, 0.5625f, true}, // 8 against 9
        {0.0f, -0.0f, false},   // zero of either sign
        {0.0f, 0.01f, true},    // zero against positive
        {-0.5f, -0.5000005f, false}, {-0.5f, -0.51f, true}, {-0.01f, 0.01f, true},
    };
    for (const auto& c : cases)
    {
        RenderObjectData object;
        VisibleNode na, nb;
        na.lodFade = c.a;
        nb.lodFade = c.b;
        BasicShaderRenderState a, b;
        // One record serves both states. It is pointed at the other node between the two Init
        // calls, so each state is filled from its own fade.
        object.node = &na;
        a.Init(object);
        object.node = &nb;
        b.Init(object);
        EXPECT_EQ(a.IsDifferent(b), c.differ) << c.a << " vs " << c.b;
    }
}

// Starts each check from a copy of the same base state and changes a single field, so a failure
// points to the field that the comparison ignores.
TEST(BasicShaderRenderStateTest, AnyOtherFieldMakesTheStatesDifferent)
{
    VisibleNode node;
    RenderObjectData object;
    object.node = &node;
    BasicShaderRenderState base;
    base.Init(object);
    EXPECT_FALSE(base.IsDifferent(base));
    BasicShaderRenderState s = base;
    // Flipping the bit, rather than setting it, guarantees a difference whatever value Init gave
    // it.
    s.subShaderWord ^= 0x8000;
    EXPECT_TRUE(base.IsDifferent(s)) << "odd negative scale";
    // Copying the base again undoes the previous change; otherwise that change alone would keep
    // the next check passing. The values 1, 3 and 99 must differ from what Init produces for a
    // default node.
    s = base;
    s.receivesShadows = 1;
    EXPECT_TRUE(base.IsDifferent(s));
    s = base;
    s.lightmapIndices = 3;
    EXPECT_TRUE(base.IsDifferent(s));
    s = base;
    s.customPropertiesHash = 99;
    EXPECT_TRUE(base.IsDifferent(s));
}
} // namespace
} // namespace BatchRendererTests
