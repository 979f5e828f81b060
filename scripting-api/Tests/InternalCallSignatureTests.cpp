/*
 * Compares the registry of natives that scripts call by name with what the script classes declare.
 * It works in two directions: one test goes from a written table of members to the registry and
 * checks that each is registered with the exact signature listed, and the other goes from the
 * registry back and checks that no class outside a short list of exceptions has an untyped entry.
 * The first catches a member that is gone or has changed its signature, and the second one that
 * was added without a signature. Neither calls a native, so behaviour is left to other tests.
 */
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Color.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/Input.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/OrvaneWebRequest.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Scene.h"
#include "scripting-api/ScriptableObjectRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ScriptingApiTesting
{
namespace
{
using Handle = OrvaneEngine::Object*;
using Request = OrvaneEngine::Experimental::Networking::OrvaneWebRequest*;
using OrvaneEngine::Color;
using OrvaneEngine::Vector3;

// One row of the table below. Each signature is a different instance of the IsInternalCallBoundAs
// template, but all the instances share the plain type bool(const char*), and that is what lets
// members of very different shapes sit in one array and be checked by one loop. Rows are filled by
// position, so the name has to stay first and the check second. To add a member, write its
// registered name and the native's signature as the template argument; nothing else has to be
// changed, as the loop covers the whole array.
struct ExpectedMember
{
    // The full key used for the lookup: namespace, class, two colons, member. It has to be spelt
    // exactly as registered, including prefixes such as INTERNAL_CALL_ or INTERNAL_get_ and
    // unusual spellings such as TrySetSetString. The class part matters as much as the member:
    // GameObject::GetComponent takes a type object while Component::GetComponent takes a string,
    // and they are separate entries. Parameters are not part of the key, so overloads need
    // different names, as Random::Range for floats and Random::RandomRangeInt for integers. The
    // pointer refers to a string literal, so it stays valid for the whole run.
    const char* name;
    // Tells whether the given name is bound with the one signature this instance was made for. The
    // signature is a C++ function type, so details count: Vector3&, const Vector3& and Vector3*
    // are three different types. In the table, Transform::INTERNAL_get_position writes to a
    // Vector3&, the matching setter reads a const Vector3&, and the gyroscope's natives write
    // through a Vector3*. Natives that work on an object take it as their first argument, a Handle
    // for most engine objects, while static ones such as Random::get_seed start with their own
    // parameters. Widths count too: the cache sizes are int64_t, not int.
    bool (*isBoundAs)(const char* name);
};

// The members each script class declares, with the native signature its binding must have.
// A member missing here, registered untyped, or bound with another signature fails.
const ExpectedMember kExpectedMembers[] = {
    // The log facade, its handler, the console writer and the event queue.
    {"OrvaneEngine.Debug::INTERNAL_CALL_DrawLine",
     &IsInternalCallBoundAs<void(const Vector3&, const Vector3&, const Color&, float, bool)>},
    {"OrvaneEngine.Debug::Break", &IsInternalCallBoundAs<void()>},
    {"OrvaneEngine.Debug::DebugBreak", &IsInternalCallBoundAs<void()>},
    {"OrvaneEngine.Debug::ClearDeveloperConsole", &IsInternalCallBoundAs<void()>},
    {"OrvaneEngine.Debug::get_developerConsoleVisible", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Debug::set_developerConsoleVisible", &IsInternalCallBoundAs<void(bool)>},
    {"OrvaneEngine.Debug::get_isDebugBuild", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Debug::OpenConsoleFile", &IsInternalCallBoundAs<void()>},
    {"OrvaneEngine.DebugLogHandler::Internal_Log", &IsInternalCallBoundAs<void(int32_t, MonoString*, Handle)>},
    {"OrvaneEngine.DebugLogHandler::Internal_LogException", &IsInternalCallBoundAs<void(MonoException*, Handle)>},
    {"OrvaneEngine.OrvaneLogWriter::WriteStringToOrvaneLog", &IsInternalCallBoundAs<void(MonoString*)>},
    {"OrvaneEngine.OrvaneEventQueueSystem::GetGlobalEventQueue", &IsInternalCallBoundAs<void*()>},
    // Game objects and components.
    {"OrvaneEngine.GameObject::Internal_CreateGameObject", &IsInternalCallBoundAs<MonoObject*(MonoString*)>},
    {"OrvaneEngine.GameObject::CreatePrimitive", &IsInternalCallBoundAs<MonoObject*(int)>},
    {"OrvaneEngine.GameObject::get_transform", &IsInternalCallBoundAs<MonoObject*(Handle)>},
    {"OrvaneEngine.GameObject::GetComponent", &IsInternalCallBoundAs<MonoObject*(Handle, MonoObject*)>},
    {"OrvaneEngine.GameObject::GetComponentFastPath", &IsInternalCallBoundAs<void(Handle, MonoObject*, void*)>},
    {"OrvaneEngine.GameObject::GetComponentByName", &IsInternalCallBoundAs<MonoObject*(Handle, MonoString*)>},
    {"OrvaneEngine.GameObject::GetComponentInChildren", &IsInternalCallBoundAs<MonoObject*(Handle, MonoObject*, bool)>},
    {"OrvaneEngine.GameObject::GetComponentInParent", &IsInternalCallBoundAs<MonoObject*(Handle, MonoObject*)>},
    {"OrvaneEngine.GameObject::GetComponentsInternal",
     &IsInternalCallBoundAs<MonoObject*(Handle, MonoObject*, bool, bool, bool, bool, MonoObject*)>},
    {"OrvaneEngine.GameObject::Internal_AddComponentWithType",
     &IsInternalCallBoundAs<MonoObject*(Handle, MonoObject*)>},
    {"OrvaneEngine.GameObject::AddComponentInternal", &IsInternalCallBoundAs<MonoObject*(Handle, MonoString*)>},
    {"OrvaneEngine.GameObject::get_layer", &IsInternalCallBoundAs<int(Handle)>},
    {"OrvaneEngine.GameObject::set_layer", &IsInternalCallBoundAs<void(Handle, int)>},
    {"OrvaneEngine.GameObject::get_tag", &IsInternalCallBoundAs<MonoString*(Handle)>},
    {"OrvaneEngine.GameObject::set_tag", &IsInternalCallBoundAs<void(Handle, MonoString*)>},
    {"OrvaneEngine.GameObject::CompareTag", &IsInternalCallBoundAs<bool(Handle, MonoString*)>},
    {"OrvaneEngine.GameObject::get_activeSelf", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.GameObject::get_activeInHierarchy", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.GameObject::get_active", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.GameObject::set_active", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.GameObject::SetActive", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.GameObject::SetActiveRecursively", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.GameObject::get_isStatic", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.GameObject::set_isStatic", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.GameObject::get_isStaticBatchable", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.GameObject::INTERNAL_get_scene", &IsInternalCallBoundAs<void(Handle, OrvaneEngine::Scene&)>},
    {"OrvaneEngine.GameObject::SendMessage", &IsInternalCallBoundAs<void(Handle, MonoString*, MonoObject*, int)>},
    {"OrvaneEngine.GameObject::SendMessageUpwards",
     &IsInternalCallBoundAs<void(Handle, MonoString*, MonoObject*, int)>},
    {"OrvaneEngine.GameObject::BroadcastMessage", &IsInternalCallBoundAs<void(Handle, MonoString*, MonoObject*, int)>},
    {"OrvaneEngine.GameObject::Find", &IsInternalCallBoundAs<MonoObject*(MonoString*)>},
    {"OrvaneEngine.GameObject::FindGameObjectWithTag", &IsInternalCallBoundAs<MonoObject*(MonoString*)>},
    {"OrvaneEngine.GameObject::FindGameObjectsWithTag", &IsInternalCallBoundAs<MonoArray*(MonoString*)>},
    {"OrvaneEngine.Component::get_gameObject", &IsInternalCallBoundAs<MonoObject*(Handle)>},
    {"OrvaneEngine.Component::get_transform", &IsInternalCallBoundAs<MonoObject*(Handle)>},
    {"OrvaneEngine.Component::GetComponent", &IsInternalCallBoundAs<MonoObject*(Handle, MonoString*)>},
    {"OrvaneEngine.Component::GetComponentFastPath", &IsInternalCallBoundAs<void(Handle, MonoObject*, void*)>},
    {"OrvaneEngine.Component::GetComponentsForListInternal",
     &IsInternalCallBoundAs<void(Handle, MonoObject*, MonoObject*)>},
    // Objects: lifetime, names and searches.
    {"OrvaneEngine.Object::get_name", &IsInternalCallBoundAs<MonoString*(Handle)>},
    {"OrvaneEngine.Object::set_name", &IsInternalCallBoundAs<void(Handle, MonoString*)>},
    {"OrvaneEngine.Object::get_hideFlags", &IsInternalCallBoundAs<int(Handle)>},
    {"OrvaneEngine.Object::set_hideFlags", &IsInternalCallBoundAs<void(Handle, int)>},
    {"OrvaneEngine.Object::ToString", &IsInternalCallBoundAs<MonoString*(Handle)>},
    {"OrvaneEngine.Object::Internal_CloneSingle", &IsInternalCallBoundAs<MonoObject*(Handle)>},
    {"OrvaneEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
     &IsInternalCallBoundAs<MonoObject*(Handle, const OrvaneEngine::Vector3*, const OrvaneEngine::Quaternion*)>},
    {"OrvaneEngine.Object::Destroy", &IsInternalCallBoundAs<void(Handle, float)>},
    {"OrvaneEngine.Object::DestroyObject", &IsInternalCallBoundAs<void(Handle, float)>},
    {"OrvaneEngine.Object::DestroyImmediate", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.Object::DontDestroyOnLoad", &IsInternalCallBoundAs<void(Handle)>},
    {"OrvaneEngine.Object::FindObjectsOfType", &IsInternalCallBoundAs<MonoArray*(MonoObject*)>},
    {"OrvaneEngine.Object::FindSceneObjectsOfType", &IsInternalCallBoundAs<MonoArray*(MonoObject*)>},
    {"OrvaneEngine.Object::FindObjectsOfTypeIncludingAssets", &IsInternalCallBoundAs<MonoArray*(MonoObject*)>},
    {"OrvaneEngine.Object::DoesObjectWithInstanceIDExist", &IsInternalCallBoundAs<bool(int)>},
    // Behaviours, script behaviours, their coroutines and scriptable objects.
    {"OrvaneEngine.Behaviour::get_enabled", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.Behaviour::set_enabled", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.Behaviour::get_isActiveAndEnabled", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.MonoBehaviour::Invoke", &IsInternalCallBoundAs<void(Handle, MonoString*, float)>},
    {"OrvaneEngine.MonoBehaviour::InvokeRepeating", &IsInternalCallBoundAs<void(Handle, MonoString*, float, float)>},
    {"OrvaneEngine.MonoBehaviour::Internal_CancelInvokeAll", &IsInternalCallBoundAs<void(Handle)>},
    {"OrvaneEngine.MonoBehaviour::CancelInvoke", &IsInternalCallBoundAs<void(Handle, MonoString*)>},
    {"OrvaneEngine.MonoBehaviour::Internal_IsInvokingAll", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.MonoBehaviour::IsInvoking", &IsInternalCallBoundAs<bool(Handle, MonoString*)>},
    {"OrvaneEngine.MonoBehaviour::StartCoroutine_Auto", &IsInternalCallBoundAs<MonoObject*(Handle, MonoObject*)>},
    {"OrvaneEngine.MonoBehaviour::StartCoroutine",
     &IsInternalCallBoundAs<MonoObject*(Handle, MonoString*, MonoObject*)>},
    {"OrvaneEngine.MonoBehaviour::StopCoroutine", &IsInternalCallBoundAs<void(Handle, MonoString*)>},
    {"OrvaneEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto", &IsInternalCallBoundAs<void(Handle, MonoObject*)>},
    {"OrvaneEngine.MonoBehaviour::StopCoroutine_Auto", &IsInternalCallBoundAs<void(Handle, OrvaneEngine::Coroutine*)>},
    {"OrvaneEngine.MonoBehaviour::StopAllCoroutines", &IsInternalCallBoundAs<void(Handle)>},
    {"OrvaneEngine.MonoBehaviour::get_useGUILayout", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.MonoBehaviour::set_useGUILayout", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.Coroutine::ReleaseCoroutine", &IsInternalCallBoundAs<void(void*)>},
    {"OrvaneEngine.ScriptableObject::Internal_CreateScriptableObject",
     &IsInternalCallBoundAs<void(OrvaneEngine::ScriptableObject*)>},
    {"OrvaneEngine.ScriptableObject::CreateInstance", &IsInternalCallBoundAs<MonoObject*(MonoString*)>},
    {"OrvaneEngine.ScriptableObject::CreateInstanceFromType", &IsInternalCallBoundAs<MonoObject*(MonoObject*)>},
    {"OrvaneEngine.ScriptableObject::INTERNAL_CALL_SetDirty", &IsInternalCallBoundAs<void(Handle)>},
    // The script-facing web request.
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalCreate", &IsInternalCallBoundAs<void(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalDestroy", &IsInternalCallBoundAs<void(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalBegin",
     &IsInternalCallBoundAs<MonoObject*(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalAbort", &IsInternalCallBoundAs<void(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalGetMethod", &IsInternalCallBoundAs<int(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalSetMethod",
     &IsInternalCallBoundAs<void(Request, int)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalGetCustomMethod",
     &IsInternalCallBoundAs<MonoString*(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalSetCustomMethod",
     &IsInternalCallBoundAs<void(Request, MonoString*)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalGetUrl",
     &IsInternalCallBoundAs<MonoString*(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalSetUrl",
     &IsInternalCallBoundAs<void(Request, MonoString*)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalGetResponseHeaderKeys",
     &IsInternalCallBoundAs<MonoArray*(Request)>},
    {"OrvaneEngine.Experimental.Networking.OrvaneWebRequest::InternalSetRequestHeader",
     &IsInternalCallBoundAs<void(Request, MonoString*, MonoString*)>},
    // Random numbers: the value types come back through references.
    {"OrvaneEngine.Random::get_seed", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.Random::set_seed", &IsInternalCallBoundAs<void(int)>},
    {"OrvaneEngine.Random::get_value", &IsInternalCallBoundAs<float()>},
    {"OrvaneEngine.Random::Range", &IsInternalCallBoundAs<float(float, float)>},
    {"OrvaneEngine.Random::RandomRangeInt", &IsInternalCallBoundAs<int(int, int)>},
    {"OrvaneEngine.Random::INTERNAL_get_insideUnitSphere", &IsInternalCallBoundAs<void(Vector3&)>},
    {"OrvaneEngine.Random::GetRandomUnitCircle", &IsInternalCallBoundAs<void(OrvaneEngine::Vector2&)>},
    {"OrvaneEngine.Random::INTERNAL_get_onUnitSphere", &IsInternalCallBoundAs<void(Vector3&)>},
    {"OrvaneEngine.Random::INTERNAL_get_rotation", &IsInternalCallBoundAs<void(OrvaneEngine::Quaternion&)>},
    {"OrvaneEngine.Random::INTERNAL_get_rotationUniform", &IsInternalCallBoundAs<void(OrvaneEngine::Quaternion&)>},
    // Colours, layer names and hashes: text crosses as script strings.
    {"OrvaneEngine.ColorUtility::DoTryParseHtmlColor",
     &IsInternalCallBoundAs<bool(MonoString*, OrvaneEngine::Color32&)>},
    {"OrvaneEngine.LayerMask::LayerToName", &IsInternalCallBoundAs<MonoString*(int)>},
    {"OrvaneEngine.LayerMask::NameToLayer", &IsInternalCallBoundAs<int(MonoString*)>},
    {"OrvaneEngine.Hash128::Internal_Hash128ToString",
     &IsInternalCallBoundAs<MonoString*(uint32_t, uint32_t, uint32_t, uint32_t)>},
    {"OrvaneEngine.Hash128::INTERNAL_CALL_Parse", &IsInternalCallBoundAs<void(MonoString*, OrvaneEngine::Hash128&)>},
    // The gyroscope: its natives take its index.
    {"OrvaneEngine.Gyroscope::INTERNAL_CALL_rotationRate_Internal", &IsInternalCallBoundAs<void(int, Vector3*)>},
    {"OrvaneEngine.Gyroscope::INTERNAL_CALL_rotationRateUnbiased_Internal",
     &IsInternalCallBoundAs<void(int, Vector3*)>},
    {"OrvaneEngine.Gyroscope::INTERNAL_CALL_gravity_Internal", &IsInternalCallBoundAs<void(int, Vector3*)>},
    {"OrvaneEngine.Gyroscope::INTERNAL_CALL_userAcceleration_Internal", &IsInternalCallBoundAs<void(int, Vector3*)>},
    {"OrvaneEngine.Gyroscope::INTERNAL_CALL_attitude_Internal",
     &IsInternalCallBoundAs<void(int, OrvaneEngine::Quaternion*)>},
    {"OrvaneEngine.Gyroscope::getEnabled_Internal", &IsInternalCallBoundAs<bool(int)>},
    {"OrvaneEngine.Gyroscope::setEnabled_Internal", &IsInternalCallBoundAs<void(int, bool)>},
    {"OrvaneEngine.Gyroscope::getUpdateInterval_Internal", &IsInternalCallBoundAs<float(int)>},
    {"OrvaneEngine.Gyroscope::setUpdateInterval_Internal", &IsInternalCallBoundAs<void(int, float)>},
    // The location service.
    {"OrvaneEngine.LocationService::get_isEnabledByUser", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.LocationService::get_status", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.LocationService::INTERNAL_get_lastData", &IsInternalCallBoundAs<void(OrvaneEngine::LocationInfo*)>},
    {"OrvaneEngine.LocationService::Start", &IsInternalCallBoundAs<void(float, float)>},
    {"OrvaneEngine.LocationService::Stop", &IsInternalCallBoundAs<void()>},
    // The compass.
    {"OrvaneEngine.Compass::get_magneticHeading", &IsInternalCallBoundAs<float()>},
    {"OrvaneEngine.Compass::get_trueHeading", &IsInternalCallBoundAs<float()>},
    {"OrvaneEngine.Compass::get_headingAccuracy", &IsInternalCallBoundAs<float()>},
    {"OrvaneEngine.Compass::INTERNAL_get_rawVector", &IsInternalCallBoundAs<void(Vector3*)>},
    {"OrvaneEngine.Compass::get_timestamp", &IsInternalCallBoundAs<double()>},
    {"OrvaneEngine.Compass::get_enabled", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Compass::set_enabled", &IsInternalCallBoundAs<void(bool)>},
    // Text assets.
    {"OrvaneEngine.TextAsset::get_text", &IsInternalCallBoundAs<MonoString*(Handle)>},
    {"OrvaneEngine.TextAsset::get_bytes", &IsInternalCallBoundAs<MonoArray*(Handle)>},
    // The download cache: URLs and names cross as script strings.
    {"OrvaneEngine.Caching::get_enabled", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Caching::set_enabled", &IsInternalCallBoundAs<void(bool)>},
    {"OrvaneEngine.Caching::get_compressionEnabled", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Caching::set_compressionEnabled", &IsInternalCallBoundAs<void(bool)>},
    {"OrvaneEngine.Caching::get_ready", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Caching::get_spaceFree", &IsInternalCallBoundAs<int64_t()>},
    {"OrvaneEngine.Caching::get_spaceAvailable", &IsInternalCallBoundAs<int64_t()>},
    {"OrvaneEngine.Caching::get_spaceOccupied", &IsInternalCallBoundAs<int64_t()>},
    {"OrvaneEngine.Caching::get_spaceUsed", &IsInternalCallBoundAs<int64_t()>},
    {"OrvaneEngine.Caching::get_maximumAvailableDiskSpace", &IsInternalCallBoundAs<int64_t()>},
    {"OrvaneEngine.Caching::set_maximumAvailableDiskSpace", &IsInternalCallBoundAs<void(int64_t)>},
    {"OrvaneEngine.Caching::get_expirationDelay", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.Caching::set_expirationDelay", &IsInternalCallBoundAs<void(int)>},
    {"OrvaneEngine.Caching::CleanCache", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Caching::CleanNamedCache", &IsInternalCallBoundAs<bool(MonoString*)>},
    {"OrvaneEngine.Caching::INTERNAL_CALL_IsVersionCached",
     &IsInternalCallBoundAs<bool(MonoString*, const OrvaneEngine::Hash128&)>},
    {"OrvaneEngine.Caching::INTERNAL_CALL_MarkAsUsed",
     &IsInternalCallBoundAs<bool(MonoString*, const OrvaneEngine::Hash128&)>},
    // Transforms: positions, rotations and the hierarchy.
    {"OrvaneEngine.Transform::INTERNAL_get_position", &IsInternalCallBoundAs<void(Handle, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_set_position", &IsInternalCallBoundAs<void(Handle, const Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_get_localPosition", &IsInternalCallBoundAs<void(Handle, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_set_localPosition", &IsInternalCallBoundAs<void(Handle, const Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_get_rotation", &IsInternalCallBoundAs<void(Handle, OrvaneEngine::Quaternion&)>},
    {"OrvaneEngine.Transform::INTERNAL_set_rotation",
     &IsInternalCallBoundAs<void(Handle, const OrvaneEngine::Quaternion&)>},
    {"OrvaneEngine.Transform::INTERNAL_get_localRotation",
     &IsInternalCallBoundAs<void(Handle, OrvaneEngine::Quaternion&)>},
    {"OrvaneEngine.Transform::INTERNAL_set_localRotation",
     &IsInternalCallBoundAs<void(Handle, const OrvaneEngine::Quaternion&)>},
    {"OrvaneEngine.Transform::INTERNAL_get_localScale", &IsInternalCallBoundAs<void(Handle, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_set_localScale", &IsInternalCallBoundAs<void(Handle, const Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_get_lossyScale", &IsInternalCallBoundAs<void(Handle, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_GetLocalEulerAngles", &IsInternalCallBoundAs<void(Handle, int, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_SetLocalEulerAngles",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, int)>},
    {"OrvaneEngine.Transform::INTERNAL_get_worldToLocalMatrix",
     &IsInternalCallBoundAs<void(Handle, OrvaneEngine::Matrix4x4&)>},
    {"OrvaneEngine.Transform::INTERNAL_get_localToWorldMatrix",
     &IsInternalCallBoundAs<void(Handle, OrvaneEngine::Matrix4x4&)>},
    {"OrvaneEngine.Transform::get_hasChanged", &IsInternalCallBoundAs<bool(Handle)>},
    {"OrvaneEngine.Transform::set_hasChanged", &IsInternalCallBoundAs<void(Handle, bool)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_TransformPoint",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_TransformDirection",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_TransformVector",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, Vector3&)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_InverseTransformVector",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, Vector3&)>},
    {"OrvaneEngine.Transform::get_parentInternal", &IsInternalCallBoundAs<MonoObject*(Handle)>},
    {"OrvaneEngine.Transform::set_parentInternal", &IsInternalCallBoundAs<void(Handle, Handle)>},
    {"OrvaneEngine.Transform::SetParent", &IsInternalCallBoundAs<void(Handle, Handle, bool)>},
    {"OrvaneEngine.Transform::get_root", &IsInternalCallBoundAs<MonoObject*(Handle)>},
    {"OrvaneEngine.Transform::get_childCount", &IsInternalCallBoundAs<int(Handle)>},
    {"OrvaneEngine.Transform::GetChildCount", &IsInternalCallBoundAs<int(Handle)>},
    {"OrvaneEngine.Transform::GetChild", &IsInternalCallBoundAs<MonoObject*(Handle, int)>},
    {"OrvaneEngine.Transform::DetachChildren", &IsInternalCallBoundAs<void(Handle)>},
    {"OrvaneEngine.Transform::IsChildOf", &IsInternalCallBoundAs<bool(Handle, Handle)>},
    {"OrvaneEngine.Transform::Find", &IsInternalCallBoundAs<MonoObject*(Handle, MonoString*)>},
    {"OrvaneEngine.Transform::FindChild", &IsInternalCallBoundAs<MonoObject*(Handle, MonoString*)>},
    {"OrvaneEngine.Transform::SetAsFirstSibling", &IsInternalCallBoundAs<void(Handle)>},
    {"OrvaneEngine.Transform::SetAsLastSibling", &IsInternalCallBoundAs<void(Handle)>},
    {"OrvaneEngine.Transform::SetSiblingIndex", &IsInternalCallBoundAs<void(Handle, int)>},
    {"OrvaneEngine.Transform::GetSiblingIndex", &IsInternalCallBoundAs<int(Handle)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, float)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_RotateAround", &IsInternalCallBoundAs<void(Handle, const Vector3&, float)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, float)>},
    {"OrvaneEngine.Transform::INTERNAL_CALL_LookAt",
     &IsInternalCallBoundAs<void(Handle, const Vector3&, const Vector3&)>},
    // Player preferences: keys and values cross as script strings.
    {"OrvaneEngine.PlayerPrefs::TrySetInt", &IsInternalCallBoundAs<bool(MonoString*, int)>},
    {"OrvaneEngine.PlayerPrefs::TrySetFloat", &IsInternalCallBoundAs<bool(MonoString*, float)>},
    {"OrvaneEngine.PlayerPrefs::TrySetSetString", &IsInternalCallBoundAs<bool(MonoString*, MonoString*)>},
    {"OrvaneEngine.PlayerPrefs::GetInt", &IsInternalCallBoundAs<int(MonoString*, int)>},
    {"OrvaneEngine.PlayerPrefs::GetFloat", &IsInternalCallBoundAs<float(MonoString*, float)>},
    {"OrvaneEngine.PlayerPrefs::GetString", &IsInternalCallBoundAs<MonoString*(MonoString*, MonoString*)>},
    {"OrvaneEngine.PlayerPrefs::HasKey", &IsInternalCallBoundAs<bool(MonoString*)>},
    {"OrvaneEngine.PlayerPrefs::DeleteKey", &IsInternalCallBoundAs<void(MonoString*)>},
    {"OrvaneEngine.PlayerPrefs::DeleteAll", &IsInternalCallBoundAs<void()>},
    {"OrvaneEngine.PlayerPrefs::Save", &IsInternalCallBoundAs<void()>},
    // Crash reports: identifiers and texts cross as script strings.
    {"OrvaneEngine.CrashReport::GetReports", &IsInternalCallBoundAs<MonoArray*()>},
    {"OrvaneEngine.CrashReport::GetReportData", &IsInternalCallBoundAs<void(MonoString*, double&, MonoString*&)>},
    {"OrvaneEngine.CrashReport::RemoveReport", &IsInternalCallBoundAs<bool(MonoString*)>},
    // Script objects to and from text: the text crosses as a script string.
    {"OrvaneEngine.JsonUtility::ToJson", &IsInternalCallBoundAs<MonoString*(MonoObject*, unsigned char)>},
    {"OrvaneEngine.JsonUtility::FromJson", &IsInternalCallBoundAs<MonoObject*(MonoString*, MonoObject*)>},
    {"OrvaneEngine.JsonUtility::FromJsonOverwrite", &IsInternalCallBoundAs<void(MonoString*, MonoObject*)>},
    // The device and its graphics: texts cross as script strings.
    {"OrvaneEngine.SystemInfo::get_operatingSystem", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_processorType", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_processorCount", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_systemMemorySize", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_deviceUniqueIdentifier", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_deviceModel", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_graphicsDeviceName", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_graphicsDeviceType", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_processorFrequency", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_deviceName", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_deviceType", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_supportsAccelerometer", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsLocationService", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsVibration", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsGyroscope", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_graphicsDeviceVendor", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_graphicsDeviceVersion", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.SystemInfo::get_graphicsDeviceID", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_graphicsDeviceVendorID", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_graphicsShaderLevel", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_graphicsMemorySize", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_graphicsMultiThreaded", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsShadows", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsRawShadowDepthSampling", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsRenderTextures", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsRenderToCubemap", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsImageEffects", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supports3DTextures", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsComputeShaders", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsInstancing", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsStencil", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportsSparseTextures", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.SystemInfo::get_supportedRenderTargetCount", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_npotSupport", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::get_maxTextureSize", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SystemInfo::SupportsRenderTextureFormat", &IsInternalCallBoundAs<bool(int)>},
    {"OrvaneEngine.SystemInfo::SupportsTextureFormat", &IsInternalCallBoundAs<bool(int)>},
    // The analytics manager: texts cross as script strings.
    {"OrvaneEngine.Analytics.OrvaneAnalyticsManager::get_orvaneAdsId", &IsInternalCallBoundAs<MonoString*()>},
    {"OrvaneEngine.Analytics.OrvaneAnalyticsManager::get_orvaneAdsTrackingEnabled", &IsInternalCallBoundAs<bool()>},
    {"OrvaneEngine.Analytics.OrvaneAnalyticsManager::get_deviceUniqueIdentifier",
     &IsInternalCallBoundAs<MonoString*()>},
    // Scenes: a scene's natives take its handle.
    {"OrvaneEngine.SceneManagement.Scene::IsValidInternal", &IsInternalCallBoundAs<bool(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetPathInternal", &IsInternalCallBoundAs<MonoString*(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetNameInternal", &IsInternalCallBoundAs<MonoString*(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetIsLoadedInternal", &IsInternalCallBoundAs<bool(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetBuildIndexInternal", &IsInternalCallBoundAs<int(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetIsDirtyInternal", &IsInternalCallBoundAs<bool(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetRootCountInternal", &IsInternalCallBoundAs<int(int)>},
    {"OrvaneEngine.SceneManagement.Scene::GetRootGameObjectsInternal",
     &IsInternalCallBoundAs<void(int, std::vector<OrvaneEngine::GameObjectRef>&)>},
    {"OrvaneEngine.SceneManagement.SceneManager::get_sceneCount", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SceneManagement.SceneManager::get_sceneCountInBuildSettings", &IsInternalCallBoundAs<int()>},
    {"OrvaneEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
     &IsInternalCallBoundAs<MonoObject*(MonoString*, int, bool, bool)>},
    {"OrvaneEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal",
     &IsInternalCallBoundAs<bool(MonoString*, int)>},
    {"OrvaneEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene",
     &IsInternalCallBoundAs<void(Handle, const OrvaneEngine::Scene*)>},
};

// Adds nothing to the base fixture and only gives these tests a suite name of their own. The base
// is still needed, because the tests look into the registry of natives and rely on the scripting
// set-up for it to be filled. State shared by both tests would go here, but at present each of
// them only reads the registry, so they can run in any order.
class InternalCallSignatureTest : public ScriptingApiTest
{
};

// Goes from the table to the registry. A wrong signature does not show up by itself: a native is
// reached through a bare address, and a caller that passes other argument types than the native
// expects gets undefined behaviour and no error. Comparing the types here turns that into a
// readable failure. When a native's parameters are changed on purpose, its row must change with
// it, and so must the script declaration that calls it. The test sees only the members listed, so
// a new native needs a row of its own.
TEST_F(InternalCallSignatureTest, EveryDeclaredMemberIsBoundWithItsSignature)
{
    // The order of the rows has no effect, and the comments that group them are for the reader
    // alone. Both checks inside use EXPECT and not ASSERT, so a bad row does not end the loop and
    // a single run reports all the rows that fail. That helps when a whole class has dropped out
    // of registration, as each of its members is then named.
    for (const ExpectedMember& member : kExpectedMembers)
    {
        // Asks only whether anything is registered under the name, whatever its type. Keeping this
        // apart from the signature check separates two causes: a missing or misspelt registration
        // fails here, as in "OrvaneEngine.Debug::Break is not registered", while a member that is
        // present with the wrong type passes here and fails at the next check. The name is
        // streamed into the message because the expression alone would show just the loop
        // variable.
        EXPECT_NE(mono_orvane_lookup_internal_call(member.name), nullptr) << member.name << " is not registered";
        // The row's function already carries the expected signature and needs only the name. Take
        // Random::get_value, listed as float(): were it bound as double(), the lookup above would
        // still find it, and this check would fail. An entry that was registered without a
        // signature fails as well, even if its native happens to have the right parameters,
        // because there is no recorded type to compare with.
        EXPECT_TRUE(member.isBoundAs(member.name)) << member.name << " is bound untyped or with another signature";
    }
}
// Classes still registered through the untyped table; every other class's members must all be
// bound through the typed binder.
const std::set<std::string> kUntypedClasses = {
    "OrvaneEngine.Application",
    "OrvaneEngine.Input",
    "OrvaneEngine.Advertisements.OrvaneAdsInternal",
    "OrvaneEngine.Advertisements.OrvaneAdsManager",
    "OrvaneEngine.Connect.OrvaneAnalyticsSettings",
    "OrvaneEngine.Connect.OrvanePurchasingSettings",
};

// Goes the other way, from every registered native to the rule that it must carry a signature, so
// it also covers members that have no row in the table. It compares no types; a typed entry passes
// whatever its signature. It would also pass on an empty registry, and it is the table test that
// fails in that case. When a class in the exception list has been moved to the typed binder, take
// its name out of the list: as long as it stays there, an untyped member of that class goes
// unnoticed.
TEST_F(InternalCallSignatureTest, EveryMovedClassBindsAllItsMembersTyped)
{
    // Offending names are gathered first and judged once after the walk, so one failure shows the
    // complete list and not one message for each entry.
    std::vector<std::string> untyped;
    // Calls the function once for each registered native, with its name, its signature and the
    // pointer given as the last argument. The lambda captures nothing, so its only way to reach
    // the vector is that pointer. It arrives as void* and is cast back without a check, so the
    // type in the cast and the type of the object whose address is passed must be changed
    // together. A null signature marks an entry made through the untyped table, and it is reported
    // only if its class is not among the exceptions.
    mono_orvane_for_each_internal_call(
        [](const char* name, const char* signature, void* userData)
        {
            // Makes a copy of the name, so what ends up in the vector does not depend on how long
            // the registry's own characters stay valid after the callback returns.
            const std::string text(name);
            // Keeps what stands before the first pair of colons. "OrvaneEngine.Input::GetAxis"
            // gives "OrvaneEngine.Input", which is in the exception list, so that entry may be
            // untyped. "OrvaneEngine.SceneManagement.Scene::IsValidInternal" gives
            // "OrvaneEngine.SceneManagement.Scene", which is not, so it would be reported. The
            // match is on the whole class name: listing a class does not excuse others that share
            // its namespace or begin with the same letters. A name with no colons is kept whole,
            // because substr then runs to the end.
            const std::string className = text.substr(0, text.find("::"));
            if (signature == nullptr && kUntypedClasses.count(className) == 0)
                static_cast<std::vector<std::string>*>(userData)->push_back(text);
        },
        &untyped);
    // An empty list is the passing state. On failure the message prints the full names gathered,
    // class and member, which are the entries to move to the typed binder.
    EXPECT_TRUE(untyped.empty()) << ::testing::PrintToString(untyped);
}
} // namespace
} // namespace ScriptingApiTesting
