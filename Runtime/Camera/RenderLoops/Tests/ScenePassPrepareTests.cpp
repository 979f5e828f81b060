// What the replacement-shader and depth passes take from a scene before they draw: which
// objects and subshaders, how many nodes, and the order their records sort into.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/ScenePassFixture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace scenepasstests
{
namespace
{
using Orvane::Material;

// The body goes in verbatim, so it must bring complete SubShader blocks with their own closing
// braces; only the outer Shader block is closed here.
std::string ShaderText(const char* name, const std::string& body)
{
    return std::string("Shader \"") + name + "\" {\n" + body + "}\n";
}

// Queue 2000, an opaque subshader with a caster.
const std::string kOpaqueCaster = ShaderText("Test/OpaqueCaster", "SubShader { Tags { \"RenderType\" = \"Opaque\" }\n" +
                                                                      Pass("") + CasterPass() + "}\n");
// No caster anywhere.
const std::string kOpaqueNoCaster =
    ShaderText("Test/OpaqueNoCaster", "SubShader { Tags { \"RenderType\" = \"Opaque\" }\n" + Pass("") + "}\n");
// Transparent queue, with a caster.
const std::string kTransparentCaster = ShaderText(
    "Test/TransparentCaster", "SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Transparent\" }\n" +
                                  Pass("") + CasterPass() + "}\n");
// A replacement with one subshader per render type, the opaque one second.
const std::string kReplacement = ShaderText(
    "Test/Replacement", "SubShader { Tags { \"RenderType\" = \"Transparent\" }\n" + Pass("") +
                            "}\nSubShader { Tags { \"RenderType\" = \"Opaque\" }\n" + Pass("") + CasterPass() + "}\n");

// Each test fills the inherited nodes, prepares a pass against the inherited camera and then reads
// the pass's objects and nodeQueue directly. No test here draws, so the expectations concern
// selection and bookkeeping alone.
class ScenePassPrepareTest : public ScenePassTest
{
protected:
    // Returns an address because the tests pass it to InitShaderReplaceData and compare it with
    // the shader pointer stored in the prepared objects.
    Shader* LoadShader(const std::string& text) { return &MakeShader(text); }

    // A template because DepthPass and ReplacementPass are torn down the same way. It must be the
    // last use of the pass.
    template<class PassType>
    static void Discard(PassType* pass)
    {
        // The queue is cleaned up before the release, since the pass must not be touched once its
        // reference has been given up.
        pass->nodeQueue.Cleanup();
        pass->Release(kMemTempJobAlloc);
    }
};

TEST_F(ScenePassPrepareTest, ARendererWithSeveralMaterialsGetsOneNodeAndAnObjectPerSlot)
{
    Material* a = MakeMaterial(kOpaqueCaster);
    Material* b = MakeMaterial(kOpaqueCaster);
    // Material a fills slots 0 and 2, so a pass that merged equal materials would give fewer
    // objects. The two renderers have 3 + 1 slots, hence 2 nodes and 4 objects.
    AddNode({a, b, a});
    AddNode({b});

    DepthPass* depth = DepthPass::Create(false);
    // A default ShaderReplaceData stands for no replacement, so the materials' own shaders are
    // used.
    depth->Prepare(*camera, nodes, ShaderReplaceData());
    EXPECT_EQ(depth->nodeQueue.nodes.size(), 2u);
    ASSERT_EQ(depth->objects.size(), 4u);
    EXPECT_EQ(depth->objects[0].nodeIndex, depth->objects[2].nodeIndex);
    EXPECT_EQ(depth->objects[2].materialSlot, 2);
    // Objects 0 to 2 belong to the first renderer and object 3 to the second, so their node
    // indices must differ.
    EXPECT_NE(depth->objects[0].nodeIndex, depth->objects[3].nodeIndex);
    Discard(depth);

    ShaderReplaceData replace;
    InitShaderReplaceData(LoadShader(kReplacement), "RenderType", replace);
    ReplacementPass* replacement = ReplacementPass::Create();
    replacement->Prepare(*camera, nodes, replace);
    EXPECT_EQ(replacement->nodeQueue.nodes.size(), 2u);
    // Both materials are tagged Opaque and the replacement has an Opaque subshader, so all four
    // slots match and none is dropped.
    EXPECT_EQ(replacement->objects.size(), 4u);
    Discard(replacement);
}

TEST_F(ScenePassPrepareTest, TheDepthPassTakesOnlyOpaqueMaterialsWithAShadowCaster)
{
    struct Case
    {
        const char* name;
        std::string shader;
        // -1 leaves the shader's own queue in force: the opaque shader is then drawn and the
        // transparent one is not.
        int customQueue;
        uint8_t castingMode;
        bool drawn;
    };
    // Queue 2500 is the last one taken. The queue decides and not the RenderType tag, as the
    // transparent shader moved to queue 2000 is drawn. The renderer's casting mode matters only
    // for shadows-only objects, which are left out; with casting off the object is still drawn,
    // because what counts is that its shader has a caster pass.
    const Case cases[] = {
        {"opaque caster", kOpaqueCaster, -1, kShadowCastingOn, true},
        {"custom queue 2500", kOpaqueCaster, 2500, kShadowCastingOn, true},
        {"custom queue 2501", kOpaqueCaster, 2501, kShadowCastingOn, false},
        {"transparent shader", kTransparentCaster, -1, kShadowCastingOn, false},
        {"transparent shader at queue 2000", kTransparentCaster, 2000, kShadowCastingOn, true},
        {"no caster", kOpaqueNoCaster, -1, kShadowCastingOn, false},
        {"shadows only", kOpaqueCaster, -1, kShadowCastingShadowsOnly, false},
        {"casting off", kOpaqueCaster, -1, kShadowCastingOff, true},
    };
    for (const Case& c : cases)
    {
        // Without the clear, nodes of earlier rows would be prepared again and the counts of 0 or
        // 1 would no longer describe this row.
        nodes.clear();
        Material* material = MakeMaterial(c.shader);
        material->SetCustomRenderQueue(c.customQueue);
        VisibleNode& node = AddNode({material});
        node.renderer->SetShadowCastingMode(c.castingMode);
        DepthPass* pass = DepthPass::Create(false);
        pass->Prepare(*camera, nodes, ShaderReplaceData());
        EXPECT_EQ(pass->objects.size(), c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(pass->nodeQueue.nodes.size(), c.drawn ? 1u : 0u) << c.name;
        Discard(pass);
    }
}

TEST_F(ScenePassPrepareTest, ADepthPassWithAReplacementDrawsTheReplacementsCaster)
{
    // The material's own shader has no caster; the replacement's opaque subshader does.
    AddNode({MakeMaterial(kOpaqueNoCaster)});
    Shader* replacementShader = LoadShader(kReplacement);
    ShaderReplaceData replace;
    InitShaderReplaceData(replacementShader, "RenderType", replace);
    DepthPass* pass = DepthPass::Create(true);
    pass->Prepare(*camera, nodes, replace);
    ASSERT_EQ(pass->objects.size(), 1u);
    EXPECT_EQ(pass->objects[0].shader, replacementShader);
    // The material is tagged Opaque, and in kReplacement the Transparent subshader is index 0 and
    // the Opaque one index 1. Index 1 is also the only one with a caster.
    EXPECT_EQ(pass->objects[0].subShaderIndex, 1);
    EXPECT_TRUE(pass->limitBatching);
    Discard(pass);
}

TEST_F(ScenePassPrepareTest, ReplacementTagsChooseTheSubshaderOrDropTheObject)
{
    Shader* replacementShader = LoadShader(kReplacement);
    struct Case
    {
        const char* name;
        std::string materialShader;
        const char* tag;
        const char* overrideValue; // on the material, for "RenderType"; null for none
        // Index within kReplacement, where 0 is the Transparent subshader and 1 the Opaque one.
        int subShader;             // -1: no object
    };
    // The override row shows that a tag set on the material beats the shader's: an Opaque shader
    // overridden to Transparent picks subshader 0. A value that no subshader carries, such as
    // Cutout, drops the object instead of falling back to the first subshader.
    const Case cases[] = {
        {"opaque matches", kOpaqueCaster, "RenderType", nullptr, 1},
        {"transparent matches", kTransparentCaster, "RenderType", nullptr, 0},
        {"override wins", kOpaqueCaster, "RenderType", "Transparent", 0},
        {"no value matches", kOpaqueCaster, "RenderType", "Cutout", -1},
        {"material lacks the tag", kOpaqueCaster, "NoSuchTag", nullptr, -1},
        {"empty tag takes the first", kOpaqueCaster, "", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        nodes.clear();
        Material* material = MakeMaterial(c.materialShader);
        if (c.overrideValue != nullptr)
            material->SetOverrideTag("RenderType", c.overrideValue);
        AddNode({material});
        ShaderReplaceData replace;
        InitShaderReplaceData(replacementShader, c.tag, replace);
        if (std::string(c.tag).empty())
        {
            EXPECT_EQ(replace.replacementTagID, -1) << c.name;
        }
        ReplacementPass* pass = ReplacementPass::Create();
        pass->Prepare(*camera, nodes, replace);
        if (c.subShader < 0)
        {
            EXPECT_TRUE(pass->objects.empty()) << c.name;
            // A renderer whose only object is dropped must not leave a node behind either.
            EXPECT_TRUE(pass->nodeQueue.nodes.empty()) << c.name;
        }
        else
        {
            ASSERT_EQ(pass->objects.size(), 1u) << c.name;
            EXPECT_EQ(pass->objects[0].subShaderIndex, c.subShader) << c.name;
            EXPECT_EQ(pass->objects[0].shader, replacementShader) << c.name;
        }
        Discard(pass);
    }
}

TEST_F(ScenePassPrepareTest, AnEmptySlotReachesTheReplacementPassAsTheDefaultMaterial)
{
    AddNode({nullptr});
    ShaderReplaceData replace;
    InitShaderReplaceData(LoadShader(kReplacement), std::string(), replace);
    ReplacementPass* pass = ReplacementPass::Create();
    pass->Prepare(*camera, nodes, replace);
    ASSERT_EQ(pass->objects.size(), 1u);
    // Compares addresses, so the node must refer to the default material's own shared data; an
    // equal copy would fail.
    EXPECT_EQ(pass->nodeQueue.GetMaterial(0, 0).shared, &Material::GetDefault()->GetSharedMaterialData());
    Discard(pass);

    // The depth pass leaves an empty slot out.
    DepthPass* depth = DepthPass::Create(false);
    depth->Prepare(*camera, nodes, ShaderReplaceData());
    EXPECT_TRUE(depth->objects.empty());
    Discard(depth);
}

TEST_F(ScenePassPrepareTest, ObjectRecordsOfTheLoopsPrepareLikeVisibleNodes)
{
    // The loops' records name the node, material, slot and distance.
    struct Record
    {
        Material* material;
        int materialSlot;
        float distance;
        const VisibleNode* node;
    };
    Material* a = MakeMaterial(kOpaqueCaster);
    Material* b = MakeMaterial(kTransparentCaster);
    AddNode({a, b});
    dynamic_array<Record> records(kMemTempAlloc);
    // Both records point at the same visible node, which has to be in the list before its address
    // is taken.
    records.push_back(Record{a, 0, -5.0f, &nodes[0]});
    records.push_back(Record{b, 1, -5.0f, &nodes[0]});
    DepthPass* pass = DepthPass::Create(false);
    // Takes the number of records up front, here 2, and comes before the first PrepareSubset.
    pass->BeginPrepare(*camera, records.size());
    // One map serves the whole loop, so what is learned about a renderer's node carries over from
    // one record to the next.
    scenepass::RendererNodeMap map;
    for (const Record& r : records)
        pass->PrepareSubset(*r.material, r.materialSlot, *r.node, r.distance, ShaderReplaceData(), map);
    // Two records go in, but b sits in the transparent queue and is left out, so one object on one
    // node remains.
    EXPECT_EQ(pass->objects.size(), 1u);
    EXPECT_EQ(pass->nodeQueue.nodes.size(), 1u);
    Discard(pass);
}

TEST(ScenePassSortKey, SubshadersOf32AndMoreNeverAliasAndTheFieldsOrderAsPacked)
{
    using scenepass::PackSortKey;
    // 33 and 1 agree in their low five bits, so a subshader field only five bits wide would make
    // these keys equal.
    EXPECT_NE(PackSortKey(33, 0, -1.0f, 0), PackSortKey(1, 0, -1.0f, 0));
    // 62 is binary 111110, which sets all five instance bits that count. Even with that and batch
    // index 255 beneath it, subshader 31 stays below 32.
    EXPECT_GT(PackSortKey(32, 0, -1.0f, 0), PackSortKey(31, 255, -1.0f, 62));
    // Lower fields only decide between equal higher ones.
    EXPECT_LT(PackSortKey(1, 3, -1.0f, 0), PackSortKey(1, 4, -1.0f, 0));
    // The distance decides although the instance IDs, 62 against 0, would order the other way.
    EXPECT_LT(PackSortKey(1, 3, 2.0f, 62), PackSortKey(1, 3, 4.0f, 0));
    EXPECT_LT(PackSortKey(1, 3, 2.0f, 2), PackSortKey(1, 3, 2.0f, 4));
    // Only bits 1 to 5 of the instance ID and the low 8 bits of the batch index count.
    EXPECT_EQ(PackSortKey(1, 3, 2.0f, 2), PackSortKey(1, 3, 2.0f, 2 + 64));
    // 3 + 256 = 259, whose low 8 bits are 3 again.
    EXPECT_EQ(PackSortKey(1, 3, 2.0f, 2), PackSortKey(1, 3 + 256, 2.0f, 2));
    EXPECT_EQ(PackSortKey(0, 0, 0.0f, 0) & 0xFu, 0u);
}

TEST(ScenePassSortKey, ReplacementRecordsSortBySortingKeyThenKeyThenHigherPriorityFirst)
{
    // The braces zero every other field, so only the three given values can influence the order.
    auto make = [](uint32_t sortingKey, uint64_t key, int priority)
    {
        RODataReplacement r{};
        r.sortingKey = sortingKey;
        r.sortKey = key;
        r.distanceSortPriority = priority;
        return r;
    };
    // The record with the smallest key, 1, has sortingKey 2 and must still come last. Among those
    // with sortingKey 1, key 5 precedes key 9, and the three that share key 5 fall back on
    // priority. 0xFFFF must come first there; read as a signed 16-bit number it would be -1 and
    // sort behind 7 and 3.
    std::vector<RODataReplacement> records = {make(2, 1, 0), make(1, 9, 0), make(1, 5, 3), make(1, 5, 7),
                                              make(1, 5, 0xFFFF)};
    // std::sort is not stable, but no two records agree in all three fields, so the result is
    // fully determined.
    std::sort(records.begin(), records.end(), ROSorterReplacement());
    const int expectedPriority[] = {0xFFFF, 7, 3, 0, 0};
    const uint64_t expectedKey[] = {5, 5, 5, 9, 1};
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].distanceSortPriority, expectedPriority[i]) << i;
        EXPECT_EQ(records[i].sortKey, expectedKey[i]) << i;
    }
    EXPECT_EQ(records.back().sortingKey, 2u);
}

TEST(DepthPassRenderStateTest, LODFadesMatchBySignClassAndSixteenths)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    // Positive fades compare by whole sixteenths: 0.50 and 0.53 give 8 and 8.48, both 8, while
    // 0.5625 gives exactly 9; 0.99 and 0.94 both fall in 15. Zero is a class of its own, so 0.0
    // differs from 0.01 although both are below one sixteenth. Negative fades compare by value
    // with a tiny tolerance: -0.5 and -0.51 differ even though they share a sixteenth.
    const Case cases[] = {
        {0.50f, 0.53f, true},       {0.50f, 0.5625f, false}, {0.0f, 0.01f, false},   {0.0f, 0.0f, true},
        {-0.5f, -0.5000005f, true}, {-0.5f, -0.51f, false},  {-0.01f, 0.01f, false}, {0.99f, 0.94f, true},
    };
    for (const Case& c : cases)
    {
        DepthPassRenderState x, y;
        x.lodFade = c.a;
        y.lodFade = c.b;
        EXPECT_EQ(x == y, c.equal) << c.a << " " << c.b;
    }
    DepthPassRenderState x, y;
    y.customPropertiesHash = 1;
    EXPECT_FALSE(x == y);
    // Copying x back clears the hash difference, so the next inequality can come only from the
    // subshader index.
    y = x;
    y.subShaderIndex = 2;
    EXPECT_FALSE(x == y);
}
} // namespace
} // namespace scenepasstests
