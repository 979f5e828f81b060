// The Object's static members that make, end and find engine objects: cloning, destruction,
// searches by type and the instance-ID check. Each goes through its internal call, as a script
// would.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

namespace
{
using OrvaneEngine::ObjectRefBase;

constexpr const char* kInstantiateNullMessage = "The object to instantiate is null.";

// A null reference refuses; a dead handle passes on to the internal call, which raises.
void CheckNullArgumentOfInstantiate(const ObjectRefBase& object)
{
    if (object.GetWrapper() == nullptr)
        Scripting::RaiseArgumentException("%s", kInstantiateNullMessage);
}

MonoObject* Object_Internal_CloneSingle(OrvaneEngine::Object* data)
{
    ::Object* clone = CloneObject(ObjectRefBase::NativeObjectOrRaise(data));
    return clone != nullptr ? Scripting::ScriptingWrapperFor(clone) : nullptr;
}

MonoObject* Object_INTERNAL_CALL_Internal_InstantiateSingle(OrvaneEngine::Object* data,
                                                            const OrvaneEngine::Vector3* position,
                                                            const OrvaneEngine::Quaternion* rotation)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(data);
    ::Object* clone = InstantiateObject(native, ToNative(*position), ToNative(*rotation));
    return clone != nullptr ? Scripting::ScriptingWrapperFor(clone) : nullptr;
}

// Destroy and DestroyObject are one call under two names.
void Object_Destroy(OrvaneEngine::Object* object, float delay)
{
    const int instanceID = object != nullptr ? object->m_InstanceID.load(std::memory_order_relaxed) : 0;
    Scripting::DestroyObjectFromScripting(PPtr<Object>::FromInstanceID(instanceID), delay);
}

void Object_DestroyImmediate(OrvaneEngine::Object* object, bool allowDestroyingAssets)
{
    ::Object* native =
        object != nullptr ? static_cast<::Object*>(object->m_CachedPtr.load(std::memory_order_acquire)) : nullptr;
    if (native == nullptr)
        return;
    Scripting::DestroyObjectFromScriptingImmediate(native, allowDestroyingAssets);
}

MonoArray* Object_FindObjectsOfType(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::FindActiveSceneObjects);
}

MonoArray* Object_FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::FindIncludingAssets);
}

// A null or dead handle is ignored; the scene manager warns about an object that is no root.
void Object_DontDestroyOnLoad(OrvaneEngine::Object* wrapper)
{
    ::Object* native =
        wrapper != nullptr ? static_cast<::Object*>(wrapper->m_CachedPtr.load(std::memory_order_acquire)) : nullptr;
    if (native != nullptr)
        GetSceneManager().DontDestroyOnLoad(*native);
}

bool Object_DoesObjectWithInstanceIDExist(int instanceID)
{
    return instanceID != 0 && IsObjectAvailable(instanceID);
}

OrvaneEngine::ObjectRef<> RefOfWrapper(MonoObject* wrapper)
{
    return OrvaneEngine::ObjectRef<>(static_cast<OrvaneEngine::Object*>(wrapper));
}
} // namespace

namespace OrvaneEngine
{
ObjectRef<> ObjectRefBase::Instantiate(const ObjectRefBase& original)
{
    CheckNullArgumentOfInstantiate(original);
    return RefOfWrapper(Object_Internal_CloneSingle(original.GetWrapper()));
}

ObjectRef<> ObjectRefBase::Instantiate(const ObjectRefBase& original, const Vector3& position,
                                       const Quaternion& rotation)
{
    CheckNullArgumentOfInstantiate(original);
    return RefOfWrapper(Object_INTERNAL_CALL_Internal_InstantiateSingle(original.GetWrapper(), &position, &rotation));
}

void ObjectRefBase::Destroy(const ObjectRefBase& object, float delay)
{
    Object_Destroy(object.GetWrapper(), delay);
}

void ObjectRefBase::DestroyObject(const ObjectRefBase& object, float delay)
{
    Object_Destroy(object.GetWrapper(), delay);
}

void ObjectRefBase::DestroyImmediate(const ObjectRefBase& object, bool allowDestroyingAssets)
{
    Object_DestroyImmediate(object.GetWrapper(), allowDestroyingAssets);
}

void ObjectRefBase::DontDestroyOnLoad(const ObjectRefBase& object)
{
    Object_DontDestroyOnLoad(object.GetWrapper());
}

ScriptRef<MonoArray> ObjectRefBase::FindObjectsOfType(MonoObject* type)
{
    return Object_FindObjectsOfType(type);
}

ScriptRef<MonoArray> ObjectRefBase::FindSceneObjectsOfType(MonoObject* type)
{
    return Object_FindObjectsOfType(type);
}

ScriptRef<MonoArray> ObjectRefBase::FindObjectsOfTypeIncludingAssets(MonoObject* type)
{
    return Object_FindObjectsOfTypeIncludingAssets(type);
}

// The search of Resources.FindObjectsOfTypeAll, whose internal call belongs to the Resources
// class; the object handle asks the engine for the same mode directly.
ScriptRef<MonoArray> ObjectRefBase::FindObjectsOfTypeAll(MonoObject* type)
{
    return Scripting::FindObjectsOfType(type, Scripting::FindAll);
}

ObjectRef<> ObjectRefBase::FindObjectOfType(MonoObject* type)
{
    ScriptRef<MonoArray> found = FindObjectsOfType(type);
    if (found.Get() == nullptr)
        RaiseNullReference();
    if (mono_array_length(found.Get()) == 0)
        return ObjectRef<>();
    return RefOfWrapper(Scripting::GetScriptingArrayObjectElementNoRefImpl(found.Get(), 0));
}

bool ObjectRefBase::DoesObjectWithInstanceIDExist(int instanceID)
{
    return Object_DoesObjectWithInstanceIDExist(instanceID);
}

void ObjectRefBase::RegisterLifetimeCalls()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.Object")
        .Static<&Object_Internal_CloneSingle>("Internal_CloneSingle")
        .Static<&Object_INTERNAL_CALL_Internal_InstantiateSingle>("INTERNAL_CALL_Internal_InstantiateSingle")
        .Static<&Object_Destroy>("Destroy")
        .Static<&Object_Destroy>("DestroyObject")
        .Static<&Object_DestroyImmediate>("DestroyImmediate")
        .Static<&Object_DontDestroyOnLoad>("DontDestroyOnLoad")
        .Static<&Object_FindObjectsOfType>("FindObjectsOfType")
        .Static<&Object_FindObjectsOfType>("FindSceneObjectsOfType")
        .Static<&Object_FindObjectsOfTypeIncludingAssets>("FindObjectsOfTypeIncludingAssets")
        .Static<&Object_DoesObjectWithInstanceIDExist>("DoesObjectWithInstanceIDExist");
}
} // namespace OrvaneEngine
