/*
 * Finds a static one-argument method of an engine script class by name and invokes it. Both public
 * calls hand a small callback to one shared template, which looks the method up, lets the callback
 * add the typed argument, and then invokes. They differ in the argument type and in whether a
 * managed exception is logged.
 */
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
// A static one-argument method of an engine class, called with the argument the callback adds.
template<class AddArgument>
Scripting::InvokeResult CallStaticEngineMethodWithOneArgument(const char* className, const char* methodName,
                                                              bool logException, AddArgument addArgument)
{
    ScriptingMethodMono method =
        scripting_class_get_method_from_name(FindScriptingClassForClassName(className), methodName, 1);
    if (method.IsNull())
        return Scripting::InvokeResult::kMethodNotFound;
    ScriptingInvocation invocation(method);
    addArgument(invocation.arguments);
    invocation.logException = logException;
    // Invoke stores a managed exception here and nothing reads it, so a method that threw still
    // yields kInvoked. The result only tells whether the method was found.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return Scripting::InvokeResult::kInvoked;
}
} // namespace

namespace Scripting
{
InvokeResult CallStaticMethodWithObject(const char* className, const char* methodName, ScriptingObjectPtr argument)
{
    return CallStaticEngineMethodWithOneArgument(className, methodName, false,
                                                 [argument](ScriptingArguments& list) { list.AddObject(argument); });
}

InvokeResult CallStaticMethodWithInt(const char* className, const char* methodName, int argument)
{
    return CallStaticEngineMethodWithOneArgument(className, methodName, true,
                                                 [argument](ScriptingArguments& list) { list.AddInt(argument); });
}
} // namespace Scripting
