/*
 * Links native engine objects to the managed wrappers that scripts hold. ScriptingWrapperFor
 * returns an object's cached wrapper or makes one by class ID, and ConnectScriptingWrapperToObject
 * then writes pointer, instance ID and cache under the object-creation lock. Tracked references
 * keep a GC handle in the native struct in place of that cache, and their release clears both
 * sides. GetClassIDFromScriptingClass goes the other way, from a managed class up through its
 * parents to an engine class ID.
 */
#include "Runtime/Scripting/ScriptingWrapper.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstring>
#include <vector>

namespace
{
constexpr const char* kWrapperEngineAssembly = "OrvaneEngine.dll";

bool IsEngineScriptableObjectClass(ScriptingClassPtr klass)
{
    const char* name = scripting_class_get_name(klass);
    const char* nameSpace = scripting_class_get_namespace(klass);
    return name != nullptr && nameSpace != nullptr && std::strcmp(name, "ScriptableObject") == 0 &&
           std::strcmp(nameSpace, "OrvaneEngine") == 0;
}

// The first instance field of the class chain, from the root class down.
ScriptingFieldPtr FirstInstanceFieldOf(ScriptingClassPtr klass)
{
    // The chain is gathered from klass upwards and then walked backwards: for C derived from B
    // derived from A, a field of C is found only when A and B have no instance field.
    std::vector<ScriptingClassPtr> chain;
    for (ScriptingClassPtr current = klass; current != nullptr && chain.size() < 256;
         current = scripting_class_get_parent(current))
        chain.push_back(current);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        std::vector<ScriptingFieldPtr> fields;
        scripting_class_get_fields(*it, fields);
        // Static fields are passed over because callers add the offset to an object's address, and
        // a static field has no place inside the object.
        for (ScriptingFieldPtr field : fields)
            if ((scripting_field_get_flags(field) & FIELD_ATTRIBUTE_STATIC) == 0)
                return field;
    }
    return nullptr;
}
} // namespace

ScriptingObjectPtr MonoInstantiateScriptingWrapperForClassID(int classID)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || classID < 0 || classID >= manager->GetClassIDTableSize())
        return nullptr;
    return manager->CreateInstance(manager->ClassIDToScriptingClass(classID));
}

namespace Scripting
{
ScriptingObjectPtr ScriptingWrapperFor(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    // A script component's managed object is its script instance, which it makes itself.
    if (object->GetClassID() == kClassMonoBehaviour)
        return nullptr;
    ScriptingObjectPtr wrapper = MonoInstantiateScriptingWrapperForClassID(object->GetClassID());
    if (wrapper == nullptr)
        return nullptr;
    // Another thread may have connected a wrapper since the cache was read above, so the result
    // can differ from the wrapper made here.
    return ConnectScriptingWrapperToObject(wrapper, object);
}

ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object)
{
    LockObjectCreation();
    // The cache is tested again because the caller's test ran without this lock. When a wrapper is
    // found, the new one stays without pointer and ID, so callers must go on with the returned
    // wrapper.
    if (ScriptingObjectPtr existing = object->GetCachedScriptingObject())
    {
        UnlockObjectCreation();
        return existing;
    }
    // Pointer and ID are written before the wrapper enters the cache, since ScriptingWrapperFor
    // reads the cache without taking this lock and could otherwise hand out a wrapper that has
    // neither.
    SetCachedPtrOnScriptingWrapper(wrapper, object);
    SetInstanceIDOnScriptingWrapper(wrapper, object->GetInstanceID());
    object->SetCachedScriptingObject(wrapper);
    UnlockObjectCreation();
    return wrapper;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return ScriptingWrapperFor(InstanceIDToObject(instanceID));
}

ScriptingObjectPtr TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, ScriptingClassPtr klass)
{
    if (reference == nullptr)
        return nullptr;
    if (reference->m_MonoObjectReference != 0)
    {
        if (ScriptingObjectPtr target = scripting_gchandle_get_target(reference->m_MonoObjectReference))
            return target;
        // A handle without a target is freed before the field is reused, or it would leak. The 0
        // also lets a later call start afresh if the allocation below fails.
        scripting_gchandle_free(reference->m_MonoObjectReference);
        reference->m_MonoObjectReference = 0;
    }
    ScriptingObjectPtr object = scripting_object_new(klass);
    if (object == nullptr)
        return nullptr;
    // The handle keeps the wrapper alive until ReleaseTrackedReferenceWrapper frees it, so
    // repeated calls return the same object.
    reference->m_MonoObjectReference = scripting_gchandle_new(object);
    // The native address goes into the first instance field, found by position and not by name. A
    // field declared ahead of it, in klass or a parent, would receive the address instead.
    if (ScriptingFieldPtr field = FirstInstanceFieldOf(klass))
    {
        void* address = reference;
        std::memcpy(reinterpret_cast<char*>(object) + scripting_field_get_offset(field), &address, sizeof(address));
    }
    return object;
}

void ReleaseTrackedReferenceWrapper(TrackedReferenceBase& reference)
{
    if (reference.m_MonoObjectReference == 0)
        return;
    // The wrapper is reached through the handle, so its pointer field must be cleared before the
    // handle is freed. Scripts may still hold the wrapper afterwards.
    if (ScriptingObjectPtr target = scripting_gchandle_get_target(reference.m_MonoObjectReference))
    {
        if (ScriptingFieldPtr field = FirstInstanceFieldOf(scripting_object_get_class(target)))
        {
            void* none = nullptr;
            std::memcpy(reinterpret_cast<char*>(target) + scripting_field_get_offset(field), &none, sizeof(none));
        }
    }
    scripting_gchandle_free(reference.m_MonoObjectReference);
    // With the handle at 0 a second release does nothing.
    reference.m_MonoObjectReference = 0;
}

ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, static_cast<int>(sizeof(void*)), count);
    if (array == nullptr)
        return nullptr;
    // Elements go through the setter because it stores a counted reference, which a raw copy of
    // the pointers would not.
    for (int i = 0; i < count; ++i)
        SetScriptingArrayObjectElementImpl(array, i, objects[i]);
    return array;
}

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr root = scripting_class_from_fullname(kWrapperEngineAssembly, "OrvaneEngine", "Object");
    ScriptingClassPtr monoBehaviour =
        scripting_class_from_fullname(kWrapperEngineAssembly, "OrvaneEngine", "MonoBehaviour");
    ScriptingClassPtr scriptableObject =
        scripting_class_from_fullname(kWrapperEngineAssembly, "OrvaneEngine", "ScriptableObject");
    int depth = 0;
    // Climbs until a class name is known to the engine: a script class Enemy derived from
    // MonoBehaviour, with no engine class called Enemy, is resolved one step up by the name
    // MonoBehaviour.
    for (ScriptingClassPtr current = klass; current != nullptr && depth < 256;
         current = scripting_class_get_parent(current), ++depth)
    {
        // Classes outside the engine's Object hierarchy end here, and so does a climb that has
        // passed Object itself.
        if (!scripting_class_is_subclass_of(current, root))
            return -1;
        // The managed ScriptableObject is looked up as MonoBehaviour, so classes derived from
        // either one resolve to the same engine class.
        const char* name = IsEngineScriptableObjectClass(current) ? "MonoBehaviour" : scripting_class_get_name(current);
        ClassIDType classID = Object::StringToClassID(name);
        if (classID >= 0)
        {
            // A script class named like an engine class that is no behaviour (or the
            // reverse) does not stand for it.
            const bool managedIsScript = scripting_class_is_subclass_of(current, monoBehaviour) ||
                                         scripting_class_is_subclass_of(current, scriptableObject);
            // For example, a MonoBehaviour script named Camera matches the engine's Camera by
            // name, but only the managed side is a script. The match is dropped and the climb goes
            // on to its parent.
            const bool engineIsScript = Object::IsDerivedFromClassID(classID, kClassMonoBehaviour);
            if (managedIsScript != engineIsScript)
                classID = -1;
        }
        if (classID >= 0 && classID < Object::ms_MaxClassID)
            return classID;
    }
    return -1;
}
} // namespace Scripting
