// Which reflection probes light a renderer: the overlap ranking and blend factor as a table of
// scenes, anchors (a probe, a terrain, a plain transform), the box-projection growth and the
// script-facing ranking.
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RendererProbeUtils.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reflectionselectiontests
{
// Rows of the case tables name only the fields that matter to them; the defaults give a cube probe
// of importance 1 without box projection.
struct ProbeBox
{
    Vector3f center;
    // Full edge lengths, whereas AABB takes half extents: a size of 2 covers the same span as an
    // extent of 1.
    Vector3f size;
    int importance = 1;
    bool boxProjection = false;
    int type = kReflectionProbeTypeCube;
};

// Answers one game object's terrain box.
class FakeTerrainManager : public ITerrainManager
{
public:
    void CullAllTerrains(const Camera&, const SceneCullingParameters&) override {}
    void CollectTreeRenderers(const Camera&, dynamic_array<SceneNode>&, dynamic_array<AABB>&) override {}
    // Matches by address, so with no terrain set it answers false and leaves out untouched.
    bool GetTerrainWorldAABB(const Orvane::GameObject& go, AABB& out) const override
    {
        if (&go != terrain)
            return false;
        out = box;
        return true;
    }
    // Not owned. It has to be set before a lookup, or the anchor is not recognised as a terrain.
    const Orvane::GameObject* terrain = nullptr;
    AABB box;
};

// Builds real probe components on game objects and asks the global probe manager for a sample, as
// a renderer would. Tests speak of probes by their index in creation order, which ProbeOf recovers
// from a returned entry.
class ReflectionSelectionTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The fake is a local of the test body and is already destroyed here, so the global
        // pointer is cleared before the base class takes the scene down.
        SetITerrainManager(nullptr);
        CameraTest::TearDown();
    }
    // The fields are written straight into the registered component, so a lookup sees them only
    // after the table has been rebuilt; Sample does that first.
    ReflectionProbe& AddProbe(const ProbeBox& box)
    {
        Orvane::GameObject& go = CreateGameObject("probe", "Transform", nullptr);
        go.QueryComponent<Transform>()->SetPosition(box.center);
        auto* probe = static_cast<ReflectionProbe*>(AddComponent(go, "ReflectionProbe"));
        probe->m_BoxSize = box.size;
        probe->m_Importance = box.importance;
        probe->m_BoxProjection = box.boxProjection;
        probe->m_Type = box.type;
        probes.push_back(probe);
        return *probe;
    }
    // Rebuilds the lookup table before each query, so probes added or destroyed since the last one
    // count. Without an anchor the lookup uses the bounds as given.
    ReflectionSample Sample(const AABB& bounds, int usage, Transform* anchor = nullptr)
    {
        GetReflectionProbes().UpdateSampleData();
        ReflectionSample out;
        GetReflectionProbes().GetSample(bounds, anchor, usage, out);
        return out;
    }
    // Compares the whole position, including the w that marks box projection, so entries differing
    // only in that flag are not equal.
    static bool SameEntry(const ReflectionSample::Probe& a, const ReflectionSample::Probe& b)
    {
        return a.box == b.box && a.texture == b.texture && a.hdrDecode == b.hdrDecode && a.position == b.position;
    }
    // Which registered probe an entry came from: its index, -1 for the default entry.
    int ProbeOf(const ReflectionSample::Probe& entry) const
    {
        // Matching is by exact world position, so two probes of one scene must not share a centre:
        // the lower index would win. An entry of infinite extent is refused, which keeps a default
        // entry from passing for a probe at the same point.
        for (size_t i = 0; i < probes.size(); ++i)
            if (entry.position.x == probes[i]->GetWorldPosition().x &&
                entry.position.y == probes[i]->GetWorldPosition().y &&
                entry.position.z == probes[i]->GetWorldPosition().z && entry.box.GetExtent() != Vector3f::infinityVec)
                return static_cast<int>(i);
        return -1;
    }

    // Not owned, and in order of creation. Whoever destroys the game objects must clear this list
    // too, or ProbeOf reads dead probes.
    std::vector<ReflectionProbe*> probes;
};

const AABB kRenderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); // volume 8

// Importance ranks first, then the larger overlap, then the nearer centre. Each scene is built so
// that one of these decides, and the blend is the weight of the first entry.
TEST_F(ReflectionSelectionTest, TheRankingAndBlendOfOverlappingProbes)
{
    struct Case
    {
        const char* what;
        std::vector<ProbeBox> boxes;
        // The rows use 1 for blending between probes, 2 for blending with the sky as well and 3
        // for a single probe without blending.
        int usage;
        int first, second; // probe indices, -1 the default entry
        float blend;
    };
    // A lone probe weighs 1 except with usage 2: the box over (1, 1, 0) overlaps 1 * 1 * 2 = 2 of
    // the renderer's 8, giving 0.25. With two probes, a first box lying inside the second weighs
    // its overlap over the renderer's volume: 1.25 * 2 * 2 = 5, and 5 / 8 = 0.625. Boxes apart
    // divide by the sum of both overlaps: 2 / (2 + 2) = 0.5 for the pair whose centres are 2.5 and
    // 1.5 away.
    const Case cases[] = {
        {"no probe at all", {}, 1, -1, -1, 0.0f},
        {"only a card probe",
         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, false, kReflectionProbeTypeCard}},
         1,
         -1,
         -1,
         0.0f},
        {"no overlap", {{Vector3f(5, 0, 0), Vector3f(2, 2, 2)}}, 1, -1, -1, 0.0f},
        {"touching: a candidate of the least influence", {{Vector3f(2, 0, 0), Vector3f(2, 2, 2)}}, 1, 0, -1, 1.0f},
        {"one probe, blend probes", {{Vector3f(1, 0, 0), Vector3f(2, 2, 2)}}, 1, 0, -1, 1.0f},
        {"one probe over a quarter, blend with the sky", {{Vector3f(1, 1, 0), Vector3f(2, 2, 4)}}, 2, 0, -1, 0.25f},
        {"one probe over a quarter, simple", {{Vector3f(1, 1, 0), Vector3f(2, 2, 4)}}, 3, 0, -1, 1.0f},
        {"the more important first, by its overlap",
         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1}, {Vector3f(1, 0, 0), Vector3f(2, 2, 2), 2}},
         1,
         1,
         0,
         0.5f},
        {"equal importance and overlap: the nearer centre, half each when apart",
         {{Vector3f(-1.5f, 2, 0), Vector3f(2, 6, 2)}, {Vector3f(1.5f, 0, 0), Vector3f(2, 2, 2)}},
         1,
         1,
         0,
         0.5f},
        {"equal importance, the first inside the second: its overlap over the volume",
         {{Vector3f(2, 0, 0), Vector3f(4.5f, 4, 4)}, {Vector3f(1, 0, 0), Vector3f(2.5f, 3, 3)}},
         1,
         1,
         0,
         0.625f},
        {"a larger overlap wins at equal importance; apart, the weights share",
         {{Vector3f(1.5f, 0, 0), Vector3f(2, 2, 2)}, {Vector3f(0, 0, 0), Vector3f(4, 4, 4)}},
         1,
         1,
         0,
         8.0f / (8.0f + 2.0f)},
    };
    for (const Case& c : cases)
    {
        // Destroying the game objects unregisters the probes of the previous row, so each scene
        // starts empty.
        for (ReflectionProbe* probe : probes)
            DestroyObjectHighLevel(probe->GetGameObjectPtr());
        probes.clear();
        for (const ProbeBox& box : c.boxes)
            AddProbe(box);
        const ReflectionSample sample = Sample(kRenderer, c.usage);
        const ReflectionSample fallback = GetReflectionProbes().GetDefaultSample();
        EXPECT_NEAR(sample.blend, c.blend, 1e-5f) << c.what;
        EXPECT_EQ(ProbeOf(sample.probes[0]), c.first) << c.what;
        EXPECT_EQ(ProbeOf(sample.probes[1]), c.second) << c.what;
        // An index of -1 only says that no probe matched; this comparison shows that the slot
        // really holds the default entry.
        if (c.first < 0)
        {
            EXPECT_TRUE(SameEntry(sample.probes[0], fallback.probes[0])) << c.what;
        }
        if (c.second < 0)
        {
            EXPECT_TRUE(SameEntry(sample.probes[1], fallback.probes[1])) << c.what;
        }
    }
}

// The floor keeps a touching box above zero, so it still ranks as a candidate, while a negative
// value marks a box that takes no part.
TEST_F(ReflectionSelectionTest, InfluenceIsTheOverlapVolumeWithAFloorAndMinusOneApart)
{
    struct Case
    {
        AABB b;
        float influence;
    };
    // Against the renderer's span of -1 to 1, the first box shares 1 * 2 * 2 = 4. The second meets
    // it in a plane of no volume and gets the floor. The third leaves a gap of 0.5. The last
    // encloses the renderer, so the overlap stops at the renderer's own 8.
    const Case cases[] = {
        {AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)), 8.0f / 2.0f},
        {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), 0.00001f},
        {AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1)), -1.0f},
        {AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 10)), 8.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CalculateProbeInfluence(kRenderer, c.b), c.influence);
}

TEST_F(ReflectionSelectionTest, AnchorsPickTheirProbeOrMoveTheLookupBox)
{
    // This probe encloses kRenderer and would win any lookup by overlap, so getting index 1 below
    // can only come from the anchor.
    ReflectionProbe& near = AddProbe({Vector3f(0, 0, 0), Vector3f(4, 4, 4)});
    ReflectionProbe& far = AddProbe({Vector3f(50, 0, 0), Vector3f(4, 4, 4)});
    // Overlaps neither probe, so a hit with these bounds has to come from the anchor.
    const AABB distant(Vector3f(-100, 0, 0), Vector3f(1, 1, 1));

    // The anchor's own registered probe, whatever the overlap.
    Transform& probeAnchor = *far.GetGameObjectPtr()->QueryComponent<Transform>();
    ReflectionSample sample = Sample(kRenderer, 1, &probeAnchor);
    EXPECT_EQ(ProbeOf(sample.probes[0]), 1);
    EXPECT_EQ(sample.blend, 1.0f);

    // A plain anchor moves the box's centre there.
    Orvane::GameObject& plain = CreateGameObject("anchor", "Transform", nullptr);
    // The same point as the far probe: the moved box spans 49 to 51 in x and lies inside the
    // probe's 48 to 52.
    plain.QueryComponent<Transform>()->SetPosition(Vector3f(50, 0, 0));
    sample = Sample(distant, 1, plain.QueryComponent<Transform>());
    EXPECT_EQ(ProbeOf(sample.probes[0]), 1);

    // A terrain anchor looks up with the terrain's box.
    FakeTerrainManager terrains;
    Orvane::GameObject& terrain = CreateGameObject("terrain", "Transform", nullptr);
    terrains.terrain = &terrain;
    terrains.box = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The manager keeps a pointer to the local fake, which stays valid for the lookup below;
    // TearDown clears it.
    SetITerrainManager(&terrains);
    sample = Sample(distant, 1, terrain.QueryComponent<Transform>());
    EXPECT_EQ(ProbeOf(sample.probes[0]), 0);
    (void)near;
}

TEST_F(ReflectionSelectionTest, ABoxProjectedEntryGrowsToEncloseTheRenderer)
{
    // This box spans 0 to 2 in x. Enclosing the renderer's -1 to 1 pulls its minimum to -1 and
    // leaves the maximum at 2; y and z already agree.
    AddProbe({Vector3f(1, 0, 0), Vector3f(2, 2, 2), 1, true});
    AddProbe({Vector3f(-1, 0, 0), Vector3f(2, 2, 2), 1, false});
    const ReflectionSample sample = Sample(kRenderer, 1);
    // Both boxes overlap by 4 with centres 1 away, so the ranking leaves their order open. The
    // entries are told apart by w, not by slot.
    for (const ReflectionSample::Probe& entry : sample.probes)
    {
        const MinMaxAABB box(entry.box);
        if (entry.position.w > 0.0f)
        {
            EXPECT_EQ(box.GetMin(), Vector3f(-1, -1, -1));
            EXPECT_EQ(box.GetMax(), Vector3f(2, 1, 1));
        }
        else
        {
            EXPECT_EQ(box.GetMin(), Vector3f(-2, -1, -1)) << "a plain entry keeps its box";
        }
    }
}

TEST_F(ReflectionSelectionTest, RenderersWithoutProbesGetTheDefaultAndScriptsGetTheRankedWeights)
{
    AddProbe({Vector3f(1.5f, 0, 0), Vector3f(2, 2, 2)});
    AddProbe({Vector3f(0, 0, 0), Vector3f(4, 4, 4)});
    AddProbe({Vector3f(-1.5f, 0, 0), Vector3f(2, 2, 2)});
    // GetClosestProbes is called directly here, without the rebuild that Sample does, so the table
    // has to be brought up to date first.
    GetReflectionProbes().UpdateSampleData();

    std::vector<ReflectionProbeBlendInfo> ranked;
    // The overlaps are 2, 8 and 2. The two outer probes tie in distance as well, so only the first
    // place is checked by pointer. Only the first two ranks share the weight; the third is listed
    // with 0.
    GetReflectionProbes().GetClosestProbes(kRenderer, nullptr, 1, ranked);
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].probe, probes[1]);
    EXPECT_FLOAT_EQ(ranked[0].weight, 0.8f) << "8 / (8 + 2): neither box holds the other";
    EXPECT_FLOAT_EQ(ranked[1].weight, 0.2f);
    EXPECT_EQ(ranked[2].weight, 0.0f);
    // The vector still holds three entries from the call before; a size of 3 again shows that
    // results replace the old ones and are not appended.
    GetReflectionProbes().GetClosestProbes(kRenderer, nullptr, 3, ranked);
    ASSERT_EQ(ranked.size(), 3u);
    EXPECT_EQ(ranked[0].weight, 1.0f);
    EXPECT_EQ(ranked[1].weight, 0.0f);
    // One placeholder entry makes an untouched vector distinguishable from a cleared one.
    ranked.assign(1, ReflectionProbeBlendInfo{});
    GetReflectionProbes().GetClosestProbes(kRenderer, nullptr, 0, ranked);
    EXPECT_EQ(ranked.size(), 1u) << "usage off leaves the result alone";
}
} // namespace reflectionselectiontests
