/*
 * Checks that objects survive being written to memory and read back, and that their type trees
 * describe the stream. Most tests build a source object, then let ExpectRoundTripsAllWays read it
 * into four fresh objects: streamed, byte-swapped, and checked against the tree in both byte
 * orders. The same check lambda runs on each copy, so it must not depend on an earlier one. Other
 * tests alter the tree to imitate older data, compare exact byte counts, or send an object through
 * reference remapping. The fixture starts the object model before each test and deletes leftover
 * objects after it, so objects are not freed here.
 */
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/FakePersistentManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace ObjectTransferTests
{
using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;
using ObjectTransferTesting::WriteObject;

using ObjectTransferTest = ObjectModelTest;

TEST_F(ObjectTransferTest, GameObjectRoundTripsItsComponentsLayerNameTagAndActiveFlag)
{
    // Components keep the order of this list, so the Transform is at index 0 and the
    // RecordingComponent at index 1, which the check relies on.
    Orvane::GameObject& source = CreateGameObject("Player One", "Transform", "RecordingComponent", nullptr);
    source.SetLayer(9);
    source.SetTag(7);
    Orvane::Component* transform = source.GetComponentPtrAtIndex(0);
    Orvane::Component* recording = source.GetComponentPtrAtIndex(1);

    ExpectRoundTripsAllWays<Orvane::GameObject>(
        source, [] { return Produce<Orvane::GameObject>(); },
        [&](Orvane::GameObject& go)
        {
            EXPECT_STREQ(go.GetName(), "Player One");
            EXPECT_EQ(go.GetLayer(), 9u);
            EXPECT_EQ(go.GetTag(), 7u);
            EXPECT_TRUE(go.IsSelfActive());
            // An ASSERT, because the lookups by index below need both entries to exist.
            ASSERT_EQ(go.GetComponentCount(), 2);
            EXPECT_EQ(go.GetComponentClassIDAtIndex(0), kClassTransform);
            // References are compared by pointer: the copy resolves to the source's own live
            // component, not to a duplicate of it.
            EXPECT_EQ(go.GetComponentPtrAtIndex(0), transform);
            EXPECT_EQ(go.GetComponentClassIDAtIndex(1), 10);
            EXPECT_EQ(go.GetComponentPtrAtIndex(1), recording);
        });

    TypeTree tree;
    GenerateObjectTree(source, tree);
    EXPECT_STREQ(tree.Root().Type(), "GameObject");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    TypeTreeIterator components = FindNode(tree.Root(), "m_Component");
    ASSERT_FALSE(components.IsNull());
    EXPECT_STREQ(components.Type(), "vector");
    // Masked, so the node may carry further flags without failing the test.
    EXPECT_EQ(components.GetNode().m_MetaFlag & 0x10041u, 0x10041u);
    TypeTreeIterator second = FindNode(tree.Root(), "second");
    ASSERT_FALSE(second.IsNull());
    EXPECT_STREQ(second.Type(), "PPtr<Component>");
    // A reference takes 12 bytes: a 4-byte file index followed by an 8-byte local identifier.
    EXPECT_EQ(second.GetNode().m_ByteSize, 12);
}

TEST_F(ObjectTransferTest, CloningLeavesTheReferencesOfGameObjectsAndComponentsOut)
{
    // The 40 bytes of the transform are position, rotation and scale, (3 + 4 + 3) floats of 4
    // bytes. The game object comes to 19 bytes, where the name's 4-byte length and 5 characters
    // are padded from 9 to 12.
    Orvane::GameObject& go = MakeGameObject("clone");
    Transform& transform = go.GetComponentTransform();
    // Ten floats and nothing else.
    EXPECT_EQ(WriteObject(transform, kIsCloningObject).size(), 40u);
    // Layer, name "clone" (4 + 5 + 3), tag, active flag.
    EXPECT_EQ(WriteObject(go, kIsCloningObject).size(), 4u + 12u + 2u + 1u);
}

TEST_F(ObjectTransferTest, OldVersionsKeepPrefabGameObjectsActiveInTheCheckedRead)
{
    Orvane::GameObject& source = MakeGameObject("old");
    source.SetSelfActive(false);
    const dynamic_array<uint8_t> bytes = WriteObject(source);
    TypeTree tree;
    GenerateObjectTree(source, tree);
    // Only the version in the tree changes and the bytes stay as written, so the checked read
    // takes the current stream for version 3 data. The cast is needed because the root hands out a
    // const node.
    const_cast<TypeTreeNode&>(tree.Root().GetNode()).m_Version = 3;

    auto* prefab = Produce<Orvane::GameObject>();
    // Has to be set before the read, which decides by it: the stored inactive flag is overridden
    // for this persistent object, while the second object, left non-persistent, keeps it.
    prefab->SetIsPersistent(true);
    SafeReadObject(*prefab, tree, bytes);
    EXPECT_TRUE(prefab->IsSelfActive());
    auto* scene = Produce<Orvane::GameObject>();
    SafeReadObject(*scene, tree, bytes);
    EXPECT_FALSE(scene->IsSelfActive());
}

TEST_F(ObjectTransferTest, TransformRoundTripsLocalValuesAndHierarchyAndRecomputesItsType)
{
    Transform& source = MakeTransform("source");
    Transform& child = MakeTransform("child", &source);
    Transform& parent = MakeTransform("parent");
    // The source now sits between a parent and a child, so the stream carries references in both
    // directions.
    source.SetParent(&parent, Transform::kLocalPositionStays);
    source.SetLocalPosition(Vector3f(1, 2, 3));
    // A unit quaternion, since 0.36 + 0.64 = 1.
    source.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    source.SetLocalScale(Vector3f(2, 2, 2));

    ExpectRoundTripsAllWays<Transform>(
        source, [] { return Produce<Transform>(); },
        [&](Transform& t)
        {
            EXPECT_EQ(t.GetLocalPosition().y, 2.0f);
            EXPECT_EQ(t.GetLocalRotation().y, 0.6f);
            EXPECT_EQ(t.GetLocalRotation().w, 0.8f);
            EXPECT_EQ(t.GetLocalScale().z, 2.0f);
            // The equal scale factors (2, 2, 2) make this a uniform scale; a fresh Transform gets
            // the type through the read.
            EXPECT_EQ(t.GetLocalTransformType(), kUniformScaleTransform);
            ASSERT_EQ(t.GetChildrenCount(), 1);
            EXPECT_EQ(&t.GetChild(0), &child);
            EXPECT_EQ(t.GetParent(), &parent);
            EXPECT_EQ(t.GetGameObjectPtr(), source.GetGameObjectPtr());
            t.GetChildrenInternal().clear(); // the read copy must not stay linked
            t.GetParentPtrInternal() = nullptr;
        });

    TypeTree tree;
    GenerateObjectTree(source, tree);
    TypeTreeIterator rotation = FindNode(tree.Root(), "m_LocalRotation");
    ASSERT_FALSE(rotation.IsNull());
    EXPECT_STREQ(rotation.Type(), "Quaternionf");
    // Compared whole, unlike the masked checks elsewhere, so an additional flag on this node fails
    // the test.
    EXPECT_EQ(rotation.GetNode().m_MetaFlag, 0x800u | 0x200000u);
    EXPECT_EQ(rotation.GetNode().m_ByteSize, 16);
    TypeTreeIterator father = FindNode(tree.Root(), "m_Father");
    EXPECT_STREQ(father.Type(), "PPtr<Transform>");
    EXPECT_EQ(father.GetNode().m_MetaFlag & 0x10001u, 0x10001u);
}

TEST_F(ObjectTransferTest, TransformReferencesGoThroughFileIdentifiersInFileStreams)
{
    FakePersistentManager files;
    // Installed before the write, because with kReadWriteFromSerializedFile the references are
    // translated between instance IDs and file identifiers through this manager, in both
    // directions.
    SetPersistentManager(&files);
    Transform& parent = MakeTransform("parent");
    Transform& source = MakeTransform("source", &parent);
    const dynamic_array<uint8_t> bytes = WriteObject(source, kReadWriteFromSerializedFile);
    // m_GameObject: file index 1, local identifier 10 x instance ID.
    int32_t fileID;
    int64_t pathID;
    // The game object reference comes first in the stream. Copying avoids a misaligned 8-byte load
    // at offset 4. With an instance ID of 12, the expected local identifier is 120.
    std::memcpy(&fileID, bytes.data(), 4);
    std::memcpy(&pathID, bytes.data() + 4, 8);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, int64_t(source.GetGameObjectPtr()->GetInstanceID()) * 10);

    auto* read = Produce<Transform>();
    ReadObject<false>(*read, bytes, kReadWriteFromSerializedFile);
    EXPECT_EQ(read->GetParent(), &parent);
    // The parent never listed this copy as its child, so the one-sided link is cut before
    // tear-down.
    read->GetParentPtrInternal() = nullptr;
}

TEST_F(ObjectTransferTest, RectTransformRoundTripsItsLayoutAndReadsTheOldFieldName)
{
    // Created directly, because MakeGameObject would add a plain Transform and the downcast below
    // would be invalid.
    Orvane::GameObject& go = CreateGameObject("rect", "RectTransform", nullptr);
    auto& source = static_cast<UI::RectTransform&>(go.GetComponentTransform());
    source.SetAnchorMin(Vector2f(0.1f, 0.2f));
    source.SetAnchorMax(Vector2f(0.7f, 0.9f));
    source.SetAnchoredPosition(Vector2f(5, 7));
    source.SetSizeDelta(Vector2f(10, -4));
    source.SetPivot(Vector2f(0.25f, 0.75f));

    auto check = [](UI::RectTransform& r)
    {
        EXPECT_EQ(r.GetAnchorMin().y, 0.2f);
        EXPECT_EQ(r.GetAnchorMax().x, 0.7f);
        EXPECT_EQ(r.GetAnchoredPosition().y, 7.0f);
        EXPECT_EQ(r.GetSizeDelta().y, -4.0f);
        EXPECT_EQ(r.GetPivot().x, 0.25f);
    };
    // The cloning flag accompanies every write, tree and read in this test, since a tree generated
    // under other flags need not match the bytes.
    ExpectRoundTripsAllWays<UI::RectTransform>(
        source, [] { return Produce<UI::RectTransform>(); }, check, kIsCloningObject);

    TypeTree tree;
    GenerateObjectTree(source, tree, kIsCloningObject);
    EXPECT_STREQ(tree.Root().Type(), "RectTransform");
    TypeTreeIterator anchored = FindNode(tree.Root(), "m_AnchoredPosition");
    ASSERT_FALSE(anchored.IsNull());
    EXPECT_EQ(anchored.GetNode().m_MetaFlag & 0x200000u, 0x200000u);
    // Only the name in the tree changes. The read must still find the value under "m_Position" and
    // store it as the anchored position, so the same check expects y to be 7 again.
    tree.AssignNameString(anchored, "m_Position");
    auto* old = Produce<UI::RectTransform>();
    SafeReadObject(*old, tree, WriteObject(source, kIsCloningObject), kIsCloningObject);
    check(*old);
}

TEST_F(ObjectTransferTest, TagManagerWritesUserTagsAndReadsOnTopOfTheBuiltInState)
{
    auto* source = Produce<TagManager>();
    source->Reset();
    source->RegisterTag(20000, "Enemy");
    source->RegisterTag(20001, "Boss");
    // Registered under a low number, unlike the user tags from 20000 on. It must stay out of the
    // stream, so looking it up in a copy gives -1.
    source->RegisterTag(4, "NotWritten");
    source->RegisterLayer(8, "Terrain");
    source->GetSortingLayersInternal() = {{"Background", 17}, {"Default", 0}, {"Front", 9}};

    ExpectRoundTripsAllWays<TagManager>(
        *source,
        []
        {
            auto* manager = Produce<TagManager>();
            // Puts the built-in entries in place before the read, so the check can expect "Player"
            // as 6 next to the tags that come from the stream.
            manager->Reset();
            return manager;
        },
        [](TagManager& m)
        {
            EXPECT_EQ(m.StringToTag("Enemy"), 20000);
            EXPECT_EQ(m.StringToTag("Boss"), 20001);
            EXPECT_EQ(m.StringToTag("NotWritten"), -1);
            EXPECT_EQ(m.StringToTag("Player"), 6);
            EXPECT_EQ(m.StringToLayer("Terrain"), 8);
            EXPECT_EQ(m.LayerToString(0), "Default");
            // A layer's value is its position relative to "Default", which is at index 1.
            // "Background" at index 0 gives 0 - 1 = -1, and the layer with ID 9, "Front" at index
            // 2, gives 2 - 1 = 1.
            EXPECT_EQ(m.GetSortingLayerValueFromName("Background"), -1);
            EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(9), 1);
        });

    TypeTree tree;
    GenerateObjectTree(*source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_STREQ(FindNode(tree.Root(), "m_SortingLayers").Type(), "vector");
    EXPECT_STREQ(FindNode(tree.Root(), "uniqueID").Type(), "unsigned int");
}

TEST_F(ObjectTransferTest, NamedObjectAndPreloadDataRoundTripNameAndAssets)
{
    auto* texture = Produce<Texture2D>();
    texture->SetName("albedo");
    auto* source = Produce<PreloadData>();
    source->SetName("preload");
    source->GetAssets().push_back(PPtr<Object>(texture));
    // An empty reference must keep its place in the list; it comes back as instance ID 0.
    source->GetAssets().push_back(PPtr<Object>());

    ExpectRoundTripsAllWays<PreloadData>(
        *source, [] { return Produce<PreloadData>(); },
        [&](PreloadData& p)
        {
            EXPECT_STREQ(p.GetName(), "preload");
            dynamic_array<int> ids(kMemTempAlloc);
            p.GetInstanceIDArray(ids);
            EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{texture->GetInstanceID(), 0}));
        });
    ExpectRoundTripsAllWays<Texture2D>(
        *texture, [] { return Produce<Texture2D>(); }, [](Texture2D& t) { EXPECT_STREQ(t.GetName(), "albedo"); });
}

namespace
{
// Swaps one instance ID for another and returns every other ID unchanged, so unrelated references
// survive the remapping.
struct MapToClones : GenerateIDFunctor
{
    int from, to;
    int GenerateInstanceID(int id, TransferMetaFlags) override { return id == from ? to : id; }
};
} // namespace

TEST_F(ObjectTransferTest, RemappingReplacesComponentAndHierarchyReferences)
{
    Transform& parent = MakeTransform("parent");
    Transform& other = MakeTransform("other");
    Transform& child = MakeTransform("child", &parent);
    MapToClones functor;
    functor.from = parent.GetInstanceID();
    functor.to = other.GetInstanceID();
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    // Uses the same virtual transfer as reading and writing, but no stream is involved: the
    // references are rewritten in place in the live object.
    child.VirtualRedirectTransfer(remap);
    // Only the child's own reference has moved; neither parent's list of children was updated.
    EXPECT_EQ(child.GetParent(), &other);
    child.GetParentPtrInternal() = &parent; // restore the real link for the tear-down
}
} // namespace ObjectTransferTests
