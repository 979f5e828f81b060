/*
 * Runs a behaviour's method by name after a delay, optionally repeating, through the delayed call
 * manager. A scheduled call carries ForwardInvokeDelayed as its function and a private copy of the
 * method name as its user data. Cancelling and querying find calls by behaviour, that same
 * function and, if given, the name.
 */
#include "Runtime/Scripting/InvokeDelayed.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The call outlives the managed string's use here, so it gets its own copy, including the
// terminating NUL: "Jump" takes 5 bytes. It comes from malloc because the clean-up releases it
// with free.
char* CopyInvokeMethodName(ScriptingStringPtr methodName)
{
    const std::string text = scripting_cpp_string_for(methodName);
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

constexpr int kInvokeMode = DelayedCallManager::kDelayedCallFixedStep | DelayedCallManager::kDelayedCallFrame;
} // namespace

void ForwardInvokeDelayed(Object* object, void* methodName)
{
    auto* behaviour = static_cast<MonoBehaviour*>(object);
    // A behaviour that has no managed instance when the call falls due is skipped silently.
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodInactive(static_cast<const char*>(methodName));
}

void ForwardInvokeDelayedCleanup(void* methodName)
{
    std::free(methodName);
}

// Compares a call's stored name with the wanted one, in full and by case: "Jump" doesn't match
// "JumpHigh". IsInvoking uses it too, so both agree on what matches.
bool ShouldCancelInvoke(void* userData, void* key)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(key)) == 0;
}

// A rate of 0 or 0.5 passes; 0.000001 and -1 raise. The check precedes the copy of the name, so a
// refused request allocates nothing.
void InvokeDelayed(MonoBehaviour& behaviour, ScriptingStringPtr methodName, float time, float repeatRate)
{
    // Written so that a NaN rate is refused as well.
    if (repeatRate != 0.0f && !(repeatRate > 0.00001f))
        Scripting::RaiseMonoException("Invoke repeat rate has to be larger than 0.00001F)");
    CallDelayed(&ForwardInvokeDelayed, PPtr<Object>(&behaviour), time, CopyInvokeMethodName(methodName), repeatRate,
                &ForwardInvokeDelayedCleanup, kInvokeMode);
}

void CancelInvoke(MonoBehaviour& behaviour, ScriptingStringPtr methodName)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return;
    const std::string name = scripting_cpp_string_for(methodName);
    // The key points into a local string that lives until this function returns; the predicate
    // only reads it, which makes the const_cast harmless.
    manager->CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke,
                               const_cast<char*>(name.c_str()));
}

void CancelInvoke(MonoBehaviour& behaviour)
{
    // Without a predicate the name plays no part. Coroutine continuations on the same behaviour
    // are scheduled with a different function, so they are not what is asked for here.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
        manager->CancelCallDelayed(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, ScriptingStringPtr methodName)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    if (manager == nullptr)
        return false;
    const std::string name = scripting_cpp_string_for(methodName);
    return manager->HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, &ShouldCancelInvoke,
                                   const_cast<char*>(name.c_str()));
}

bool IsInvoking(MonoBehaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    // Without a manager nothing can be pending, so the answer is false.
    return manager != nullptr &&
           manager->HasDelayedCall(PPtr<Object>(&behaviour), &ForwardInvokeDelayed, nullptr, nullptr);
}
