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

void RaiseMissingCode(MonoMethod* method)
{
    mono_orvane_missing_code_exception(method)->Throw();
    __builtin_unreachable(); // Throw() always throws; the compiler cannot see through the virtual call
}
} // namespace DelegateDetail
