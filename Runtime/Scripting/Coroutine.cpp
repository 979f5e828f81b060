/*
 * Runs script enumerators as coroutines: a step calls MoveNext, then Current, and the yielded
 * value decides what resumes the routine. CreateCoroutine lists a coroutine on its behaviour and
 * runs the first step; later steps arrive through ContinueCoroutine, and both lead to Run.
 * Lifetime rests on m_RefCount: a pending delayed call, download, asynchronous operation or wait
 * on another coroutine holds a reference, and CleanupCoroutine drops one and tears the coroutine
 * down at zero. A script wrapper is tracked apart from the count, by m_IsReferencedByMono, and
 * defers only the deletion. Stopping unlinks the coroutine from its behaviour and takes back the
 * references of whatever would have resumed it.
 */
#include "Runtime/Scripting/Coroutine.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWScriptObject.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Both flags are needed: a continuation scheduled while this frame's delayed calls are running
// must not run again within the same frame.
constexpr int kCoroutineNextFrameMode =
    DelayedCallManager::kDelayedCallFrame | DelayedCallManager::kDelayedCallNotThisFrame;

// Null without a script manager; enumerators are then not recognised, so CreateCoroutine logs a
// failure and a yielded enumerator is treated as a plain one-frame wait.
const CommonScriptingClasses* CoroutineCommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// A null base gives false, so an engine class that was not resolved in the core table simply
// matches no yielded value.
bool ClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && scripting_class_is_subclass_of(klass, base);
}

void LogCoroutineMessage(const std::string& message, int instanceID)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeLog, instanceID);
}

// Steps run inside other steps of the same call: a nested routine's first step, a coroutine
// started from a step, a finished coroutine yielded, a waiter resumed when the one it waits
// for ends. A script can chain these without end, each one deeper on the stack; past this
// depth the next step waits for the next frame instead, so the stack stays bounded.
constexpr int kMaxNestedSteps = 64;
int s_NestedSteps = 0; // main thread only, as every step

// Counts a running step for the length of its scope, so every return path of Run gives the level
// back. Copying is disabled because a copy would decrement without having incremented.
struct NestedStep
{
    NestedStep() { ++s_NestedSteps; }
    ~NestedStep() { --s_NestedSteps; }
    NestedStep(const NestedStep&) = delete;
    NestedStep& operator=(const NestedStep&) = delete;
};

// Callers ask before starting a further step and must schedule it instead when this returns true.
// With 63 steps on the stack one more may start; with 64 running, the 65th is put off and a
// warning is logged.
bool StepNestsTooDeep(int instanceID)
{
    if (s_NestedSteps < kMaxNestedSteps)
        return false;
    DebugStringToFile(Format("Coroutine steps nest more than %d deep within one call; the next step runs in the "
                             "next frame.",
                             kMaxNestedSteps)
                          .c_str(),
                      0, "", __LINE__, kLogModeScriptWarning, instanceID);
    return true;
}
} // namespace

// The list node carries a pointer to its coroutine, which is how the behaviour's list gets back
// from a node to the object.
Coroutine::Coroutine() : m_ListNode(this) {}

Coroutine::~Coroutine()
{
    // Normally CleanupCoroutine has already freed the handle and set it to zero; the test keeps it
    // from being freed twice.
    if (m_EnumeratorHandle != 0)
        scripting_gchandle_free(m_EnumeratorHandle);
}

// ---- Steps ----

bool Coroutine::InvokeMoveNext(ScriptingExceptionPtr* exception)
{
    // Returns true only when MoveNext returned a boxed true. An exception or a null result counts
    // as no further step, and Run tells failure from a normal end by looking at the exception.
    ScriptingInvocationNoArgs invocation(m_MoveNext);
    invocation.object = m_Enumerator;
    invocation.logContext = m_Behaviour != nullptr ? m_Behaviour->GetInstanceID() : 0;
    invocation.logException = true;
    ScriptingObjectPtr result = invocation.Invoke(exception);
    if (*exception != nullptr || result == nullptr)
        return false;
    const void* value = scripting_object_unbox(result);
    return value != nullptr && *static_cast<const bool*>(value);
}

// Performs one step, then either arranges the next one or resumes the coroutine waiting for this
// one. The object may be gone when this returns, so a caller that reads it afterwards must hold
// its own reference.
void Coroutine::Run()
{
    const NestedStep nested;
    // The step runs script code that may stop this very coroutine and drop the other references;
    // this one keeps the object alive until MoveNext has returned.
    ++m_RefCount;
    ScriptingExceptionPtr exception = nullptr;
    const bool more = InvokeMoveNext(&exception);
    // Read before the drop, because the object may not exist after it. A first step enters with 1
    // and reads 2 here, so the creator's reference remains; reading 1 means Run held the last one
    // and no member may be touched any more.
    const int count = m_RefCount;
    CleanupCoroutine(this);
    // Alone (it has just been deleted) or failed: nothing more.
    if (count == 1 || exception != nullptr)
        return;
    if (more)
    {
        // The behaviour is null when the step stopped its own coroutine; the yielded value is then
        // not even read.
        if (m_Behaviour != nullptr)
            ProcessCoroutineCurrent();
        return;
    }
    if (m_Waiter == nullptr)
        return;
    // Both directions of the link are cut before the waiter runs, since its step may at once wait
    // for something else and set m_Awaited again.
    Coroutine* waiter = m_Waiter;
    waiter->m_Awaited = nullptr;
    m_Waiter = nullptr;
    if (waiter->m_Behaviour != nullptr && StepNestsTooDeep(waiter->m_Behaviour->GetInstanceID()))
    {
        // The wait's reference becomes the delayed call's.
        waiter->ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
        return;
    }
    // A waiter stopped in the meantime is not run, but the reference its wait held still has to
    // go. That drop comes after the step, so it cannot delete the waiter while the step is
    // running.
    if (waiter->m_Behaviour != nullptr)
        waiter->Run();
    CleanupCoroutine(waiter);
}

// Hands one reference, already counted by the caller, to the delayed call: CleanupCoroutine is
// passed along as the function that gives it back. Without the earlier increment the coroutine
// would be torn down while others still rely on it.
void Coroutine::ScheduleContinuation(float delay, int mode)
{
    CallDelayed(&Coroutine::ContinueCoroutine, PPtr<Object>(m_Behaviour), delay, this, 0.0f,
                &Coroutine::CleanupCoroutine, mode);
}

void Coroutine::ProcessCoroutineCurrent()
{
    ScriptingInvocationNoArgs invocation(m_Current);
    invocation.object = m_Enumerator;
    invocation.logContext = m_Behaviour->GetInstanceID();
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    // Reading Current also runs script code, so the behaviour is checked a second time; the getter
    // may have stopped the coroutine.
    if (exception != nullptr || m_Behaviour == nullptr)
        return;
    if (value == nullptr)
    {
        ++m_RefCount;
        ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
        return;
    }
    HandleIEnumerableCurrentReturnValue(value);
}

// Chooses the wait from the first class that matches, so the order of the tests decides. A branch
// that waits adds one reference for whatever will resume the coroutine. A branch that returns
// without adding one and without running a step lets the coroutine end as soon as its caller drops
// the last reference.
void Coroutine::HandleIEnumerableCurrentReturnValue(ScriptingObjectPtr value)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const CommonScriptingClasses* common = CoroutineCommonClasses();
    ScriptingClassPtr klass = scripting_object_get_class(value);

    if (ClassDerivesFrom(klass, core.waitForSeconds))
    {
        ++m_RefCount;
        // The delay is combined with the next-frame mode, so a wait of 0 seconds still resumes in
        // a later frame rather than at once.
        ScheduleContinuation(static_cast<OrvaneEngine::WaitForSeconds*>(value)->m_Seconds, kCoroutineNextFrameMode);
        return;
    }
    if (ClassDerivesFrom(klass, core.waitForFixedUpdate))
    {
        ++m_RefCount;
        ScheduleContinuation(0.0f, DelayedCallManager::kDelayedCallFixedStep);
        return;
    }
    if (ClassDerivesFrom(klass, core.waitForEndOfFrame))
    {
        ++m_RefCount;
        ScheduleContinuation(-1.0f, DelayedCallManager::kDelayedCallEndOfFrame);
        return;
    }
    if (common != nullptr && ClassDerivesFrom(klass, common->iEnumerator))
    {
        // Taken before the nested routine starts, because its first step runs inside this call and
        // may stop the outer coroutine; m_Behaviour can still be read afterwards.
        ++m_RefCount;
        Coroutine* inner = m_Behaviour->CreateCoroutine(value, ScriptingMethodMono());
        // A null inner means it could not start, failed or finished within its first step, so
        // there is nothing to wait for and the outer one goes on next frame. If the outer one was
        // stopped meanwhile, its reference is dropped and no link is made.
        if (inner == nullptr || m_Behaviour == nullptr)
        {
            if (m_Behaviour != nullptr)
                ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
            else
                CleanupCoroutine(this);
            return;
        }
        // Linked only now, so an inner routine that ends in its first step finds no waiter to
        // resume; that case is covered by the null return above.
        inner->m_Waiter = this;
        m_Awaited = inner;
        return;
    }
    if (ClassDerivesFrom(klass, core.coroutine))
    {
        auto* awaited = static_cast<Coroutine*>(static_cast<OrvaneEngine::Coroutine*>(value)->m_Ptr);
        // An already finished coroutine costs no frame: the next step runs directly, nested in
        // this one, and needs no extra reference because Run takes its own. A routine that keeps
        // yielding finished coroutines from an empty stack gets 64 steps in one call and continues
        // in the next frame.
        if (awaited == nullptr || awaited->m_DoneRunning)
        {
            if (StepNestsTooDeep(m_Behaviour->GetInstanceID()))
            {
                ++m_RefCount;
                ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
            }
            else
                ContinueCoroutine(m_Behaviour, this);
            return;
        }
        // m_Waiter holds a single coroutine. The second one adds no reference here, so it ends
        // instead of waiting.
        if (awaited->m_Waiter != nullptr)
        {
            LogCoroutineMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                "coroutine can wait for another coroutine!",
                                m_Behaviour->GetInstanceID());
            return;
        }
        ++m_RefCount;
        awaited->m_Waiter = this;
        m_Awaited = awaited;
        return;
    }
    if (core.wWW != nullptr && ClassDerivesFrom(klass, core.wWW))
    {
        ::WWW* download = static_cast<WWWScriptObject*>(value)->m_Ptr;
        if (download == nullptr)
            return; // a disposed download: the coroutine ends without resuming
        ++m_RefCount;
        download->CallWhenDone(&Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::CleanupCoroutine);
        return;
    }
    if (ClassDerivesFrom(klass, core.asyncOperation))
    {
        // Counted up front because every path below hands the reference on: to the operation's
        // callback, or to a next-frame call when the operation is missing, done or already has a
        // callback.
        ++m_RefCount;
        auto* operation = static_cast<AsyncOperation*>(static_cast<OrvaneEngine::AsyncOperation*>(value)->m_Ptr);
        if (operation != nullptr && !operation->IsDone())
        {
            if (operation->HasCoroutineCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An "
                            "asynchronous operation can only be yielded once.");
                ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
                return;
            }
            operation->SetCoroutineCallback(&Coroutine::ContinueCoroutine, m_Behaviour, this,
                                            &Coroutine::CleanupCoroutine);
            // The new operation is retained before the previous one is released, so the order
            // holds even if both are the same object. The reference keeps m_AsyncOperation valid
            // for the later calls that clear its callback.
            operation->Retain();
            if (m_AsyncOperation != nullptr)
                m_AsyncOperation->Release();
            m_AsyncOperation = operation;
            return;
        }
        ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
        return;
    }
    // Any other yielded value, such as a boxed number, waits one frame just like null.
    ++m_RefCount;
    ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
}

// ---- Continuations and references ----

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    if (object == nullptr || static_cast<Object*>(coroutine->m_Behaviour) != object)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    coroutine->Run();
}

// Drops one reference; from 2 to 1 nothing else happens, from 1 to 0 the coroutine is taken apart.
// Callers must not use the pointer afterwards unless they know of another reference.
void Coroutine::CleanupCoroutine(void* userData)
{
    auto* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine->m_RefCount-- > 1)
        return;
    coroutine->m_DoneRunning = true;
    if (Coroutine* waiter = coroutine->m_Waiter)
    {
        // The waiter is not resumed; its wait's reference goes.
        waiter->m_Awaited = nullptr;
        coroutine->m_Waiter = nullptr;
        // This may recurse along a chain of waiters: when the wait held a waiter's last reference,
        // that one is torn down too and releases its own waiter in turn.
        CleanupCoroutine(waiter);
    }
    if (Coroutine* awaited = coroutine->m_Awaited)
    {
        // The awaited coroutine keeps running; only its pointer back to this object is cleared, so
        // it will not try to resume it when it ends.
        awaited->m_Waiter = nullptr;
        coroutine->m_Awaited = nullptr;
    }
    coroutine->m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        // The callback carries a pointer to this coroutine, so it is cleared before the object can
        // be deleted.
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
        coroutine->m_AsyncOperation = nullptr;
    }
    if (coroutine->m_EnumeratorHandle != 0)
        scripting_gchandle_free(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    coroutine->m_Enumerator = nullptr;
    // With a script wrapper the emptied object stays, so that yielding the wrapper later can still
    // read m_DoneRunning; CleanupCoroutineGC then does the deletion.
    if (!coroutine->m_IsReferencedByMono)
        delete coroutine;
}

// Ends the wrapper's claim on the native object. Exactly one side deletes it: this function if the
// count is already zero, otherwise CleanupCoroutine, which finds the flag cleared when the last
// reference goes.
void Coroutine::CleanupCoroutineGC(void* native)
{
    auto* coroutine = static_cast<Coroutine*>(native);
    if (!coroutine->m_IsReferencedByMono)
        return;
    if (coroutine->m_RefCount != 0)
    {
        // Still running: deleted when its count reaches zero.
        coroutine->m_IsReferencedByMono = false;
        return;
    }
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->m_ListNode.RemoveFromList();
    }
    delete coroutine;
}

// The three comparers share one signature so they can serve both the behaviour's list and the
// pending calls, whose user data is the coroutine. A coroutine started from an enumerator has no
// method and therefore never matches a name.
bool Coroutine::CompareCoroutineMethodName(void* callbackUserData, void* methodName)
{
    auto* coroutine = static_cast<Coroutine*>(callbackUserData);
    if (coroutine->m_CoroutineMethod.IsNull())
        return false;
    return std::strcmp(scripting_method_get_name(coroutine->m_CoroutineMethod.method),
                       static_cast<const char*>(methodName)) == 0;
}

// Compares object identity, not content. m_Enumerator is null after teardown, so a finished
// coroutine does not match.
bool Coroutine::CompareCoroutineEnumerator(void* callbackUserData, void* enumerator)
{
    auto* coroutine = static_cast<Coroutine*>(callbackUserData);
    return coroutine->m_Enumerator != nullptr && enumerator != nullptr && coroutine->m_Enumerator == enumerator;
}

bool Coroutine::CompareCoroutineDirect(void* callbackUserData, void* coroutine)
{
    // Compares the pointers without reading through either of them.
    return callbackUserData == coroutine;
}

// ---- The behaviour's side ----

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodMono method)
{
    // The method serves only for the log text and for stopping by name; the steps use MoveNext and
    // Current as resolved for the enumerator's own class. Returns null both when the enumerator is
    // unusable and when the coroutine is already over after its first step.
    const CommonScriptingClasses* common = CoroutineCommonClasses();
    ScriptingMethodMono moveNext;
    ScriptingMethodMono current;
    if (common != nullptr && ClassDerivesFrom(scripting_object_get_class(enumerator), common->iEnumerator))
    {
        moveNext = scripting_object_get_virtual_method(enumerator, common->IEnumerator_MoveNext);
        current = scripting_object_get_virtual_method(enumerator, common->IEnumerator_Current);
    }
    if (moveNext.IsNull() || current.IsNull())
    {
        LogCoroutineMessage(
            method.IsNull() ? std::string("Coroutine couldn't be started!")
                            : Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method.method)),
            GetInstanceID());
        return nullptr;
    }
    auto* coroutine = new Coroutine();
    // The creator's own reference, held across the first step and given back at the end of this
    // function.
    coroutine->m_RefCount = 1;
    coroutine->m_Enumerator = enumerator;
    // The handle keeps the managed enumerator alive, as a pointer held in native memory alone need
    // not be seen by the garbage collector.
    coroutine->m_EnumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->m_CoroutineMethod = method;
    coroutine->SetMoveNextMethod(moveNext);
    coroutine->SetCurrentMethod(current);
    coroutine->m_Behaviour = this;
    // Listed before the first step, so that a stop request made from within that step can find it.
    m_ActiveCoroutines.push_back(coroutine->m_ListNode);
    if (StepNestsTooDeep(GetInstanceID()))
    {
        ++coroutine->m_RefCount;
        coroutine->ScheduleContinuation(0.0f, kCoroutineNextFrameMode);
    }
    else
        coroutine->Run();
    // Read before the drop, which may delete the object. A first step that yielded null leaves 2,
    // the creator's and the delayed call's, and the coroutine is returned; one that finished
    // leaves 1, and null is returned.
    const int count = coroutine->m_RefCount;
    Coroutine::CleanupCoroutine(coroutine);
    return count < 2 ? nullptr : coroutine;
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    if (!IsGameObjectActive())
    {
        DebugStringToFile(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName())
                .c_str(),
            0, "", __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    // Without a managed instance there is nothing to look the name up on, so this ends in the same
    // error as an unknown method name.
    ScriptingMethodMono method = GetInstance() != nullptr ? FindMethod(name) : ScriptingMethodMono();
    if (method.IsNull())
    {
        DebugStringToFile(Format("Coroutine '%s' couldn't be started!", name).c_str(), 0, "", __LINE__, kLogModeError,
                          GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutineChecked(method, argument);
}

// A null coroutine gives a null wrapper, so script receives null for a routine that already
// finished in its first step.
ScriptingObjectPtr MonoBehaviour::CreateManagedWrapperForCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingClassPtr klass = GetCoreScriptingClasses().coroutine;
    ScriptingObjectPtr wrapper = klass != nullptr ? scripting_object_new(klass) : nullptr;
    if (wrapper == nullptr)
        return nullptr;
    // Set only once the wrapper exists: with the flag set and no wrapper, CleanupCoroutine would
    // leave the object undeleted.
    coroutine->m_IsReferencedByMono = true;
    static_cast<OrvaneEngine::Coroutine*>(wrapper)->m_Ptr = coroutine;
    return wrapper;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(const char* name, ScriptingObjectPtr argument)
{
    return CreateManagedWrapperForCoroutine(StartCoroutine(name, argument));
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged2(ScriptingObjectPtr enumerator)
{
    if (!IsGameObjectActive())
    {
        DebugStringToFile(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()).c_str(), 0,
            "", __LINE__, kLogModeError, GetInstanceID());
        return nullptr;
    }
    return CreateManagedWrapperForCoroutine(CreateCoroutine(enumerator, ScriptingMethodMono()));
}

// Takes the coroutine off the list and away from its behaviour. A wait on a delayed call or
// download is not ended here; the callers cancel those themselves. The pointer may be invalid on
// return.
void MonoBehaviour::DoStopCoroutine(Coroutine* coroutine)
{
    coroutine->m_ListNode.RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    if (Coroutine* awaited = coroutine->m_Awaited)
    {
        awaited->m_Waiter = nullptr;
        coroutine->m_Awaited = nullptr;
        // Gives back the reference the wait had added. It comes last because it may delete the
        // coroutine.
        Coroutine::CleanupCoroutine(coroutine);
    }
    else if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        // The operation's callback goes with the reference it held, so a later completion
        // neither resumes the coroutine nor drops that reference a second time.
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
        coroutine->m_AsyncOperation = nullptr;
        Coroutine::CleanupCoroutine(coroutine);
    }
}

void MonoBehaviour::StopFirstCoroutine(bool (*matches)(void* coroutine, void* key), void* key)
{
    // Cancelling the continuations first drops what they held (possibly the last reference);
    // only a coroutine still listed afterwards is touched.
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    {
        manager->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, matches, key);
        CancelWWWCallsWhenDone(*manager, this, matches, key);
    }
    for (ListNode<Coroutine>* node = m_ActiveCoroutines.begin(); node != m_ActiveCoroutines.end();
         node = node->GetNext())
    {
        // The search ends with the first match, and it has to return at once: the node lies inside
        // the coroutine, which may have been deleted, so its next pointer must not be read.
        if (matches(node->GetData(), key))
        {
            DoStopCoroutine(node->GetData());
            return;
        }
    }
}

void MonoBehaviour::VisitCoroutineEnumerators(void (*visit)(ScriptingObjectPtr enumerator, void* userData),
                                              void* userData) const
{
    for (const ListNode<Coroutine>* node = m_ActiveCoroutines.begin(); node != m_ActiveCoroutines.end();
         node = node->GetNext())
    {
        // Entries without an enumerator are skipped. The visitor must not start or stop coroutines
        // of this behaviour, since the loop reads the next node after the call.
        if (ScriptingObjectPtr enumerator = node->GetData()->m_Enumerator)
            visit(enumerator, userData);
    }
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    // The cast only fits the name into the untyped key; the comparer turns it back into a const
    // string and does not write to it.
    StopFirstCoroutine(&Coroutine::CompareCoroutineMethodName, const_cast<char*>(name));
}

void MonoBehaviour::StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator)
{
    if (enumerator != nullptr)
        StopFirstCoroutine(&Coroutine::CompareCoroutineEnumerator, enumerator);
}

void MonoBehaviour::StopCoroutineManaged(Coroutine* coroutine)
{
    if (coroutine != nullptr)
        StopFirstCoroutine(&Coroutine::CompareCoroutineDirect, coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    // Every coroutine leaves the behaviour before the delayed calls go: cancelling one may
    // drop the last engine reference of a coroutine that its script wrapper still holds,
    // which must not keep pointing at this behaviour.
    while (!m_ActiveCoroutines.empty())
        DoStopCoroutine(m_ActiveCoroutines.begin()->GetData());
    if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
    {
        manager->CancelCallDelayed(PPtr<Object>(this), &Coroutine::ContinueCoroutine, nullptr, nullptr);
        CancelWWWCallsWhenDone(*manager, this, nullptr, nullptr);
    }
}

// Only cuts the links: unlike StopAllCoroutines, it cancels no pending call and drops no
// reference. A continuation that still arrives finds a null behaviour, so ContinueCoroutine
// refuses to run the step.
void MonoBehaviour::DetachCoroutines()
{
    while (!m_ActiveCoroutines.empty())
    {
        Coroutine* coroutine = m_ActiveCoroutines.begin()->GetData();
        coroutine->m_ListNode.RemoveFromList();
        coroutine->m_Behaviour = nullptr;
    }
}
