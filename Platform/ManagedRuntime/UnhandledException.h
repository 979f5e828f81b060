#pragma once
// The current domain's unhandled-exception event: raised with an exception that escaped a
// script thread's entry, or that is in flight when std::terminate runs. Handlers run on the
// thread the exception went unhandled on; a handler that throws ends that raise (the rest of
// the list does not run), since nothing is left to catch it.
#include "Platform/ManagedRuntime/Corlib.h"

namespace System
{
struct UnhandledExceptionEventArgs : Object
{
    UnhandledExceptionEventArgs(MonoObject* exception, bool isTerminating)
        : m_ExceptionObject(exception), m_IsTerminating(isTerminating)
    {
    }
    MonoObject* get_ExceptionObject() const { return m_ExceptionObject.Get(); }
    bool get_IsTerminating() const { return m_IsTerminating; }

    ScriptRef<MonoObject> m_ExceptionObject;
    bool m_IsTerminating;
};
} // namespace System

// A handler: the method and its target, which removal matches together.
using MonoUnhandledExceptionMethod = void (*)(void* target, MonoObject* sender,
                                              System::UnhandledExceptionEventArgs& args);

void mono_orvane_add_unhandled_exception_handler(MonoUnhandledExceptionMethod method, void* target);
void mono_orvane_remove_unhandled_exception_handler(MonoUnhandledExceptionMethod method, void* target);
int mono_orvane_unhandled_exception_handler_count();

// Raises the event on the calling thread; the sender is the domain, which has no object here.
void mono_orvane_raise_unhandled_exception(MonoObject* exception, bool isTerminating);

// A script thread's entry: runs the body; an exception escaping it raises the event (not
// terminating) and the thread's body ends there.
void mono_orvane_run_script_thread(void (*body)(void* userData), void* userData);

// Makes std::terminate raise the event (terminating) with the exception in flight, if any,
// before the process aborts as it would have. Installed once; later calls do nothing.
void mono_orvane_install_terminate_handler();

// Tests only: no handlers.
void mono_orvane_reset_unhandled_exception_handlers_for_tests();
