#pragma once
// The raisers of managed exceptions: each formats its message (cut to 5,119 characters),
// makes an exception of its class and throws it into the managed caller. None returns.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdarg>

namespace Scripting
{
enum
{
    kScriptingExceptionMessageBufferSize = 5120
};

[[noreturn]] void RaiseMonoException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseNullException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseObjectDisposedException(const char* objectName);
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
[[noreturn]] void RaiseNullExceptionObject(ScriptingObjectPtr object);

// The general raisers: a class of namespace "System", or any class of the core library.
[[noreturn]] void RaiseSystemExceptionImpl(const char* className, const char* format, va_list args);
[[noreturn]] void RaiseDotNetExceptionImpl(const char* nameSpace, const char* className, const char* format,
                                           va_list args);

template<class T>
T* RaiseIfNull(T* pointer)
{
    if (pointer == nullptr)
        RaiseNullException("(null)");
    return pointer;
}
} // namespace Scripting
