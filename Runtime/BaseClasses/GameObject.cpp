/*
 * Keeps the component list, active state, tag, layer and name of each GameObject, and passes
 * messages to its components. Whether an object is active depends on its own flag and on its
 * parents, so the answer is cached and a change walks the Transform tree to refresh it and to wake
 * or deactivate components. Message callbacks are first registered per class, then
 * InitializeMessageHandlers adds the base classes' callbacks and hands the table to the shared
 * handler, after which sending looks up callbacks by class ID. Loading ends with a repair pass
 * that leaves valid, mutually linked component entries. Script bindings and serialisation close
 * the file.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Orvane
{
GameObjectManager* GameObjectManager::s_Instance = nullptr;

namespace
{
MessageHandler* s_MessageHandler = nullptr;
MessageForwarders* s_RegisteredMessageForwarders = nullptr;
// -1 means not computed yet; GetHighestGOComponentClassID fills it on first use.
ClassIDType s_HighestGOComponentClassID = -1;

// A null context is logged with instance ID 0, so callers need not test the pointer first.
void LogWithContext(const std::string& message, const Object* context)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError,
                      context != nullptr ? context->GetInstanceID() : 0);
}
} // namespace

// Valid only between InitializeClass, which creates the manager, and CleanupClass, which deletes
// it; there is no null test here.
GameObjectManager& GetGameObjectManager()
{
    return *GameObjectManager::s_Instance;
}

// Searches the classes derived from Component once and caches the highest ID. Classes registered
// after that do not raise the cached value, which is why GrowRegistrationArea also takes the
// maximum with the ID it was given. If the search finds nothing, the value stays -1 and the next
// call searches again.
ClassIDType GetHighestGOComponentClassID()
{
    if (s_HighestGOComponentClassID != -1)
        return s_HighestGOComponentClassID;
    dynamic_array<ClassIDType> classes(kMemTempAlloc);
    Object::FindAllDerivedClasses(kClassComponent, classes, false);
    for (ClassIDType classID : classes)
        s_HighestGOComponentClassID = std::max(s_HighestGOComponentClassID, classID);
    return s_HighestGOComponentClassID;
}

void ResetHighestGOComponentClassIDForTests()
{
    s_HighestGOComponentClassID = -1;
}

// ============================================================================
// Component
// ============================================================================

ORVANE_IMPLEMENT_OBJECT(Component, false)

Component::Component(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive();
}

// A component has no name of its own: it shows its GameObject's name, or the class name while it
// is not attached.
const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

// Renames the whole GameObject, so every component on it reports the new name. Does nothing while
// unattached.
void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

// Repairs a one-sided link: the component points to a GameObject whose list does not hold it. The
// opposite case, a listed component with no back pointer, is repaired in
// GameObject::CheckConsistency.
void Component::CheckConsistency()
{
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) != -1)
        return;
    LogWithContext(Format("CheckConsistency: GameObject does not reference component %s. Fixing.", GetClassName()),
                   m_GameObject);
    // This overload also copies the hide flags, wakes the component and refreshes the message
    // mask, so the component ends up as if it had just been added.
    m_GameObject->AddComponentInternal(this);
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageAny(message, data);
}

// ============================================================================
// GameObject
// ============================================================================

ORVANE_IMPLEMENT_OBJECT(GameObject, false)

GameObject::GameObject(MemLabelIdentifier label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false), m_ActiveCached(255),
      m_IsDestroying(false), m_IsActivating(false), m_SupportedMessages(0), m_ActiveGONode(this)
{
    // The name's storage is managed by hand: create_empty here is paired with cleanup in the
    // destructor.
    m_Name.create_empty();
}

void GameObject::MainThreadCleanup()
{
    // The list node is a member of this object, so it has to leave the manager's list before the
    // memory goes away; otherwise the list would link to freed memory. The destructor repeats the
    // call for objects that are deleted without passing through here.
    m_ActiveGONode.RemoveFromList();
    Super::MainThreadCleanup();
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();
    m_Name.cleanup();
}

void GameObject::InitializeClass()
{
    GameObjectManager::s_Instance = ORVANE_NEW(GameObjectManager, kMemBaseObject)();
}

// Releases all static state and puts the cached class ID back to -1, so that a later
// InitializeClass starts afresh.
void GameObject::CleanupClass()
{
    ORVANE_DELETE(GameObjectManager::s_Instance, kMemBaseObject);
    delete s_MessageHandler;
    s_MessageHandler = nullptr;
    delete s_RegisteredMessageForwarders;
    s_RegisteredMessageForwarders = nullptr;
    s_HighestGOComponentClassID = -1;
}

// ---- Active state ----

bool GameObject::IsActive() const
{
    // 255 means unknown; 0 and 1 are stored answers. A stored answer is returned without looking
    // at the parents, so whatever changes a parent must also refresh the objects below it, which
    // ActivateAwakeRecursivelyInternal does.
    if (m_ActiveCached != 255)
        return m_ActiveCached != 0;
    // Objects of serialised files (prefab templates) are never active in the world.
    m_ActiveCached = (m_IsActive && !IsPersistent()) ? 1 : 0;
    Transform* transform = QueryComponentTransform();
    if (transform == nullptr || transform->GetParent() == nullptr ||
        transform->GetParent()->GetGameObjectPtr() == nullptr)
        return m_ActiveCached != 0;
    // The parent's IsActive caches its own answer too, so one call fills the chain upwards as far
    // as it has to go. An object that is itself off never asks its parent.
    m_ActiveCached = (m_ActiveCached != 0 && transform->GetParent()->GetGameObject().IsActive()) ? 1 : 0;
    return m_ActiveCached != 0;
}

// Walks the m_IsActive flags up to the root without reading or writing the cache. Unlike IsActive
// it does not test IsPersistent, so a prefab template whose flags are all set counts as active
// here.
bool GameObject::IsActiveIgnoreImplicitPrefab() const
{
    const GameObject* gameObject = this;
    while (true)
    {
        if (!gameObject->m_IsActive)
            return false;
        Transform* transform = gameObject->QueryComponentTransform();
        if (transform == nullptr || transform->GetParent() == nullptr ||
            transform->GetParent()->GetGameObjectPtr() == nullptr)
            return true;
        gameObject = transform->GetParent()->GetGameObjectPtr();
    }
}

// Under an inactive parent this only records the flag: the cache was 0 and stays 0, so no
// component is woken until the parent becomes active.
void GameObject::Activate()
{
    // Besides the early exit, this call fills the cache. ActivateAwakeRecursively compares against
    // that value, and an unknown 255 would count as a change.
    if (IsActive())
        return;
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    // Already inactive, perhaps only through a parent: the flag is cleared so the object stays off
    // when the parent comes back, and no component needs to be told.
    if (!IsActive())
    {
        m_IsActive = false;
        return;
    }
    m_IsActive = false;
    ActivateAwakeRecursively(operation);
}

void GameObject::SetSelfActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

// Writes flags only; the cached states are now stale until ActivateAwakeRecursively is called on
// the top object.
void GameObject::MarkActiveRecursively(bool state)
{
    if (Transform* transform = QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
            transform->GetChild(i).GetGameObject().MarkActiveRecursively(state);
    }
    m_IsActive = state;
}

void GameObject::SetActiveRecursivelyDeprecated(bool state)
{
    // All flags in the tree are set before the single walk, so each object's state is judged once,
    // from final values.
    MarkActiveRecursively(state);
    ActivateAwakeRecursively(kNormalDeactivate);
}

// Components being switched off are called during the walk, while those being switched on are
// collected and woken only after it. By then the whole tree has its new state, so a waking
// component sees its parents and children settled.
void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeFromLoad(kActivateAwakeFromLoad, false);
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, AwakeFromLoadQueue& queue)
{
    // Stops re-entry, for example when a component's Deactivate toggles the same object again. The
    // mark is cleared before the queue wakes anything, so code run by the wake-up can change the
    // state once more.
    if (m_IsActivating)
    {
        LogWithContext("GameObject is already being activated or deactivated.", this);
        return;
    }
    m_IsActivating = true;

    // Example: an object cached as 1 whose flag was just cleared goes from 1 to 0 and its
    // components are deactivated. A child that was already off by its own flag goes from 0 to 0
    // and is left alone. An old value of 255 always counts as changed.
    const uint8_t oldState = m_ActiveCached;
    m_ActiveCached = 255;
    // Has to be recomputed before the children are visited, because their IsActive reads this
    // object's cached answer.
    const bool active = IsActive();
    const bool changed = oldState == 255 || (oldState != 0) != active;

    // Children first: deactivation runs depth-first, the deepest objects before their parents.
    if (Transform* transform = QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform& child = transform->GetChild(i);
            if (child.GetGameObjectPtr() != nullptr)
                child.GetGameObject().ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    if (changed)
    {
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (component == nullptr)
                continue;
            if (active)
            {
                // Sets the back pointer again before the component is queued, so it can reach its
                // GameObject when it wakes.
                component->SetGameObjectInternal(this);
                queue.Add(*component, nullptr, false, -1);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        if (active)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }
    m_IsActivating = false;
}

// Keeps the node in at most one list: tagged objects in one, untagged ones in the other, inactive
// ones in neither. It is removed first because the object may be changing lists.
void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (!IsActive() || GameObjectManager::s_Instance == nullptr)
        return;
    if (m_Tag != 0)
        GameObjectManager::s_Instance->m_TaggedNodes.push_back(m_ActiveGONode);
    else
        GameObjectManager::s_Instance->m_ActiveNodes.push_back(m_ActiveGONode);
}

void GameObject::TransformParentHasChanged()
{
    // With an unknown cache there is no earlier state to compare with; the next IsActive works it
    // out from the new parent.
    if (m_ActiveCached != 255)
        ActivateAwakeRecursively(kNormalDeactivate);
}

// ---- Components ----

void GameObject::AddComponentInternal(Component* component)
{
    // The link is made in both directions before AwakeFromLoad, since the component may ask for
    // its GameObject or its siblings while waking.
    AddComponentInternal(*this, component);
    component->SetHideFlags(GetHideFlags());
    component->AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
    SetSupportedMessagesDirty();
}

// Links the two objects and nothing more: no wake-up, no hide flags, no message mask. Callers that
// use it directly must see to those themselves.
void GameObject::AddComponentInternal(GameObject& gameObject, Component* component)
{
    ComponentPair pair;
    pair.classID = component->GetClassID();
    pair.component = component;
    gameObject.m_Component.push_back(pair);
    component->SetGameObjectInternal(&gameObject);
}

// Detaches the component but does not destroy it; the caller still owns that step. The index must
// be in range and is not checked.
void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[static_cast<size_t>(index)].component;
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    MessageData data;
    data.SetObject(component, kClassComponent);
    // Sent after the entry is erased, so the remaining components hear of the removal and the
    // removed one does not. The message data still carries a pointer to it.
    SendMessageAny(kDidRemoveComponent, data);
    SetSupportedMessagesDirty();
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    }
    return -1;
}

// Goes by the class ID stored in the pair, and the cast relies on that ID matching the real
// object. CheckConsistency therefore refreshes the IDs after loading. Returns the first match, or
// null.
Transform* GameObject::QueryComponentTransform() const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == kClassTransform || pair.classID == kClassRectTransform)
            return static_cast<Transform*>(pair.component.GetPtr());
    }
    return nullptr;
}

Component* GameObject::QueryComponentExactTypeImplementation(ClassIDType classID) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == classID)
            return pair.component;
    }
    return nullptr;
}

Component* GameObject::QueryComponentImplementation(ClassIDType classID) const
{
    // The class asked for is most often the component's own: that needs no look-up in the
    // derivation table.
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.classID == classID || Object::IsDerivedFromClassID(pair.classID, classID))
            return pair.component;
    }
    return nullptr;
}

// Reads only the stored class IDs, so an entry whose pointer is null is counted as well.
int GameObject::CountDerivedComponents(ClassIDType classID) const
{
    int count = 0;
    for (const ComponentPair& pair : m_Component)
        count += Object::IsDerivedFromClassID(pair.classID, classID) ? 1 : 0;
    return count;
}

// Returns the first component, in list order, whose class falls under any class that conflicts
// with the given one; null means there is no conflict.
Component* GameObject::FindConflictingComponentPtr(ClassIDType classID) const
{
    const ComponentClassSet& conflicts = FindConflictingComponents(classID);
    if (conflicts.empty())
        return nullptr;
    for (const ComponentPair& pair : m_Component)
    {
        for (ClassIDType conflict : conflicts)
        {
            if (Object::IsDerivedFromClassID(pair.classID, conflict))
                return pair.component;
        }
    }
    return nullptr;
}

// ---- Unique transform ----

bool GameObject::EnsureUniqueTransform(bool preferLater, bool allowPersistent)
{
    // keptIndex is the surviving transform's place in the list, and found counts every transform
    // met, including those merged away. The result is true only if there was exactly one to begin
    // with, so adding a missing one also returns false.
    int keptIndex = -1;
    int found = 0;
    bool mixedMerge = false;
    for (int i = 0; i < static_cast<int>(m_Component.size());)
    {
        const ClassIDType classID = m_Component[static_cast<size_t>(i)].classID;
        if (classID != kClassTransform && classID != kClassRectTransform)
        {
            ++i;
            continue;
        }
        ++found;
        if (keptIndex == -1)
        {
            // The first transform is kept for now. From here on an entry that gets removed leaves
            // i unchanged, because the next one slides into its place.
            keptIndex = i++;
            continue;
        }
        // Leaves before anything is merged, so a persistent object keeps all its transforms and
        // their order.
        if (!allowPersistent && IsPersistent())
            return false;
        Transform* later = static_cast<Transform*>(m_Component[static_cast<size_t>(i)].component.GetPtr());
        Transform* kept = static_cast<Transform*>(m_Component[static_cast<size_t>(keptIndex)].component.GetPtr());
        // Same class, or a mixed pair was already merged: the kept transform retains its own local
        // position, rotation and scale and takes over only the hierarchy links.
        if (later->GetClassID() == kept->GetClassID() || mixedMerge)
        {
            MergeTransformComponents(*later, *kept, false);
            RemoveComponentAtIndex(i);
            DestroySingleObject(later);
        }
        else if (kept->GetClassID() == kClassRectTransform && !preferLater)
        {
            MergeTransformComponents(*later, *kept, true);
            RemoveComponentAtIndex(i);
            DestroySingleObject(later);
            mixedMerge = true;
        }
        else
        {
            // Example: for [Transform, X, RectTransform], kept is 0 and i is 2. The Transform's
            // values go into the RectTransform, entry 0 is removed and the list is [X,
            // RectTransform]. The survivor is now at 1, that is i - 1, and i = 2 already points at
            // the next unvisited entry.
            MergeTransformComponents(*kept, *later, true);
            RemoveComponentAtIndex(keptIndex);
            DestroySingleObject(kept);
            keptIndex = i - 1; // the later one moved up by one
            mixedMerge = true;
        }
    }

    if (found == 0)
    {
        LogWithContext("Transform component could not be found on game object. Adding one!", this);
        AddComponentUnchecked(*this, kClassTransform, nullptr);
        // The index is looked up again rather than assumed, since the list was changed by the call
        // above.
        keptIndex = -1;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            if (m_Component[i].classID == kClassTransform)
                keptIndex = static_cast<int>(i);
        }
    }

    // Moves the surviving transform to the front while the other components keep their relative
    // order.
    if (keptIndex > 0)
    {
        ComponentPair pair = m_Component[static_cast<size_t>(keptIndex)];
        m_Component.erase(m_Component.begin() + keptIndex);
        m_Component.insert(m_Component.begin(), pair);
    }
    return found == 1;
}

// Moves source's place in the hierarchy to target, so source can be destroyed afterwards without
// leaving links to it. The local values are copied only on request.
void GameObject::MergeTransformComponents(Transform& source, Transform& target, bool copyLocalTransform)
{
    const Vector3f position = source.GetLocalPosition();
    const Quaternionf rotation = source.GetLocalRotation();
    const Vector3f scale = source.GetLocalScale();

    if (Transform* parent = source.GetParent())
    {
        source.GetParentPtrInternal() = nullptr;
        Transform::iterator it = parent->Find(&source);
        if (it != parent->GetChildrenInternal().end())
        {
            // A target that has a parent stays where it is, and source is just dropped from its
            // own parent. Otherwise target takes over source's slot, which keeps the order among
            // siblings, and must first leave the scene's root list because it is no longer a root.
            if (target.GetParent() != nullptr)
            {
                parent->ClearChild(&source);
            }
            else
            {
                OrvaneScene::RemoveRootFromScene(target, true);
                *it = &target;
                target.GetParentPtrInternal() = parent;
            }
        }
    }

    Transform::TransformComList& children = source.GetChildrenInternal();
    for (size_t i = 0; i < children.size(); ++i)
    {
        Transform* child = children[i];
        if (child == nullptr)
            continue;
        // A child both transforms already list must not appear twice under target.
        if (target.Find(child) != target.GetChildrenInternal().end())
            continue;
        child->GetParentPtrInternal() = &target;
        target.GetChildrenInternal().push_back(child);
    }
    // Source gives up its list, or both transforms would claim the same children.
    children.clear();

    if (copyLocalTransform)
    {
        target.SetLocalPosition(position);
        if (target.GetClassID() == kClassRectTransform)
            static_cast<UI::RectTransform&>(target).SetAnchoredPosition(Vector2f(position.x, position.y));
        target.SetLocalRotation(rotation);
        target.SetLocalScale(scale);
        target.RecalculateTransformType();
    }
}

// ---- Fields ----

void GameObject::SetLayer(int layer)
{
    // The cast lets one comparison reject negative values too: -1 becomes 4294967295, which is
    // above 31. A rejected layer leaves the old one in place and sends no message.
    if (static_cast<unsigned int>(layer) > 31u)
    {
        LogWithContext("A game object can only be in one layer. The layer needs to be in the range [0...31]", this);
        return;
    }
    m_Layer = static_cast<uint32_t>(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(unsigned int tag)
{
    // Only the low 16 bits are kept.
    m_Tag = static_cast<uint16_t>(tag);
    // The tag decides which manager list holds the node, so a listed object is filed again. An
    // object in no list is inactive or not yet awake and must not be added here.
    if (m_ActiveGONode.IsInList())
        UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

// Components carry the same flags as their GameObject; AddComponentInternal applies the same rule
// to those added later.
void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags);
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.component->SetHideFlags(flags);
    }
}

// Copies plain fields only: components are not copied, no message is sent and nothing is woken.
void GameObject::CopyProperties(GameObject& dest) const
{
    dest.m_Layer = m_Layer;
    dest.m_Tag = m_Tag;
    dest.m_IsActive = m_IsActive;
    dest.m_Name.assign(m_Name.c_str(), dest.GetMemoryLabel());
    // The destination's cached answer was based on its old flag, so it is marked unknown.
    dest.m_ActiveCached = 255;
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

namespace
{
GameObject::DestroyedCallbackFunction gDestroyedCallback = nullptr;
}

void GameObject::RegisterDestroyedCallback(DestroyedCallbackFunction callback)
{
    // There is a single slot: a second registration replaces the first, and null switches the
    // callback off.
    gDestroyedCallback = callback;
}

void GameObject::InvokeDestroyedCallback()
{
    if (gDestroyedCallback != nullptr)
        gDestroyedCallback(*this);
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so that a SetSupportedMessagesDirty call made during
    // teardown clears the mask and returns without calling them.
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->WillDestroyComponent();
    }
}

void GameObject::MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const
{
    for (const ComponentPair& pair : m_Component)
    {
        if (Component* component = pair.component)
            MarkObjectAsRoot(*component, state);
    }
}

// Together with the GameObject's version this links both ways: a component leads to its
// GameObject, and the GameObject leads to all its components.
void Component::MarkGameObjectAndComponentDependencies(GarbageCollectorThreadState& state) const
{
    MarkInstanceIDAsRoot(m_GameObject.GetInstanceID(), state);
}

// ---- Consistency after loading ----

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    // Erases the entry only. Unlike RemoveComponentAtIndex it sends no message and leaves the
    // component's back pointer alone, which suits a list that is still being repaired.
    auto removeAt = [this](size_t index) { m_Component.erase(m_Component.begin() + static_cast<ptrdiff_t>(index)); };

    // Duplicates are found by instance ID, and the first entry wins. Entries with ID 0 refer to
    // nothing and are not duplicates of each other; a later pass removes them.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int id = m_Component[i].component.GetInstanceID();
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (id != 0 && m_Component[j].component.GetInstanceID() == id)
            {
                LogWithContext(
                    Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                           GetClassName(), GetName(), Object::ClassIDToString(m_Component[j].classID)),
                    this);
                removeAt(j);
            }
            else
            {
                ++j;
            }
        }
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        const int id = m_Component[i].component.GetInstanceID();
        if (id != 0 && !IsObjectAvailable(id))
        {
            // Entries with this class ID are dropped without a log message; every other
            // unavailable component is reported.
            if (m_Component[i].classID == 17)
                DestroyWithoutLoadingButDontDestroyFromFile(id);
            else
                LogWithContext(Format("Component %s could not be loaded when loading game object. Cleaning up!",
                                      Object::ClassIDToString(m_Component[i].classID)),
                               this);
            removeAt(i);
            continue;
        }
        ++i;
    }

    // The stored class ID may differ from the loaded object's. It is corrected before the
    // transform step below, which picks entries by this ID and casts on the strength of it.
    for (ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            pair.classID = pair.component->GetClassID();
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr)
        {
            LogWithContext(
                Format("Failed to load component (%s)! Removing it!", Object::ClassIDToString(m_Component[i].classID)),
                this);
            removeAt(i);
            continue;
        }
        // A component that already belongs to another GameObject is not taken over; only this
        // object's entry for it goes.
        if (component->GetGameObjectPtr() != nullptr && component->GetGameObjectPtr() != this)
        {
            component->SetHideFlags(61);
            LogWithContext(Format("Failed to load component (%s)! Removing it!", component->GetClassName()), this);
            removeAt(i);
            continue;
        }
        if (component->GetGameObjectPtr() == nullptr)
        {
            LogWithContext(
                Format("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName()), this);
            component->SetGameObjectInternal(this);
        }
        ++i;
    }

    // Counted before the merge, because a false result alone could also mean that no transform was
    // found and one was added.
    int transformCount = 0;
    for (const ComponentPair& pair : m_Component)
        transformCount += (pair.classID == kClassTransform || pair.classID == kClassRectTransform) ? 1 : 0;
    if (!EnsureUniqueTransform(false, false) && transformCount > 1)
    {
        LogWithContext(IsPersistent()
                           ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                           : "GameObject has multiple Transform components! Merged into single one.",
                       this);
    }
}

// ---- Messages ----

void GameObject::SetSupportedMessagesDirty()
{
    // Components are notified only if the combined mask really changed, which spares them repeated
    // calls when several components are added or removed.
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    m_SupportedMessages = static_cast<uint32_t>(GetSupportedMessagesRecalculate());
    if (m_SupportedMessages == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Component* component = m_Component[i].component)
            component->SupportedMessagesDidChange(static_cast<int>(m_SupportedMessages));
    }
}

// Joins the components' masks with OR, so a bit is set if at least one component supports that
// message: masks 1 and 4 give 5.
int GameObject::GetSupportedMessagesRecalculate()
{
    int mask = 0;
    for (const ComponentPair& pair : m_Component)
    {
        if (pair.component != nullptr)
            mask |= pair.component->CalculateSupportedMessages();
    }
    return mask;
}

void GameObject::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (s_MessageHandler == nullptr || message.messageID < 0)
        return;
    // A handler may destroy this game object at once, freeing it and its component list, so the game object is
    // held by its instance ID and the walk stops as soon as that no longer names a live object.
    const int selfID = GetInstanceID();
    // The length is read again after every call: handlers may add components.
    size_t i = 0;
    while (i < m_Component.size())
    {
        const ClassIDType classID = m_Component[i].classID;
        if (!s_MessageHandler->HasMessageCallback(classID, message.messageID))
        {
            ++i;
            continue;
        }
        // Noted before the call, because the handler may remove this entry or move it to another
        // index.
        const int receiverID = m_Component[i].component.GetInstanceID();
        s_MessageHandler->HandleMessage(m_Component[i].component.GetPtr(), classID, message.messageID, data);
        if (Object::IDToPointer(selfID) == nullptr)
            return;
        i = IndexAfterReceiver(i, receiverID);
    }
}

// Example with [A, B, C] and B called at index 1. If B removes A, the list is [B, C]; B is found
// at 0 and the walk goes on at 1 with C. If B removes itself, the list is [A, C] and index 1 is
// again C.
size_t GameObject::IndexAfterReceiver(size_t index, int receiverID) const
{
    // A handler that removed components before its own (or its own) shifted the rest down; the walk goes on
    // from where the receiver is now, so no later component is skipped or reached twice.
    if (index < m_Component.size() && m_Component[index].component.GetInstanceID() == receiverID)
        return index + 1;
    for (size_t j = 0; j < m_Component.size(); ++j)
    {
        if (m_Component[j].component.GetInstanceID() == receiverID)
            return j + 1;
    }
    // The receiver itself is gone: whatever followed it now sits at its index.
    return index;
}

bool GameObject::HasMessageReceiver(const MessageIdentifier& message) const
{
    if (s_MessageHandler == nullptr || message.messageID < 0)
        return false;
    for (const ComponentPair& pair : m_Component)
    {
        if (s_MessageHandler->HasMessageCallback(pair.classID, message.messageID))
            return true;
    }
    return false;
}

// Differs from HasMessageReceiver in passing the component itself to the handler, so the answer
// can depend on the instance and not just on its class.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    if (s_MessageHandler == nullptr || message.messageID < 0)
        return false;
    for (const ComponentPair& pair : m_Component)
    {
        if (s_MessageHandler->WillHandleMessage(pair.component.GetPtr(), pair.classID, message.messageID))
            return true;
    }
    return false;
}

// InitializeMessageIdentifiers must have run, and CleanupClass must not have; the pointer is not
// tested.
MessageHandler& GameObject::GetMessageHandler()
{
    return *s_MessageHandler;
}

// Replaces both the handler and the registration table, so callbacks registered earlier are
// dropped. Call it before any registration.
void GameObject::InitializeMessageIdentifiers()
{
    delete s_MessageHandler;
    s_MessageHandler = new MessageHandler();
    delete s_RegisteredMessageForwarders;
    s_RegisteredMessageForwarders = new MessageForwarders();
    s_MessageHandler->InitializeMessageIdentifiers();
}

namespace
{
MessageForwarder& GrowRegistrationArea(ClassIDType classID)
{
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = new MessageForwarders();
    // The table is indexed by class ID and so needs one slot more than the highest ID: with
    // classID 50 and a highest component ID of 200 it gets 201 slots. Callers use the returned
    // reference at once, before another registration can resize the table.
    const size_t count = static_cast<size_t>(std::max(classID, GetHighestGOComponentClassID())) + 1;
    if (s_RegisteredMessageForwarders->size() < count)
        s_RegisteredMessageForwarders->resize(count);
    return (*s_RegisteredMessageForwarders)[static_cast<size_t>(classID)];
}
} // namespace

void GameObject::RegisterMessageHandler(ClassIDType classID, const MessageIdentifier& message,
                                        void (*callback)(void* receiver, int messageID, MessageData& data),
                                        int parameterType)
{
    GrowRegistrationArea(classID).RegisterMessageCallback(message.messageID, callback, parameterType);
}

void GameObject::RegisterAllMessagesHandler(ClassIDType classID,
                                            void (*callback)(void* receiver, int messageID, MessageData& data),
                                            bool (*canHandle)(void* receiver, int messageID, MessageData& data))
{
    GrowRegistrationArea(classID).RegisterAllMessagesCallback(callback, canHandle);
}

// Ends the registration phase: every class receives the callbacks of its base classes, then the
// handler is built from the finished table. Callbacks registered afterwards are not part of it
// unless this runs again.
void GameObject::InitializeMessageHandlers()
{
    if (s_MessageHandler == nullptr)
        InitializeMessageIdentifiers();
    if (s_RegisteredMessageForwarders == nullptr)
        s_RegisteredMessageForwarders = new MessageForwarders();
    MessageForwarders& forwarders = *s_RegisteredMessageForwarders;

    ClassIDType highest = 0;
    dynamic_array<ClassIDType> all(kMemTempAlloc);
    Object::FindAllDerivedClasses(kClassObject, all, false);
    for (ClassIDType classID : all)
        highest = std::max(highest, classID);
    if (forwarders.size() < static_cast<size_t>(highest) + 1)
        forwarders.resize(static_cast<size_t>(highest) + 1);

    for (ClassIDType classID : all)
    {
        // Goes from the nearest base class outwards and stops at the first ID that is 0 or below.
        for (ClassIDType base = Object::GetSuperClassID(classID); base > 0; base = Object::GetSuperClassID(base))
            forwarders[static_cast<size_t>(classID)].AddBaseMessages(forwarders[static_cast<size_t>(base)]);
    }
    s_MessageHandler->Initialize(forwarders);
    // The registrations have been handed over; the emptied table grows again if another callback
    // is registered.
    forwarders.clear();
}

// Delivers to this one object only, without going through a GameObject's component list. A class
// with no callback for the message is skipped silently.
void SendMessageDirect(Object& target, const MessageIdentifier& message, MessageData& data)
{
    if (s_MessageHandler == nullptr || message.messageID < 0)
        return;
    const ClassIDType classID = target.GetClassID();
    if (s_MessageHandler->HasMessageCallback(classID, message.messageID))
        s_MessageHandler->HandleMessage(&target, classID, message.messageID, data);
}
} // namespace Orvane

void RegisterClass_GameObject()
{
    // The manager and message statics are created and freed through these two callbacks. Component
    // has no static state of its own and passes null for both.
    RegisterInitializeClassCallback(Orvane::GameObject::kClassID, &Orvane::GameObject::RegisterClass,
                                    &Orvane::GameObject::InitializeClass, nullptr, &Orvane::GameObject::CleanupClass);
}

void RegisterClass_Component()
{
    RegisterInitializeClassCallback(Orvane::Component::kClassID, &Orvane::Component::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

// ---- Script bindings ----

ScriptingObjectPtr MonoCreateGameObject(const char* name)
{
    // Only a null name gets the default; an empty string is used as given.
    Orvane::GameObject& go = CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
    return Scripting::ScriptingWrapperFor(&go);
}

ScriptingObjectPtr MonoAddComponent(Orvane::GameObject& gameObject, const char* className)
{
    std::string error;
    Orvane::Component* component = AddComponent(gameObject, className, &error);
    if (component == nullptr)
    {
        DebugStringToFile(error.c_str(), 0, "", __LINE__, kLogModeLog, gameObject.GetInstanceID());
        return nullptr;
    }
    return Scripting::ScriptingWrapperFor(component);
}

ScriptingObjectPtr MonoAddComponentWithType(Orvane::GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(systemType);
    if (klass == nullptr)
    {
        DebugStringToFile("AddComponent asking for invalid type", 0, "", __LINE__, kLogModeScriptWarning);
        return nullptr;
    }
    // A script class is added as a script behaviour; an engine type by the class ID of its name.
    ClassIDType classID = kClassMonoBehaviour;
    ScriptingClassPtr scriptClass = klass;
    ScriptingClassPtr monoBehaviour = GetCoreScriptingClasses().monoBehaviour;
    // Only a real subclass of MonoBehaviour counts as a script class. MonoBehaviour itself, or any
    // type while that class is not available, is looked up by name as an engine type, and an
    // unknown name ends with a warning and null.
    if (monoBehaviour == nullptr || !scripting_class_is_subclass_of(klass, monoBehaviour) || klass == monoBehaviour)
    {
        scriptClass = nullptr;
        const char* name = scripting_class_get_name(klass);
        classID = Object::StringToClassID(name);
        if (classID == -1)
        {
            DebugStringToFile(Format("AddComponent asking for \"%s\" which is not a Orvane engine type.", name).c_str(),
                              0, "", __LINE__, kLogModeScriptWarning);
            return nullptr;
        }
    }
    // Taken before the component is added, because code run by that call may destroy the
    // GameObject. The error is then logged against the ID if it still names a live object, and
    // against 0 if not.
    const int instanceID = gameObject.GetInstanceID();
    std::string error;
    Orvane::Component* component = AddComponent(gameObject, classID, scriptClass, &error);
    if (component == nullptr)
    {
        DebugStringToFile(error.c_str(), 0, "", __LINE__, kLogModeLog,
                          Object::IDToPointer(instanceID) != nullptr ? instanceID : 0);
        return nullptr;
    }
    return Scripting::ScriptingWrapperFor(component);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

namespace Orvane
{
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Skipped when cloning, so that a clone is not left pointing at the original's GameObject.
    // GameObject::Transfer leaves out its component list for the same reason.
    if ((transfer.GetFlags() & kIsCloningObject) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", 0x10041);
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if ((transfer.GetFlags() & kIsCloningObject) == 0)
        transfer.Transfer(m_Component, "m_Component", 0x10041);
    transfer.Transfer(m_Layer, "m_Layer");
    transfer.Transfer(m_Name, "m_Name");
    // The name has a variable length, so the position is aligned again before the fixed-size
    // fields that follow.
    transfer.Align();
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // The version test is compiled only for the reader that handles data of older layouts; the
    // other transfer types carry no such branch.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Data of version 3 and older kept prefab templates active.
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Component)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(GameObject)
} // namespace Orvane
