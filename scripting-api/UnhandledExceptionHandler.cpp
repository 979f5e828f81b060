#include "scripting-api/UnhandledExceptionHandler.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/UnhandledException.h"
#include "PlatformDependent/iPhonePlayer/CrashReporter/CrashReporter.h"
#include "Runtime/Threads/Thread.h"
#include "scripting-api/Debug.h"

#include <cstdio>

namespace OrvaneEngine
{
namespace
{
void (*s_MainThreadEnd)() = nullptr;

void OnUnhandledException(void*, MonoObject* sender, System::UnhandledExceptionEventArgs& args)
{
    UnhandledExceptionHandler::HandleUnhandledException(sender, args);
}

[[noreturn]] void EndProcessNow()
{
    // Nothing else runs: the log must reach its files first. The stop is a crash, so that
    // with crash capture on the report shows where the main thread was.
    fflush(nullptr);
    CrashedCheckBellowForHintsWhy();
}
} // namespace

std::string UnhandledExceptionHandler::ExceptionToString(MonoException& exception)
{
    MonoClass* klass = mono_object_get_class(&exception);
    std::string text;
    if (klass != nullptr)
    {
        if (!klass->nameSpace.empty())
            text.append(klass->nameSpace).append(".");
        text.append(klass->name);
    }
    else
        text = "System.Exception";
    if (!exception.GetMessage().empty())
        text.append(": ").append(exception.GetMessage());
    if (!exception.GetStackTrace().empty())
        text.append("\n").append(exception.GetStackTrace());
    return text;
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    // The engine loads its libraries once per domain; a second call must not log twice.
    mono_orvane_remove_unhandled_exception_handler(&OnUnhandledException, nullptr);
    mono_orvane_add_unhandled_exception_handler(&OnUnhandledException, nullptr);
    mono_orvane_install_terminate_handler();
}

void UnhandledExceptionHandler::HandleUnhandledException(MonoObject*, System::UnhandledExceptionEventArgs& args)
{
    if (auto* exception = dynamic_cast<MonoException*>(args.get_ExceptionObject()))
        PrintException(kTitle, *exception);
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::PrintException(const std::string& title, MonoException& exception)
{
    Debug::LogError(title + ExceptionToString(exception));
    if (MonoException* inner = exception.GetInnerException())
        PrintException(kInnerTitle, *inner);
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler()
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    if (s_MainThreadEnd != nullptr)
    {
        s_MainThreadEnd();
        return;
    }
    EndProcessNow();
}

void UnhandledExceptionHandler::SetMainThreadEndForTests(void (*end)())
{
    s_MainThreadEnd = end;
}

void UnhandledExceptionHandler::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder handler = ManagedClassBuilder(image, "OrvaneEngine", "UnhandledExceptionHandler");
    handler.Parent(mono_orvane_defaults().objectClass).Sealed();
    handler.Method<&RegisterUECatcher>("RegisterUECatcher", METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
    InternalCallBinder<void>("OrvaneEngine.UnhandledExceptionHandler")
        .Static<&NativeUnhandledExceptionHandler>("NativeUnhandledExceptionHandler");
}
} // namespace OrvaneEngine
