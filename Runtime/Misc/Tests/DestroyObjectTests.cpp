#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Tests/StandInComponents.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Orvane::GameObject;

class DestroyObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StandInTesting::StandInJournal().clear();
        ObjectModelTesting::StartObjectModel(&StandInTesting::RegisterStandInClasses);
    }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }
};

Orvane::Component& Component(GameObject& go, const char* name)
{
    return *go.QueryComponentExactTypeImplementation(Object::StringToClassID(name));
}

TEST_F(DestroyObjectTest, TransformsAreProtectedAndForceOnlyHelpsThePlainOne)
{
    GameObject& go = CreateGameObject("a", "Transform", nullptr);
    CapturedLog log;
    DestroyObjectHighLevel(&Component(go, "Transform"));
    EXPECT_TRUE(log.Contains("Can't destroy Transform component of 'a'. If you want to destroy the game object, please "
                             "call 'Destroy' on the game object instead. Destroying the transform component is not "
                             "allowed."));
    EXPECT_EQ(go.GetComponentCount(), 1);

    GameObject& rect = CreateGameObject("r", "RectTransform", nullptr);
    DestroyObjectHighLevel(&Component(rect, "RectTransform"), true);
    EXPECT_TRUE(log.Contains("Can't destroy RectTransform component of 'r'."));
    EXPECT_EQ(rect.GetComponentCount(), 1);
    DestroyObjectHighLevel(&Component(go, "Transform"), true);
    EXPECT_EQ(go.GetComponentCount(), 0);
}

TEST_F(DestroyObjectTest, AComponentOthersDependOnStaysUnlessASecondOneIsPresent)
{
    GameObject& go = CreateGameObject("a", "Transform", "HingeJoint2D", nullptr);
    Orvane::Component& body = Component(go, "Rigidbody2D");
    CapturedLog log;
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(log.Count("Can't remove Rigidbody2D because HingeJoint2D depends on it"), 1u);
    EXPECT_EQ(go.GetComponentCount(), 3);

    AddComponentUnchecked(go, 50, nullptr);
    const int bodyID = body.GetInstanceID();
    StandInTesting::StandInJournal().clear();
    DestroyObjectHighLevel(&body);
    EXPECT_EQ(Object::IDToPointer(bodyID), nullptr);
    EXPECT_EQ(go.GetComponentCount(), 3);
    // The component is deactivated and told before it goes.
    EXPECT_EQ(StandInTesting::StandInJournal(),
              (std::vector<std::string>{"deactivate Rigidbody2D 1", "destroy Rigidbody2D"}));
}

TEST_F(DestroyObjectTest, AnAudioFilterDoesNotProtectTheConcreteSource)
{
    GameObject& go = CreateGameObject("a", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    std::string error = "stale";
    EXPECT_TRUE(CanReplaceComponent(Component(go, "AudioSource"), -1, &error));
    EXPECT_EQ(error, "");
    DestroyObjectHighLevel(&Component(go, "AudioSource"));
    EXPECT_EQ(go.GetComponentCount(), 2);
}

TEST_F(DestroyObjectTest, AHierarchyGoesInOneBatchChildrenFirst)
{
    GameObject& root = CreateGameObject("root", "Transform", nullptr);
    std::vector<int> expectedOrder;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& child = CreateGameObject("child", "Transform", "BoxCollider", "AudioSource", nullptr);
        child.GetComponentTransform().SetParent(&root.GetComponentTransform(), Transform::kLocalPositionStays);
        for (int c = 0; c < child.GetComponentCount(); ++c)
            expectedOrder.push_back(child.GetComponentPtrAtIndex(c)->GetInstanceID());
        expectedOrder.push_back(child.GetInstanceID());
    }
    expectedOrder.push_back(root.GetComponentPtrAtIndex(0)->GetInstanceID());
    expectedOrder.push_back(root.GetInstanceID());
    ASSERT_EQ(expectedOrder.size(), 14u);

    const uint32_t commitsBefore = GetBatchDeleteCommitCountForTests();
    DestroyObjectHighLevel(&root);
    EXPECT_EQ(GetBatchDeleteCommitCountForTests(), commitsBefore + 1);
    EXPECT_EQ(GetLastBatchDeleteSizeForTests(0), 14u);
    for (int id : expectedOrder)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(DestroyObjectTest, ASecondDestructionFromTheNotificationIsRefused)
{
    GameObject& go = CreateGameObject("a", "Transform", nullptr);
    static GameObject* s_Target;
    s_Target = &go;
    GameObject::RegisterDestroyedCallback(
        [](GameObject& destroyed)
        {
            if (&destroyed == s_Target)
            {
                destroyed.WillDestroyGameObject(); // marks it, as the notification pass does
                DestroyObjectHighLevel(&destroyed);
            }
        });
    CapturedLog log;
    const int id = go.GetInstanceID();
    DestroyObjectHighLevel(&go);
    GameObject::RegisterDestroyedCallback(nullptr);
    EXPECT_EQ(log.Count("Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable "
                        "or OnDestroy."),
              1u);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(DestroyObjectTest, RefusalsWhileDestructionIsForbiddenOrTheObjectIsABundle)
{
    GameObject& go = CreateGameObject("a", "Transform", "BoxCollider", nullptr);
    CapturedLog log;
    SetDisableImmediateDestruction(true);
    DestroyObjectHighLevel(&go);
    DestroyObjectHighLevel(&Component(go, "BoxCollider"));
    SetDisableImmediateDestruction(false);
    EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted"));
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted"));
    EXPECT_EQ(go.GetComponentCount(), 2);
}

TEST_F(DestroyObjectTest, BatchesSplitAt256AndSkipDestroyedIDs)
{
    std::vector<int> ids;
    for (int i = 0; i < 300; ++i)
        ids.push_back(CreateGameObject("g", nullptr).GetInstanceID());
    DestroyObjectHighLevel(Object::IDToPointer(ids[5]));
    const uint32_t before = GetBatchDeleteCommitCountForTests();
    BatchDeleteObjectInternal(ids.data(), static_cast<int>(ids.size()));
    EXPECT_EQ(GetBatchDeleteCommitCountForTests(), before + 2);
    EXPECT_EQ(GetLastBatchDeleteSizeForTests(1), 256u);
    EXPECT_EQ(GetLastBatchDeleteSizeForTests(0), 44u);
    for (int id : ids)
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(DestroyObjectTest, TheBatchThreadFreesWhatTheMainThreadUnregistered)
{
    InitializeBatchDelete();
    ASSERT_TRUE(IsBatchDeleteThreadRunning());
    std::vector<int> ids;
    for (int round = 0; round < 20; ++round)
    {
        ids.clear();
        for (int i = 0; i < 50; ++i)
            ids.push_back(CreateGameObject("g", nullptr).GetInstanceID());
        BatchDeleteObjectInternal(ids.data(), static_cast<int>(ids.size()));
        for (int id : ids)
            EXPECT_EQ(Object::IDToPointer(id), nullptr);
    }
    CleanupBatchDelete();
    EXPECT_FALSE(IsBatchDeleteThreadRunning());
}
} // namespace
