/*
 * Runs the methods in list order through the Mono runtime, handing the same parameter array to
 * each.
 */
#include "scripting-api/WeakListenerBindings.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "scripting-api/Debug.h"

namespace OrvaneEngine
{
void WeakListenerBindings::InvokeCallbacks(MonoObject* target, std::span<MonoMethod* const> methods, void** parameters)
{
    if (target == nullptr)
        return;
    for (MonoMethod* method : methods)
    {
        // Starts as null for each method, so an earlier failure is not mistaken for one in this
        // call.
        MonoException* exception = nullptr;
        mono_runtime_invoke(method, target, parameters, &exception);
        if (exception == nullptr)
            continue;
        Debug::LogError(kInvokeFailedMessage);
        ::Scripting::LogException(exception, 0, std::string());
    }
}
} // namespace OrvaneEngine
