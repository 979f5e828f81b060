#pragma once
// The runtime's invoke, inline: per-frame calls into scripts pay for one call into the
// method's invoker and nothing else, while every exception is still caught here.
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/ScriptFrames.h"

// Called inside a catch block: the exception being handled as a new managed exception (a
// C++ exception that is none becomes a System.Exception with its text), with the method's
// frame as its stack trace when it has none yet.
MonoException* mono_orvane_capture_exception(MonoMethod* method);
// The exception of a method that has no code.
MonoException* mono_orvane_missing_code_exception(MonoMethod* method);

inline MonoObject* mono_runtime_invoke(MonoMethod* method, void* object, void** params, MonoException** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    // Still on the record while a caught exception takes its trace.
    ScriptFrames::InvokeScope frame(method);
    MonoException* caught = nullptr;
    try
    {
        if (method->invoker != nullptr)
            return method->invoker(method, static_cast<MonoObject*>(object), params);
        caught = mono_orvane_missing_code_exception(method);
    }
    catch (...)
    {
        caught = mono_orvane_capture_exception(method);
    }
    if (exception != nullptr)
        *exception = caught;
    return nullptr;
}
