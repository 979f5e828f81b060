#pragma once
// UnhandledExceptionHandler: catches the exceptions no script caught (the runtime's
// unhandled-exception event) and logs each exception of the chain as an error, outermost
// first. On the main thread the process then crashes at once, once the log is flushed: the
// engine's state is unknown after such an exception, and a crash leaves a crash log when
// capture is on. Any other thread just ends.
#include <string>

struct MonoException;
struct MonoObject;
namespace System
{
struct UnhandledExceptionEventArgs;
}

namespace OrvaneEngine
{
struct UnhandledExceptionHandler
{
    // Called by the engine once its script libraries are loaded.
    static void RegisterUECatcher();
    static void HandleUnhandledException(MonoObject* sender, System::UnhandledExceptionEventArgs& args);
    static void PrintException(const std::string& title, MonoException& exception);
    static void NativeUnhandledExceptionHandler();

    static constexpr const char* kTitle = "Unhandled Exception: ";
    static constexpr const char* kInnerTitle = "Inner Exception: ";

    // "Ns.Class: message" and, when there is one, a line break and the raw stack trace.
    static std::string ExceptionToString(MonoException& exception);

    // The class, RegisterUECatcher's code and the internal call, in the engine's library.
    static void Register();

    // Tests only: what happens on the main thread instead of ending the process.
    static void SetMainThreadEndForTests(void (*end)());
};
} // namespace OrvaneEngine
