#pragma once
// MonoBehaviourRef: a script's handle of its own behaviour (the script class
// "MonoBehaviour"), the way a script calls the engine's delayed calls and coroutines:
//   MonoBehaviourRef(this).StartCoroutine(Blink());
// Delayed calls name a method of the script; coroutines are the routines a script method
// returns (co_yield nullptr, WaitForSeconds, a nested routine, a Coroutine, ...). Internal
// calls under "OrvaneEngine.MonoBehaviour::<member>"; a handle whose object is not a
// MonoBehaviour raises "ArgumentException".
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/FormatArgument.h"

namespace OrvaneEngine
{
class MonoBehaviourRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;

    // ---- Delayed calls by method name; times in seconds ----
    void Invoke(const std::string& methodName, float time) const;
    // A rate that is neither 0 nor above 0.00001 raises "OrvaneException".
    void InvokeRepeating(const std::string& methodName, float time, float repeatRate) const;
    void CancelInvoke() const;
    void CancelInvoke(const std::string& methodName) const;
    bool IsInvoking() const;
    bool IsInvoking(const std::string& methodName) const;

    // ---- Coroutines; null when the first step already ended it or the start was refused ----
    ScriptRef<Coroutine> StartCoroutine(const System::Collections::EnumeratorRoutine& routine) const
    {
        return StartCoroutine(routine.Get());
    }
    // Any enumerator; null raises "NullReferenceException".
    ScriptRef<Coroutine> StartCoroutine(MonoObject* enumerator) const;
    ScriptRef<Coroutine> StartCoroutine_Auto(MonoObject* enumerator) const { return StartCoroutine(enumerator); }
    // A method of the script, called with the value (none when null): only a method that
    // returns an enumerator becomes a coroutine, and only such a one is stopped by name.
    ScriptRef<Coroutine> StartCoroutine(const char* methodName, MonoObject* value = nullptr) const;
    void StopCoroutine(const char* methodName) const;
    void StopCoroutine(const System::Collections::EnumeratorRoutine& routine) const { StopCoroutine(routine.Get()); }
    void StopCoroutine(MonoObject* enumerator) const;
    void StopCoroutine(const ScriptRef<Coroutine>& coroutine) const;
    void StopAllCoroutines() const;

    bool get_useGUILayout() const;
    void set_useGUILayout(bool value) const;
    static void print(const FormatArgument& message);

    static void Register();
};
} // namespace OrvaneEngine
