#include "scripting-api/UI/CaughtException.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "scripting-api/Debug.h"

namespace OrvaneEngine::UI
{
// The logger may keep the exception: it gets a counted copy, not the one being unwound.
void LogCaughtException(const MonoException& exception)
{
    ScriptRef<MonoException> copy(exception.Clone());
    Debug::LogException(copy.Get());
}

void LogCaughtException(const MonoException& exception, const ObjectRefBase& context)
{
    ScriptRef<MonoException> copy(exception.Clone());
    Debug::LogException(copy.Get(), context);
}
} // namespace OrvaneEngine::UI
