// Immediate destruction of components, game objects and hierarchies (declared in
// GameObjectUtility.h). Every object of a hierarchy is told first and deleted later, in one
// batch, children before parents and components before their game object.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
constexpr ClassIDType kClassAssetBundleForDestroy = 142;
constexpr const char* kDestroyedTwice =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
constexpr const char* kGameObjectBusy = "Cannot destroy GameObject while it is being activated or deactivated.";

void LogDestroyError(const std::string& text, const Object* context)
{
    // Errors carry the context as an instance ID; 0 stands for no context object.
    ErrorStringObject(text.c_str(), context != nullptr ? context->GetInstanceID() : 0);
}

// The pointer is only compared, never followed, so it may already dangle. The caller must have
// read the ID while the component was known to be alive. An ID that now gives null or another
// object means the component is gone.
bool ComponentStillAlive(int instanceID, const Orvane::Component* component)
{
    return Object::IDToPointer(instanceID) == component;
}

// Returns false when a script hearing of the detachment destroyed the game object (its
// parent's destruction takes it along).
bool DetachTransformFromParent(Orvane::GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponentTransform();
    // With no transform there is nothing to detach, which counts as success, so the caller's
    // destruction goes on.
    if (transform == nullptr)
        return true;
    // Read before the removal, because the transform may no longer exist afterwards to be asked
    // for its ID.
    const int transformID = transform->GetInstanceID();
    transform->RemoveFromParent(true);
    if (Object::IDToPointer(transformID) != transform)
        return false;
    transform->GetParentPtrInternal() = nullptr;
    return true;
}

// The roots of the hierarchy destructions under way (by instance ID). A script told of one
// destruction may destroy an ancestor of its root; that inner destruction must leave the outer
// root's subtree to the outer one, which still walks it, and only detach it.
std::vector<int>& HierarchyRootsBeingDestroyed()
{
    // One list shared by all nested destructions. HierarchyDestructionScope adds to it and takes
    // from it, while the two passes read it. It has no lock.
    static std::vector<int> s_Roots;
    return s_Roots;
}

bool IsHierarchyRootBeingDestroyed(const Orvane::GameObject& gameObject)
{
    const std::vector<int>& roots = HierarchyRootsBeingDestroyed();
    return std::find(roots.begin(), roots.end(), gameObject.GetInstanceID()) != roots.end();
}

// Keeps a root on the list for exactly as long as its destruction runs, early returns included.
class HierarchyDestructionScope
{
public:
    // The ID is copied because the batch is committed before the scope ends; by then the root
    // itself may be deleted and must not be read.
    explicit HierarchyDestructionScope(const Orvane::GameObject& root) : m_RootID(root.GetInstanceID())
    {
        HierarchyRootsBeingDestroyed().push_back(m_RootID);
    }
    ~HierarchyDestructionScope()
    {
        std::vector<int>& roots = HierarchyRootsBeingDestroyed();
        // Searched from the back, so if the same ID was entered twice, the inner scope removes its
        // own later entry. With {7, 9, 7} the match is index 2; the base of a reverse iterator
        // lies one past its element, so the iterator is advanced once before base() to make erase
        // hit index 2.
        auto it = std::find(roots.rbegin(), roots.rend(), m_RootID);
        if (it != roots.rend())
            roots.erase(std::next(it).base());
    }
    // A copy would remove the same ID a second time when it goes out of scope.
    HierarchyDestructionScope(const HierarchyDestructionScope&) = delete;
    HierarchyDestructionScope& operator=(const HierarchyDestructionScope&) = delete;

private:
    int m_RootID;
};

// The child walks go on at the same index when the child just visited left the list (detached
// because it was activating, or destroyed or moved by a script told of the destruction), so that
// the sibling moved into its slot is neither skipped nor deleted without being told.
int NextChildIndex(Transform& parent, int index, const Transform* visited)
{
    // With children A, B, C and A just visited at 0: if A is still there, the result is 1; if A
    // has left, slot 0 holds B, so the result stays 0 and B comes next. The visited pointer serves
    // only for comparison. When the last child has left, the returned index equals the count and
    // ends the caller's loop.
    if (index < parent.GetChildrenCount() && &parent.GetChild(index) == visited)
        return index + 1;
    return index;
}

// A missing transform, parent or parent game object counts as not activating. The check matters
// because destroying the child takes it out of the list that the parent's activation is walking.
bool ParentIsActivating(Orvane::GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponentTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsActivating();
}

// All refusals come first and leave the component untouched; only then is it deactivated, told,
// taken off its game object and deleted. forceDestroy skips the CanReplaceComponent check and
// nothing else.
void DestroyComponentHighLevel(Orvane::Component& component, bool forceDestroy)
{
    if (component.GetClassID() == kClassMonoBehaviour && static_cast<MonoBehaviour&>(component).IsBeingDestroyed())
    {
        LogDestroyError(kDestroyedTwice, nullptr);
        return;
    }
    Orvane::GameObject* gameObject = component.GetGameObjectPtr();
    // A component without a game object has no component list to leave and nothing that could
    // depend on it, so it is only told and deleted.
    if (gameObject == nullptr)
    {
        component.WillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        LogDestroyError("Destroying components immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.",
                        &component);
        return;
    }
    // The game object's own destruction puts its remaining components into the batch, so deleting
    // one here would delete it twice.
    if (gameObject->IsDestroying())
    {
        LogDestroyError(kDestroyedTwice, nullptr);
        return;
    }
    if (gameObject->IsActivating())
    {
        LogDestroyError("Cannot destroy Component while GameObject is being activated or deactivated.", gameObject);
        return;
    }
    if (!forceDestroy)
    {
        // The -1 asks about plain removal with no replacement class, so a requirement can be met
        // only by components that stay.
        std::string error;
        if (!CanReplaceComponent(component, -1, &error))
        {
            LogDestroyError(error, &component);
            return;
        }
    }
    // Tested outside the forceDestroy block, so force does not lift this refusal.
    if (component.GetClassID() == kClassRectTransform)
    {
        LogDestroyError(Format("Can't destroy RectTransform component of '%s'. If you want to destroy the game object, "
                               "please call 'Destroy' on the game object instead. Destroying the RectTransform "
                               "component is not allowed.",
                               gameObject->GetName()),
                        &component);
        return;
    }

    // The component's own scripts may destroy it during either notification.
    const int instanceID = component.GetInstanceID();
    if (gameObject->IsActive())
    {
        // Scripts run inside this call. If one of them destroys this component, the nested call
        // has already done the whole removal, and touching the component again would use freed
        // memory; hence the ID check after it and after the next notification.
        component.Deactivate(Orvane::kComponentRemovedDeactivate);
        if (!ComponentStillAlive(instanceID, &component))
            return;
    }
    component.WillDestroyComponent();
    if (!ComponentStillAlive(instanceID, &component))
        return;
    // Looked up only now, because scripts told above may have added or removed other components
    // and shifted the indices. The entry leaves the list before the deletion, so the game object
    // does not keep a dangling pointer.
    const int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        ErrorString("Component Removing internal failure");
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

// The guarded entry for a single request. DestroyGameObjectHierarchy repeats none of these
// refusals, so code that calls it directly must make sure of them itself.
void DestroyGameObjectHighLevel(Orvane::GameObject& gameObject)
{
    if (GetDisableImmediateDestruction())
    {
        LogDestroyError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
                        "event callbacks or OnValidate. You must use Destroy instead.",
                        &gameObject);
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogDestroyError(kDestroyedTwice, nullptr);
        return;
    }
    if (gameObject.IsActivating() || ParentIsActivating(gameObject))
    {
        LogDestroyError(kGameObjectBusy, &gameObject);
        return;
    }
    DestroyGameObjectHierarchy(gameObject);
}

// The component's display name in the dependency message.
std::string ComponentDisplayName(const Orvane::Component& component)
{
    // Scripts share one native class name, so the script class is named instead: a script class
    // Door gives "Door (Script)". A script whose class is not available falls back to the native
    // name.
    if (component.GetClassID() == kClassMonoBehaviour)
    {
        if (ScriptingClassPtr klass = static_cast<const MonoBehaviour&>(component).GetClass())
            return std::string(scripting_class_get_name(klass)) + " (Script)";
    }
    return component.GetClassName();
}

// Null means "not a script" as well as "a script without a class"; callers may pass an empty
// component slot.
ScriptingClassPtr ScriptClassOfComponent(const Orvane::Component* component)
{
    if (component == nullptr || component->GetClassID() != kClassMonoBehaviour)
        return nullptr;
    return static_cast<const MonoBehaviour*>(component)->GetClass();
}

// A required script type stays satisfied without the component being removed.
bool RequirementSurvives(const Orvane::GameObject& gameObject, ScriptingClassPtr type, const Orvane::Component& removed,
                         const Orvane::Component* requiring, ClassIDType replacementClassID)
{
    // -1 means no replacement. Otherwise the new component counts as already present if its
    // scripting class is the required type or derives from it.
    if (replacementClassID != -1)
    {
        ScriptingClassPtr replacement = ScriptingClassForClassID(replacementClassID);
        if (replacement != nullptr && scripting_class_is_subclass_of(replacement, type))
            return true;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const Orvane::Component* other = gameObject.GetComponentPtrAtIndex(i);
        // The requiring component cannot satisfy its own requirement, nor can the one being
        // removed. If a script requires a Collider and the object has a box and a sphere collider,
        // removing the box finds the sphere here and the requirement survives.
        if (other != nullptr && other != &removed && other != requiring && IsComponentSubclassOfMonoClass(*other, type))
            return true;
    }
    return false;
}
} // namespace

// Chooses the path by kind: components and game objects go through their own checks, asset bundles
// are refused, and anything else is deleted at once. Null is ignored. forceDestroy has an effect
// for components only.
void DestroyObjectHighLevel(Object* object, bool forceDestroy)
{
    if (object == nullptr)
        return;
    if (auto* component = dynamic_object_cast<Orvane::Component>(object))
    {
        DestroyComponentHighLevel(*component, forceDestroy);
        return;
    }
    if (auto* gameObject = dynamic_object_cast<Orvane::GameObject>(object))
    {
        DestroyGameObjectHighLevel(*gameObject);
        return;
    }
    if (object->IsDerivedFrom(kClassAssetBundleForDestroy))
    {
        LogDestroyError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
                        "AssetBundle.",
                        object);
        return;
    }
    DestroySingleObject(object);
}

// Answers whether the component may leave its game object, with -1 for plain removal or the class
// that takes its place. The error pointer is optional; it receives the reason for a Transform or a
// dependency, and an empty text on success. A component that is not on a game object's list gives
// false with the error unchanged.
bool CanReplaceComponent(Orvane::Component& component, ClassIDType replacementClassID, std::string* error)
{
    Orvane::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassID() == kClassTransform)
    {
        if (error != nullptr)
            *error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                            "call 'Destroy' on the game object instead. Destroying the transform component is not "
                            "allowed.",
                            gameObject->GetName());
        return false;
    }

    const ClassIDType removedClass = component.GetClassID();
    ScriptingClassPtr removedScript = ScriptClassOfComponent(&component);
    std::string dependents;
    bool noDependent = true;
    // The loop also meets the component itself, so a count of 1 means it is the last of its kind.
    int sameKind = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const Orvane::Component* entry = gameObject->GetComponentPtrAtIndex(i);
        const ClassIDType entryClass = gameObject->GetComponentClassIDAtIndex(i);
        // Native requirements are sets of class IDs, looked up by the exact class of the component
        // being removed.
        if (FindRequiredComponentsForComponent(entryClass).count(removedClass) != 0)
        {
            if (error != nullptr)
                dependents += (noDependent ? "" : ", ") + std::string(Object::ClassIDToString(entryClass));
            noDependent = false;
        }
        if (ScriptingClassPtr requiring = ScriptClassOfComponent(entry))
        {
            ScriptingArrayPtr types = scripting_cast_object_to_array(MonoBehaviour::RequiredComponentsOf(requiring));
            // A script without requirements may give no array, which counts as length 0.
            const intptr_t count = types != nullptr ? scripting_array_length_safe(types) : 0;
            for (intptr_t t = 0; t < count; ++t)
            {
                auto** slot = static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(types, t, sizeof(void*)));
                ScriptingClassPtr type = *slot != nullptr ? scripting_class_from_systemtypeinstance(*slot) : nullptr;
                // Only requirements that this component fulfils matter; empty slots in the array
                // are passed over.
                if (type == nullptr || !IsComponentSubclassOfMonoClass(component, type))
                    continue;
                if (RequirementSurvives(*gameObject, type, component, entry, replacementClassID))
                    continue;
                if (error != nullptr)
                    dependents +=
                        (noDependent ? "" : ", ") + std::string(scripting_class_get_name(requiring)) + " (Script)";
                noDependent = false;
            }
        }
        // Scripts are compared by script class, since two unrelated scripts share the same class
        // ID and would otherwise count as the same kind. Native components are compared by class
        // ID.
        const bool sameScript = removedScript != nullptr && ScriptClassOfComponent(entry) == removedScript;
        if (sameScript || (removedScript == nullptr && entryClass == removedClass))
            ++sameKind;
    }
    // A second component of the same kind keeps the dependents satisfied: with two, sameKind is 2
    // and one may go; with one left it is 1 and the removal is refused, naming the dependents.
    if (!noDependent && sameKind < 2)
    {
        if (error != nullptr)
            *error = Format("Can't remove %s because %s depends on it", ComponentDisplayName(component).c_str(),
                            dependents.c_str());
        return false;
    }
    if (error != nullptr)
        *error = "";
    return true;
}

// Runs the stages in a fixed order: deactivate the hierarchy, tell every reachable object, detach
// the root, collect the pointers, delete them. Scripts may run during the early stages, so
// collecting starts only once the telling is over.
void DestroyGameObjectHierarchy(Orvane::GameObject& gameObject)
{
    HierarchyDestructionScope scope(gameObject);
    gameObject.Deactivate(Orvane::kWillDestroyGameObjectDeactivate);
    unsigned long count = 0;
    PreDestroyRecursive(gameObject, &count);
    // The detachment comes first in the condition, so it happens even when nothing was counted. A
    // count of 0 means the first pass refused the root because it was activating.
    if (!DetachTransformFromParent(gameObject) || count == 0)
        return;
    BatchDelete batch;
    // The count only sets the reserved size. A root with 3 components and a child with 2 give (3 +
    // 1) + (2 + 1) = 7 slots; if more objects turn up, AddToBatchDeleteAndMakeUnpersistent opens
    // another batch.
    CreateBatchDelete(batch, static_cast<uint32_t>(count));
    DestroyGameObjectRecursive(gameObject, batch);
    CommitBatchDelete(batch);
}

// The telling pass, parents before children. It adds one for each object told and one for each of
// its components. An activating object is neither told nor counted, and its descendants are not
// visited.
void PreDestroyRecursive(Orvane::GameObject& gameObject, unsigned long* count)
{
    if (gameObject.IsActivating())
    {
        LogDestroyError(kGameObjectBusy, &gameObject);
        return;
    }
    gameObject.InvokeDestroyedCallback();
    // Comes before the count is taken, so that components which a script adds or removes here are
    // counted as they stand afterwards.
    gameObject.WillDestroyGameObject();
    *count += static_cast<unsigned long>(gameObject.GetComponentCount()) + 1;
    Transform* transform = gameObject.QueryComponentTransform();
    if (transform == nullptr)
        return;
    // The child count is read afresh on each turn because the recursion runs scripts that may
    // change this list.
    for (int i = 0; i < transform->GetChildrenCount();)
    {
        Transform* child = &transform->GetChild(i);
        // A child already told (met again after a script reordered the list) or the root of
        // another destruction under way is not told again.
        Orvane::GameObject* childObject = child->GetGameObjectPtr();
        if (childObject != nullptr && !childObject->IsDestroying() && !IsHierarchyRootBeingDestroyed(*childObject))
            PreDestroyRecursive(*childObject, count);
        i = NextChildIndex(*transform, i, child);
    }
}

// The collecting pass, which expects PreDestroyRecursive to have run on the hierarchy. Children
// are collected first, then the components, then the object itself, while lists and parent links
// stay in place for the walk to read.
void DestroyGameObjectRecursive(Orvane::GameObject& gameObject, BatchDelete& batch)
{
    // An object in the middle of an activation walk stays with its whole subtree: the first pass
    // did not tell its descendants, and the walk still holds them. Its parent is not activating
    // (the walk stops here), so detaching it never disturbs a walk over its siblings.
    if (gameObject.IsActivating())
    {
        DetachTransformFromParent(gameObject);
        LogDestroyError(kGameObjectBusy, &gameObject);
        return;
    }
    if (Transform* transform = gameObject.QueryComponentTransform())
    {
        for (int i = 0; i < transform->GetChildrenCount();)
        {
            Transform* child = &transform->GetChild(i);
            if (Orvane::GameObject* childObject = child->GetGameObjectPtr())
            {
                // The outer destruction still walks that subtree and will delete it; collecting it
                // here as well would delete it twice. Detaching keeps it from pointing to a parent
                // that is about to go.
                if (IsHierarchyRootBeingDestroyed(*childObject))
                    DetachTransformFromParent(*childObject);
                else
                    DestroyGameObjectRecursive(*childObject, batch);
            }
            // A detached child has left the list, so the same index now holds its next sibling.
            i = NextChildIndex(*transform, i, child);
        }
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (Orvane::Component* component = gameObject.GetComponentPtrAtIndex(i))
            AddToBatchDeleteAndMakeUnpersistent(*component, batch);
    }
    AddToBatchDeleteAndMakeUnpersistent(gameObject, batch);
}

void AddToBatchDeleteAndMakeUnpersistent(Object& object, BatchDelete& batch)
{
    // The persistent manager is told while the object still exists and its ID can be read; without
    // a manager this step is skipped.
    if (object.IsPersistent())
    {
        if (IPersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object.GetInstanceID(), 1);
    }
    // A full batch is committed at once and replaced through the same reference, so the caller's
    // final commit covers the rest. With 7 slots reserved, an eighth object deletes the first 7
    // and takes slot 0 of the new batch.
    if (batch.count == batch.reservedSize)
    {
        CommitBatchDelete(batch);
        CreateBatchDelete(batch, BatchDelete::kMaxBatchSize);
    }
    batch.objects[batch.count++] = &object;
}
