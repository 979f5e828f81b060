#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace Scripting
{
InvokeResult CallStaticMethodWithObject(const char* className, const char* methodName, ScriptingObjectPtr argument)
{
    ScriptingMethodMono method =
        scripting_class_get_method_from_name(FindScriptingClassForClassName(className), methodName, 1);
    if (method.IsNull())
        return InvokeResult::kMethodNotFound;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(argument);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return InvokeResult::kInvoked;
}

InvokeResult CallStaticMethodWithInt(const char*, const char*, int)
{
    return InvokeResult::kMethodNotFound;
}
} // namespace Scripting
