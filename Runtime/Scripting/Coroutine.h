#pragma once
// Coroutine: one running enumerator of a script component. It keeps the enumerator alive,
// knows the behaviour that runs it, and turns each yielded value into exactly one pending
// continuation: a delayed call on the behaviour, an asynchronous operation's callback or a
// wait on another coroutine. The count of references (main thread only) is the creation
// reference until the first step ran, a temporary one per step and one per continuation; at
// zero the coroutine is deleted unless a managed wrapper still refers to it, whose finaliser
// deletes it then.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class MonoBehaviour;
class AsyncOperation;
class Object;

class Coroutine
{
public:
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    void SetMoveNextMethod(ScriptingMethodMono method) { m_MoveNext = method; }
    void SetCurrentMethod(ScriptingMethodMono method) { m_Current = method; }

    // One step: MoveNext, then the continuation its Current asks for.
    void Run();
    bool InvokeMoveNext(ScriptingExceptionPtr* exception);
    void ProcessCoroutineCurrent();
    void HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr value);

    bool IsInList() const { return m_ListNode.IsInList(); }
    bool IsDoneRunning() const { return m_DoneRunning; }
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    int GetRefCountForTests() const { return m_RefCount; }

    // The delayed-call and callback entry, and the clean-up handed to every continuation.
    static void ContinueCoroutine(Object* object, void* userData);
    static void CleanupCoroutine(void* userData);
    // The managed wrapper's finaliser.
    static void CleanupCoroutineGC(void* coroutine);
    // Match predicates for cancelling continuations, given (coroutine, key).
    static bool CompareCoroutineMethodName(void* callbackUserData, void* methodName);
    static bool CompareCoroutineEnumerator(void* callbackUserData, void* enumerator);
    static bool CompareCoroutineDirect(void* callbackUserData, void* coroutine);

private:
    friend class MonoBehaviour;

    // A delayed call of ContinueCoroutine on the behaviour; takes no reference itself.
    void ScheduleContinuation(float delay, int mode);

    ListNode<Coroutine> m_ListNode;
    ScriptingObjectPtr m_Enumerator = nullptr;
    uint32_t m_EnumeratorHandle = 0;
    ScriptingMethodMono m_CoroutineMethod;
    ScriptingMethodMono m_MoveNext;
    ScriptingMethodMono m_Current;
    MonoBehaviour* m_Behaviour = nullptr;
    int m_RefCount = 0;
    bool m_IsReferencedByMono = false;
    bool m_DoneRunning = false;
    Coroutine* m_Waiter = nullptr;  // the one coroutine waiting for this one
    Coroutine* m_Awaited = nullptr; // the coroutine this one waits for
    AsyncOperation* m_AsyncOperation = nullptr;
};
