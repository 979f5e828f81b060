/*
 * Script calls that start, stop and query delayed invokes and coroutines reach the native
 * behaviour by two roads that meet here. The runtime's internal calls land on free functions
 * taking the raw wrapper and runtime strings; the MonoBehaviourRef methods, print aside, convert
 * their C++ arguments and call the same functions. The checks thus live in one place, and
 * functions that take a wrapper pass it through MonoBehaviourOrRaise before using the behaviour.
 * Register ties the functions to their script names, along with the release of a coroutine handle
 * and the stepping of an enumerator.
 */
#include "scripting-api/MonoBehaviourRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/InvokeDelayed.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/Debug.h"

namespace
{
using Wrapper = OrvaneEngine::Object;

constexpr const char* kStartRefused = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefused = "Coroutines can only be stopped on a MonoBehaviour";
// Each call that needs a behaviour names itself in its refusal.
constexpr const char* kInvokeRefused = "Invoke can only be used on a MonoBehaviour";
constexpr const char* kInvokeRepeatingRefused = "InvokeRepeating can only be used on a MonoBehaviour";
constexpr const char* kCancelInvokeRefused = "CancelInvoke can only be used on a MonoBehaviour";
constexpr const char* kIsInvokingRefused = "IsInvoking can only be used on a MonoBehaviour";
constexpr const char* kUseGUILayoutRefused = "useGUILayout can only be used on a MonoBehaviour";

// A live object of another class behind the handle would be read as the wrong type.
MonoBehaviour& MonoBehaviourOrRaise(Wrapper* self, const char* refusal)
{
    ::Object& native = OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(self);
    // Null and destroyed wrappers have already raised above; this refuses a live object of another
    // class, or one whose instance ID is 0. The cast below relies on the raise not returning.
    if (!native.IsDerivedFrom(kClassMonoBehaviour) || native.GetInstanceID() == 0)
        Scripting::RaiseArgumentException("%s", refusal);
    return static_cast<MonoBehaviour&>(native);
}

// The ScriptRef holds the new string. Callers use Get() inside one call expression: the temporary
// lives until that expression ends, so the string stays held for the whole call.
ScriptRef<MonoString> ScriptString(const std::string& text)
{
    return ScriptRef<MonoString>(mono_string_new_len(mono_domain_get(), text.data(), text.size()));
}

void MonoBehaviour_Invoke(Wrapper* self, MonoString* methodName, float time)
{
    // The last argument is the repeat rate, 0 here for a single call. InvokeRepeating with time 2
    // and rate 0 passes the same values as Invoke with time 2.
    InvokeDelayed(MonoBehaviourOrRaise(self, kInvokeRefused), methodName, time, 0.0f);
}
void MonoBehaviour_InvokeRepeating(Wrapper* self, MonoString* methodName, float time, float repeatRate)
{
    InvokeDelayed(MonoBehaviourOrRaise(self, kInvokeRepeatingRefused), methodName, time, repeatRate);
}
void MonoBehaviour_Internal_CancelInvokeAll(Wrapper* self)
{
    CancelInvoke(MonoBehaviourOrRaise(self, kCancelInvokeRefused));
}
void MonoBehaviour_CancelInvoke(Wrapper* self, MonoString* methodName)
{
    CancelInvoke(MonoBehaviourOrRaise(self, kCancelInvokeRefused), methodName);
}
bool MonoBehaviour_Internal_IsInvokingAll(Wrapper* self)
{
    return IsInvoking(MonoBehaviourOrRaise(self, kIsInvokingRefused));
}
bool MonoBehaviour_IsInvoking(Wrapper* self, MonoString* methodName)
{
    return IsInvoking(MonoBehaviourOrRaise(self, kIsInvokingRefused), methodName);
}

MonoObject* MonoBehaviour_StartCoroutine_Auto(Wrapper* self, MonoObject* enumerator)
{
    // The behaviour is checked before the enumerator, so a wrong object given a null enumerator
    // gets the refusal, not the null exception.
    MonoBehaviour& behaviour = MonoBehaviourOrRaise(self, kStartRefused);
    if (enumerator == nullptr)
        Scripting::RaiseNullException("(null)");
    return behaviour.StartCoroutineManaged2(enumerator);
}
MonoObject* MonoBehaviour_StartCoroutine(Wrapper* self, MonoString* methodName, MonoObject* value)
{
    MonoBehaviour& behaviour = MonoBehaviourOrRaise(self, kStartRefused);
    // The name's text is read below, so null has to be stopped here. The invoke functions above
    // pass the string object on whole and leave null to the function they call.
    if (methodName == nullptr)
        Scripting::RaiseNullException("(null)");
    return behaviour.StartCoroutineManaged(methodName->text.c_str(), value);
}
void MonoBehaviour_StopCoroutine(Wrapper* self, MonoString* methodName)
{
    MonoBehaviour& behaviour = MonoBehaviourOrRaise(self, kStopRefused);
    if (methodName == nullptr)
        Scripting::RaiseNullException("(null)");
    behaviour.StopCoroutine(methodName->text.c_str());
}
void MonoBehaviour_StopCoroutineViaEnumerator_Auto(Wrapper* self, MonoObject* enumerator)
{
    MonoBehaviour& behaviour = MonoBehaviourOrRaise(self, kStopRefused);
    if (enumerator == nullptr)
        Scripting::RaiseNullException("(null)");
    behaviour.StopCoroutineFromEnumeratorManaged(enumerator);
}
void MonoBehaviour_StopCoroutine_Auto(Wrapper* self, OrvaneEngine::Coroutine* coroutine)
{
    MonoBehaviour& behaviour = MonoBehaviourOrRaise(self, kStopRefused);
    // A handle can exist without a native coroutine, so its pointer is tested as well; both cases
    // raise the same exception. The test stops at a null handle, so m_Ptr is not read through it.
    if (coroutine == nullptr || coroutine->m_Ptr == nullptr)
        Scripting::RaiseNullException("(null)");
    behaviour.StopCoroutineManaged(static_cast<::Coroutine*>(coroutine->m_Ptr));
}
void MonoBehaviour_StopAllCoroutines(Wrapper* self)
{
    MonoBehaviourOrRaise(self, kStopRefused).StopAllCoroutines();
}
bool MonoBehaviour_get_useGUILayout(Wrapper* self)
{
    return MonoBehaviourOrRaise(self, kUseGUILayoutRefused).GetUseGUILayout();
}
void MonoBehaviour_set_useGUILayout(Wrapper* self, bool value)
{
    MonoBehaviourOrRaise(self, kUseGUILayoutRefused).SetUseGUILayout(value);
}
// The handle's finaliser: a handle that never got a native coroutine releases nothing.
void Coroutine_ReleaseCoroutine(void* native)
{
    if (native != nullptr)
        ::Coroutine::CleanupCoroutineGC(native);
}

// SetupCoroutine.InvokeMoveNext: the engine's way to step an enumerator into a byte it owns.
void SetupCoroutine_InvokeMoveNext(MonoObject* enumerator, void* returnValueAddress)
{
    // Tested before the enumerator: with both null, the caller gets the argument exception.
    if (returnValueAddress == nullptr)
        throw System::ArgumentException("InvokeMoveNext needs the address of its result (returnValueAddress)");
    // The cast gives null both for a null enumerator and for an object that is no IEnumerator, so
    // one test covers both. The result is a single byte, 1 or 0; if MoveNext throws, the byte
    // keeps its old value.
    auto* target = dynamic_cast<System::Collections::IEnumerator*>(enumerator);
    if (target == nullptr)
        Scripting::RaiseNullException("(null)");
    *static_cast<uint8_t*>(returnValueAddress) = target->MoveNext() ? 1 : 0;
}

// The cast is unchecked and relies on the object being a Coroutine wrapper. Null stays null, so a
// start that yields no handle gives a null reference.
ScriptRef<OrvaneEngine::Coroutine> CoroutineHandle(MonoObject* handle)
{
    return ScriptRef<OrvaneEngine::Coroutine>(static_cast<OrvaneEngine::Coroutine*>(handle));
}
} // namespace

namespace OrvaneEngine
{
void MonoBehaviourRef::Invoke(const std::string& methodName, float time) const
{
    MonoBehaviour_Invoke(GetWrapper(), ScriptString(methodName).Get(), time);
}
void MonoBehaviourRef::InvokeRepeating(const std::string& methodName, float time, float repeatRate) const
{
    MonoBehaviour_InvokeRepeating(GetWrapper(), ScriptString(methodName).Get(), time, repeatRate);
}
void MonoBehaviourRef::CancelInvoke() const
{
    MonoBehaviour_Internal_CancelInvokeAll(GetWrapper());
}
void MonoBehaviourRef::CancelInvoke(const std::string& methodName) const
{
    MonoBehaviour_CancelInvoke(GetWrapper(), ScriptString(methodName).Get());
}
bool MonoBehaviourRef::IsInvoking() const
{
    return MonoBehaviour_Internal_IsInvokingAll(GetWrapper());
}
bool MonoBehaviourRef::IsInvoking(const std::string& methodName) const
{
    return MonoBehaviour_IsInvoking(GetWrapper(), ScriptString(methodName).Get());
}

ScriptRef<Coroutine> MonoBehaviourRef::StartCoroutine(MonoObject* enumerator) const
{
    return CoroutineHandle(MonoBehaviour_StartCoroutine_Auto(GetWrapper(), enumerator));
}
ScriptRef<Coroutine> MonoBehaviourRef::StartCoroutine(const char* methodName, MonoObject* value) const
{
    // A null name goes on as a null runtime string, so the function called raises the null
    // exception; building a std::string from a null pointer would be undefined behaviour.
    return CoroutineHandle(MonoBehaviour_StartCoroutine(
        GetWrapper(), methodName != nullptr ? ScriptString(methodName).Get() : nullptr, value));
}
void MonoBehaviourRef::StopCoroutine(const char* methodName) const
{
    MonoBehaviour_StopCoroutine(GetWrapper(), methodName != nullptr ? ScriptString(methodName).Get() : nullptr);
}
void MonoBehaviourRef::StopCoroutine(MonoObject* enumerator) const
{
    MonoBehaviour_StopCoroutineViaEnumerator_Auto(GetWrapper(), enumerator);
}
void MonoBehaviourRef::StopCoroutine(const ScriptRef<Coroutine>& coroutine) const
{
    MonoBehaviour_StopCoroutine_Auto(GetWrapper(), coroutine.Get());
}
void MonoBehaviourRef::StopAllCoroutines() const
{
    MonoBehaviour_StopAllCoroutines(GetWrapper());
}
bool MonoBehaviourRef::get_useGUILayout() const
{
    return MonoBehaviour_get_useGUILayout(GetWrapper());
}
void MonoBehaviourRef::set_useGUILayout(bool value) const
{
    MonoBehaviour_set_useGUILayout(GetWrapper(), value);
}
void MonoBehaviourRef::print(const FormatArgument& message)
{
    // Reads no wrapper, so it needs no live behaviour.
    Debug::Log(message);
}

void MonoBehaviourRef::Register()
{
    // The functions bound here take the wrapper as their first argument. The forms of CancelInvoke
    // and IsInvoking without a method name have their own Internal_ names, which keeps them apart
    // from the named forms.
    InternalCallBinder<Wrapper*>("OrvaneEngine.MonoBehaviour")
        .Instance<&MonoBehaviour_Invoke>("Invoke")
        .Instance<&MonoBehaviour_InvokeRepeating>("InvokeRepeating")
        .Instance<&MonoBehaviour_Internal_CancelInvokeAll>("Internal_CancelInvokeAll")
        .Instance<&MonoBehaviour_CancelInvoke>("CancelInvoke")
        .Instance<&MonoBehaviour_Internal_IsInvokingAll>("Internal_IsInvokingAll")
        .Instance<&MonoBehaviour_IsInvoking>("IsInvoking")
        .Instance<&MonoBehaviour_StartCoroutine_Auto>("StartCoroutine_Auto")
        .Instance<&MonoBehaviour_StartCoroutine>("StartCoroutine")
        .Instance<&MonoBehaviour_StopCoroutine>("StopCoroutine")
        .Instance<&MonoBehaviour_StopCoroutineViaEnumerator_Auto>("StopCoroutineViaEnumerator_Auto")
        .Instance<&MonoBehaviour_StopCoroutine_Auto>("StopCoroutine_Auto")
        .Instance<&MonoBehaviour_StopAllCoroutines>("StopAllCoroutines")
        .Instance<&MonoBehaviour_get_useGUILayout>("get_useGUILayout")
        .Instance<&MonoBehaviour_set_useGUILayout>("set_useGUILayout");
    // Bound as static because the function takes the native pointer itself, not a wrapper.
    InternalCallBinder<void>("OrvaneEngine.Coroutine").Static<&Coroutine_ReleaseCoroutine>("ReleaseCoroutine");
    // Skipped when the class lookup gives null. The method is added as public and static, matching
    // a function that takes no instance.
    if (MonoClass* setup =
            mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "SetupCoroutine"))
        ManagedClassBuilder(setup).Method<&SetupCoroutine_InvokeMoveNext>(
            "InvokeMoveNext", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
}
} // namespace OrvaneEngine
