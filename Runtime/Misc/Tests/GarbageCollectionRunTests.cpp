// The whole unused-asset collection over small scenes of stand-in classes: what is kept, what
// is deleted, and the report.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/Tests/StandInComponents.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace
{
using Orvane::GameObject;

// An asset (class 7) holding one reference.
template<ClassIDType kID>
class ReferencingAsset : public NamedObject
{
public:
    static constexpr ClassIDType kClassID = kID;
    ReferencingAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ClassIDType GetClassIDVirtualInternal() const override { return kID; }
    // Shows the collection the object's one reference; an asset named here is reachable through
    // this object.
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { transfer.VisitInstanceID(reference); }
    static Object* Produce(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        return ORVANE_NEW_ALIGNED(ReferencingAsset, label, 16)(label, mode);
    }
    // Zero refers to nothing, so a new object keeps nothing alive until a test sets this.
    int reference = 0;
};

// A scene component (class 17) holding one reference, like a script's field.
class ReferencingComponent : public Orvane::Component
{
public:
    static constexpr ClassIDType kClassID = 17;
    ReferencingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    ClassIDType GetClassIDVirtualInternal() const override { return 17; }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { transfer.VisitInstanceID(reference); }
    static Object* Produce(MemLabelIdentifier label, ObjectCreationMode mode)
    {
        return ORVANE_NEW_ALIGNED(ReferencingComponent, label, 16)(label, mode);
    }
    int reference = 0;
};

void RegisterCollectionClasses()
{
    Object::RegisterClass(7, kClassNamedObject, "ReferencingAsset", 64, &ReferencingAsset<7>::Produce, false);
    Object::RegisterClass(17, kClassComponent, "ReferencingComponent", 64, &ReferencingComponent::Produce, false);
}

void RegisterAll()
{
    StandInTesting::RegisterStandInClasses();
    // One callback registers both classes; they have no initialise, post-initialise or clean-up
    // hooks.
    RegisterInitializeClassCallback(326, &RegisterCollectionClasses, nullptr, nullptr, nullptr);
}

class GarbageCollectionRunTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterAll); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }

    // The cast is unchecked, so T must be the type the class ID produces or a base of it, as with
    // Object for a texture.
    template<class T>
    T& Make(ClassIDType classID)
    {
        return *static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Gives a test its starting point: the scene object is kept without being referenced, and
    // through the component's field it keeps the given asset. The component is found by its exact
    // class, 17.
    ReferencingComponent& SceneReferencer(int reference)
    {
        GameObject& go = CreateGameObject("scene", "Transform", "ReferencingComponent", nullptr);
        auto& component = *static_cast<ReferencingComponent*>(go.QueryComponentExactTypeImplementation(17));
        component.reference = reference;
        return component;
    }
};

// Looks the object up by ID, so it can be asked about an object that was deleted, provided the ID
// was saved while the object still existed.
bool Alive(int instanceID)
{
    return Object::IDToPointer(instanceID) != nullptr;
}

TEST_F(GarbageCollectionRunTest, UnreferencedAssetsGoAndWhatIsReferencedOrFlaggedStays)
{
    auto& unused = Make<ReferencingAsset<7>>(7);
    auto& flagged = Make<ReferencingAsset<7>>(7);
    // This flag value alone keeps the asset: nothing refers to it.
    flagged.SetHideFlags(32);
    auto& used = Make<ReferencingAsset<7>>(7);
    auto& texture = Make<Object>(kClassTexture2D);
    used.reference = texture.GetInstanceID(); // kept through the used asset
    // Completes a chain of two steps, from scene component to used and from used to texture. The
    // texture survives only if marking goes on through the asset.
    SceneReferencer(used.GetInstanceID());
    GameObject& bare = CreateGameObject("bare", "Transform", nullptr);

    // Read now, since unused is a dangling reference after the collection.
    const int unusedID = unused.GetInstanceID();
    const int textureID = texture.GetInstanceID();
    CapturedLog log;
    GarbageCollectSharedAssets(false);
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_TRUE(Alive(flagged.GetInstanceID()));
    EXPECT_TRUE(Alive(used.GetInstanceID()));
    EXPECT_TRUE(Alive(textureID));
    EXPECT_TRUE(Alive(bare.GetInstanceID())) << "scene objects are never collected";
    EXPECT_TRUE(Alive(bare.GetComponentPtrAtIndex(0)->GetInstanceID()));
    // The count covers unused alone; the flagged asset, the chain and the scene objects are not in
    // it.
    EXPECT_TRUE(log.Contains("\nUnloading 1 unused Assets to reduce memory usage. Loaded Objects now:"));
    EXPECT_TRUE(log.Contains("ms  DeleteObjects: "));

    log.Clear();
    // A second run finds nothing more to delete, so the first one left no unreferenced asset
    // behind.
    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(log.Contains("\nUnloading 0 unused Assets to reduce memory usage."));
}

TEST_F(GarbageCollectionRunTest, ABundlesListKeepsNothingAliveAndTheBundleStays)
{
    auto& bundle = Make<AssetBundle>(AssetBundle::kClassID);
    auto& listed = Make<ReferencingAsset<7>>(7);
    // This entry is the sole mention of the asset, and it is deleted all the same: being listed
    // for preloading does not count as use.
    bundle.m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(listed.GetInstanceID()));
    auto& mesh = Make<ReferencingAsset<7>>(7);
    // A never-traversed class's references do not count: a texture listed only there goes.
    auto& lister = Make<Object>(kClassTexture2D);
    // Kept by its flag, as nothing refers to it.
    lister.SetHideFlags(32);
    const int bundleID = bundle.GetInstanceID();
    const int listedID = listed.GetInstanceID();
    const int meshID = mesh.GetInstanceID();
    const int listerID = lister.GetInstanceID();
    GarbageCollectSharedAssets(false);
    // The bundle itself has neither a flag nor a reference to it, and still it is not collected.
    EXPECT_TRUE(Alive(bundleID));
    EXPECT_FALSE(Alive(listedID));
    EXPECT_FALSE(Alive(meshID));
    EXPECT_TRUE(Alive(listerID));
}

TEST_F(GarbageCollectionRunTest, AReferencedPrefabStaysWithItsComponents)
{
    GameObject& prefab = CreateGameObject("prefab", "Transform", "BoxCollider", nullptr);
    // Persistence makes the object count as an asset rather than part of the scene, so from here
    // on it needs a reference to stay. The flag belongs to each object, hence the loop over the
    // components.
    prefab.SetIsPersistent(true);
    for (int i = 0; i < prefab.GetComponentCount(); ++i)
        prefab.GetComponentPtrAtIndex(i)->SetIsPersistent(true);
    // The same kind of object without a referrer, to show that persistent game objects can be
    // collected at all.
    GameObject& orphan = CreateGameObject("orphan", "Transform", nullptr);
    orphan.SetIsPersistent(true);
    orphan.GetComponentPtrAtIndex(0)->SetIsPersistent(true);
    // Refers to the game object and not to its components; the collider has to be reached through
    // the prefab.
    SceneReferencer(prefab.GetInstanceID());
    // Index 1 is the BoxCollider, after the Transform at 0.
    const int colliderID = prefab.GetComponentPtrAtIndex(1)->GetInstanceID();
    const int orphanID = orphan.GetInstanceID();
    GarbageCollectSharedAssets(false);
    EXPECT_TRUE(Alive(prefab.GetInstanceID()));
    EXPECT_TRUE(Alive(colliderID));
    EXPECT_FALSE(Alive(orphanID));
}

TEST_F(GarbageCollectionRunTest, AnObjectLoadingDuringMarkingIsReportedAndTheCollectionGoesOn)
{
    // Static so that the lambda can write to it without a capture; a lambda with captures would
    // not convert to a plain function pointer. It outlives a run of the test, hence the reset
    // below.
    static int s_Created;
    s_Created = 0;
    auto hook = [](GarbageCollectorThreadState&)
    { s_Created = Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID(); };
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(hook);
    // An ordinary unreferenced asset, made before the collection starts, shows that deletion still
    // takes place after the report.
    const int unusedID = Make<ReferencingAsset<7>>(7).GetInstanceID();
    CapturedLog log;
    GarbageCollectSharedAssets(false);
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(hook);
    EXPECT_EQ(log.Count("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                        "crashes."),
              1u);
    EXPECT_FALSE(Alive(unusedID));
    // The new object is as unreferenced as the other one, but it came into being after the tracked
    // objects were gathered.
    EXPECT_TRUE(Alive(s_Created)) << "not tracked, so not deleted";
}
} // namespace
