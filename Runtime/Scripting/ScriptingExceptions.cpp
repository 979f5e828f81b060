/*
 * Turns printf-style messages into managed exceptions and raises them through the runtime. The
 * formatted raisers pick a class name and pass their arguments down through the Impl functions, or
 * directly, to one helper that formats, creates and raises. Control does not come back from any of
 * them, so whatever a caller must release explicitly has to be released before the call.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Utilities/Format.h"

namespace
{
[[noreturn]] void RaiseScriptingExceptionOfImage(MonoImage* image, const char* nameSpace, const char* className,
                                                 const char* format, va_list args)
{
    // A stack array owns no heap memory, so nothing is left behind when the raise leaves this
    // frame.
    char message[Scripting::kScriptingExceptionMessageBufferSize];
    VFormatBuffer(message, sizeof(message), format, args);
    mono_raise_exception(mono_exception_from_name_msg(image, nameSpace, className, message));
}
} // namespace

namespace Scripting
{
void RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format, va_list args)
{
    RaiseScriptingExceptionOfImage(mono_get_corlib(), nameSpace, className, format, args);
}

void RaiseSystemExceptionImpl(const char* className, const char* format, va_list args)
{
    RaiseDotNetExceptionImpl("System", className, format, args);
}

void RaiseMonoException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // This class lives in the engine's own managed assembly, not in the core library, so its image
    // is looked up by file name.
    RaiseScriptingExceptionOfImage(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "OrvaneException",
                                   format, args);
}

void RaiseOutOfRangeException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Managed code catches this as IndexOutOfRangeException, not as ArgumentOutOfRangeException.
    RaiseSystemExceptionImpl("IndexOutOfRangeException", format, args);
}

void RaiseNullException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Raises NullReferenceException; for a null argument with a known name there is
    // RaiseArgumentNullException.
    RaiseSystemExceptionImpl("NullReferenceException", format, args);
}

void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseSystemExceptionImpl("ArgumentException", format, args);
}

void RaiseInvalidOperationException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    RaiseSystemExceptionImpl("InvalidOperationException", format, args);
}

void RaiseSecurityException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Goes past RaiseSystemExceptionImpl, which fixes the namespace to "System".
    RaiseDotNetExceptionImpl("System.Security", "SecurityException", format, args);
}

void RaiseObjectDisposedException(const char* objectName)
{
    // The name is used as the message directly, not as a format, so a percent sign in it stays as
    // it is. A null name becomes an empty message.
    mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), "System", "ObjectDisposedException",
                                                      objectName != nullptr ? objectName : ""));
}

void RaiseArgumentNullException(const char* parameterName)
{
    mono_raise_exception(mono_get_exception_argument_null(parameterName));
}

void RaiseNullExceptionObject(ScriptingObjectPtr)
{
    // The object passed in is ignored and the message is empty.
    mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), "System", "NullReferenceException", ""));
}
} // namespace Scripting
