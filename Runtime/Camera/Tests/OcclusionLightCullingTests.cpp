// Light culling and shadow-caster culling of a camera that culls with occlusion, driven by a
// scripted occlusion module: a directional light's casters are the ones its own shadow culler
// keeps (set up once with the direction towards the light and the visible dynamic boxes, and
// freed with the cull results), the visible local lights are the ones the module keeps, and a
// failed occlusion query leaves both to the planes. The answers do not depend on the number
// of workers.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Camera/Tests/ShadowCullView.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Interfaces/Testing/MockUmbra.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

namespace
{
Umbra::Tome* const kTome = reinterpret_cast<Umbra::Tome*>(uintptr_t(0x7100));
Umbra::Visibility* const kVisibility = reinterpret_cast<Umbra::Visibility*>(uintptr_t(0x7200));
Umbra::ShadowCuller* const kCuller = reinterpret_cast<Umbra::ShadowCuller*>(uintptr_t(0x7300));

// The shared shadow view; the casters' far planes at the shadow distance.
ShadowCullData MakeView()
{
    ShadowCullData cull = MakeShadowCullView();
    cull.shadowDistanceRatio = 0.5f;
    return cull;
}

// Renderers in a row along x, in front of the camera (z = -10) except every seventh, far
// behind it, where no caster plane keeps it.
struct RendererList
{
    explicit RendererList(int count) : renderers(count), nodes(count), bounds(count)
    {
        for (int i = 0; i < count; ++i)
        {
            const float x = -40.0f + 80.0f * static_cast<float>(i) / static_cast<float>(count);
            const float z = i % 7 == 0 ? 400.0f : -10.0f;
            renderers[i].Place(Matrix4x4f().SetTranslate(Vector3f(x, 0.0f, z)));
            renderers[i].GetWorldAABB(bounds[i]);
            nodes[i].renderer = &renderers[i];
        }
    }
    RendererCullData CullData()
    {
        return RendererCullData{bounds.data(), nodes.data(), static_cast<int>(nodes.size())};
    }

    std::vector<TestRenderer> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

// The scripted module: a shadow culler that keeps the boxes with a positive x, in order, and
// an occlusion buffer that hides every local light of an odd index.
class ScriptedOcclusion : public NiceMock<MockUmbra>
{
public:
    ScriptedOcclusion()
    {
        ON_CALL(*this, CreateShadowCuller()).WillByDefault(Return(kCuller));
        ON_CALL(*this, BuildMaskShadowCuller(_, _, _, _, _, _))
            .WillByDefault(Invoke(
                [this](Umbra::ShadowCuller* culler, Umbra::Visibility* visibility, const SceneCullingParameters*,
                       const Vector3f* direction, const Vector3f* boxes, int count)
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    builtCuller = culler;
                    builtVisibility = visibility;
                    towardsLight = *direction;
                    builtBoxes.assign(boxes, boxes + 2 * count);
                }));
        ON_CALL(*this, CullShadowCastersWithUmbraThreaded(_, _, _))
            .WillByDefault(Invoke(
                [this](ShadowCullingJobData& data, BlockRange& range, int)
                {
                    int written = 0;
                    const AABB* bounds = data.parameters->renderers[data.listIndex].bounds;
                    for (int i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
                        if (bounds[i].GetCenter().x > 0.0f)
                            data.output->indices[range.startIndex + written++] = i;
                    std::lock_guard<std::mutex> lock(mutex);
                    casterCullers.push_back(data.umbraShadowCuller);
                    return written;
                }));
        ON_CALL(*this, OcclusionCullLocalLights(_, _))
            .WillByDefault(Invoke(
                [this](LocalLightCullJobData& data, BlockRange& range)
                {
                    int* slice = data.output->visible.indices + range.startIndex;
                    int kept = 0;
                    for (int k = 0; k < range.rangeSize; ++k)
                        if (slice[k] % 2 == 0)
                            slice[kept++] = slice[k];
                    range.rangeSize = kept;
                    std::lock_guard<std::mutex> lock(mutex);
                    lightShadowFlags = data.shadowFlags;
                    lightVisibility = data.occlusionVisibility;
                }));
    }

    std::mutex mutex;
    Umbra::ShadowCuller* builtCuller = nullptr;
    Umbra::Visibility* builtVisibility = nullptr;
    Vector3f towardsLight;
    std::vector<Vector3f> builtBoxes;
    std::vector<void*> casterCullers;
    const uint8_t* lightShadowFlags = nullptr;
    void* lightVisibility = nullptr;
};

class OcclusionLightCullingThreadedTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() > 0)
            CreateJobSystem(GetParam());
    }
    void TearDown() override
    {
        SetIUmbra(nullptr);
        if (GetParam() > 0)
            DestroyJobSystem();
    }

    // The casters of one shadowed sun over a static and a dynamic list. With occlusion the
    // results hold the module's visibility object and the dynamic list's first three renderers
    // are visible; queryFailed clears the flag as a failing query would.
    struct Casters
    {
        std::vector<int> staticList;
        std::vector<int> dynamicList;
    };
    Casters CullCasters(bool occlusion, bool queryFailed)
    {
        ShadowCullData cull = MakeView();
        CullResults results;
        results.Init(nullptr);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters.cullingMask = ~0u;
        parameters.cullLights = true;
        parameters.renderers[kStaticRenderers] = statics.CullData();
        parameters.renderers[kDynamicRenderers] = dynamics.CullData();
        results.InitDynamic(parameters.renderers);
        if (occlusion)
        {
            parameters.occlusionTome = kTome;
            results.sceneCullingOutput.occlusionVisibility = kVisibility;
            results.sceneCullingOutput.useOcclusionCulling = !queryFailed;
            IndexList& visible = results.sceneCullingOutput.visible[kDynamicRenderers];
            for (int i = 0; i < 3; ++i)
                visible.indices[visible.size++] = i;
        }
        cull.sceneCullParameters = &parameters;
        results.shadowCullData = &cull;
        ShadowedLight& shadowed = AddShadowedSun(results, Vector3f(0.0f, -1.0f, -0.2f), Vector3f(0, 0, 1));
        sunDirection = results.activeLights.lights[0].light->m_WorldDirection;
        CullDirectionalShadowCasters(1, parameters, results);
        SyncFenceCullResults(results);
        Casters out;
        const IndexList& s = shadowed.casterOutput.visible[kStaticRenderers];
        const IndexList& d = shadowed.casterOutput.visible[kDynamicRenderers];
        out.staticList.assign(s.indices, s.indices + s.size);
        out.dynamicList.assign(d.indices, d.indices + d.size);
        // The visibility object is the module's: the results do not free it here.
        results.sceneCullingOutput.occlusionVisibility = nullptr;
        results.shadowCullData = nullptr;
        return out;
    }

    RendererList statics{5000};
    RendererList dynamics{9000};
    Vector3f sunDirection;
};

std::vector<int> PositiveX(const RendererList& list)
{
    std::vector<int> out;
    for (size_t i = 0; i < list.bounds.size(); ++i)
        if (list.bounds[i].GetCenter().x > 0.0f)
            out.push_back(static_cast<int>(i));
    return out;
}
} // namespace

TEST_P(OcclusionLightCullingThreadedTest, ASunsCastersUnderOcclusionAreWhatItsOwnShadowCullerKeeps)
{
    ScriptedOcclusion umbra;
    SetIUmbra(&umbra);
    EXPECT_CALL(umbra, CreateShadowCuller()).Times(1);
    EXPECT_CALL(umbra, BuildMaskShadowCuller(kCuller, kVisibility, _, _, _, 3)).Times(1);
    EXPECT_CALL(umbra, DeleteShadowCuller(kCuller)).Times(1);
    const Casters casters = CullCasters(true, false);
    ::testing::Mock::VerifyAndClearExpectations(&umbra);

    // The module's lists, not the planes': the renderers far behind the camera with a positive
    // x are kept, those in front with a negative x dropped.
    EXPECT_EQ(casters.staticList, PositiveX(statics)) << GetParam() << " workers";
    EXPECT_EQ(casters.dynamicList, PositiveX(dynamics)) << GetParam() << " workers";
    EXPECT_FALSE(umbra.casterCullers.empty());
    for (void* culler : umbra.casterCullers)
        EXPECT_EQ(culler, kCuller);
    EXPECT_EQ(umbra.builtCuller, kCuller);
    EXPECT_EQ(umbra.builtVisibility, kVisibility);
    EXPECT_NEAR(Dot(umbra.towardsLight, -sunDirection), 1.0f, 1e-5f) << "the direction towards the light";
    ASSERT_EQ(umbra.builtBoxes.size(), 6u) << "three visible dynamic boxes as point pairs";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(umbra.builtBoxes[2 * i], dynamics.bounds[i].GetMin()) << i;
        EXPECT_EQ(umbra.builtBoxes[2 * i + 1], dynamics.bounds[i].GetMax()) << i;
    }
}

TEST_P(OcclusionLightCullingThreadedTest, AFailedOcclusionQueryLeavesASunsCastersToThePlanes)
{
    const Casters planes = CullCasters(false, false);
    // Only the renderers in front of the camera can shadow its view.
    EXPECT_FALSE(planes.dynamicList.empty());
    for (int i : planes.dynamicList)
        EXPECT_NE(i % 7, 0) << i;

    ScriptedOcclusion umbra;
    SetIUmbra(&umbra);
    EXPECT_CALL(umbra, CullShadowCastersWithUmbraThreaded(_, _, _)).Times(0);
    EXPECT_CALL(umbra, BuildMaskShadowCuller(_, _, _, _, _, _)).Times(0);
    // The query was started, so the culler was made; it still goes back.
    EXPECT_CALL(umbra, DeleteShadowCuller(kCuller)).Times(1);
    const Casters failed = CullCasters(true, true);
    EXPECT_EQ(failed.staticList, planes.staticList);
    EXPECT_EQ(failed.dynamicList, planes.dynamicList);
}

TEST_P(OcclusionLightCullingThreadedTest, VisibleLocalLightsUnderOcclusionAreTheOnesTheModuleKeeps)
{
    // 40 point lights before the camera (jobs of 16 lights), every third casting shadows, and
    // one behind the camera that the view drops before the module sees it.
    const ShadowCullData cull = MakeView();
    SceneCullingParameters parameters;
    SetCullingPlanes(parameters, cull.cullingPlanes, 6);
    std::vector<SharedLightData*> lights;
    dynamic_array<Vector4f> bounds(kMemTempAlloc);
    std::vector<uint8_t> shadowFlags;
    for (int i = 0; i < 41; ++i)
    {
        SharedLightData& light = *ORVANE_NEW(SharedLightData, kMemDefault)();
        light.m_Type = kLightPoint;
        light.m_Range = 0.5f;
        light.m_WorldPosition = Vector3f(-8.0f + 0.4f * static_cast<float>(i), 0.0f, i == 40 ? 30.0f : -20.0f);
        lights.push_back(&light);
        const Vector3f& p = light.m_WorldPosition;
        bounds.push_back(Vector4f(p.x, p.y, p.z, light.m_Range));
        shadowFlags.push_back(i % 3 == 0 ? 1 : 0);
    }
    CullingOutput output;
    output.occlusionVisibility = kVisibility;

    struct Case
    {
        const char* name;
        bool module;
        bool queryFailed;
        bool expectEvenOnly;
    };
    const Case cases[] = {
        {"occlusion", true, false, true},
        {"failed query", true, true, false},
        {"no module", false, false, false},
    };
    for (const Case& c : cases)
    {
        ScriptedOcclusion umbra;
        SetIUmbra(c.module ? &umbra : nullptr);
        if (c.queryFailed || !c.module)
            EXPECT_CALL(umbra, OcclusionCullLocalLights(_, _)).Times(0);
        output.useOcclusionCulling = !c.queryFailed;
        LocalLightCullOutput result;
        InitIndexList(result.visible, 41);
        InitIndexList(result.offscreen, 41);
        JobFence fence;
        JobFence occlusionDone;
        CullLocalLights(fence, parameters, bounds, lights.data(), cull, result, shadowFlags.data(), &output,
                        &occlusionDone);
        CompleteFenceInternal(fence);
        std::vector<int> visible(result.visible.indices, result.visible.indices + result.visible.size);
        std::vector<int> expected;
        for (int i = 0; i < 40; ++i)
            if (!c.expectEvenOnly || i % 2 == 0)
                expected.push_back(i);
        EXPECT_EQ(visible, expected) << c.name << ", " << GetParam() << " workers";
        if (c.expectEvenOnly)
        {
            EXPECT_EQ(umbra.lightShadowFlags, shadowFlags.data()) << "the module reads the lights' shadow flags";
            EXPECT_EQ(umbra.lightVisibility, kVisibility);
        }
        DestroyIndexList(result.visible);
        DestroyIndexList(result.offscreen);
        SetIUmbra(nullptr);
    }
    for (SharedLightData* light : lights)
        light->Release(kMemDefault);
}

INSTANTIATE_TEST_SUITE_P(Workers, OcclusionLightCullingThreadedTest, ::testing::Values(0, 1, 7));
