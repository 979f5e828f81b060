/*
 * Holds the parts of invokable calls that do not depend on the argument types: the exceptions they
 * raise and the test of whether a runtime method can serve as a listener. The call templates run
 * that test before they bind a delegate, and use the raising functions both while being built and
 * when invoked.
 */
#include "scripting-api/Events/InvokableCall.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"

namespace OrvaneEngine::Events::InvokableDetail
{
namespace
{
// Qualifies the name only when there is a namespace, so no leading dot appears.
std::string TypeName(MonoClass* klass)
{
    if (klass == nullptr)
        return "null";
    const std::string nameSpace = mono_class_get_namespace(klass);
    return nameSpace.empty() ? mono_class_get_name(klass) : nameSpace + "." + mono_class_get_name(klass);
}

// What a delegate's parameter accepts: the same class, or for a reference class one derived
// from it (a listener may take a more general class than the event passes).
bool ParameterAccepts(MonoClass* parameter, MonoClass* passed)
{
    if (parameter == passed)
        return true;
    // A boxed value has its own layout, so value types must match exactly and never pass as a base
    // class.
    if (parameter == nullptr || passed == nullptr || mono_class_is_valuetype(passed))
        return false;
    // The last argument makes interfaces count, so a listener may take an interface the passed
    // class implements.
    return mono_class_is_subclass_of(passed, parameter, true);
}
} // namespace

void RaiseWrongArgumentType(MonoObject* argument, MonoClass* expected)
{
    // ThrowOnInvalidArg lets null pass before this, so argument is an object whose class can be
    // read.
    throw System::ArgumentException("Passed argument 'args' is of the wrong type. Type: " +
                                    TypeName(mono_object_get_class(argument)) + ", expected: " + TypeName(expected));
}

void RaiseWrongArgumentCount()
{
    throw System::ArgumentException("Passed argument 'args' has the wrong number of elements.");
}

void RaiseNullReference()
{
    throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
}

void RaiseArgumentNull(const char* parameterName)
{
    throw System::ArgumentNullException(std::string("Value cannot be null.\nParameter name: ") + parameterName);
}

void RaiseIncompatibleMethod(MonoMethod* method)
{
    throw System::ArgumentException(std::string("method arguments are incompatible: ") + mono_method_get_name(method));
}

void CheckMethodFits(MonoObject* target, MonoMethod* method, std::initializer_list<MonoClass*> parameters)
{
    const bool isStatic = (mono_method_get_flags(method) & METHOD_ATTRIBUTE_STATIC) != 0;
    MonoMethodSignature* signature = mono_method_signature(method);
    // A null return type stands for void. A static method fits only without a target and an
    // instance method only with one. Comparing the counts here keeps the indexing below in range.
    if (signature == nullptr || signature->returnType != nullptr || isStatic != (target == nullptr) ||
        signature->params.size() != parameters.size())
        RaiseIncompatibleMethod(method);
    // The method may be declared on a base class of the target's class; interfaces do not count
    // here.
    if (target != nullptr &&
        !mono_class_is_subclass_of(mono_object_get_class(target), mono_method_get_class(method), false))
        RaiseIncompatibleMethod(method);
    size_t index = 0;
    for (MonoClass* passed : parameters)
    {
        MonoType* type = signature->params[index++];
        if (!ParameterAccepts(type != nullptr ? type->klass : nullptr, passed))
            RaiseIncompatibleMethod(method);
    }
}
} // namespace OrvaneEngine::Events::InvokableDetail
