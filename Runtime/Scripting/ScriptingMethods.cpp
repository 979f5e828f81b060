/*
 * Wraps the managed runtime's method functions for the engine: finding a method by name, asking
 * about its signature, and calling it. A lookup walks the class chain, filters the candidates and
 * passes the match to scripting_produce_method_from_backend, which makes the descriptor that
 * scripting_method_invoke takes. A failed lookup yields a descriptor with a null method, so
 * callers test that before invoking. Default construction does its own scan, because it wants a
 * constructor of the object's exact class.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Class chains come from registration and have no cycles; the bound guards a bad one.
constexpr int kMaxScriptingClassDepth = 256;
} // namespace

// Fills in only the method and whether it needs a target; the fast-call pointer keeps its default.
// A method whose signature can't be loaded gives the null descriptor, after any pending loader
// error has been logged.
ScriptingMethodMono scripting_produce_method_from_backend(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return ScriptingMethodMono();
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr)
    {
        if (MonoException* exception = mono_loader_error_prepare_exception(mono_loader_get_last_error()))
            Scripting::LogException(exception, 0, std::string());
        return ScriptingMethodMono();
    }
    ScriptingMethodMono result;
    result.method = method;
    result.instance = mono_signature_is_instance(signature);
    return result;
}

// Like the two signature queries below, this passes the signature on unchecked, so the method
// should be one whose signature loads, such as one taken from a descriptor.
bool scripting_method_is_instance(ScriptingMethodPtr method)
{
    return mono_signature_is_instance(mono_method_signature(method));
}

const char* scripting_method_get_name(ScriptingMethodPtr method)
{
    return mono_method_get_name(method);
}

// Counts declared parameters only; the target of an instance method is not among them.
int scripting_method_get_argument_count(ScriptingMethodPtr method)
{
    return static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
}

ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method)
{
    return mono_signature_get_return_type(mono_method_signature(method));
}

ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method)
{
    return mono_method_get_class(method);
}

ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index)
{
    MonoMethodSignature* signature = mono_method_signature(method);
    if (signature == nullptr || index < 0)
        return nullptr;
    // The runtime hands out parameters one at a time through the iterator, so reaching index 1
    // takes two steps. With two parameters, index 2 asks for a third, gets null and returns null.
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; ++i)
    {
        type = mono_signature_get_params(signature, &iterator);
        if (type == nullptr)
            return nullptr;
    }
    return type;
}

bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(method);
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass);
    // The attribute info belongs to the caller and must be freed, so the answer is stored first.
    mono_custom_attrs_free(attributes);
    return found;
}

// Unlike ScriptingInvocation, this logs nothing, so the caller has to look at the exception
// itself.
ScriptingObjectPtr scripting_method_invoke(const ScriptingMethodMono& method, ScriptingObjectPtr object,
                                           ScriptingArguments& arguments, ScriptingExceptionPtr* exception)
{
    if (method.fastMonoMethod != nullptr)
    {
        // Cleared first so that an exception left from an earlier call isn't taken for one raised
        // here. The fast call receives only the object; the argument list is not used on this
        // path.
        if (exception != nullptr)
            *exception = nullptr;
        return method.fastMonoMethod(object, exception);
    }
    return mono_runtime_invoke(method.method, object, arguments.InMonoFormat(), exception);
}

ScriptingMethodMono scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount)
{
    return scripting_class_get_method_from_name_filter(klass, name, argumentCount, 0);
}

// Searches the class before its parents, so the most derived match wins. If the class declares
// Foo(int) and its parent Foo(), a count of 0 passes over the first and finds the parent's, while
// -1 accepts any count and returns Foo(int).
ScriptingMethodMono scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                                int argumentCount, int filter)
{
    if (name == nullptr)
        return ScriptingMethodMono();
    const bool filterOnSignature = ScriptingMethodFiltering::FilterOnSignature(filter);
    int depth = 0;
    for (ScriptingClassPtr current = klass; current != nullptr && depth < kMaxScriptingClassDepth;
         current = mono_class_get_parent(current), ++depth)
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
        {
            const char* methodName = mono_method_get_name(method);
            if (methodName[0] != name[0] || std::strcmp(methodName, name) != 0)
                continue;
            MonoMethodSignature* signature = mono_method_signature(method);
            if (signature == nullptr)
                continue;
            const int parameterCount = static_cast<int>(mono_signature_get_param_count(signature));
            if (argumentCount != -1 && parameterCount != argumentCount)
                continue;
            // A generic definition without concrete type arguments can't be invoked, so the search
            // moves on to other methods of that name.
            if (orvane_mono_method_is_generic(method) && !orvane_mono_method_is_inflated(method))
                continue;
            if (filterOnSignature && !ScriptingMethodFiltering::MethodDescriptionMatchesSearchFilter(
                                         filter, mono_signature_is_instance(signature), parameterCount))
                continue;
            return scripting_produce_method_from_backend(method);
        }
        // Tested after the scan, so the starting class is searched in full whatever the filter.
        if ((filter & ScriptingMethodFiltering::ThisClassOnly) != 0)
            break;
    }
    return ScriptingMethodMono();
}

// Looks only at the object's own class, since constructors are not inherited. Without a
// parameterless one it returns quietly with a null exception, just as after a successful call.
void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception)
{
    // Stands in for a missing output, so the code below can write through the pointer in either
    // case.
    ScriptingExceptionPtr unused = nullptr;
    if (exception == nullptr)
        exception = &unused;
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
        {
            ErrorString(Format("Error looking up signature for method %s.%s", mono_class_get_name(klass),
                               mono_method_get_name(method))
                            .c_str());
            // One unreadable signature doesn't end the scan; the constructor may still follow.
            continue;
        }
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0 || mono_signature_get_param_count(signature) != 0)
            continue;
        // Managed code may run only on a thread attached to the runtime. On another thread the
        // constructor is skipped and an error logged, while the exception stays null.
        if (mono_thread_current() != nullptr)
            mono_runtime_invoke(method, object, nullptr, exception);
        else
            DebugStringToFile("Thread is not attached to scripting runtime", 0, "", __LINE__, kLogModeError | 0x40000);
        return;
    }
}
