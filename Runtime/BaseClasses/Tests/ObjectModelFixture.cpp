/*
 * Supplies the message handlers, class hooks, set-up and tear-down behind the object model tests.
 * RegisterTestClasses hands over the registration of each test class and, where there is one, its
 * InitializeClass hook, which ties the class ID to a free function here. When a message is
 * delivered, that function appends a line to the shared Journal, so a test can compare what
 * arrived and in which order. StartObjectModel has to run before objects are made, and
 * StopObjectModel deletes the remaining objects before it tears down the registries.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"

#include "Runtime/GameCode/CallDelayed.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Misc/Cursor.h"

#include <vector>

namespace ObjectModelTesting
{
ORVANE_IMPLEMENT_OBJECT(RecordingComponent, false)
ORVANE_IMPLEMENT_OBJECT(DerivedRecordingComponent, false)
ORVANE_IMPLEMENT_OBJECT(CatchAllComponent, false)
ORVANE_IMPLEMENT_OBJECT(TransformListener, false)
ORVANE_IMPLEMENT_OBJECT(HierarchyListener, false)

namespace
{
// The cast relies on the receiver having been passed as an Object pointer, since a void pointer
// carries no type to adjust from. The other handlers rest on the same rule.
void OnLayerChanged(void* receiver, int, MessageData&)
{
    Journal().push_back("layer " + Describe(*static_cast<Object*>(receiver)));
}

void OnAnyMessage(void* receiver, int messageID, MessageData&)
{
    Journal().push_back("catchall " + Describe(*static_cast<Object*>(receiver)) + " " +
                        Orvane::GameObject::GetMessageHandler().MessageIDToName(messageID));
}

// Accepts every message ID, so what reaches OnAnyMessage is never narrowed on this side.
bool CanHandleAnyMessage(void*, int, MessageData&)
{
    return true;
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    char mask[16];
    // Upper-case hex without padding: 10 becomes "0xA". The longest 32-bit value, "0xFFFFFFFF",
    // takes 11 bytes with its terminator and fits the buffer.
    snprintf(mask, sizeof(mask), "0x%X", data.GetInt());
    Journal().push_back("transform " + Describe(*static_cast<Object*>(receiver)) + " " + mask);
}

void OnParentChanged(void* receiver, int, MessageData&)
{
    Journal().push_back("parent " + Describe(*static_cast<Object*>(receiver)));
}

void OnChildrenChanged(void* receiver, int, MessageData&)
{
    Journal().push_back("children " + Describe(*static_cast<Object*>(receiver)));
}

void OnBeforeParentChanged(void* receiver, int, MessageData&)
{
    Journal().push_back("before " + Describe(*static_cast<Object*>(receiver)));
}
} // namespace

void RecordingComponent::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &OnLayerChanged, 0);
}

void CatchAllComponent::InitializeClass()
{
    Orvane::GameObject::RegisterAllMessagesHandler(kClassID, &OnAnyMessage, &CanHandleAnyMessage);
}

void TransformListener::InitializeClass()
{
    // The declared parameter type has to match how the handler reads its data: OnTransformChanged
    // calls GetInt, hence kInt, while the handlers that ignore their data register 0.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChanged,
                                               MessageIdentifier::kInt);
}

void HierarchyListener::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformParentChanged, &OnParentChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChildrenChanged, &OnChildrenChanged, 0);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kBeforeTransformParentChanged, &OnBeforeParentChanged, 0);
}

void RegisterTestClasses()
{
    RegisterInitializeClassCallback(RecordingComponent::kClassID, &RecordingComponent::RegisterClass,
                                    &RecordingComponent::InitializeClass, nullptr, nullptr);
    // No hook is given, because the inherited InitializeClass names kClassID inside
    // RecordingComponent and would register class 10 a second time, not class 14.
    RegisterInitializeClassCallback(DerivedRecordingComponent::kClassID, &DerivedRecordingComponent::RegisterClass,
                                    nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(CatchAllComponent::kClassID, &CatchAllComponent::RegisterClass,
                                    &CatchAllComponent::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(TransformListener::kClassID, &TransformListener::RegisterClass,
                                    &TransformListener::InitializeClass, nullptr, nullptr);
    RegisterInitializeClassCallback(HierarchyListener::kClassID, &HierarchyListener::RegisterClass,
                                    &HierarchyListener::InitializeClass, nullptr, nullptr);
}

void StartObjectModel(void (*extraRegistration)())
{
    InitializeObjectModel(extraRegistration);
}

void StopObjectModel()
{
    // Delayed destructions run first, while every object they reach is still whole (deleting
    // the manager among the others would run them over half-deleted hierarchies).
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->ClearAll();
    // Objects are deleted without their destruction protocol: the test is over.
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassObject, objects, false);
    // A separate pass before any deletion: every transform leaves its scene's root list first, so
    // no list still runs through a node whose transform is already gone.
    for (Object* object : objects)
    {
        if (auto* transform = dynamic_object_cast<Transform>(object))
            transform->GetSceneRootNode().RemoveFromList();
    }
    // By identity: an object that owns another (a terrain its proxy mesh) deletes it with itself,
    // and that one must not be deleted again from this list.
    std::vector<int> identities;
    identities.reserve(objects.size());
    for (Object* object : objects)
        identities.push_back(object->GetInstanceID());
    // Each identity is looked up just before its deletion, so one whose object went with its owner
    // gives null and is skipped.
    for (int identity : identities)
        if (Object* object = Object::IDToPointer(identity))
            delete_object_internal(object);
    // Shared state goes after the last object, since the casts and identity lookups above still
    // need it.
    Object::CleanupAllClasses();
    MessageIdentifier::StaticDestroy();
    BaseObjectManager::StaticDestroy();
    ResetManagerContextForTests();
    Orvane::ResetHighestGOComponentClassIDForTests();
    GetSceneManager().SetActiveScene(nullptr);
    // Drops a manager that a test installed, so the next test starts without it.
    SetPersistentManager(nullptr);
}

// The component names form a list ended by null, so a null extraComponent ends it early and leaves
// the Transform alone.
Orvane::GameObject& MakeGameObject(const char* name, const char* extraComponent)
{
    return CreateGameObject(name, "Transform", extraComponent, nullptr);
}

Transform& MakeTransform(const char* name, Transform* parent, const char* extraComponent)
{
    Transform& transform = MakeGameObject(name, extraComponent).GetComponentTransform();
    // The parent is set after creation and local values are kept, so a new child keeps its local
    // position whatever the parent's placement.
    if (parent != nullptr)
        transform.SetParent(parent, Transform::kLocalPositionStays);
    return transform;
}
} // namespace ObjectModelTesting
