/*
 * Finds a static method through the managed metadata, fits the optional argument to its parameter
 * and invokes it. The method is chosen by name and argument count alone; the argument's type is
 * checked afterwards. A managed exception from the call is thrown on to the caller.
 */
#include "scripting-api/SetupCoroutine.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace
{
// What reflection hands a method for its parameter: a value type unboxed, a reference as is;
// a value the parameter cannot take is refused as reflection refuses it.
void* ArgumentFor(MonoType* parameter, MonoObject* value, const std::string& methodName)
{
    MonoClass* parameterClass = mono_class_from_mono_type(parameter);
    MonoClass* valueClass = mono_object_get_class(value);
    // Value types need the very same class, with no widening: a boxed int for a float parameter is
    // refused. The invoke call expects a pointer to the raw value here, hence the unboxing.
    if (mono_class_is_valuetype(parameterClass))
    {
        if (valueClass != parameterClass)
            throw System::ArgumentException("The argument of '" + methodName +
                                            "' cannot be converted to its parameter's type.");
        return mono_object_unbox(value);
    }
    // The last argument makes interfaces count, so an object fits a parameter of an interface type
    // it implements.
    if (!mono_class_is_subclass_of(valueClass, parameterClass, true))
        throw System::ArgumentException("The argument of '" + methodName +
                                        "' cannot be converted to its parameter's type.");
    return value;
}
} // namespace

namespace OrvaneEngine
{
MonoObject* SetupCoroutine::InvokeStatic(MonoObject* type, MonoString* name, MonoObject* value)
{
    // With both missing, the exception names "type".
    if (type == nullptr || name == nullptr)
        throw System::ArgumentNullException(type == nullptr ? "type" : "name");
    MonoType* monoType = mono_orvane_type_object_get_type(type);
    // A type object without a type leaves the class null; the loop then never runs and the call
    // ends in the missing-method exception.
    MonoClass* klass = monoType != nullptr ? mono_class_from_mono_type(monoType) : nullptr;
    const int parameterCount = value != nullptr ? 1 : 0;
    // The enumeration keeps its position here: it has to start null and be passed unchanged to
    // each call.
    void* iterator = nullptr;
    while (MonoMethod* method = klass != nullptr ? mono_class_get_methods(klass, &iterator) : nullptr)
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        // The first match wins. Of two static overloads with one parameter, the first one listed
        // is taken, and an argument that does not fit it throws instead of trying the second.
        if (signature == nullptr || (mono_method_get_flags(method) & METHOD_ATTRIBUTE_STATIC) == 0 ||
            name->text != mono_method_get_name(method) ||
            static_cast<int>(mono_signature_get_param_count(signature)) != parameterCount)
            continue;
        void* arguments[1] = {nullptr};
        if (value != nullptr)
        {
            void* parameters = nullptr;
            arguments[0] = ArgumentFor(mono_signature_get_params(signature, &parameters), value, name->text);
        }
        MonoException* exception = nullptr;
        // A static method has no instance, hence the null. The exception slot catches what the
        // method throws, so it can be rethrown from here.
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        if (exception != nullptr)
            exception->Throw();
        return result;
    }
    throw System::MissingMethodException("Method '" + name->text + "' not found.");
}

void SetupCoroutine::Register()
{
    // The class has to exist already, since the method is added to it; without it nothing is
    // registered.
    MonoClass* setup =
        mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "SetupCoroutine");
    if (setup != nullptr)
        ManagedClassBuilder(setup).Method<&SetupCoroutine::InvokeStatic>("InvokeStatic", METHOD_ATTRIBUTE_PUBLIC |
                                                                                             METHOD_ATTRIBUTE_STATIC);
}
} // namespace OrvaneEngine
