#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace MessageTests
{
using namespace ObjectModelTesting;
using ObjectModelTesting::Journal;
using Orvane::GameObject;

using MessageTest = ObjectModelTest;

TEST_F(MessageTest, IdentifiersGetDenseIDsInNameOrderAndNotificationsNone)
{
    struct Case
    {
        const MessageIdentifier* message;
        int id;
    } cases[] = {
        {&kForceRecreateCollider, 0}, {&kAnimatorIK, 1},          {&kPlayerPause, 5},
        {&kEnterContact, 17},         {&kLayerChanged, 45},       {&kTransformChanged, 59},
        {&kEnterTrigger, 62},         {&kOnWillRenderObject, 69}, {&kUpdateCollider2D, 68},
        {&kBecameInvisible, 7},       {&kDidAddComponent, 25},    {&kDestroyedComponentNotification, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message->messageID, c.id) << c.message->messageName;
    EXPECT_EQ(GameObject::GetMessageHandler().GetMessageCount(), 70);
    EXPECT_STREQ(GameObject::GetMessageHandler().MessageIDToName(62), "OnTriggerEnter");
    EXPECT_EQ(GameObject::GetMessageHandler().MessageIDToParameter(62), 56);
}

TEST_F(MessageTest, MessagesReachExactlyTheComponentsThatHandleThem)
{
    GameObject& go = CreateGameObject("m", "Transform", "RecordingComponent", "DerivedRecordingComponent",
                                      "CatchAllComponent", "TransformListener", nullptr);
    Journal().clear();
    MessageData none;
    go.SendMessageAny(kLayerChanged, none);
    // The derived class receives it through the inherited callback; the catch-all does not
    // (no script option bit); the transform and the listener have no callback for it.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"layer m", "layer m"}));

    Journal().clear();
    go.SendMessageAny(kEnterTrigger, none);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"catchall m OnTriggerEnter"}));

    Journal().clear();
    go.SendMessageAny(kDestroyedComponentNotification, none); // no ID: nothing at all
    EXPECT_TRUE(Journal().empty());

    EXPECT_TRUE(go.WillHandleMessage(kEnterTrigger));
    EXPECT_TRUE(go.WillHandleMessage(kTransformChanged));
    EXPECT_FALSE(go.WillHandleMessage(kDidModifyMesh));
}

TEST_F(MessageTest, SendMessageDirectUsesTheTargetsOwnClass)
{
    auto* component = static_cast<Orvane::Component*>(Object::Produce(14, 0, kMemBaseObject, kCreateObjectDefault));
    component->SetName("ignored"); // detached: no game object to name
    Journal().clear();
    MessageData none;
    Orvane::SendMessageDirect(*component, kLayerChanged, none);
    Orvane::SendMessageDirect(*component, kEnterTrigger, none);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"layer DerivedRecordingComponent"}));
}

namespace
{
void AddComponentOnLayerChange(void* receiver, int, MessageData&)
{
    Journal().push_back("adder");
    auto* component = static_cast<Orvane::Component*>(receiver);
    while (component->GetGameObject().GetComponentCount() < 4)
        AddComponentUnchecked(component->GetGameObject(), 10, nullptr);
}

// A class whose handler adds two components to its own game object during a send.
class AddingComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(AddingComponent, Orvane::Component, 31, "AddingComponent")
public:
    AddingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &AddComponentOnLayerChange, 0);
    }
};
ORVANE_IMPLEMENT_OBJECT(AddingComponent, false)

// A class that declares another parameter type than the message has.
class MismatchedComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(MismatchedComponent, Orvane::Component, 32, "MismatchedComponent")
public:
    MismatchedComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &AddComponentOnLayerChange,
                                                   MessageIdentifier::kFloat);
    }
};
ORVANE_IMPLEMENT_OBJECT(MismatchedComponent, false)

MessageIdentifier kConflictingOptions("OnLayersChanged", 0, MessageIdentifier::kSendToScripts);

void RegisterMessageTestClasses()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(AddingComponent::kClassID, &AddingComponent::RegisterClass,
                                    &AddingComponent::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(MismatchedComponent::kClassID, &MismatchedComponent::RegisterClass,
                                    &MismatchedComponent::InitializeClass, nullptr, nullptr);
    MessageIdentifier::RegisterForTests(kConflictingOptions);
}

class MessageRegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        StartObjectModel(&RegisterMessageTestClasses);
    }
    void TearDown() override { StopObjectModel(); }
    CapturedLog m_Log; // alive from before start-up, so registration messages are caught
};
} // namespace

TEST_F(MessageRegistrationTest, AComponentAddedDuringTheWalkIsReachedInTheSameWalk)
{
    GameObject& go = CreateGameObject("w", "Transform", "AddingComponent", nullptr);
    Journal().clear();
    MessageData none;
    go.SendMessageAny(kLayerChanged, none);
    ASSERT_EQ(go.GetComponentCount(), 4);
    // The adder runs once, then the two recording components appended after it.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "adder"), 1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "layer w"), 2);
}

TEST_F(MessageRegistrationTest, ConflictsAndMismatchedParameterTypesAreLoggedOnceAndRefused)
{
    EXPECT_EQ(m_Log.Count("There are conflicting options of the message: OnLayersChanged"), 1u);
    EXPECT_EQ(m_Log.Count("The message: OnTransformChanged in the class with classID: 32 uses a parameter type that "
                          "is different from the message's parameter type: 100002 != 100000."),
              1u);
    EXPECT_FALSE(GameObject::GetMessageHandler().HasMessageCallback(32, kTransformChanged.messageID));
    // The first definition stays: layers-changed is still not sent to scripts.
    EXPECT_EQ(GameObject::GetMessageHandler().MessageIDToMessageIdentifier(kLayerChanged.messageID).options, 0);
}
} // namespace MessageTests
