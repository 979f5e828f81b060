/*
 * Answers a call of a Java interface method by finding and running a script method on the proxy's
 * own class. The handle form of Invoke unboxes its arguments and passes them to the object form,
 * which takes their classes, asks FindProxyMethod for a match, runs it and boxes the result. A
 * script exception leaves as a TargetInvocationException and a failed lookup as a plain Exception,
 * both carrying the text of the attempted call. Register describes the callback and proxy classes
 * to the script runtime.
 */
#include "scripting-api/Android/AndroidJavaProxy.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "scripting-api/Android/AndroidJNIPrimitives.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/Android/_AndroidJNIHelper.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine
{
void AndroidJavaRunnable::Invoke()
{
    // Calling an empty std::function would throw std::bad_function_call, which the MonoException
    // handler in AndroidJavaProxy::Invoke is not written for; this check raises a script exception
    // instead.
    if (!m_Callback)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    m_Callback();
}

AndroidJavaProxy::AndroidJavaProxy(const std::string& javaInterface)
    : m_InterfaceClass(Scripting::New<AndroidJavaClass>(javaInterface))
{
}

AndroidJavaProxy::AndroidJavaProxy(ScriptRef<AndroidJavaClass> javaInterface)
    : m_InterfaceClass(std::move(javaInterface))
{
}

AndroidJavaProxy::~AndroidJavaProxy() = default;

namespace
{
// The low three bits of a method's flags hold its access level as one number, so they are masked
// out and compared whole, not tested bit by bit.
constexpr uint32_t kMemberAccessMask = 0x0007;

// Reflection's lookup with public, non-public, instance and static binding and the default
// matching of argument types: the class's own methods first, then what its ancestors declare
// for instances and do not keep private (their statics are not inherited without flattening).
MonoMethod* FindProxyMethod(MonoClass* klass, const std::string& name, const std::vector<MonoClass*>& argTypes)
{
    // Walking from the most derived class upwards lets a class's own method win over an
    // ancestor's. The first match is taken with no ranking of overloads, so the order of
    // declaration decides between two that both accept the arguments.
    for (MonoClass* declaring = klass; declaring != nullptr; declaring = mono_class_get_parent(declaring))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(declaring, &iterator))
        {
            if (method->name != name)
                continue;
            const uint32_t flags = mono_method_get_flags(method);
            if (declaring != klass &&
                ((flags & METHOD_ATTRIBUTE_STATIC) != 0 || (flags & kMemberAccessMask) == METHOD_ATTRIBUTE_PRIVATE))
                continue;
            MonoMethodSignature* signature = mono_method_signature(method);
            if (signature == nullptr || signature->params.size() != argTypes.size())
                continue;
            // Starts true so that a method without parameters matches an empty argument list.
            bool matches = true;
            for (size_t i = 0; matches && i < argTypes.size(); ++i)
                matches =
                    AndroidReflection::IsAssignableFrom(mono_class_from_mono_type(signature->params[i]), argTypes[i]);
            if (matches)
                return method;
        }
    }
    return nullptr;
}
} // namespace

ScriptRef<AndroidJavaObject> AndroidJavaProxy::Invoke(const std::string& methodName,
                                                      const std::vector<ScriptRef<AndroidJavaObject>>& javaArgs)
{
    // Keeps the unboxed objects referenced until the call below has returned, since args holds
    // only raw pointers to them.
    std::vector<ScriptRef<MonoObject>> held;
    std::vector<MonoObject*> args;
    held.reserve(javaArgs.size());
    for (const ScriptRef<AndroidJavaObject>& handle : javaArgs)
    {
        held.push_back(_AndroidJNIHelper::Unbox(handle.Get()));
        args.push_back(held.back().Get());
    }
    // This call is virtual, so a subclass that overrides the object form also receives the calls
    // that arrive as handles.
    return Invoke(methodName, args);
}

ScriptRef<AndroidJavaObject> AndroidJavaProxy::Invoke(const std::string& methodName,
                                                      const std::vector<MonoObject*>& args)
{
    MonoClass* handleClass = EngineClass("AndroidJavaObject");
    std::vector<MonoClass*> argTypes;
    for (MonoObject* argument : args)
        argTypes.push_back(argument == nullptr ? handleClass : mono_object_get_class(argument));
    MonoClass* ownClass = mono_object_get_class(this);

    ScriptRef<MonoException> error;
    try
    {
        if (MonoMethod* method = FindProxyMethod(ownClass, methodName, argTypes))
        {
            std::vector<void*> params;
            // The runtime's invoke wants a pointer to the data inside the box for a value type,
            // and the object pointer itself for a reference type. A null argument is passed on as
            // null.
            for (MonoObject* argument : args)
                params.push_back(argument != nullptr && mono_class_is_valuetype(mono_object_get_class(argument))
                                     ? mono_object_unbox(argument)
                                     : static_cast<void*>(argument));
            const bool isStatic = (mono_method_get_flags(method) & METHOD_ATTRIBUTE_STATIC) != 0;
            MonoException* raised = nullptr;
            MonoObject* result = mono_runtime_invoke(method, isStatic ? nullptr : this,
                                                     params.empty() ? nullptr : params.data(), &raised);
            if (raised != nullptr)
                // The script method's own exception; the runtime's invoke does not wrap it.
                error = raised;
            else
                return _AndroidJNIHelper::Box(result);
        }
    }
    catch (const MonoException& raised)
    {
        // Cloned because the caught exception lives only as long as this handler, while error is
        // used after it.
        error = raised.Clone();
    }

    // Reached only on failure, and outside the try block so that the throws below are not caught
    // by its handler. For a method "add" called with two arguments the text has the form
    // "Proxy.add(First, Second)".
    std::string call = AndroidJNIPrimitives::TypeNameOf(ownClass) + "." + methodName + "(";
    for (size_t i = 0; i < argTypes.size(); ++i)
        call += (i == 0 ? "" : ", ") + AndroidJNIPrimitives::TypeNameOf(argTypes[i]);
    call += ")";
    if (error)
        throw System::Reflection::TargetInvocationException(call, error);
    throw System::Exception("No such proxy method: " + call);
}

void AndroidJavaProxy::Register()
{
    EngineClassBuilder("OrvaneEngine", "AndroidJavaRunnable")
        .Parent(mono_class_from_name(mono_get_corlib(), "System", "MulticastDelegate"))
        .Sealed()
        .CppType<AndroidJavaRunnable>()
        .Method<&AndroidJavaRunnable::Invoke>("Invoke");
    EngineClassBuilder("OrvaneEngine", "AndroidJavaProxy")
        .Parent(mono_orvane_defaults().objectClass)
        .AlsoCppType<AndroidJavaProxy>();
}
} // namespace OrvaneEngine
