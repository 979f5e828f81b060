#pragma once
// Orvane::GameObject and Orvane::Component: a game object holds an ordered list of
// components, its own and effective (in-hierarchy) active state, layer, tag, name and the
// mask of messages its components support; activation and deactivation walk the
// hierarchy (children first) and awaken components through the awake queue.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ImmediatePtr.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>

class Transform;
class AwakeFromLoadQueue;
class GarbageCollectorThreadState;

namespace Orvane
{
class GameObject;
class MessageHandler;

enum DeactivateOperation : int
{
    kNormalDeactivate = 0,
    kComponentRemovedDeactivate = 1,
    kWillDestroyGameObjectDeactivate = 2,
};

class Component : public EditorExtension
{
    ORVANE_DECLARE_OBJECT(Component, EditorExtension, kClassComponent, "Component")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    Component(MemLabelIdentifier label, ObjectCreationMode mode);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    bool IsActive() const;

    const char* GetName() const override;
    void SetName(const char* name) override;
    void CheckConsistency() override;

    void SendMessageAny(const MessageIdentifier& message, MessageData& data);

    // Unused-asset collection: the game object a component belongs to stays loaded with it.
    void MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const;

    // Further virtual operations of every component.
    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int mask) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation operation) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Attachment is written by the game object and by loading only.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }

private:
    ImmediatePtr<GameObject> m_GameObject;
};

class GameObject : public EditorExtension
{
    ORVANE_DECLARE_OBJECT(GameObject, EditorExtension, kClassGameObject, "GameObject")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct ComponentPair
    {
        ClassIDType classID;
        ImmediatePtr<Component> component;

        ClassIDType GetClassID() const { return classID; }
        Component* GetComponentPtr() const { return component; }

        // Serialised as a "pair" of the class ID and the reference.
        static const char* GetTypeString() { return "pair"; }
        static constexpr bool MightContainPPtr() { return true; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(classID, "first");
            transfer.Transfer(component, "second");
        }
    };
    using Container = dynamic_array<ComponentPair>;

    GameObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GameObject() override;

    // ---- Active state ----
    bool IsActive() const;
    bool IsActiveIgnoreImplicitPrefab() const;
    bool IsSelfActive() const { return m_IsActive; }
    void Activate();
    void Deactivate(DeactivateOperation operation);
    void SetSelfActive(bool active);
    void SetActiveRecursivelyDeprecated(bool state);
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    void TransformParentHasChanged();
    bool IsActivating() const { return m_IsActivating; }
    bool IsDestroying() const { return m_IsDestroying; }
    uint8_t GetCachedActiveStateForTests() const { return m_ActiveCached; }
    bool GetIsStaticDeprecated() const { return false; }
    void SetIsStaticDeprecated(bool) {}
    bool IsStaticBatchable() const { return false; }

    // ---- Components ----
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[static_cast<size_t>(index)].component; }
    Component* GetComponentPtrAtIndex(int index) const { return m_Component[static_cast<size_t>(index)].component; }
    ClassIDType GetComponentClassIDAtIndex(int index) const { return m_Component[static_cast<size_t>(index)].classID; }
    const Container& GetComponentContainer() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    void AddComponentInternal(Component* component);
    // Only appends and attaches: no awake, no hide flags, no message update.
    static void AddComponentInternal(GameObject& gameObject, Component* component);
    void RemoveComponentAtIndex(int index);
    int GetComponentIndex(const Component* component) const;
    Transform* QueryComponentTransform() const;
    Transform& GetComponentTransform() const { return *QueryComponentTransform(); }
    Component* QueryComponentExactTypeImplementation(ClassIDType classID) const;
    Component* QueryComponentImplementation(ClassIDType classID) const;
    template<class T>
    T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentImplementation(T::kClassID));
    }
    int CountDerivedComponents(ClassIDType classID) const;
    Component* FindConflictingComponentPtr(ClassIDType classID) const;

    bool EnsureUniqueTransform(bool preferLater, bool allowPersistent);
    static void MergeTransformComponents(Transform& source, Transform& target, bool copyLocalTransform);

    // ---- Fields ----
    unsigned int GetLayer() const { return m_Layer; }
    int GetLayerMask() const { return 1 << m_Layer; }
    void SetLayer(int layer);
    unsigned int GetTag() const { return m_Tag; }
    void SetTag(unsigned int tag);
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(int flags) override;
    void CopyProperties(GameObject& dest) const;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Leaves the active lists on the main thread: the destructor may run on the batch
    // deletion thread.
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;

    // ---- Destruction ----
    void WillDestroyGameObject();
    // The process-wide hook told of every game object whose hierarchy is destroyed (none by
    // default).
    using DestroyedCallbackFunction = void (*)(GameObject& gameObject);
    static void RegisterDestroyedCallback(DestroyedCallbackFunction callback);
    void InvokeDestroyedCallback();
    // Unused-asset collection: every component of the game object stays loaded with it.
    void MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const;

    // ---- Messages ----
    void SendMessageAny(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);
    // Whether SendMessageAny of the message would now call any of the object's components.
    bool HasMessageReceiver(const MessageIdentifier& message) const;
    void SetSupportedMessagesDirty();
    int GetSupportedMessages() const { return static_cast<int>(m_SupportedMessages); }

    static void InitializeMessageIdentifiers();
    static void InitializeMessageHandlers();
    static void RegisterMessageHandler(ClassIDType classID, const MessageIdentifier& message,
                                       void (*callback)(void* receiver, int messageID, MessageData& data),
                                       int parameterType);
    static void RegisterAllMessagesHandler(ClassIDType classID,
                                           void (*callback)(void* receiver, int messageID, MessageData& data),
                                           bool (*canHandle)(void* receiver, int messageID, MessageData& data));
    static MessageHandler& GetMessageHandler();
    static void InitializeClass();
    static void CleanupClass();

    ListNode<GameObject>& GetActiveGONode() { return m_ActiveGONode; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void MarkActiveRecursively(bool state);
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue);
    void UpdateActiveGONode();
    int GetSupportedMessagesRecalculate();
    size_t IndexAfterReceiver(size_t index, int receiverID) const;

    Container m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_ActiveCached;
    bool m_IsDestroying;
    bool m_IsActivating;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    ListNode<GameObject> m_ActiveGONode;
};

// The two lists of active game objects: [0] tagged (tag not 0), [1] untagged.
class GameObjectManager
{
public:
    using GameObjectList = List<GameObject>;
    GameObjectList m_TaggedNodes;
    GameObjectList m_ActiveNodes;

    static GameObjectManager* s_Instance;
};
GameObjectManager& GetGameObjectManager();

void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data);
ClassIDType GetHighestGOComponentClassID();
// Tests only: the cached highest component class ID is computed again.
void ResetHighestGOComponentClassIDForTests();
} // namespace Orvane

void RegisterClass_GameObject();
void RegisterClass_Component();

// Script bindings of game objects.
struct ScriptingObject;
ScriptingObjectPtr MonoCreateGameObject(const char* name);
ScriptingObjectPtr MonoAddComponent(Orvane::GameObject& gameObject, const char* className);
ScriptingObjectPtr MonoAddComponentWithType(Orvane::GameObject& gameObject, ScriptingObjectPtr systemType);
