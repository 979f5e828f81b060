// The forward light search of one object: which lights become the main light, the additional
// per-pixel lights, the per-vertex lights or part of the harmonics, and the cross-fade at the
// per-pixel boundary.
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardLightsBlock.h"
#include "Runtime/Camera/SharedLightData.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One light as the culling would hand it over. The table gives lights with renderMode 1 (forced)
// keys above 1000, so they sort ahead of the automatic ones.
struct LightSpec
{
    int type;
    int renderMode;
    float key;
    bool cookie;
};

struct Case
{
    const char* name;
    std::vector<LightSpec> lights; // in key order, highest first
    uint8_t flags;
    // Budget of additive lights. The main light does not use it up: the sun with a budget of 1
    // still leaves room for p6. A forced light does use it up, yet stays additive at a budget of
    // 0.
    int pixelLights;
    bool hasMainLight;
    int main;                // list index of the main light, -1 for none
    std::vector<int> add;    // list indices
    // A boundary light that is fading may appear both here and in add, so its per-vertex share can
    // make up for what the additive pass loses.
    std::vector<int> vertex; // list indices
    // Expected as (last - next) / (previous - next + 0.001), over the keys around the last
    // additive light. Keys 10, 9, 2 with two pixel lights give (9 - 2) / (10 - 2 + 0.001) = 7 /
    // 8.001. The main light counts as the previous one: 20, 6, 5 gives 1 / 15.001. With no
    // previous light the value is 1.
    float lastAddFade;
    bool shHasLights; // something beyond the ambient was folded in
    int bakeType = 0; // of every light: 0 realtime, 1 mixed
};

// Turns a pointer from the result block back into a list index by pointer subtraction, so the
// light must be an element of active.lights and the vector must not have grown since the search.
int IndexOf(const ActiveLights& active, const ActiveLight* light)
{
    return light == nullptr ? -1 : static_cast<int>(light - active.lights.data());
}

TEST(ForwardLightsRankingTest, LightsLandInTheirSlotsByKeyRenderModeAndObject)
{
    const LightSpec p6{kLightPoint, 0, 6, false}, p5{kLightPoint, 0, 5, false}, p4{kLightPoint, 0, 4, false},
        p3{kLightPoint, 0, 3, false}, p2{kLightPoint, 0, 2, false}, p1{kLightPoint, 0, 1, false};
    const LightSpec sun{kLightDirectional, 0, 20, false};
    // Past the additive lights, four go per vertex and the rest into the harmonics; vertex-lit
    // objects take eight instead. A lightmapped object drops what is neither main nor additive,
    // here p5 and p4.
    const Case cases[] = {
        {"six points, one pixel light: one additive, four vertex, one in the harmonics, no fade",
         {p6, p5, p4, p3, p2, p1},
         0,
         1,
         false,
         -1,
         {0},
         {1, 2, 3, 4},
         1.0f,
         true},
        {"no pixel lights: a forced light is still additive",
         {{kLightPoint, 1, 1005, false}, p2},
         0,
         0,
         false,
         -1,
         {0},
         {1},
         1.0f,
         false},
        {"no additional pass: the forced light goes per vertex",
         {{kLightPoint, 1, 1005, false}, p2},
         kForwardLightsNoAddLights,
         0,
         false,
         -1,
         {},
         {0, 1},
         1.0f,
         false},
        {"lightmapped with mixed lights: main and additive lights only",
         {sun, p6, p5, p4},
         kForwardLightsLightmapped,
         1,
         true,
         0,
         {1},
         {},
         1.0f / 15.001f,
         false,
         1},
        {"keys 10, 9, 2 with two pixel lights fade the boundary light",
         {{kLightPoint, 0, 10, false}, {kLightPoint, 0, 9, false}, {kLightPoint, 0, 2, false}},
         0,
         2,
         false,
         -1,
         {0, 1},
         {1, 2},
         7.0f / 8.001f,
         false},
        {"a forced neighbour's gap of 1000 or more disables the fade",
         {{kLightPoint, 1, 1010, false}, {kLightPoint, 0, 9, false}, {kLightPoint, 0, 2, false}},
         0,
         2,
         false,
         -1,
         {0, 1},
         {2},
         1.0f,
         false},
        {"the camera's main light leads; the boundary light also lights per vertex",
         {sun, p6, p5},
         0,
         1,
         true,
         0,
         {1},
         {1, 2},
         1.0f / 15.001f,
         false},
        {"a directional light with a cookie is never the main light",
         {{kLightDirectional, 0, 20, true}, p6},
         0,
         0,
         true,
         -1,
         {},
         {1},
         1.0f,
         true},
        {"vertex-lit: up to eight in key order and nothing else",
         {p6, p5, p4, p3, p2, p1, p6, p5, p4, p3},
         kForwardLightsVertexLit,
         4,
         true,
         -1,
         {},
         {0, 1, 2, 3, 4, 5, 6, 7},
         1.0f,
         false},
    };
    for (const Case& c : cases)
    {
        ActiveLights active;
        std::vector<CulledLight> culled;
        for (size_t i = 0; i < c.lights.size(); ++i)
        {
            const LightSpec& spec = c.lights[i];
            SharedLightData* data = ORVANE_NEW(SharedLightData, kMemDefault)();
            data->m_Type = spec.type;
            data->m_WorldPosition = Vector3f(static_cast<float>(i), 0.0f, 0.0f);
            data->m_WorldDirection = Vector3f(0.0f, 0.0f, 1.0f);
            data->Precalc();
            data->m_HasCookie = spec.cookie; // as if a cookie texture were set
            // This reference is used up before the next emplace_back, which may move the elements.
            // The culled record keeps an index, which survives such a move.
            ActiveLight& light = active.lights.emplace_back();
            light.light = data;
            light.renderMode = spec.renderMode;
            light.lightmapBakeType = c.bakeType;
            culled.push_back(CulledLight{static_cast<uint32_t>(i), spec.key});
        }
        // The flag alone does not yield a main light: the cookie and vertex-lit cases set it and
        // still expect -1.
        active.hasMainLight = c.hasMainLight;
        VisibleNode node;
        node.transformInfo.worldAABB = AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
        FindForwardLightsParams params;
        params.flags = c.flags;
        params.pixelLightCount = c.pixelLights;
        params.ambientSH.SetZero();
        // A nonzero ambient lets the check below tell harmonics passed through unchanged from
        // harmonics set to zero.
        params.ambientSH.sh[0] = 0.5f;

        // The 64-bit elements keep the storage aligned for the block, which is read in place; the
        // buffer must outlive it and not be resized meanwhile.
        dynamic_array<uint64_t> buffer(kMemTempAlloc);
        FindForwardLightsForObject(buffer, culled.data(), static_cast<int>(culled.size()), active, node, params);
        const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
        EXPECT_EQ(buffer.size() * sizeof(uint64_t), block.GetSize()) << c.name;
        EXPECT_EQ(IndexOf(active, block.mainLight), c.main) << c.name;
        std::vector<int> add, vertex;
        for (int i = 0; i < block.addLightCount; ++i)
            add.push_back(IndexOf(active, block.GetLights()[i]));
        for (int i = 0; i < block.vertexLightCount; ++i)
            vertex.push_back(IndexOf(active, block.GetVertexLights()[i]));
        EXPECT_EQ(add, c.add) << c.name;
        EXPECT_EQ(vertex, c.vertex) << c.name;
        EXPECT_NEAR(block.lastAddLightFade, c.lastAddFade, 1e-6f) << c.name;
        const bool vertexLit = (c.flags & kForwardLightsVertexLit) != 0;
        bool changed = false;
        // Exact comparison is intended: with no light folded in, the ambient must come through bit
        // for bit. Vertex-lit objects are compared with zero, since they get no harmonics at all,
        // not even the 0.5 ambient.
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            changed |= block.sh.sh[i] != (vertexLit ? 0.0f : params.ambientSH.sh[i]);
        EXPECT_EQ(changed, c.shHasLights) << c.name;
    }
}
} // namespace
