/*
 * Carries out script requests on whole engine objects: sending messages, destroying and unloading,
 * creating scriptable objects and searching by type. Many of these steps run managed handlers that
 * can destroy the very objects being worked on. The code therefore notes an instance ID before
 * such a step and looks the object up again afterwards, instead of trusting the old pointer. The
 * upward and broadcast sends are built on the single-object send, and the three ways to create a
 * scriptable object share one native factory and differ in how the managed class is bound.
 */
#include "Runtime/Scripting/ScriptingObjectServices.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr ClassIDType kAssetBundleClassIDForUnload = 142;
// The scratch list of a search stays on the stack below this many bytes.
constexpr size_t kFindObjectsStackBytes = 2000;

// Null for a root object and for one without a transform, which is what ends the upward message
// walk.
Orvane::GameObject* ParentGameObject(Orvane::GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponentTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

// The new behaviour has no script or class yet. Each caller binds one with SetScript or SetClass
// before it applies defaults or asks for the instance.
MonoBehaviour* NewScriptableObjectNative()
{
    return static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
}

// The tests run from the loosest mode to the strictest: FindAll accepts everything,
// FindIncludingAssets drops objects with the tested hide flag, and what remains is
// FindActiveSceneObjects, which also drops persistent objects and inactive game objects.
bool PassesFindFilter(Object& object, Scripting::FindMode mode)
{
    if (mode == Scripting::FindAll)
        return true;
    if ((object.GetHideFlags() & 4) != 0)
        return false;
    if (mode == Scripting::FindIncludingAssets)
        return true;
    if (object.IsPersistent())
        return false;
    if (auto* go = dynamic_object_cast<Orvane::GameObject>(&object))
        return go->IsActive();
    if (auto* component = dynamic_object_cast<Orvane::Component>(&object))
    {
        // A scriptable object is a component by class but has no game object. It must be accepted
        // here, because the test below rejects a component whose game object is null.
        if (auto* behaviour = dynamic_object_cast<MonoBehaviour>(&object);
            behaviour != nullptr && behaviour->IsScriptableObject())
            return true;
        Orvane::GameObject* go = component->GetGameObjectPtr();
        return go != nullptr && go->IsActive();
    }
    // Reached by objects that are neither game objects nor components. They have no active state
    // to test, so being non-persistent is enough.
    return true;
}
} // namespace

namespace Scripting
{
// ---- Messages ----

bool SendScriptingMessage(Orvane::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive() || gameObject.GetComponentCount() == 0)
        return false;
    // Read before any handler runs: once a handler has destroyed the game object, the reference
    // can no longer be used, while the ID can still be looked up.
    const int instanceID = gameObject.GetInstanceID();
    bool received = false;
    // Handlers may add or remove components: the length is read again at every step.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        // The exact class ID is compared, and this check is what makes the static_cast below
        // valid.
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassMonoBehaviour)
            continue;
        auto* behaviour = static_cast<MonoBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        // A behaviour without a managed instance has nothing to invoke the method on, so it is
        // passed over and does not count as a receiver.
        if (behaviour->GetInstance() == nullptr)
            continue;
        ScriptingMethodMono method = behaviour->FindMethod(methodName);
        if (method.IsNull())
            continue;
        behaviour->InvokeMethodOrCoroutineChecked(method, argument);
        received = true;
        // This must come before the loop condition, which reads the component count from the game
        // object again. The result is true because the handler that destroyed the object did
        // receive the message.
        if (Object::IDToPointer(instanceID) == nullptr)
            return true;
    }
    return received;
}

bool SendScriptingMessageUpwards(Orvane::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    bool received = false;
    for (Orvane::GameObject* current = &gameObject; current != nullptr;)
    {
        // The parent is looked up after the handlers have run, so a handler that re-parents the
        // object changes the rest of the walk. If the object was destroyed, the lookup gives null
        // and the ancestors are not visited.
        const int instanceID = current->GetInstanceID();
        // The compound assignment evaluates the send whatever the value so far. A short-circuiting
        // || would stop sending after the first object that received the message.
        received |= SendScriptingMessage(*current, methodName, argument);
        current = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(instanceID));
        if (current != nullptr)
            current = ParentGameObject(*current);
    }
    return received;
}

// Works depth first: the object itself, then each child with its whole subtree before the next
// child. Every level makes its own list of children.
bool BroadcastScriptingMessage(Orvane::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    const int instanceID = gameObject.GetInstanceID();
    bool received = SendScriptingMessage(gameObject, methodName, argument);
    // The object's own handlers have just run, so it is looked up again before its transform is
    // read. The child list is built after that and includes children those handlers added.
    auto* self = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(instanceID));
    Transform* transform = self != nullptr ? self->QueryComponentTransform() : nullptr;
    if (transform == nullptr)
        return received;
    // Handlers may destroy or re-parent children: the walk goes over a copy of this level.
    dynamic_array<int> children(kMemTempAlloc);
    children.reserve(static_cast<size_t>(transform->GetChildrenCount()));
    // IDs are stored, not pointers, because a handler in one child's subtree may destroy a sibling
    // that is still waiting in the list.
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Orvane::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
            children.push_back(child->GetInstanceID());
    // A child destroyed in the meantime resolves to null and is skipped. One that was moved to
    // another parent still gets the message, and one added to this level during the loop does not.
    for (int childID : children)
        if (auto* child = dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(childID)))
            received |= BroadcastScriptingMessage(*child, methodName, argument);
    return received;
}

bool SendScriptingMessage(Orvane::GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr argument,
                          int)
{
    // Without the options argument this picks the const char* overload, so the call does not
    // recurse into itself.
    return SendScriptingMessage(gameObject, methodName.c_str(), argument);
}

bool SendScriptingMessageUpwards(Orvane::GameObject& gameObject, const std::string& methodName,
                                 ScriptingObjectPtr argument, int)
{
    return SendScriptingMessageUpwards(gameObject, methodName.c_str(), argument);
}

bool BroadcastScriptingMessage(Orvane::GameObject& gameObject, const std::string& methodName,
                               ScriptingObjectPtr argument, int)
{
    return BroadcastScriptingMessage(gameObject, methodName.c_str(), argument);
}

// ---- Destruction and unloading ----

void DisableBehaviours(Orvane::GameObject* gameObject)
{
    if (gameObject == nullptr)
        return;
    const int instanceID = gameObject->GetInstanceID();
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // Covers every class derived from Behaviour, not just scripts. The check also guards the
        // static_cast below.
        if (!Object::IsDerivedFromClassID(gameObject->GetComponentClassIDAtIndex(i), kClassBehaviour))
            continue;
        static_cast<Behaviour*>(gameObject->GetComponentPtrAtIndex(i))->SetEnabled(false);
        // OnDisable may have destroyed the game object.
        if (Object::IDToPointer(instanceID) == nullptr)
            return;
    }
}

void DestroyObjectFromScripting(PPtr<Object> object, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                    "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* target = object;
    if (target == nullptr)
        return;
    // Taken while the target is known to exist, for the lookup that follows the disabling.
    const int instanceID = target->GetInstanceID();
    // With a delay of 0 the behaviours are disabled during this call. With a delay of 2.5 the
    // block is skipped and they stay enabled when the destruction is queued.
    if (delay <= 0.0f)
    {
        if (auto* behaviour = dynamic_object_cast<Behaviour>(target))
            behaviour->SetEnabled(false);
        else if (auto* go = dynamic_object_cast<Orvane::GameObject>(target))
        {
            // The children are collected before anything is disabled, since an OnDisable on the
            // parent may destroy it and its transform with it. Only direct children are listed, so
            // behaviours further down are not disabled here.
            dynamic_array<int> children(kMemTempAlloc);
            if (Transform* transform = go->QueryComponentTransform())
                for (int i = 0; i < transform->GetChildrenCount(); ++i)
                    if (Orvane::GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        children.push_back(child->GetInstanceID());
            DisableBehaviours(go);
            // A child that is already gone gives a null pointer, which DisableBehaviours accepts.
            for (int childID : children)
                DisableBehaviours(dynamic_object_cast<Orvane::GameObject>(Object::IDToPointer(childID)));
        }
        // A script's OnDisable may have destroyed the object already.
        target = Object::IDToPointer(instanceID);
        if (target == nullptr)
            return;
    }
    DestroyObjectDelayed(target, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object, bool)
{
    DestroyObjectHighLevel(object, false);
}

void UnloadAssetFromScripting(Object* object)
{
    if (object == nullptr)
        return;
    // Only persistent objects pass. An object that lives just in the scene or in memory is refused
    // with an error and left as it is.
    if (!object->IsPersistent())
    {
        ErrorStringObject("UnloadAsset can only be used on assets;", object->GetInstanceID());
        return;
    }
    auto* behaviour = dynamic_object_cast<MonoBehaviour>(object);
    // Scriptable objects are MonoBehaviours and therefore components by class. Without this
    // exemption the component test below would refuse scriptable-object assets too.
    const bool scriptableObject = behaviour != nullptr && behaviour->IsScriptableObject();
    if (object->IsDerivedFrom(kClassGameObject) || object->IsDerivedFrom(kAssetBundleClassIDForUnload) ||
        (object->IsDerivedFrom(kClassComponent) && !scriptableObject))
    {
        ErrorStringObject("UnloadAsset may only be used on individual assets and can not be used on GameObject's / "
                          "Components or AssetBundles",
                          object->GetInstanceID());
        return;
    }
    UnloadObject(object);
}

// ---- Scriptable objects ----

ScriptingObjectPtr CreateScriptableObject(const std::string& className)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A missing scripting manager is treated like an unknown name, so both end in the same error
    // message.
    MonoScript* script = manager != nullptr ? manager->GetMonoScriptManager().FindRuntimeScript(className) : nullptr;
    if (script == nullptr)
    {
        ErrorString(
            Format("Instance of %s couldn't be created because there is no script with that name.", className.c_str())
                .c_str());
        return nullptr;
    }
    // The script kind is checked before the class, so a script of the wrong kind gets the message
    // about its base class even when it has no class either.
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        ErrorString(Format("Instance of %s couldn't be created. The the script class needs to derive from "
                           "ScriptableObject.",
                           className.c_str())
                        .c_str());
        return nullptr;
    }
    if (script->GetClass() == nullptr)
    {
        ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                           className.c_str())
                        .c_str());
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptableObjectNative();
    if (behaviour == nullptr)
        return nullptr;
    // The script is bound first so that the defaults are applied to a behaviour that already knows
    // its script.
    behaviour->SetScript(PPtr<MonoScript>(script));
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour, true);
    return behaviour->GetInstance();
}

ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr type, bool applyDefaultReferences)
{
    // A null or non-type argument returns null here without a log entry, unlike the failures of
    // the creation by name.
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptableObjectNative();
    if (behaviour == nullptr)
        return nullptr;
    behaviour->SetClass(klass);
    // When the flag is false the instance is returned without the reset and without default
    // references.
    if (applyDefaultReferences)
        MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour, true);
    return behaviour->GetInstance();
}

void CreateEngineScriptableObject(ScriptingObjectPtr object)
{
    // A nonzero ID means the wrapper already belongs to a native object. Going on would bind a
    // second native object to the same managed instance.
    if (object == nullptr || GetInstanceIDFromScriptingWrapper(object) != 0)
        return;
    ScriptingClassPtr klass = scripting_object_get_class(object);
    const std::string nameSpace =
        scripting_class_get_namespace(klass) != nullptr ? scripting_class_get_namespace(klass) : "";
    const char* name = scripting_class_get_name(klass) != nullptr ? scripting_class_get_name(klass) : "";
    // For class Config in namespace Game the text starts with "Game.Config must be instantiated"
    // and ends with "instead of new Config." With an empty namespace the dot is left out too.
    WarningString(
        Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
               nameSpace.c_str(), nameSpace.empty() ? "" : ".", name, name)
            .c_str());
    MonoBehaviour* behaviour = NewScriptableObjectNative();
    if (behaviour == nullptr)
        return;
    // Passing the existing object binds the new behaviour to the instance the script already
    // holds, whereas the other creation paths pass no object.
    behaviour->SetClass(klass, object);
    MonoBehaviour::ResetAndApplyDefaultReferencesOnNewMonoBehaviour(*behaviour, true);
}

// ---- Search ----

ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type, FindMode mode)
{
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // Maps the managed class to a native class ID for the search. Different script classes can
    // share one native class, so the native result may be wider than the requested type and is
    // narrowed again below.
    const int classID = GetClassIDFromScriptingClass(klass);
    if (classID < 0 || Object::ClassIDToRTTI(classID) == nullptr)
    {
        const char* name = scripting_class_get_name(klass);
        ErrorString(
            (std::string("FindAllObjectsOfType: The type has to be derived from OrvaneEngine.Object. Type is ") +
             (name != nullptr ? name : "") + ".")
                .c_str());
        return nullptr;
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(classID, objects, true);
    // Finding nothing gives an empty array, which a caller can tell from the null returned for an
    // invalid type.
    if (objects.empty())
        return CreateScriptingArrayFromScriptingObjects(nullptr, 0, klass);

    // With 8-byte pointers this has 2000 / 8 - 1 = 249 slots. 249 objects take 1992 bytes and stay
    // on the stack; 250 take 2000 bytes, meet the test below and go to the heap.
    ScriptingObjectPtr onStack[kFindObjectsStackBytes / sizeof(ScriptingObjectPtr) - 1];
    dynamic_array<ScriptingObjectPtr> onHeap(kMemTempAlloc);
    ScriptingObjectPtr* kept = onStack;
    if (objects.size() * sizeof(ScriptingObjectPtr) >= kFindObjectsStackBytes)
    {
        // The slots may stay uninitialized because only the first count entries, written by the
        // loop, are read afterwards.
        onHeap.resize_uninitialized(objects.size());
        kept = onHeap.data();
    }
    int count = 0;
    for (Object* object : objects)
    {
        // Filtering comes before the wrapper lookup, which creates wrappers on demand, so rejected
        // objects do not get one just for this search.
        if (!PassesFindFilter(*object, mode))
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        // Drops objects without a managed class and those whose managed class does not fit the
        // requested type, even though their native class did.
        if (wrapper == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), klass))
            continue;
        // At most one entry is written per object found, so the list sized by the number of
        // objects cannot overflow.
        kept[count++] = wrapper;
    }
    return CreateScriptingArrayFromScriptingObjects(kept, count, klass);
}
} // namespace Scripting
