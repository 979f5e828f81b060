#include "scripting-api/Delegate.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace DelegateDetail
{
const std::atomic<void*>* EngineObjectSlot(const MonoObject* object)
{
    const auto* wrapper = dynamic_cast<const OrvaneEngine::Object*>(object);
    return wrapper != nullptr ? &wrapper->m_CachedPtr : nullptr;
}

void CallManaged(MonoMethod* method, MonoObject* target, void** args)
{
    // On the frame record while it runs, as an invoke would be; exceptions are the caller's.
    ScriptFrames::InvokeScope frame(method);
    if (method->invoker == nullptr)
        mono_orvane_missing_code_exception(method)->Throw();
    method->invoker(method, target, args);
}
} // namespace DelegateDetail
