#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

void DestroyOwnGameObjectOnLayerChange(void* receiver, int, MessageData&)
{
    Journal().push_back("destroyer");
    DestroyObjectHighLevel(&static_cast<Orvane::Component*>(receiver)->GetGameObject());
}

// A class whose handler destroys its own game object at once, as an immediate destroy from a script does.
class DestroyingComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(DestroyingComponent, Orvane::Component, 37, "DestroyingComponent")
public:
    DestroyingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &DestroyOwnGameObjectOnLayerChange, 0);
    }
};
ORVANE_IMPLEMENT_OBJECT(DestroyingComponent, false)

void DestroyFirstAfterTransformOnLayerChange(void* receiver, int, MessageData&)
{
    Journal().push_back("remover");
    DestroyObjectHighLevel(static_cast<Orvane::Component*>(receiver)->GetGameObject().GetComponentPtrAtIndex(1));
}

// A class whose handler destroys the component right after the transform: itself, or one already reached.
class RemovingComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(RemovingComponent, Orvane::Component, 38, "RemovingComponent")
public:
    RemovingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &DestroyFirstAfterTransformOnLayerChange,
                                                   0);
    }
};
ORVANE_IMPLEMENT_OBJECT(RemovingComponent, false)

MessageIdentifier kConflictingOptions("OnLayersChanged", 0, MessageIdentifier::kSendToScripts);

void RegisterMessageTestClasses()
{
    RegisterTestClasses();
    RegisterInitializeClassCallback(AddingComponent::kClassID, &AddingComponent::RegisterClass,
                                    &AddingComponent::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(MismatchedComponent::kClassID, &MismatchedComponent::RegisterClass,
                                    &MismatchedComponent::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(DestroyingComponent::kClassID, &DestroyingComponent::RegisterClass,
                                    &DestroyingComponent::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(RemovingComponent::kClassID, &RemovingComponent::RegisterClass,
                                    &RemovingComponent::InitializeClass, nullptr, nullptr);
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

// The journal without the deactivation entries a destroyed recording component adds.
std::vector<std::string> MessagesInJournal()
{
    std::vector<std::string> messages;
    for (const std::string& entry : Journal())
    {
        if (entry.rfind("deactivate ", 0) != 0)
            messages.push_back(entry);
    }
    return messages;
}

TEST_F(MessageRegistrationTest, AHandlerDestroyingItsOwnGameObjectEndsTheWalk)
{
    GameObject& go = CreateGameObject("d", "Transform", "RecordingComponent", "DestroyingComponent",
                                      "DerivedRecordingComponent", nullptr);
    const int id = go.GetInstanceID();
    Journal().clear();
    MessageData none;
    go.SendMessageAny(kLayerChanged, none);
    // The component before the destroyer was reached; the one after went with the game object.
    EXPECT_EQ(MessagesInJournal(), (std::vector<std::string>{"layer d", "destroyer"}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(MessageRegistrationTest, AComponentDestroyedDuringTheWalkSkipsNoneOfTheRest)
{
    struct Case
    {
        const char* first;  // index 1, which the remover destroys
        const char* second; // index 2
        std::vector<std::string> expected;
    } cases[] = {
        // The remover destroys itself: the two after it shift into its place and are still reached.
        {"RemovingComponent", "RecordingComponent", {"remover", "layer r", "layer r"}},
        // The remover destroys one already reached before it: the one after it is reached once.
        {"RecordingComponent", "RemovingComponent", {"layer r", "remover", "layer r"}},
    };
    for (const Case& c : cases)
    {
        GameObject& go = CreateGameObject("r", "Transform", c.first, c.second, "DerivedRecordingComponent", nullptr);
        Journal().clear();
        MessageData none;
        go.SendMessageAny(kLayerChanged, none);
        EXPECT_EQ(MessagesInJournal(), c.expected) << c.first;
        EXPECT_EQ(go.GetComponentCount(), 3) << c.first;
    }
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
