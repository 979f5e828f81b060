// The renderer base on game objects: deferred scene joins, immediate leaving and visibility
// messages, the update pass, material slots and subsets, lightmaps, sorting, per-renderer
// properties, the transform drawn with and the stored form.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ObjectModelTesting;
using Orvane::Material;

namespace
{
// A renderer with a fixed local box; it can queue another renderer while it is updated.
class BoxRenderer : public Renderer
{
    // A concrete class is needed because Renderer itself is abstract and can't be produced. Only
    // drawing is stubbed out; joining, leaving and bounds go through the base code under test.
    ORVANE_DECLARE_OBJECT(BoxRenderer, Renderer, 17, "BoxRenderer")
public:
    BoxRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int, const ChannelAssigns&) override {}
    // The box is centred on the origin with extent 1, so without rotation or scale the centre of
    // the world box equals the transform's position. The bounds tests rely on this.
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
    void UpdateRenderer() override
    {
        // Written before the base update runs, so the order of these lines is the order in which
        // the pass takes the renderers.
        Journal().push_back(std::string("update ") + GetName());
        // This runs while the pass is under way, which is the one moment when queueing has to put
        // a renderer on the deferred list.
        if (queueWhileUpdated != nullptr)
            queueWhileUpdated->UpdateManagerState(true);
        Renderer::UpdateRenderer();
    }
    // Exposes the base's dirty flag so that tests can tell a call that changed nothing from one
    // that invalidated the bounds.
    bool BoundsDirty() const { return m_BoundsDirty; }
    Renderer* queueWhileUpdated = nullptr;
};
ORVANE_IMPLEMENT_OBJECT(BoxRenderer, false)

void RegisterRendererTestClasses()
{
    RegisterTestClasses();
    RegisterClass_Material();
    RegisterInitializeClassCallback(BoxRenderer::kClassID, &BoxRenderer::RegisterClass, nullptr, nullptr, nullptr);
}

// Indexed by the event code itself, which works because the codes for becoming visible and
// invisible are 0 and 1.
int g_Events[2];
void CountEvent(void*, void*, int code)
{
    // Any other code must be dropped here, since it would index outside the two counters.
    if (code == kBecameVisibleEvent || code == kBecameInvisibleEvent)
        ++g_Events[code];
}

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        // Cleared before the object model starts, so that subscriptions made while it starts are
        // kept.
        GlobalCallbacks::ResetForTests();
        Orvane::DestroyRendererSceneForTests();
        StartObjectModel(&RegisterRendererTestClasses);
        g_Events[0] = g_Events[1] = 0;
    }
    void TearDown() override
    {
        // The objects go first, while the scene that their renderers may still be in exists.
        StopObjectModel();
        Orvane::DestroyRendererSceneForTests();
        GlobalCallbacks::ResetForTests();
        Journal().clear();
    }

    // An active game object with a transform, a box renderer and a catch-all listener.
    BoxRenderer& Make(const char* name, bool active = true)
    {
        // The names form a variable argument list, which nullptr must end. The CatchAllComponent
        // writes the "catchall" lines that Messages counts.
        Orvane::GameObject& go =
            CreateGameObjectWithHideFlags(name, active, 0, "Transform", "BoxRenderer", "CatchAllComponent", nullptr);
        BoxRenderer& renderer = Get<BoxRenderer>(go);
        // No user data is passed and the counters are global, so they add up the events of every
        // renderer a test makes.
        renderer.AddEvent(&CountEvent, nullptr);
        return renderer;
    }
    static Orvane::RendererScene& Scene() { return Orvane::GetRendererScene(); }
    // One camera saw these dynamic nodes.
    static void ReportVisible(std::vector<int> visible)
    {
        IndexList lists[kVisibleListCount];
        // The indices are positions in the scene's dynamic node array, so a test passes scene
        // handles directly. The vector is taken by value, which gives a writable buffer that lives
        // until the callback has returned.
        lists[kDynamicRenderers].indices = visible.data();
        lists[kDynamicRenderers].size = static_cast<int>(visible.size());
        // The pass culled the scene's own lists.
        Orvane::RendererScene& scene = Orvane::GetRendererScene();
        RendererCullData data[kVisibleListCount];
        // An index has a meaning only together with the node array it was culled against, so the
        // lists are sent along with the scene's current arrays and counts.
        data[kStaticRenderers] =
            RendererCullData{scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
        data[kDynamicRenderers] = RendererCullData{scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                                   scene.GetDynamicObjectCount()};
        GlobalCallbacks::Get().afterCullingOutputReady.Invoke(static_cast<const IndexList*>(lists),
                                                              static_cast<const RendererCullData*>(data));
    }
    static int Messages(const std::string& message)
    {
        // A line counts if it begins with "catchall" and contains the message; the "update ..."
        // lines of BoxRenderer share the journal and are left out. "OnBecameVisible" is not a
        // substring of "OnBecameInvisible", so the two never mix.
        int n = 0;
        for (const std::string& line : Journal())
            n += line.find("catchall") == 0 && line.find(message) != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(RendererTest, TheRendererIsAnAbstractComponentClass)
{
    const Object::RTTI* rtti = Object::ClassIDToRTTI(Renderer::kClassID);
    ASSERT_NE(rtti, nullptr);
    EXPECT_STREQ(rtti->className, "Renderer");
    EXPECT_TRUE(rtti->isAbstract);
    ASSERT_NE(rtti->base, nullptr);
    EXPECT_EQ(rtti->base->classID, kClassComponent);
    // Being abstract is more than a flag: asking for an instance by class ID yields null.
    EXPECT_EQ(Object::Produce(Renderer::kClassID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    BoxRenderer& renderer = Make("defaults");
    EXPECT_EQ(renderer.GetLightProbeUsage(), 1);
    EXPECT_EQ(renderer.GetReflectionProbeUsage(), 1);
    // Layer 0 and order 0 each become 0x8000 after the bias, so a default renderer's key is
    // 0x80008000 and not 0.
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    EXPECT_EQ(renderer.GetLightmapIndexInt(kDynamicLightmap), -1);
}

// ---- Scene membership ----

TEST_F(RendererTest, AnActiveRendererJoinsTheSceneAtTheNextUpdateWithItsNode)
{
    BoxRenderer& renderer = Make("a");
    // Layer and position are set after Make has queued the renderer but before the pass, so the
    // node must pick up the values current at the update, not those at queueing.
    renderer.GetGameObject().SetLayer(9);
    renderer.GetTransform().SetPosition(Vector3f(4, 0, 0));
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsQueuedForUpdate());
    Renderer::UpdateAllRenderersInternal(true);
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsQueuedForUpdate());
    const int handle = renderer.GetSceneHandle();
    EXPECT_EQ(Scene().GetNode(handle).renderer, static_cast<BaseRenderer*>(&renderer));
    EXPECT_EQ(Scene().GetNode(handle).layer, 9u);
    // Joining writes the world box along with the node, so no separate bounds recalculation is
    // pending: centre x is 0 + 4 and extent y stays 1.
    EXPECT_FALSE(Scene().GetNode(handle).dirtyBounds);
    EXPECT_EQ(Scene().GetBoundingBox(handle).GetCenter().x, 4.0f);
    EXPECT_EQ(Scene().GetBoundingBox(handle).GetExtent().y, 1.0f);
}

TEST_F(RendererTest, AnEnabledRendererOfAnInactiveObjectWaitsForActivation)
{
    BoxRenderer& renderer = Make("inactive", false);
    // Enabled is already the default, so this shows that being enabled and running a pass do not
    // suffice while the game object is inactive.
    renderer.SetEnabled(true);
    Renderer::UpdateAllRenderersInternal(true);
    EXPECT_FALSE(renderer.IsInScene());
    renderer.GetGameObject().Activate();
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsQueuedForUpdate());
    Renderer::UpdateAllRenderersInternal(true);
    EXPECT_TRUE(renderer.IsInScene());
    // Deactivation leaves at once.
    renderer.GetGameObject().Deactivate(Orvane::kNormalDeactivate);
    // No pass runs between the deactivation and these checks, so leaving can't have been deferred.
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsQueuedForUpdate());
}

TEST_F(RendererTest, DisablingLeavesAtOnceWithTheInvisibleMessageAndEvent)
{
    // Two renderers join but only one is reported visible, which separates what disabling does by
    // itself from what it does to a renderer that was seen.
    BoxRenderer& seen = Make("seen");
    BoxRenderer& unseen = Make("unseen");
    Renderer::UpdateAllRenderersInternal(true);
    ReportVisible({seen.GetSceneHandle()});
    EXPECT_TRUE(seen.IsVisibleInScene());
    EXPECT_EQ(Messages("OnBecameVisible"), 1);
    EXPECT_EQ(g_Events[kBecameVisibleEvent], 1);

    // Only the journal is cleared. The event counters and, from here on, the count of invisible
    // messages run through to the end of the test.
    Journal().clear();
    seen.SetEnabled(false);
    EXPECT_FALSE(seen.IsInScene());
    EXPECT_FALSE(seen.IsVisibleInScene());
    EXPECT_EQ(Messages("OnBecameInvisible"), 1);
    // Once from becoming invisible, once from leaving by disabling.
    EXPECT_EQ(g_Events[kBecameInvisibleEvent], 2);

    // The message count stays at the 1 left by the first renderer, while the event count goes from
    // 2 to 3.
    unseen.SetEnabled(false);
    EXPECT_FALSE(unseen.IsInScene());
    EXPECT_EQ(Messages("OnBecameInvisible"), 1) << "a renderer nobody saw gets no message";
    EXPECT_EQ(g_Events[kBecameInvisibleEvent], 3) << "but the event is raised";
    // Both nodes are gone although no update pass has run since the renderers were disabled.
    EXPECT_EQ(Scene().GetNodeCount(), 0);
}

TEST_F(RendererTest, ARendererQueuedDuringThePassIsUpdatedInTheNextPassThatTakesDeferredOnes)
{
    BoxRenderer& first = Make("first");
    BoxRenderer& second = Make("second");
    Renderer::UpdateAllRenderersInternal(true);
    // Drops the lines of the joining pass, so the comparisons below see only the updates this test
    // provokes.
    Journal().clear();

    first.queueWhileUpdated = &second;
    // Only the first renderer is queued. Its update queues the second while the pass runs, so the
    // second lands on the deferred list and gets no journal line in this pass.
    first.UpdateManagerState(true);
    Renderer::UpdateAllRenderersInternal(true);
    EXPECT_EQ(Journal(), std::vector<std::string>{"update first"});
    EXPECT_EQ(Renderer::GetDeferredRendererCount(), 1u);
    // The pass after culling leaves the deferred ones waiting.
    Renderer::UpdateAllRenderersInternal(false);
    EXPECT_EQ(Journal().size(), 1u);
    first.queueWhileUpdated = nullptr;
    Renderer::UpdateAllRenderersInternal(true);
    // The first renderer was not queued again, so this pass adds just the line for the second, and
    // both lists end up empty.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"update first", "update second"}));
    EXPECT_EQ(Renderer::GetQueuedRendererCount() + Renderer::GetDeferredRendererCount(), 0u);
}

TEST_F(RendererTest, TheMostRecentlyQueuedRendererIsUpdatedFirst)
{
    BoxRenderer& a = Make("a");
    BoxRenderer& b = Make("b");
    (void)a;
    (void)b;
    // Both renderers were queued by Make, a before b, so the pass is expected to take b first.
    Renderer::UpdateAllRenderersInternal(true);
    EXPECT_EQ(Journal().size() >= 2, true);
    // Only the last two lines are compared, because creating the objects may have written lines of
    // its own before the pass. The size check above must hold for the iterator arithmetic to be
    // valid.
    const std::vector<std::string> tail(Journal().end() - 2, Journal().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"update b", "update a"}));
}

TEST_F(RendererTest, MovingTheTransformQueuesTheNodesBoundsOnce)
{
    BoxRenderer& renderer = Make("moved");
    Renderer::UpdateAllRenderersInternal(true);
    const int handle = renderer.GetSceneHandle();
    // The renderer is already in the scene, so moving it marks its node directly. The second move
    // finds the node marked, and the single recalculation must use the last position, 8 and not 7.
    renderer.GetTransform().SetPosition(Vector3f(0, 7, 0));
    renderer.GetTransform().SetPosition(Vector3f(0, 8, 0));
    EXPECT_TRUE(Scene().GetNode(handle).dirtyBounds);
    // No update pass is needed here: the scene brings the boxes of marked nodes up to date by
    // itself.
    Scene().RecalculateDirtyBounds();
    EXPECT_EQ(Scene().GetBoundingBox(handle).GetCenter().y, 8.0f);
}

// ---- Materials and subsets ----

struct SubsetCase
{
    std::vector<int> setSlots; // SetSubsetIndex(slot, value) pairs, flattened
    int materialsBefore;
    int materialsAfter;
    std::vector<uint32_t> expected;
};

TEST_F(RendererTest, SubsetIndicesFollowTheMaterialCount)
{
    // In the first case slots 0 and 1 map to 2 and 5, and growing to four gives each new slot its
    // own index, hence {2, 5, 2, 3}. Shrinking to one cuts the list to {2}. Without any
    // SetSubsetIndex call the list stays empty however many materials there are, so the renderer
    // doesn't turn into a batched one. In the last case slot 7 lies outside three materials: the
    // value is dropped, but the list is still created as the identity {0, 1, 2}.
    const SubsetCase cases[] = {
        {{0, 2, 1, 5}, 2, 4, {2, 5, 2, 3}},
        {{0, 2, 1, 5}, 2, 1, {2}},
        {{}, 2, 4, {}},
        {{7, 1}, 3, 3, {0, 1, 2}},
    };
    for (const SubsetCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "materials " << c.materialsBefore << " -> " << c.materialsAfter);
        BoxRenderer& renderer = Make("subsets");
        renderer.SetMaterialCount(c.materialsBefore);
        // Adding to i instead of subtracting from size() matters: for the empty list size() - 1
        // would wrap around to a huge unsigned number.
        for (size_t i = 0; i + 1 < c.setSlots.size(); i += 2)
            renderer.SetSubsetIndex(c.setSlots[i], c.setSlots[i + 1]);
        // In the last case this count equals the one before, so the expected list comes from
        // SetSubsetIndex alone.
        renderer.SetMaterialCount(c.materialsAfter);
        EXPECT_EQ(renderer.GetSubsetIndices(), c.expected);
        DestroyObjectHighLevel(&renderer.GetGameObject());
    }
}

TEST_F(RendererTest, SettingTheSameMaterialCountChangesNothingAndAnOutOfRangeSubsetStillMarksBounds)
{
    BoxRenderer& renderer = Make("same");
    renderer.SetMaterialCount(3);
    AABB bounds;
    // Asking for the world box computes it and clears the dirty flag, which gives the checks below
    // a clean starting point.
    renderer.GetWorldAABB(bounds);
    ASSERT_FALSE(renderer.BoundsDirty());
    renderer.SetMaterialCount(3);
    EXPECT_FALSE(renderer.BoundsDirty());
    // Slot 7 is outside the three materials, so no mapping changes, yet the bounds are invalidated
    // all the same.
    renderer.SetSubsetIndex(7, 1);
    EXPECT_TRUE(renderer.BoundsDirty());
    EXPECT_EQ(renderer.GetSubsetIndex(1), 1);
    EXPECT_EQ(renderer.GetMaterial(5), PPtr<Material>()) << "past the count reads null";
}

TEST_F(RendererTest, TheInstantiatedMaterialOfSlotThreeGrowsTheSlotsAndIsMadeOnce)
{
    BoxRenderer& renderer = Make("instanced");
    ASSERT_EQ(renderer.GetMaterialCount(), 1) << "a new renderer has one empty slot";
    // Slot 3 is past the single slot the renderer has, so the list grows to 3 + 1 = 4 and the
    // slots in between stay null. The slot was empty, yet a usable material is returned.
    Material* instance = renderer.GetAndAssignInstantiatedMaterial(3, false);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(static_cast<Material*>(renderer.GetMaterial(3)), instance);
    EXPECT_TRUE(renderer.GetMaterial(1).IsNull());
    EXPECT_TRUE(renderer.GetMaterial(2).IsNull());
    EXPECT_NE(std::string(instance->GetName()).find(" (Instance)"), std::string::npos);
    // The slot now holds this renderer's own instance, so a second call returns the same pointer
    // and doesn't clone the clone.
    EXPECT_EQ(renderer.GetAndAssignInstantiatedMaterial(3, false), instance);
    EXPECT_EQ(renderer.GetMaterialCount(), 4);
}

TEST_F(RendererTest, AStaticallyBatchedRendererWithoutRootIsDrawnWithTheIdentityTransform)
{
    BoxRenderer& renderer = Make("batched");
    // Moved away from the origin so that the zero position read below can't come from the
    // renderer's own transform.
    renderer.GetTransform().SetPosition(Vector3f(5, 5, 5));
    // A non-empty subset list is what makes a renderer count as statically batched. Slot 0 exists
    // already, since a new renderer starts with one.
    renderer.SetSubsetIndex(0, 3);
    Transform& drawn = renderer.GetTransform();
    EXPECT_EQ(&drawn, Renderer::GetIdentityTransform());
    EXPECT_EQ(drawn.GetGameObject().GetHideFlags(), 61);
    EXPECT_EQ(renderer.GetLocalToWorldMatrix().GetPosition().x, 0.0f);
    Transform& root = MakeTransform("root");
    renderer.SetStaticBatchRoot(&root);
    EXPECT_EQ(&renderer.GetTransform(), &root);
    // The root stays set, but without subset indices the renderer is no longer batched, so the
    // root is ignored and its own transform is used again.
    renderer.ClearSubsetIndices();
    EXPECT_EQ(&renderer.GetTransform(), &renderer.GetGameObject().GetComponentTransform());
}

// ---- Lightmaps ----

TEST_F(RendererTest, LightmapIndicesOutsideTheStoredRangeReadAsNone)
{
    struct Case
    {
        int index;
        int readBack;
        bool error;
    };
    // Both -1 and 65535 mean no lightmap and are accepted silently. 70000 and -7 log the error and
    // also read as none; merely cut to sixteen bits they would have come back as 4464 and 65529.
    // 12 shows that an ordinary index is still stored after refused ones.
    const Case cases[] = {{-1, -1, false}, {65535, -1, false}, {70000, -1, true}, {-7, -1, true}, {12, 12, false}};
    BoxRenderer& renderer = Make("lightmapped");
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so that an error from one index can't satisfy the check
        // of the next.
        CapturedLog log;
        renderer.SetLightmapIndexInt(c.index, kStaticLightmap);
        EXPECT_EQ(renderer.GetLightmapIndexInt(kStaticLightmap), c.readBack) << c.index;
        EXPECT_EQ(log.Contains("Lightmap index must be less than 65535"), c.error) << c.index;
    }
}

TEST_F(RendererTest, ChangingTheLightmapScaleOffsetOfAStaticBatchWarnsAndStores)
{
    BoxRenderer& renderer = Make("Rock");
    // Mapping slot 0 to 0 changes no sub-mesh, but the list is no longer empty, and that alone
    // makes the renderer part of a batch.
    renderer.SetSubsetIndex(0, 0);
    {
        CapturedLog log;
        // Scale 1 with offset 0 must pass without any output, even on a batched renderer.
        renderer.SetLightmapST(Vector4f(1, 1, 0, 0), kStaticLightmap);
        EXPECT_TRUE(log.Text().empty());
    }
    CapturedLog log;
    renderer.SetLightmapST(Vector4f(0.5f, 0.5f, 0.25f, 0), kStaticLightmap);
    EXPECT_TRUE(log.Contains("The renderer Rock is a part of a static batch."));
    // The warning doesn't reject the call: the new value is stored.
    EXPECT_EQ(renderer.GetLightmapST(kStaticLightmap).x, 0.5f);
}

// ---- Sorting ----

TEST(RendererSortingKey, LayerAndOrderAreBiasedSoTheKeySortsUnsigned)
{
    struct Case
    {
        int16_t layer, order;
        uint32_t key;
    };
    // The layer fills the upper half and the order the lower. For {-1, 0} that is 0x7FFF and
    // 0x8000, for {2, -1} it is 0x8002 and 0x7FFF. The layer therefore outweighs any order: the
    // lowest key of layer 0, 0x80000000, is still above the highest of layer -1, 0x7FFFFFFF.
    const Case cases[] = {{0, -32768, 0x80000000u}, {0, 32767, 0x8000FFFFu}, {0, 0, 0x80008000u},
                          {-1, 0, 0x7FFF8000u},     {2, -1, 0x80027FFFu},    {-32768, -32768, 0u}};
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::CalculateSortingKey(c.layer, c.order), c.key) << c.layer << " " << c.order;
}

TEST_F(RendererTest, SortingLayersComeFromTheTagManagerAndUnknownOnesAreRefused)
{
    auto* tags = static_cast<TagManager*>(Object::Produce(kClassTagManager, 0, kMemBaseObject, kCreateObjectDefault));
    tags->Reset();
    // The ids say nothing about order. A layer's value is its position relative to Default, so
    // Back is -1, Default 0 and Front 1.
    std::vector<SortingLayerEntry> layers = {{"Back", 17}, {"Default", 0}, {"Front", 9}};
    tags->ApplyReadState(nullptr, nullptr, &layers);
    // The renderer looks layers up through the context, so the manager has to be in place before
    // any layer is set by name or id.
    SetManagerPtrInContext(ManagerContext::kTagManager, tags);

    BoxRenderer& renderer = Make("sorted");
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    renderer.SetSortingLayerName("Front");
    EXPECT_EQ(renderer.GetSortingLayerID(), 9);
    EXPECT_EQ(renderer.GetSortingLayer(), 1);
    renderer.SetSortingOrder(-32768);
    // Layer 1 becomes 0x8001 and order -32768 becomes 0, which gives 0x80010000.
    EXPECT_EQ(renderer.GetSortingKey(), 0x80010000u);
    EXPECT_EQ(renderer.GetSortingLayerName(), "Front");
    {
        CapturedLog log;
        // No layer has id 5, so the call logs the error and the renderer keeps layer 9.
        renderer.SetSortingLayerID(5);
        EXPECT_TRUE(log.Contains("Invalid layer id. Please use the unique id of the layer"));
    }
    EXPECT_EQ(renderer.GetSortingLayerID(), 9);
    // An unknown name behaves differently from an unknown id: it moves the renderer to the default
    // layer instead of leaving it where it was.
    renderer.SetSortingLayerName("Nope");
    EXPECT_EQ(renderer.GetSortingLayerID(), 0);
    EXPECT_EQ(renderer.GetSortingLayer(), 0);
    EXPECT_EQ(renderer.GetSortingLayerName(), "Default");
    renderer.SetSortingLayerID(17);
    // Back has the value -1, which becomes 0x7FFF, and the order is still -32768 from above, so
    // the lower half is 0.
    EXPECT_EQ(renderer.GetSortingKey(), 0x7FFF0000u);
    // The context outlives this test, so the pointer is taken out before another test can find it
    // there.
    SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
}

// ---- Per-renderer properties ----

TEST_F(RendererTest, ASheetARenderNodeStillHoldsIsCopiedBeforeItIsChanged)
{
    BoxRenderer& renderer = Make("props");
    // The first call creates the sheet with the renderer as its only holder; as long as that
    // holds, later calls return the same object.
    ShaderPropertySheet& own = renderer.GetCustomPropertiesRememberToUpdateHash();
    EXPECT_EQ(own.GetRefCount(), 1);
    EXPECT_EQ(&renderer.GetCustomPropertiesRememberToUpdateHash(), &own);

    own.AddRef(); // as a render node does
    // The count is now 2, so changing the sheet in place would also change what the other holder
    // sees.
    ShaderPropertySheet& copy = renderer.GetCustomPropertiesRememberToUpdateHash();
    EXPECT_NE(&copy, &own);
    EXPECT_EQ(own.GetRefCount(), 1) << "the renderer's reference moved to the copy";
    EXPECT_EQ(copy.GetRefCount(), 1);
    // Gives back the reference taken above. It is the last one on the old sheet, which must not be
    // touched afterwards.
    own.Release(kMemShader);

    renderer.ClearCustomProperties();
    EXPECT_EQ(renderer.GetCustomProperties(), nullptr);
}

// A source's stored hash is what it held when last hashed: one never hashed, or changed since,
// must still reach the renderer, and the renderer's copy carries the hash of what it holds.
TEST_F(RendererTest, AnUnhashedOrStaleSourceSheetIsCopiedAllTheSame)
{
    const Prismel::FastPropertyName value("_Value");
    struct Case
    {
        const char* what;
        bool emptyFirst; // the renderer already holds an empty sheet of its own
        bool hashFirst;  // the source was hashed holding 1, then set to 2 without hashing again
    };
    // In the first case neither the renderer's empty sheet nor the source has been hashed, so
    // their stored hashes can't show a difference. In the second the source still stores the hash
    // of value 1, the same as the renderer's copy, while it already holds 2. Skipping the copy on
    // equal stored hashes would fail both.
    const Case cases[] = {
        {"never hashed, into an empty sheet", true, false},
        {"changed since it was hashed", false, true},
    };
    for (const Case& c : cases)
    {
        BoxRenderer& renderer = Make(c.what);
        if (c.emptyFirst)
            renderer.GetCustomPropertiesRememberToUpdateHash();
        ShaderPropertySheet source;
        if (c.hashFirst)
        {
            source.SetFloat(value, 1.0f);
            source.ComputeHash();
            renderer.CopyCustomPropertiesFrom(source);
        }
        source.SetFloat(value, 2.0f);
        renderer.CopyCustomPropertiesFrom(source);
        const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        ASSERT_NE(sheet, nullptr) << c.what;
        // A negative offset means the property is missing, so it is checked before the value is
        // read.
        const int32_t offset = sheet->FindPropertyOffset(value, ShaderPropertySheet::kFloat);
        ASSERT_GE(offset, 0) << c.what;
        EXPECT_EQ(sheet->GetFloatValue(offset), 2.0f) << c.what;
        // Compared with a hash calculated from the source's present contents, because its stored
        // hash may be absent or still be that of value 1.
        EXPECT_EQ(sheet->GetHash(), source.CalculateHash()) << c.what;
    }
}

// ---- Stored form ----

TEST_F(RendererTest, LightProbeUsageIsStoredAsABoolAndTheOtherFieldsRoundTrip)
{
    BoxRenderer& source = Make("stored");
    source.SetMaterialCount(3);
    source.SetSubsetIndex(0, 4);
    source.SetSortingOrder(-3);
    // Light probe usage goes through a bool that is true only for usage 1, so 2 can't survive the
    // trip and reads as 0.
    source.SetLightProbeUsage(2);
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);

    BoxRenderer& read = Make("read");
    // Set to 1 beforehand, so the 0 read below must come from the stored data and not from a value
    // left alone.
    read.SetLightProbeUsage(1);
    ObjectTransferTesting::ReadObject<false>(read, bytes);
    EXPECT_EQ(read.GetLightProbeUsage(), 0) << "usage 2 is written as false";
    EXPECT_EQ(read.GetSortingOrder(), -3);
    // Setting slot 0 to 4 with three materials filled the other slots with their own indices,
    // hence {4, 1, 2}.
    EXPECT_EQ(read.GetSubsetIndices(), (std::vector<uint32_t>{4, 1, 2}));
    EXPECT_EQ(read.GetMaterialCount(), 3);

    // The reader holds 0 by now, so reading 1 shows that the stored bool works in both directions.
    source.SetLightProbeUsage(1);
    bytes = ObjectTransferTesting::WriteObject(source);
    ObjectTransferTesting::ReadObject<false>(read, bytes);
    EXPECT_EQ(read.GetLightProbeUsage(), 1);
}
} // namespace
