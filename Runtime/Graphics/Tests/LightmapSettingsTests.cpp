// The lightmap settings as the scene's level manager: an additively loaded scene's lightmaps,
// GI systems and probes merged into the current settings with its renderers' indices shifted,
// the cut-out on unload with the renderers behind it shifted back, the lightmap limit, the
// mode warning, the old stored versions and the environment-lighting rule.
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/GISettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace LightmapSettingsTests
{
// The smallest renderer that can be created: it draws nothing and has a fixed bounding box, so the
// tests can deal with its lightmap indices without meshes or materials.
class LightmappedRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(LightmappedRenderer, Renderer, 17, "LightmappedRenderer")
public:
    LightmappedRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}
    // A fixed box with extents of 1 is enough for the renderer scene, which wants bounds for the
    // nodes added to it.
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
};
ORVANE_IMPLEMENT_OBJECT(LightmappedRenderer, false)

void RegisterClasses()
{
    // The common test classes come first; the renderer class is then added so that the object
    // model can produce it.
    ObjectModelTesting::RegisterTestClasses();
    RegisterInitializeClassCallback(LightmappedRenderer::kClassID, &LightmappedRenderer::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

// These are the mode values handed to the scene-load callback. The tests also add 4 to the
// additive one, so they are not the full range of inputs.
constexpr int kAdditive = 1;
constexpr int kSingle = 0;

// Tests the merging without loading any scene file: objects are made in memory and the scene
// callbacks are invoked by hand, as a load or an unload would do. Callbacks, renderer scene and
// manager pointer are global, so they are cleared around each test.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The callbacks are emptied before the object model starts, so those registered during the
        // start are kept. The other way round, later calls to Invoke would reach nobody.
        GlobalCallbacks::ResetForTests();
        Orvane::DestroyRendererSceneForTests();
        ObjectModelTesting::StartObjectModel(&RegisterClasses);
    }
    void TearDown() override
    {
        // The context holds a plain pointer to settings made by the test, so it is cleared before
        // the object model that owns them stops.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        ObjectModelTesting::StopObjectModel();
        Orvane::DestroyRendererSceneForTests();
        GlobalCallbacks::ResetForTests();
    }

    // Settings with `lightmaps` lightmaps and one GI system (with one renderer entry) per atlas.
    static LightmapSettings* MakeSettings(int lightmaps, int atlases, int mode = kCombinedDirectionalLightmapsMode)
    {
        LightmapSettings* settings = ObjectTransferTesting::Produce<LightmapSettings>();
        // The defaults are set first; a Reset after the lines below would undo them.
        settings->Reset();
        settings->SetLightmapsMode(mode);
        // The entries carry no textures, as just their number and order matter for the indices.
        dynamic_array<LightmapData> data;
        data.resize_initialized(static_cast<size_t>(lightmaps));
        // This gives the lightmaps no owning scene. The range appears when Load reports the scene
        // under its handle.
        settings->SetLightmaps(data);
        EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        // Renderer entry, system and atlas with the same number point at one another. With two
        // atlases, for example, system 1 covers the one renderer entry at index 1 and lies in
        // atlas 1.
        for (int a = 0; a < atlases; ++a)
        {
            EnlightenRendererInformation renderer;
            renderer.systemId = a;
            mapping.Renderers().push_back(renderer);
            EnlightenSystemInformation system;
            system.rendererIndex = static_cast<unsigned>(a);
            system.rendererSize = 1;
            system.atlasIndex = a;
            mapping.Systems().push_back(system);
            EnlightenSystemAtlasInformation atlas;
            atlas.firstSystemId = a;
            mapping.SystemAtlases().push_back(atlas);
        }
        // The arrays were filled directly, so the lookup tables have to be built from them
        // afterwards.
        mapping.BuildRemapTables();
        return settings;
    }
    // Takes the raw 16-bit values, so the special values 0xFFFF and 0xFFFE can be stored like
    // ordinary indices.
    static LightmappedRenderer* MakeRenderer(uint16_t baked, uint16_t realtime)
    {
        auto* renderer = ObjectTransferTesting::Produce<LightmappedRenderer>();
        renderer->SetLightmapIndexIntNoDirty(baked, kStaticLightmap);
        renderer->SetLightmapIndexIntNoDirty(realtime, kDynamicLightmap);
        return renderer;
    }
    // The baked index comes first and the realtime one second, in the same order as the arguments
    // of MakeRenderer.
    static std::pair<int, int> Indices(const BaseRenderer& renderer)
    {
        const LightmapIndices indices = renderer.GetLightmapIndices();
        return {indices.indices[kStaticLightmap], indices.indices[kDynamicLightmap]};
    }
    // Fills in positions and nothing else, so the asset counts as baked but has no tetrahedra. A
    // count of 0 gives an asset without probes.
    static LightProbes* MakeProbes(int count)
    {
        LightProbes* probes = ObjectTransferTesting::Produce<LightProbes>();
        for (int i = 0; i < count; ++i)
            probes->GetData().m_Positions.push_back(Vector3f(float(i), 0.0f, 0.0f));
        return probes;
    }

    // Loads `settings` as a scene: the first becomes current, later ones are merged additively.
    static void Load(int handle, LightmapSettings& settings, const std::vector<Renderer*>& renderers, int mode)
    {
        // Just the single mode replaces the current settings. In the additive modes the pointer
        // still names the first scene's settings, which the callback merges into.
        if (mode == kSingle)
            SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);
        // The queue stands for what a scene load has just read. The merge finds the new renderers
        // and settings in it, which is how it tells them from objects already loaded.
        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (Renderer* renderer : renderers)
            queue.Add(*renderer);
        queue.Add(settings);
        // The callback runs before the renderers join the renderer scene below. The unload
        // callback gets just a handle and no queue, so a renderer has to be in that scene for its
        // indices to be moved back.
        GlobalCallbacks::Get().afterSceneAwakeFromLoad.Invoke(handle, queue, mode);
        // The scene's renderers join the renderer scene as static nodes.
        for (Renderer* renderer : renderers)
            renderer->NotifySceneHandleChange(Orvane::GetRendererScene().AddRendererInternal(
                renderer, 0, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
    }
    // Turns the ranges into lists of handle, first index and count, which can be compared and
    // printed by the test library.
    static std::vector<std::vector<int>> Ranges(const dynamic_array<SceneRange>& ranges)
    {
        std::vector<std::vector<int>> out;
        for (const SceneRange& range : ranges)
            out.push_back({range.sceneHandle, range.first, range.count});
        return out;
    }
};

using V = std::vector<std::vector<int>>;
using P = std::pair<int, int>;

TEST_F(LightmapSettingsTest, AnAdditiveSceneAppendsItsShareAndAnUnloadCutsItOutAgain)
{
    // A: 3 lightmaps and 2 atlases; B: 2 and 1; C: 1 and 1.
    LightmapSettings* a = MakeSettings(3, 2);
    LightmapSettings* b = MakeSettings(2, 1);
    LightmapSettings* c = MakeSettings(1, 1);
    // These are the last valid indices of A: lightmap 2 of 3 and atlas 1 of 2.
    LightmappedRenderer* inA = MakeRenderer(2, 1);
    LightmappedRenderer* inB = MakeRenderer(1, 0);
    LightmappedRenderer* noneB = MakeRenderer(0xFFFF, 0xFFFF);
    // 0xFFFE is a second special value besides 0xFFFF, and the two have to be kept apart from real
    // indices.
    LightmappedRenderer* markerB = MakeRenderer(0xFFFE, 0xFFFE);
    LightmappedRenderer* inC = MakeRenderer(0, 0);
    Load(10, *a, {inA}, kSingle);
    EXPECT_EQ(Ranges(a->GetLightmapSceneRanges()), (V{{10, 0, 3}}));
    EXPECT_EQ(Ranges(a->GetEnlightenSceneMapping().GetSceneRanges()), (V{{10, 0, 2}}));

    Load(11, *b, {inB, noneB, markerB}, kAdditive);
    // A's 3 lightmaps and 2 atlases come first, so 1 becomes 1 + 3 = 4 and 0 becomes 0 + 2 = 2.
    // Baked and realtime indices are shifted by different amounts.
    EXPECT_EQ(Indices(*inB), P(4, 2));
    // Special values must be left out of the shift. In 16 bits 0xFFFF + 3 would wrap round to 2
    // and give an unlit renderer one of A's lightmaps.
    EXPECT_EQ(Indices(*noneB), P(0xFFFF, 0xFFFF));
    EXPECT_EQ(Indices(*markerB), P(0xFFFE, 0xFFFE));
    EXPECT_EQ(Indices(*inA), P(2, 1)) << "the current scene's renderers stay";
    EXPECT_EQ(a->GetLightmaps().size(), 5u);
    EXPECT_EQ(Ranges(a->GetLightmapSceneRanges()), (V{{10, 0, 3}, {11, 3, 2}}));
    EXPECT_EQ(a->GetEnlightenSceneMapping().GetNumAtlases(), 3);
    EXPECT_EQ(b->GetLightmaps().size(), 2u) << "the loaded settings are left alone";

    // Mode 5 is additive too (its bit of value 4 is cleared).
    Load(12, *c, {inC}, kAdditive | 4);
    // Before C there are 3 + 2 = 5 lightmaps and 2 + 1 = 3 atlases, so its 0 and 0 become 5 and 3.
    EXPECT_EQ(Indices(*inC), P(5, 3));
    EXPECT_EQ(Ranges(a->GetLightmapSceneRanges()), (V{{10, 0, 3}, {11, 3, 2}, {12, 5, 1}}));

    // Unloading A: its renderers leave with it; every other scene's indices move down.
    inA->RemoveFromScene();
    // A renderer of A still in the renderer scene would sit in front of the removed range's end
    // and have no valid place to move to: its index 2 less 3 would be negative.
    GlobalCallbacks::Get().didUnloadScene.Invoke(10);
    // A's share is taken off again: 4 - 3 = 1 and 2 - 2 = 0, the values that B was stored with.
    EXPECT_EQ(Indices(*inB), P(1, 0));
    EXPECT_EQ(Indices(*markerB), P(0xFFFE, 0xFFFE));
    EXPECT_EQ(Indices(*noneB), P(0xFFFF, 0xFFFF));
    // C loses A's share but keeps B's: 5 - 3 = 2 and 3 - 2 = 1.
    EXPECT_EQ(Indices(*inC), P(2, 1));
    // The remaining ranges close the gap, so they still cover the list from 0 without holes. A
    // later unload relies on this to cut out the right entries.
    EXPECT_EQ(Ranges(a->GetLightmapSceneRanges()), (V{{11, 0, 2}, {12, 2, 1}}));
    EXPECT_EQ(Ranges(a->GetEnlightenSceneMapping().GetSceneRanges()), (V{{11, 0, 1}, {12, 1, 1}}));

    // Unloading the last scene moves nothing.
    GlobalCallbacks::Get().didUnloadScene.Invoke(12);
    // C lay at the end, so there is nothing behind it to move. Its own renderer was left in the
    // scene on purpose and keeps its old values.
    EXPECT_EQ(Indices(*inB), P(1, 0));
    EXPECT_EQ(Indices(*inC), P(2, 1));
    EXPECT_EQ(Ranges(a->GetLightmapSceneRanges()), (V{{11, 0, 2}}));
    EXPECT_EQ(a->GetLightmaps().size(), 2u);
}

TEST_F(LightmapSettingsTest, RemovingLightmapsReportsHowTheIndicesBehindMove)
{
    // Starts without lightmaps, so everything in the list has been appended under a known handle.
    LightmapSettings* settings = MakeSettings(0, 0);
    dynamic_array<LightmapData> three, two;
    three.resize_initialized(3);
    two.resize_initialized(2);
    settings->AppendLightmaps(1, three);
    settings->AppendLightmaps(2, two);
    settings->AppendLightmaps(3, dynamic_array<LightmapData>());
    EXPECT_EQ(Ranges(settings->GetLightmapSceneRanges()), (V{{1, 0, 3}, {2, 3, 2}})) << "no range for none";

    struct Case
    {
        // The handles are removed one after another from the same settings, so the order of the
        // cases matters.
        int handle;
        // The lowest index that has to move, as counted before the removal. 0xFFFFFFFF lies above
        // any 16-bit index, so it means that nothing moves.
        uint32_t first;
        int shift;
    } cases[] = {{7, 0xFFFFFFFFu, 0}, {1, 3, -3}, {2, 0xFFFFFFFFu, 0}, {1, 0xFFFFFFFFu, 0}};
    // Handle 7 owns nothing. Removing 1 cuts out lightmaps 0 to 2, so indices from 3 on move by
    // -3. Scene 2 is then the last and has nothing behind it, and the second removal of 1 finds no
    // range any more.
    for (const Case& c : cases)
    {
        const RemapLightmapIndex remap = settings->RemoveLightmaps(c.handle);
        EXPECT_EQ(remap.first, c.first) << c.handle;
        EXPECT_EQ(remap.shift, c.shift) << c.handle;
    }
    EXPECT_TRUE(settings->GetLightmaps().empty());

    // SetLightmaps forgets the owners: a later removal removes nothing.
    settings->AppendLightmaps(4, three);
    // Setting the very same list still drops the ranges, so the lightmaps stay and can no longer
    // be removed by handle.
    settings->SetLightmaps(settings->GetLightmaps());
    EXPECT_EQ(settings->RemoveLightmaps(4).first, 0xFFFFFFFFu);
    EXPECT_EQ(settings->GetLightmaps().size(), 3u);
}

TEST_F(LightmapSettingsTest, TheLimitAcceptsExactly65533AndARefusedSceneGetsNoLightmap)
{
    // There is room for exactly 3 more: 65530 + 3 = 65533 is accepted, while 65530 + 4 = 65534 is
    // one too many.
    LightmapSettings* settings = MakeSettings(65530, 0);
    dynamic_array<LightmapData> three, four;
    three.resize_initialized(3);
    four.resize_initialized(4);
    {
        CapturedLog log;
        settings->AppendLightmaps(1, four);
        EXPECT_TRUE(log.Contains("Can't append 4 lightmaps, since that would exceed the 65533 lightmaps limit. "))
            << log.Text();
        // A refused append is dropped as a whole; the list is not filled up to the limit.
        EXPECT_EQ(settings->GetLightmaps().size(), 65530u);
    }
    settings->AppendLightmaps(1, three);
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);

    // A scene that no longer fits: its renderers get no lightmap, realtime indices still move.
    LightmapSettings* current = MakeSettings(65532, 1);
    // 65532 + 2 = 65534 goes over the limit, while the two GI systems fit without trouble, so the
    // two parts of the merge can be seen to work separately.
    LightmapSettings* loaded = MakeSettings(2, 1);
    LightmappedRenderer* renderer = MakeRenderer(0, 0);
    Load(1, *current, {}, kSingle);
    CapturedLog log;
    Load(2, *loaded, {renderer}, kAdditive);
    EXPECT_EQ(log.Count("Can't append 2 lightmaps"), 1u) << log.Text();
    // Keeping the stored baked index 0 would light the renderer with the current scene's first
    // lightmap, so it is set to "no lightmap". The realtime index moves past the one existing
    // atlas: 0 + 1 = 1.
    EXPECT_EQ(Indices(*renderer), P(0xFFFF, 1));
    EXPECT_EQ(current->GetLightmaps().size(), 65532u);
    // The GI data is merged although the lightmaps were refused, which is why the realtime index
    // above had to move.
    EXPECT_EQ(current->GetEnlightenSceneMapping().GetNumAtlases(), 2);
}

TEST_F(LightmapSettingsTest, ProbesOfTheLastSceneWithProbesWinAndTheModeStaysWithAWarning)
{
    // The later asset has fewer probes than the first, so the result shows that the last one wins
    // and not the largest.
    LightProbes* first = MakeProbes(4);
    LightProbes* second = MakeProbes(2);
    LightProbes* empty = MakeProbes(0);
    LightmapSettings* current = MakeSettings(1, 0);
    current->SetLightProbes(first);
    Load(1, *current, {}, kSingle);
    EXPECT_TRUE(current->AreLightProbesBaked());
    // Baked means that there are positions; the tetrahedra are separate data, which MakeProbes
    // does not fill in.
    EXPECT_FALSE(current->HasLightProbeTetrahedra());

    // Neither lightmaps nor systems: only the probes come over, no range, no warning.
    LightmapSettings* probesOnly = MakeSettings(0, 0, kSeparateDirectionalLightmapsMode);
    // The mode differs from the current one as well, but with no lightmaps to show in it there is
    // nothing to warn about.
    probesOnly->SetLightProbes(second);
    {
        CapturedLog log;
        Load(2, *probesOnly, {}, kAdditive);
        EXPECT_EQ(log.Text(), "");
    }
    EXPECT_EQ(current->GetLightProbes(), second);
    EXPECT_EQ(Ranges(current->GetLightmapSceneRanges()), (V{{1, 0, 1}}));

    // An asset without probes does not replace; a differing mode warns and stays.
    LightmapSettings* other = MakeSettings(1, 0, kNonDirectionalLightmapsMode);
    // This scene has a lightmap, so the mode counts, and its probe asset exists but is empty. A
    // plain null check would let it replace the good probes.
    other->SetLightProbes(empty);
    CapturedLog log;
    Load(3, *other, {}, kAdditive);
    EXPECT_TRUE(log.Contains("The loaded level has a different lightmaps mode than the current one. Current: 1. "
                             "Loaded: 0. Will use: 1."))
        << log.Text();
    // The current mode is kept because it holds for the whole list, including lightmaps loaded
    // earlier.
    EXPECT_EQ(current->GetLightmapsMode(), 1);
    EXPECT_EQ(current->GetLightProbes(), second);
    // The differing mode is no reason to refuse: the lightmap is still appended, 1 + 1 = 2.
    EXPECT_EQ(current->GetLightmaps().size(), 2u);
}

TEST_F(LightmapSettingsTest, RealtimeEnvironmentLightingNeedsRealtimeAndEitherTheModeOrNoBaking)
{
    // Runs through the eight combinations: bit 0 is realtime, bit 1 is baked and bit 2 is the
    // lighting mode.
    for (int bits = 0; bits < 8; ++bits)
    {
        GISettings gi;
        gi.m_EnableRealtimeLightmaps = (bits & 1) != 0;
        gi.m_EnableBakedLightmaps = (bits & 2) != 0;
        gi.m_EnvironmentLightingMode = (bits & 4) != 0 ? 1u : 0u;
        // Mode 0 asks for realtime lighting, so 1 and 3 hold. Mode 1 asks for baked lighting,
        // which falls back to realtime when baking is off: 5 holds and 7 does not. Even numbers
        // have realtime switched off and fail whatever the rest says.
        const bool expected = gi.m_EnableRealtimeLightmaps && (bits == 1 || bits == 3 || bits == 5);
        EXPECT_EQ(gi.IsRealtimeEnvironmentLighting(), expected) << bits;
    }
}

TEST_F(LightmapSettingsTest, TheStoredFormRoundTripsAndOldVersionsAreUpgradedByTheCheckedRead)
{
    // The separate mode has the value 2, the one that the old-version cases below turn into 1.
    LightmapSettings* source = MakeSettings(2, 2, kSeparateDirectionalLightmapsMode);
    // The values are picked to be recognised after reading, so a field that was skipped would
    // stand out.
    source->GetGISettings().m_EnvironmentLightingMode = 1;
    source->GetGISettings().m_BounceScale = 2.5f;
    source->GetGISettings().m_EnableRealtimeLightmaps = true;
    ObjectTransferTesting::ExpectRoundTripsAllWays<LightmapSettings>(
        *source, [] { return ObjectTransferTesting::Produce<LightmapSettings>(); },
        [](LightmapSettings& read)
        {
            EXPECT_EQ(read.GetLightmaps().size(), 2u);
            EXPECT_EQ(read.GetLightmapsMode(), 2);
            EXPECT_EQ(read.GetGISettings().m_BounceScale, 2.5f);
            EXPECT_EQ(read.GetGISettings().m_EnvironmentLightingMode, 1u);
            EXPECT_EQ(read.GetEnlightenSceneMapping().GetNumSystems(), 2);
            EXPECT_NE(read.GetEnlightenSceneMapping().GetRendererInformation(0), nullptr) << "lookup rebuilt";
        });

    // The same bytes under an older stored version: the checked read upgrades them.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*source);
    // The first row is the current pair of versions and changes nothing. Settings version 3 turns
    // mode 2 into 1, version 1 also switches realtime lightmaps off, and GI version 1 resets the
    // environment lighting to 0.
    struct Case
    {
        // The two versions are independent: one belongs to the settings object and the other to
        // the GI block inside it.
        int settingsVersion, giVersion;
        int mode;
        bool baked, realtime;
        unsigned environment;
    } cases[] = {
        {6, 2, 2, true, true, 1},
        {3, 2, 1, true, true, 1},
        {1, 2, 1, true, false, 1},
        {6, 1, 2, true, true, 0}, // no "m_DynamicEnv": realtime environment
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        ObjectTransferTesting::GenerateObjectTree(*source, tree);
        // Just the version numbers in the type tree are changed, while the bytes stay in the
        // current layout. What differs between the cases is therefore the work of the upgrade
        // steps and not of missing fields.
        tree.GetNode(tree.Root().GetIndex()).m_Version = static_cast<int16_t>(c.settingsVersion);
        tree.GetNode(ObjectTransferTesting::FindNode(tree.Root(), "m_GISettings").GetIndex()).m_Version =
            static_cast<int16_t>(c.giVersion);
        LightmapSettings* read = ObjectTransferTesting::Produce<LightmapSettings>();
        // The checked read follows the stored tree field by field and sees its versions, which is
        // what lets it upgrade the values.
        ObjectTransferTesting::SafeReadObject(*read, tree, bytes);
        EXPECT_EQ(read->GetLightmapsMode(), c.mode) << c.settingsVersion << "/" << c.giVersion;
        EXPECT_EQ(read->GetGISettings().m_EnableBakedLightmaps, c.baked) << c.settingsVersion;
        EXPECT_EQ(read->GetGISettings().m_EnableRealtimeLightmaps, c.realtime) << c.settingsVersion;
        EXPECT_EQ(read->GetGISettings().m_EnvironmentLightingMode, c.environment) << c.giVersion;
    }
}

// The settings as version 1 stored them: environment lighting as one bool after the flags.
struct GISettingsVersion1
{
    // Today's type supplies the fields that the two versions share, so just the old flag has to be
    // added.
    GISettings current;
    bool dynamicEnvironment = true;

    // The old form gives the same type name as the real settings, so its tree passes for one of
    // theirs.
    static const char* GetTypeString() { return "GISettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // This version goes into the generated tree, and the reader chooses its upgrade by it.
        transfer.SetVersion(1);
        transfer.Transfer(current.m_BounceScale, "m_BounceScale");
        transfer.Transfer(current.m_IndirectOutputScale, "m_IndirectOutputScale");
        transfer.Transfer(current.m_AlbedoBoost, "m_AlbedoBoost");
        transfer.Transfer(current.m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
        transfer.Transfer(current.m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
        transfer.Transfer(current.m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
        // The flag sits right behind the two other bools, and the alignment comes after it.
        // Aligning earlier would describe another layout.
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        transfer.Align();
    }
};

TEST_F(LightmapSettingsTest, AVersion1StoredDynamicEnvironmentFlagPicksTheEnvironmentLightingMode)
{
    struct Case
    {
        bool dynamicEnvironment;
        unsigned expectedMode;
    } cases[] = {{true, 0u}, {false, 1u}};
    // A stored true becomes mode 0, realtime, and a stored false becomes mode 1, so the number is
    // the reverse of the flag.
    for (const Case& c : cases)
    {
        GISettingsVersion1 old;
        // The scale and the baked flag are set to show that the shared fields arrive too and that
        // the upgrade does not overwrite them.
        old.current.m_BounceScale = 3.0f;
        old.current.m_EnableBakedLightmaps = false;
        old.dynamicEnvironment = c.dynamicEnvironment;
        TypeTree tree;
        serialize_test::GenerateTree(old, tree);
        const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(old);

        GISettings read;
        read.m_EnvironmentLightingMode = 7; // neither answer, so an untouched field shows
        serialize_test::SafeReadFromBytes(tree, bytes, read);
        EXPECT_EQ(read.m_EnvironmentLightingMode, c.expectedMode) << c.dynamicEnvironment;
        EXPECT_EQ(read.m_BounceScale, 3.0f);
        EXPECT_FALSE(read.m_EnableBakedLightmaps);
        // The old block left this flag at its default, so true is what was stored.
        EXPECT_TRUE(read.m_EnableRealtimeLightmaps);
    }
}

// Writes the fuzz target's seeds (selector byte, then the settings' bytes) into the folder named
// by ORVANE_SEED_DIR; run by hand with --gtest_also_run_disabled_tests.
TEST_F(LightmapSettingsTest, DISABLED_WriteFuzzSeeds)
{
    const char* folder = std::getenv("ORVANE_SEED_DIR");
    // Without the variable there is no folder to write to, so the run stops before any path is
    // built from a null pointer.
    ASSERT_NE(folder, nullptr);
    // Writes the selector as one raw byte in front of the serialized object. The stream is binary
    // because text mode could change bytes that look like line ends.
    auto write = [folder](const char* name, uint8_t selector, LightmapSettings& settings)
    {
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(settings);
        std::ofstream out(std::string(folder) + "/" + name, std::ios::binary);
        out.put(static_cast<char>(selector));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    LightmapSettings* two = MakeSettings(3, 2);
    // Takes the mapping out into a variable of its own, since the settings made for it are not
    // needed any further.
    EnlightenSceneMapping other = MakeSettings(0, 1)->GetEnlightenSceneMapping();
    // The systems already there get owner 1 before the others are appended under 2, so the stored
    // mapping holds two scene ranges that can be told apart.
    two->GetEnlightenSceneMapping().SetSceneHandle(1);
    two->GetEnlightenSceneMapping().Append(2, other);
    // The same settings are written under several selectors; these files differ in their first
    // byte alone.
    write("two_scenes", 0, *two);
    write("two_scenes_checked", 2, *two);
    write("two_scenes_swapped_erase_first", 0x11, *two);
    LightmapSettings* terrain = MakeSettings(1, 1);
    EnlightenSceneMapping& mapping = terrain->GetEnlightenSceneMapping();
    // Together with the one system from MakeSettings this makes four, one for each chunk of the 2
    // x 2 terrain below.
    for (int s = 0; s < 3; ++s)
    {
        EnlightenSystemInformation system;
        // MakeSettings added one renderer entry, at index 0, so index 1 is the position just
        // behind it.
        system.rendererIndex = 1;
        mapping.Systems().push_back(system);
    }
    EnlightenTerrainChunksInformation chunks;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.TerrainChunks().push_back(chunks);
    write("terrain_chunks", 2, *terrain);
    // The selector is put together from two parts: 2 + 4 = 6 here, and 3 + 8 = 11 in the next
    // call.
    write("version1", 2 | (1 << 2), *terrain);
    write("version3", 3 | (2 << 2), *two);
}
} // namespace LightmapSettingsTests
