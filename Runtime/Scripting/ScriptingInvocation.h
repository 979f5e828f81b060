#pragma once
// Calls from native code into scripts: method lookup by name and filter, the prepared
// invocation of one method (ScriptingInvocationNoArgs, and ScriptingInvocation with an
// argument list), static calls from a raw argument array, and the logging of a managed
// exception. A managed exception never propagates: it ends the call with a null result,
// is kept in the invocation and logged unless the caller turned logging off.
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <string>

class Object;
struct StackTraceInfo;

namespace Scripting
{
// The first method of that name (any parameter count, parents searched) of the class found
// by assembly file, namespace and name; the null method when either is missing.
ScriptingMethodMono GetMethod(const char* assembly, const char* nameSpace, const char* className,
                              const char* methodName);
ScriptingMethodMono GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name, int filter);
// A method of that name declared by the class or a parent below stopClass (not searched).
ScriptingMethodMono GetOverrideMethodOnly(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr GetFirstNonGenericParentClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// Logs a managed exception as a script exception (mode 0x20104) attributed to the context
// object; the prefix goes right before the message.
void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const std::string& prefix);
// Tests only: sees every exception LogException logs, with its context and mode.
using LogExceptionObserver = void (*)(const StackTraceInfo& info, int contextInstanceID, int mode);
void SetLogExceptionObserverForTests(LogExceptionObserver observer);

// Calls the method with the object's managed wrapper as its one argument, no target.
void CallVoidInstanceMethod(const ScriptingMethodMono& method, Object* object);
} // namespace Scripting

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(const ScriptingMethodMono& method) : method(method) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Performs the call: the result, or null with *exception set when the method raised.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // Logs what keeps the call from being made and returns false then.
    virtual bool Check();

    ScriptingObjectPtr Invoke();
    // The same with the logging of a raised exception turned on or off first.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool logException);
    ScriptingObjectPtr InvokeChecked();

    ScriptingMethodMono method;
    ScriptingObjectPtr object = nullptr;
    int logContext = 0;
    bool logException = true;
    ScriptingExceptionPtr exception = nullptr;

protected:
    // The call itself, inline so that a per-frame call costs one call into the method's code.
    ScriptingObjectPtr InvokeWith(void** arguments, ScriptingExceptionPtr* exception);

private:
    // Kept out of the call path: stores and logs a raised exception.
    [[gnu::noinline]] void OnInvokeException(ScriptingExceptionPtr raised);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(const ScriptingMethodMono& method) : ScriptingInvocationNoArgs(method) {}
    ScriptingInvocation(ScriptingObjectPtr target, const char* methodName);
    ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    bool Check() override;
    using ScriptingInvocationNoArgs::Invoke;

    // The result as a value: false, 0 or null after an exception; read from the boxed
    // result otherwise (the first byte for bool, 32 bits for int).
    template<class T>
    T Invoke(ScriptingExceptionPtr* exception);

    void AdjustArgumentsToMatchMethod() { arguments.AdjustArgumentsToMatchMethod(method); }

    ScriptingArguments arguments;
};

inline ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWith(void** arguments, ScriptingExceptionPtr* exceptionOut)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exceptionOut != nullptr ? exceptionOut : &local;
    ScriptingObjectPtr result;
    if (method.fastMonoMethod != nullptr)
    {
        *slot = nullptr;
        result = method.fastMonoMethod(object, slot);
    }
    else
        result = mono_runtime_invoke(method.method, object, arguments, slot);
    if (*slot == nullptr) [[likely]]
        return result;
    OnInvokeException(*slot);
    return nullptr;
}

// No argument list to build: the runtime receives no arguments at all.
inline ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exceptionOut)
{
    return InvokeWith(nullptr, exceptionOut);
}

inline ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exceptionOut, bool log)
{
    logException = log;
    return Invoke(exceptionOut);
}

inline ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exceptionOut)
{
    return InvokeWith(arguments.InMonoFormat(), exceptionOut);
}

template<>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception);
template<>
int ScriptingInvocation::Invoke<int>(ScriptingExceptionPtr* exception);
template<>
ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exception);

// Static calls from a raw argument-pointer array. Each logs a raised exception (context 0)
// and returns null for it.
ScriptingObjectPtr CallStaticMonoMethod(ScriptingMethodPtr method, void** arguments, ScriptingExceptionPtr* exception);
ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments,
                                        ScriptingExceptionPtr* exception);
ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments = nullptr);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments,
                                        ScriptingExceptionPtr* exception);
ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments = nullptr);

// A static method by class name in the engine's managed library, then by method name.
ScriptingMethodPtr FindStaticMonoMethod(const char* className, const char* methodName);
