#pragma once
// Logs a script exception the UI caught (a rebuild, a completion call or a clipper that threw),
// as every call from the engine into a script does, and lets the caller go on.
struct MonoException;

namespace OrvaneEngine
{
class ObjectRefBase;
}

namespace OrvaneEngine::UI
{
void LogCaughtException(const MonoException& exception);
void LogCaughtException(const MonoException& exception, const ObjectRefBase& context);
} // namespace OrvaneEngine::UI
