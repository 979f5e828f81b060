/*
 * Runs the free functions that look up, describe, message and create game objects over small
 * scenes built by hand. Two fixtures start an object model for each test and stop it afterwards;
 * the second also registers the recording test classes, whose journal shows who received a
 * message. Many classes are given by number: 20 is the camera, 65 the box collider, 135 the sphere
 * collider, and 56 a class that both colliders match as a base.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StandInComponents.h"

#include <gtest/gtest.h>

namespace
{
using Orvane::GameObject;

void RegisterQueryClasses()
{
    StandInTesting::RegisterStandInClasses();
}

class GameObjectQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterQueryClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

// Creates the object first and then hangs its transform under the parent's, so repeated calls
// build a chain: B under A, then C under B, gives the path A/B/C.
GameObject& Child(const char* name, GameObject& parent)
{
    GameObject& go = CreateGameObject(name, "Transform", nullptr);
    go.GetComponentTransform().SetParent(&parent.GetComponentTransform(), Transform::kLocalPositionStays);
    return go;
}

TEST_F(GameObjectQueriesTest, HierarchyPathsAndDescriptions)
{
    GameObject& a = CreateGameObject("A", "Transform", nullptr);
    GameObject& b = Child("B", a);
    GameObject& c = Child("C", b);
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->SetName("Rock");
    // A component answers with the path of its game object: index 0 is A's Transform, and the
    // result is just A.
    EXPECT_EQ(GetSceneHierarchyPath(a.GetComponentPtrAtIndex(0)), "A");
    EXPECT_EQ(GetSceneHierarchyPath(&c), "A/B/C");
    // A texture has no place in the scene, so its path is empty, the same answer as for null.
    EXPECT_EQ(GetSceneHierarchyPath(texture), "");
    EXPECT_EQ(GetSceneHierarchyPath(nullptr), "");
    EXPECT_EQ(GetSceneHierarchyPathDescriptive(&c), "Scene hierarchy path \"A/B/C\"");
    EXPECT_EQ(GetSceneHierarchyPathDescriptive(texture), "");
    EXPECT_EQ(OrvaneObjectToString(nullptr), "null");
    EXPECT_EQ(OrvaneObjectToString(texture), "Rock (OrvaneEngine.Texture2D)");
}

TEST_F(GameObjectQueriesTest, TagsAndTheMainCamera)
{
    GameObject& untagged = CreateGameObject("u", "Transform", nullptr);
    GameObject& first = CreateGameObject("first", "Transform", "Camera", nullptr);
    GameObject& second = CreateGameObject("second", "Transform", "Camera", nullptr);
    first.SetTag(5);
    second.SetTag(5);
    // Disabling the first camera makes the two searches differ: the tag search still returns
    // first, while the main camera search passes on to the camera of second.
    static_cast<Camera*>(first.QueryComponentExactTypeImplementation(20))->SetEnabled(false);
    EXPECT_EQ(FindGameObjectWithTag(0), nullptr) << "untagged game objects are never found";
    EXPECT_EQ(FindGameObjectWithTag(5), &first);
    EXPECT_EQ(FindMainCamera(), second.QueryComponentExactTypeImplementation(20));
    // Now neither camera qualifies, one being disabled and the other on an inactive game object,
    // and the search gives null rather than falling back to either.
    second.Deactivate(Orvane::kNormalDeactivate);
    second.SetSelfActive(false);
    EXPECT_EQ(FindMainCamera(), nullptr);
    (void)untagged;
}

TEST_F(GameObjectQueriesTest, ComponentsInChildrenAndAncestors)
{
    GameObject& root = CreateGameObject("root", "Transform", "BoxCollider", nullptr);
    GameObject& child = Child("child", root);
    AddComponent(child, "SphereCollider", nullptr);
    GameObject& grandchild = Child("grandchild", child);
    AddComponent(grandchild, "BoxCollider", nullptr);
    child.SetSelfActive(false);

    dynamic_array<Orvane::Component*> found(kMemTempAlloc);
    // Root's box collider is the single hit: child is inactive itself, and grandchild is inactive
    // through its parent although its own flag is still set.
    GetComponentsInChildren(root, false, 56, found);
    ASSERT_EQ(found.size(), 1u) << "inactive game objects are skipped";
    found.clear();
    // With inactive objects included, parents come before children: root's 65, child's 135,
    // grandchild's 65. That order puts the sphere collider at index 1.
    GetComponentsInChildren(root, true, 56, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[1]->GetClassID(), 135);
    // The ancestor search begins at the object itself and does not skip inactive parents: from
    // grandchild, 135 is found on the inactive child, and 65 on grandchild before root's own 65 is
    // reached.
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(grandchild, 135), found[1]);
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(grandchild, 65), grandchild.QueryComponentExactTypeImplementation(65));
    EXPECT_EQ(FindAncestorComponentExactTypeImpl(child, 56), nullptr) << "exact class only";
}

TEST_F(GameObjectQueriesTest, PrimitivesBuildThroughTheAddRules)
{
    EXPECT_EQ(CreatePrimitive(6), nullptr);
    EXPECT_EQ(CreatePrimitive(-1), nullptr);
    GameObject* cube = CreatePrimitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_TRUE(cube->IsActive());
    std::vector<ClassIDType> classes;
    for (int i = 0; i < cube->GetComponentCount(); ++i)
        classes.push_back(cube->GetComponentClassIDAtIndex(i));
    // Compares order as well as content: the collider, 65, has to come before 23.
    EXPECT_EQ(classes, (std::vector<ClassIDType>{kClassTransform, 33, 65, 23}));
    GameObject* capsule = CreatePrimitive(kPrimitiveCapsule);
    EXPECT_STREQ(capsule->GetName(), "Capsule");
    EXPECT_NE(capsule->QueryComponentExactTypeImplementation(136), nullptr);
}

void RegisterQueryAndRecordingClasses()
{
    RegisterQueryClasses();
    ObjectModelTesting::RegisterTestClasses();
}

class SendMessageToEveryoneTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterQueryAndRecordingClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

TEST_F(SendMessageToEveryoneTest, OnlyGameObjectsActiveInTheHierarchyReceiveIt)
{
    GameObject& active = CreateGameObject("active", "Transform", "CatchAllComponent", nullptr);
    GameObject& inactive = CreateGameObject("inactive", "Transform", "CatchAllComponent", nullptr);
    GameObject& underInactive = CreateGameObject("under", "Transform", "CatchAllComponent", nullptr);
    underInactive.GetComponentTransform().SetParent(&inactive.GetComponentTransform(), Transform::kLocalPositionStays);
    CreateGameObject("plain", "Transform", nullptr);
    inactive.Deactivate(Orvane::kNormalDeactivate);
    inactive.SetSelfActive(false);
    // Under is still active by its own flag, so being passed over can come only from its inactive
    // parent.
    ASSERT_TRUE(underInactive.IsSelfActive());
    ObjectModelTesting::Journal().clear();
    MessageData none;
    SendMessageToEveryone(kEnterTrigger, none);
    // Of the four objects one entry remains: inactive and under are skipped, and plain has no
    // component that records.
    EXPECT_EQ(ObjectModelTesting::Journal(), (std::vector<std::string>{"catchall active OnTriggerEnter"}));
    (void)active;
}
} // namespace
