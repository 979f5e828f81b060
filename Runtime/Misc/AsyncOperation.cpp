/*
 * Each stored resumption is used up once: both ways out copy the fields, clear them and then work
 * on the copies. The clean-up therefore gets the user data exactly once, whether or not the
 * callback ran.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* behaviour, void* userData,
                                          CoroutineCleanup cleanup)
{
    m_CoroutineCallback = callback;
    // Kept as an instance ID rather than a pointer, so a behaviour destroyed in the meantime
    // resolves to null in InvokeCoroutine.
    m_CoroutineBehaviour = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
    m_CoroutineUserData = callback != nullptr ? userData : nullptr;
    m_CoroutineCleanup = callback != nullptr ? cleanup : nullptr;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Cleared first: the callback may wait on this operation again.
    const CoroutineCallback callback = m_CoroutineCallback;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    Object* behaviour = Object::IDToPointer(m_CoroutineBehaviour);
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (behaviour != nullptr)
        callback(behaviour, userData);
    // Runs even when the behaviour is gone and the callback was skipped.
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* userData = m_CoroutineUserData;
    SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
    if (cleanup != nullptr)
        cleanup(userData);
}
