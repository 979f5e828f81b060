/*
 * Finds managed methods, runs them and turns raised exceptions into log entries.
 * ScriptingInvocation joins a method with a target and an argument list: Check refuses calls that
 * do not fit, and the typed Invoke forms convert the result to a C++ value. The
 * CallStaticMonoMethod overloads are a second route for static methods with a raw argument array;
 * they all end in the one that takes a method pointer. Both routes log through
 * Scripting::LogException, which also feeds a single observer shared by all threads.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/StackTraceInfo.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>

namespace
{
// Passed to both the log and the observer, so the two see the same mode.
constexpr int kLogModeScriptExceptionEntry = 0x20104;
constexpr int kLogModeNotAttached = 0x40001;

// Atomic, so an observer can be replaced while another thread is logging. Null means that none is
// set.
std::atomic<Scripting::LogExceptionObserver> gLogExceptionObserver{nullptr};

// T must match the size and layout of the boxed value, since sizeof(T) bytes are read straight
// from the box. When there is no value to read the result is T(), which is 0 for the types used
// here.
template<class T>
T ReadBoxedResult(ScriptingObjectPtr result)
{
    const void* value = scripting_object_unbox(result);
    if (value == nullptr)
        return T();
    return *static_cast<const T*>(value);
}
} // namespace

// ---- Lookup ----

namespace Scripting
{
// The result is empty both when the class is missing and when only the method is, so it does not
// tell which.
ScriptingMethodMono GetMethod(const char* assembly, const char* nameSpace, const char* className,
                              const char* methodName)
{
    ScriptingClassPtr klass = scripting_class_from_fullname(assembly, nameSpace, className);
    if (klass == nullptr)
        return ScriptingMethodMono();
    return scripting_class_get_method_from_name(klass, methodName, -1);
}

ScriptingMethodMono GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name, int filter)
{
    if (klass == nullptr)
        return ScriptingMethodMono();
    // The filtered lookup already continues in the parents unless ThisClassOnly is set.
    return scripting_class_get_method_from_name_filter(klass, name, -1, filter);
}

// Searches one class at a time and leaves out stopClass itself. If C derives from B and B from A,
// with A as stopClass, C is searched first, then B; a method found only in A gives an empty
// result.
ScriptingMethodMono GetOverrideMethodOnly(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr current = klass; current != nullptr && current != stopClass;
         current = scripting_class_get_parent(current))
    {
        ScriptingMethodMono method =
            scripting_class_get_method_from_name_filter(current, name, -1, ScriptingMethodFiltering::ThisClassOnly);
        if (!method.IsNull())
            return method;
    }
    return ScriptingMethodMono();
}

// A class that is not generic comes back unchanged. For Base<int> with the parent Plain the result
// is Plain. The walk can also end at stopClass or at null, so callers have to expect both.
ScriptingClassPtr GetFirstNonGenericParentClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    ScriptingClassPtr current = klass;
    while (current != nullptr && current != stopClass &&
           (scripting_class_is_generic(current) || scripting_class_is_inflated(current)))
        current = scripting_class_get_parent(current);
    return current;
}

// ---- Exceptions ----

void LogException(ScriptingExceptionPtr exception, int contextInstanceID, const std::string& prefix)
{
    if (exception == nullptr)
        return;
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    // The prefix goes into the message only; both stack traces stay as they were.
    if (!prefix.empty())
        info.message = prefix + info.message;
    DebugStringToFilePostprocessedStacktrace(info.message.c_str(), info.strippedStackTrace.c_str(),
                                             info.stackTrace.c_str(), info.errorNum, info.file.c_str(), info.line,
                                             kLogModeScriptExceptionEntry, contextInstanceID);
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // changes the observer in between.
    if (LogExceptionObserver observer = gLogExceptionObserver.load())
        observer(info, contextInstanceID, kLogModeScriptExceptionEntry);
}

void SetLogExceptionObserverForTests(LogExceptionObserver observer)
{
    gLogExceptionObserver.store(observer);
}

void CallVoidInstanceMethod(const ScriptingMethodMono& method, Object* object)
{
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingWrapperFor(object));
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace Scripting

// ---- Invocations ----

void ScriptingInvocationNoArgs::OnInvokeException(ScriptingExceptionPtr raised)
{
    // Kept whether or not it is logged, so the exception can still be read from the invocation
    // when logException is off.
    exception = raised;
    if (logException)
        Scripting::LogException(raised, logContext, std::string());
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    // This slot ends with the call; a caller that needs the exception from a slot uses the
    // overload that takes one.
    ScriptingExceptionPtr local = nullptr;
    return Invoke(&local);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeChecked()
{
    // A refused call gives null, just as a method returning null does, so the result alone does
    // not show that nothing ran.
    if (!Check())
        return nullptr;
    ScriptingExceptionPtr local = nullptr;
    return Invoke(&local);
}

bool ScriptingInvocationNoArgs::Check()
{
    // Comes first because the tests below read the method's details and put its name in their
    // messages.
    if (method.IsNull())
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    if (method.instance && object == nullptr)
    {
        DebugStringToFile(Format("Failed to call instance function %s because the no object was provided",
                                 scripting_method_get_name(method.method))
                              .c_str(),
                          0, "", __LINE__, kLogModeError, logContext);
        return false;
    }
    // The reverse case is refused as well: a static method must not be given a target.
    if (!method.instance && object != nullptr)
    {
        DebugStringToFile(Format("Failed to call static function %s because an object was provided",
                                 scripting_method_get_name(method.method))
                              .c_str(),
                          0, "", __LINE__, kLogModeError, logContext);
        return false;
    }
    return true;
}

// The method is looked up in the target's actual class, not in a class the caller names. The base
// is built from that method, so the target is set afterwards in the body.
ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr target, const char* methodName)
    : ScriptingInvocationNoArgs(
          scripting_class_get_method_from_name(scripting_object_get_class(target), methodName, -1))
{
    object = target;
}

ScriptingInvocation::ScriptingInvocation(const char* assembly, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(Scripting::GetMethod(assembly, nameSpace, className, methodName))
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(scripting_class_get_method_from_name(klass, methodName, -1))
{
}

bool ScriptingInvocation::Check()
{
    // The base test has to pass first, since the steps below need a method that is not null.
    if (!ScriptingInvocationNoArgs::Check())
        return false;
    // After eleven adds the count is still 10, so a method with ten parameters would pass the
    // count test with the last argument missing. The overflow mark catches that case.
    if (arguments.HasOverflowed())
    {
        DebugStringToFile(Format("Failed to call function %s because more than %d arguments were given",
                                 scripting_method_get_name(method.method), int(ScriptingArguments::kMaxArgs))
                              .c_str(),
                          0, "", __LINE__, kLogModeError, logContext);
        return false;
    }
    // A mismatch in count or class returns false without a log entry from here, unlike the
    // refusals above.
    return arguments.CheckArgumentsAgainstMethod(method);
}

template<>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingExceptionPtr local = nullptr;
    // A caller may pass null for the exception; the local slot then lets the code below still see
    // whether the call threw.
    ScriptingExceptionPtr* slot = exceptionOut != nullptr ? exceptionOut : &local;
    ScriptingObjectPtr result = Invoke(slot);
    // Tested before the result is read, because a call that threw has no value to convert. False
    // then also stands for failure, and only the exception slot tells the two apart.
    if (*slot != nullptr)
        return false;
    if (method.fastMonoMethod != nullptr)
        return result != nullptr;
    // A boxed managed bool is one byte, so it is read as unsigned char and compared with 0.
    return ReadBoxedResult<unsigned char>(result) != 0;
}

template<>
int ScriptingInvocation::Invoke<int>(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exceptionOut != nullptr ? exceptionOut : &local;
    ScriptingObjectPtr result = Invoke(slot);
    if (*slot != nullptr)
        return 0;
    // With a fast method the returned pointer is not a box: its bits are the number. A result of 7
    // arrives as the pointer value 7 and must not be unboxed.
    if (method.fastMonoMethod != nullptr)
        return static_cast<int>(reinterpret_cast<intptr_t>(result));
    return ReadBoxedResult<int32_t>(result);
}

template<>
ScriptingObjectPtr ScriptingInvocation::Invoke<ScriptingObjectPtr>(ScriptingExceptionPtr* exceptionOut)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exceptionOut != nullptr ? exceptionOut : &local;
    ScriptingObjectPtr result = Invoke(slot);
    // An object needs no conversion, so the fast and the boxed case are treated alike.
    return *slot != nullptr ? nullptr : result;
}

// ---- Static calls ----

ScriptingMethodPtr FindStaticMonoMethod(const char* className, const char* methodName)
{
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        // The first namespace that has the class decides. If OrvaneEngine has the class but not
        // the method, the result is null and the editor namespaces are not tried.
        for (const char* nameSpace : {"OrvaneEngine", "OrvaneEditor", "OrvaneEditorInternal"})
            if (ScriptingClassPtr klass = manager->GetMonoClass(className, nameSpace))
                return scripting_class_get_method_from_name(klass, methodName, -1).method;
        return nullptr;
    }
    // Without a MonoManager the class is looked up by its name alone, with no namespace order.
    ScriptingClassPtr klass = FindScriptingClassForClassName(className);
    if (klass == nullptr)
        return nullptr;
    return scripting_class_get_method_from_name(klass, methodName, -1).method;
}

// The overload that does the actual call. It returns null for an unattached thread, for an
// exception and for a method that returned null; the slot is set only in the exception case.
ScriptingObjectPtr CallStaticMonoMethod(ScriptingMethodPtr method, void** arguments, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &local;
    *slot = nullptr;
    if (scripting_thread_current() == nullptr)
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, "", __LINE__, kLogModeNotAttached);
        return nullptr;
    }
    // The null second argument is the target object, which a static method does not have.
    ScriptingObjectPtr result = mono_runtime_invoke(method, nullptr, arguments, slot);
    if (*slot != nullptr)
    {
        // Logged here and also left in the caller's slot, so a caller that logs it again would
        // report it twice.
        Scripting::LogException(*slot, 0, std::string());
        return nullptr;
    }
    return result;
}

ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments,
                                        ScriptingExceptionPtr* exception)
{
    ScriptingMethodMono method = scripting_class_get_method_from_name(klass, methodName, -1);
    if (method.IsNull())
    {
        // The class may be null at this point, and the message then shows an empty class name.
        ErrorString(Format("Couldn't call method %s in class %s because it wasn't found.", methodName,
                           klass != nullptr ? scripting_class_get_name(klass) : "")
                        .c_str());
        return nullptr;
    }
    return CallStaticMonoMethod(method.method, arguments, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(ScriptingClassPtr klass, const char* methodName, void** arguments)
{
    // Starts as null because the overload called here returns without touching the slot when it
    // finds no method.
    ScriptingExceptionPtr exception = nullptr;
    return CallStaticMonoMethod(klass, methodName, arguments, &exception);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments,
                                        ScriptingExceptionPtr* exception)
{
    // The class is given by name only, so the namespace order of FindStaticMonoMethod decides
    // which one is meant.
    ScriptingMethodPtr method = FindStaticMonoMethod(className, methodName);
    if (method == nullptr)
    {
        ErrorString(
            Format("Couldn't call method %s because the class %s or method couldn't be found.", methodName, className)
                .c_str());
        return nullptr;
    }
    return CallStaticMonoMethod(method, arguments, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** arguments)
{
    // The exception is dropped after the call, but it has been logged by then; callers of this
    // form see just a null result.
    ScriptingExceptionPtr exception = nullptr;
    return CallStaticMonoMethod(className, methodName, arguments, &exception);
}
