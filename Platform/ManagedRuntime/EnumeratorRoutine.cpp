/*
 * Runs a C++20 coroutine one step per MoveNext call and exposes it as a managed enumerator. The
 * object owns the coroutine frame and destroys it with itself. The promise writes each yielded
 * value or escaped exception into the object, where MoveNext picks it up after the resume.
 */
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace System::Collections
{
EnumeratorRoutineObject::~EnumeratorRoutineObject()
{
    if (m_Handle)
        m_Handle.destroy();
}

bool EnumeratorRoutineObject::MoveNext()
{
    // Has to come before IsFinished, which asks the handle whether it is done: that question is
    // allowed only while the coroutine is suspended.
    if (m_Running)
        throw InvalidOperationException("The routine is already running a step.");
    if (IsFinished())
        return false;
    // The frame is never destroyed during its own step, whatever the step releases.
    ScriptRef<EnumeratorRoutineObject> keepAlive(this);
    m_Current = nullptr;
    m_Running = true;
    m_Handle.resume();
    m_Running = false;
    if (m_Exception)
    {
        m_Current = nullptr;
        // The exchange empties m_Exception, so the error surfaces once and the next MoveNext
        // returns false.
        std::rethrow_exception(std::exchange(m_Exception, nullptr));
    }
    return !m_Handle.done();
}

MonoObject* EnumeratorRoutine::ToManagedObject() const
{
    return m_Object ? mono_orvane_object_register_new(m_Object.Get()) : nullptr;
}
} // namespace System::Collections

void RegisterManagedEnumeratorRoutine(MonoImage* corlib, MonoClass* iEnumerator)
{
    using System::Collections::EnumeratorRoutine;
    using System::Collections::EnumeratorRoutineObject;
    ManagedClassBuilder(iEnumerator).AlsoCppType<EnumeratorRoutine>();
    ManagedClassBuilder(corlib, "System.Collections", "EnumeratorRoutine")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .Implements(iEnumerator)
        .CppType<EnumeratorRoutineObject>()
        // Its own overrides: a call reaches the routine without the interface's cross-cast,
        // which would dominate a coroutine step.
        .Method<&EnumeratorRoutineObject::MoveNext>("MoveNext", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL)
        .Method<&EnumeratorRoutineObject::get_Current>("get_Current",
                                                       METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL);
}
