/*
 * Ties a script callback to Java's Runnable interface by exposing a run method that the inherited
 * Invoke finds by name.
 */
#include "scripting-api/Android/AndroidJavaRunnableProxy.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine
{
AndroidJavaRunnableProxy::AndroidJavaRunnableProxy(ScriptRef<AndroidJavaRunnable> runnable)
    : AndroidJavaProxy(kRunnableInterface), m_Runnable(std::move(runnable))
{
}

void AndroidJavaRunnableProxy::run()
{
    // Covers a missing callback object; one that exists but is empty is caught in
    // AndroidJavaRunnable::Invoke.
    if (!m_Runnable)
        throw System::NullReferenceException("Object reference not set to an instance of an object");
    m_Runnable->Invoke();
}

void AndroidJavaRunnableProxy::Register()
{
    // The bound name must stay "run", because the lookup compares names exactly.
    EngineClassBuilder("OrvaneEngine", "AndroidJavaRunnableProxy")
        .Parent(EngineClass("AndroidJavaProxy"))
        .AlsoCppType<AndroidJavaRunnableProxy>()
        .Method<&AndroidJavaRunnableProxy::run>("run");
}
} // namespace OrvaneEngine
