#include "Platform/ManagedRuntime/EngineAssembly.h"

#include "Platform/ManagedRuntime/EngineCollision2D.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr const char* kEngineAssemblyFileName = "OrvaneEngine.dll";

template<class T>
MonoObject* MakeEngineStubObject(MonoClass*) noexcept
{
    return new T();
}

// A class the script API has no C++ type for yet: its objects are of its base's C++ type.
template<class Base>
MonoClass* RegisterEngineStub(MonoImage* image, const char* name, MonoClass* parent)
{
    return ManagedClassBuilder(image, "OrvaneEngine", name)
        .Parent(parent)
        .Factory(&MakeEngineStubObject<Base>, static_cast<int>(sizeof(Base)));
}

template<class T>
MonoClass* RegisterEngineValueType(MonoImage* image, const char* name)
{
    return ManagedClassBuilder(image, "OrvaneEngine", name).ValueType(sizeof(T)).Sealed().Serializable().CppType<T>();
}

template<class T>
void RegisterEngineException(MonoImage* image, const char* name)
{
    ManagedClassBuilder(image, "OrvaneEngine", name)
        .Parent(mono_orvane_defaults().exceptionClass)
        .Serializable()
        .CppType<T>();
}

std::string ExceptionClassName(MonoException* exception)
{
    MonoClass* klass = mono_object_get_class(exception);
    return klass != nullptr ? klass->name : "Exception";
}

// SetupCoroutine.InvokeMember: calls the target's one-parameter method of that name with
// the argument converted to the parameter's type; only numbers and strings convert.
bool ReadInvokeMemberNumber(MonoObject* argument, double& value)
{
    MonoClass* klass = mono_object_get_class(argument);
    const void* data = mono_object_unbox(argument);
    if (klass == nullptr)
        return false;
    if (data == nullptr)
    {
        if (auto* text = dynamic_cast<MonoString*>(argument))
        {
            char* end = nullptr;
            value = std::strtod(text->text.c_str(), &end);
            return end != text->text.c_str() && *end == '\0';
        }
        return false;
    }
    switch (mono_type_get_type(mono_class_get_type(klass)))
    {
    case MONO_TYPE_I1:
        value = *static_cast<const int8_t*>(data);
        return true;
    case MONO_TYPE_U1:
        value = *static_cast<const uint8_t*>(data);
        return true;
    case MONO_TYPE_I2:
        value = *static_cast<const int16_t*>(data);
        return true;
    case MONO_TYPE_U2:
        value = *static_cast<const uint16_t*>(data);
        return true;
    case MONO_TYPE_I4:
        value = *static_cast<const int32_t*>(data);
        return true;
    case MONO_TYPE_U4:
        value = *static_cast<const uint32_t*>(data);
        return true;
    case MONO_TYPE_I8:
        value = static_cast<double>(*static_cast<const int64_t*>(data));
        return true;
    case MONO_TYPE_U8:
        value = static_cast<double>(*static_cast<const uint64_t*>(data));
        return true;
    case MONO_TYPE_R4:
        value = *static_cast<const float*>(data);
        return true;
    case MONO_TYPE_R8:
        value = *static_cast<const double*>(data);
        return true;
    default:
        return false;
    }
}

template<class T>
MonoObject* BoxInvokeMemberValue(MonoClass* klass, double value)
{
    const T converted = static_cast<T>(value);
    return mono_value_box(mono_domain_get(), klass, &converted);
}

MonoObject* ConvertInvokeMemberArgument(MonoObject* argument, MonoType* parameter)
{
    MonoClass* klass = mono_class_from_mono_type(parameter);
    const int code = mono_type_get_type(parameter);
    if (code == MONO_TYPE_STRING)
    {
        double value = 0.0;
        if (dynamic_cast<MonoString*>(argument) != nullptr || !ReadInvokeMemberNumber(argument, value))
            return argument;
        char text[64];
        std::snprintf(text, sizeof(text), "%.9g", value);
        return mono_string_new_wrapper(text);
    }
    double value = 0.0;
    if (!ReadInvokeMemberNumber(argument, value))
        return argument;
    switch (code)
    {
    case MONO_TYPE_I1:
        return BoxInvokeMemberValue<int8_t>(klass, value);
    case MONO_TYPE_U1:
        return BoxInvokeMemberValue<uint8_t>(klass, value);
    case MONO_TYPE_I2:
        return BoxInvokeMemberValue<int16_t>(klass, value);
    case MONO_TYPE_U2:
        return BoxInvokeMemberValue<uint16_t>(klass, value);
    case MONO_TYPE_I4:
        return BoxInvokeMemberValue<int32_t>(klass, value);
    case MONO_TYPE_U4:
        return BoxInvokeMemberValue<uint32_t>(klass, value);
    case MONO_TYPE_I8:
        return BoxInvokeMemberValue<int64_t>(klass, value);
    case MONO_TYPE_U8:
        return BoxInvokeMemberValue<uint64_t>(klass, value);
    case MONO_TYPE_R4:
        return BoxInvokeMemberValue<float>(klass, value);
    case MONO_TYPE_R8:
        return BoxInvokeMemberValue<double>(klass, value);
    default:
        return argument;
    }
}

MonoObject* InvokeMember(MonoObject* target, MonoString* name, MonoObject* argument)
{
    if (target == nullptr || name == nullptr)
        throw System::ArgumentNullException(target == nullptr ? "target" : "name");
    for (MonoClass* klass = mono_object_get_class(target); klass != nullptr; klass = mono_class_get_parent(klass))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        {
            MonoMethodSignature* signature = mono_method_signature(method);
            if (signature == nullptr || name->text != mono_method_get_name(method) ||
                mono_signature_get_param_count(signature) != 1)
                continue;
            void* parameters = nullptr;
            MonoType* parameter = mono_signature_get_params(signature, &parameters);
            MonoObject* converted = ConvertInvokeMemberArgument(argument, parameter);
            // A value parameter receives the value, a reference parameter the object.
            void* arguments[1] = {converted};
            MonoClass* parameterClass = mono_class_from_mono_type(parameter);
            if (mono_class_is_valuetype(parameterClass))
            {
                if (converted == nullptr || mono_object_get_class(converted) != parameterClass)
                    throw System::ArgumentException("The argument of '" + name->text +
                                                    "' cannot be converted to its parameter's type.");
                arguments[0] = mono_object_unbox(converted);
            }
            MonoException* exception = nullptr;
            MonoObject* result = mono_runtime_invoke(method, target, arguments, &exception);
            if (exception != nullptr)
                exception->Throw();
            return result;
        }
    }
    throw System::MissingMethodException("Method '" + name->text + "' not found.");
}

// The message ("Class: message") and stack trace of an exception, as the engine logs them.
void ExtractStringFromExceptionInternal(MonoObject* exceptionObject, MonoString** message, MonoString** stackTrace)
{
    auto* exception = dynamic_cast<MonoException*>(exceptionObject);
    if (exception == nullptr)
        throw System::ArgumentException("ExtractStringFromExceptionInternal called with null exception");
    std::string text = ExceptionClassName(exception);
    if (!exception->GetMessage().empty())
        text += ": " + exception->GetMessage();
    if (message != nullptr)
        *message = mono_string_new_len(mono_domain_get(), text.data(), text.size());
    if (stackTrace != nullptr)
        *stackTrace = mono_string_new_len(mono_domain_get(), exception->GetStackTrace().data(),
                                          exception->GetStackTrace().size());
}
} // namespace

void RegisterManagedEngineAssembly()
{
    if (mono_orvane_image_loaded(kEngineAssemblyFileName) != nullptr)
        return;
    RegisterManagedCorlib();
    MonoImage* image = mono_orvane_register_image(kEngineAssemblyFileName);
    MonoDefaults& defaults = mono_orvane_defaults();
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    MonoClass* intPtr = mono_orvane_class_for_cpp_type(typeid(void*));

    // ---- Wrappers of engine objects ----
    using namespace OrvaneEngine;
    ManagedClassBuilder object(image, "OrvaneEngine", "Object");
    object.Parent(defaults.objectClass).Serializable().CppType<OrvaneEngine::Object>();
    object.AddField({"m_InstanceID", MONO_TYPE_I4, int32,
                     ORVANE_SCRIPT_FIELD_OFFSET(OrvaneEngine::Object, m_InstanceID), FIELD_ATTRIBUTE_PRIVATE});
    object.AddField({"m_CachedPtr", MONO_TYPE_I, intPtr, ORVANE_SCRIPT_FIELD_OFFSET(OrvaneEngine::Object, m_CachedPtr),
                     FIELD_ATTRIBUTE_PRIVATE});
    MonoClass* component = ManagedClassBuilder(image, "OrvaneEngine", "Component").Parent(object).CppType<Component>();
    MonoClass* behaviour =
        ManagedClassBuilder(image, "OrvaneEngine", "Behaviour").Parent(component).CppType<Behaviour>();
    ManagedClassBuilder(image, "OrvaneEngine", "MonoBehaviour").Parent(behaviour).CppType<MonoBehaviour>();
    ManagedClassBuilder(image, "OrvaneEngine", "ScriptableObject").Parent(object).CppType<ScriptableObject>();
    ManagedClassBuilder(RegisterEngineStub<OrvaneEngine::Object>(image, "GameObject", object)).Sealed();
    MonoClass* transform = RegisterEngineStub<Component>(image, "Transform", component);
    ManagedClassBuilder(RegisterEngineStub<Component>(image, "RectTransform", transform)).Sealed();
    MonoClass* texture = RegisterEngineStub<OrvaneEngine::Object>(image, "Texture", object);
    ManagedClassBuilder(RegisterEngineStub<OrvaneEngine::Object>(image, "Texture2D", texture)).Sealed();
    ManagedClassBuilder(image, "OrvaneEngine", "Collision").Parent(defaults.objectClass).CppType<Collision>();
    ManagedClassBuilder(image, "OrvaneEngine", "Collision2D").Parent(defaults.objectClass).CppType<Collision2D>();
    ManagedClassBuilder(image, "OrvaneEngine", "ControllerColliderHit")
        .Parent(defaults.objectClass)
        .CppType<ControllerColliderHit>();

    RegisterEngineException<OrvaneException>(image, "OrvaneException");
    RegisterEngineException<MissingComponentException>(image, "MissingComponentException");
    RegisterEngineException<UnassignedReferenceException>(image, "UnassignedReferenceException");
    RegisterEngineException<MissingReferenceException>(image, "MissingReferenceException");

    // ---- Coroutines and wait instructions ----
    MonoClass* yield = ManagedClassBuilder(image, "OrvaneEngine", "YieldInstruction")
                           .Parent(defaults.objectClass)
                           .CppType<YieldInstruction>();
    ManagedClassBuilder(image, "OrvaneEngine", "Coroutine").Parent(yield).Sealed().CppType<Coroutine>();
    ManagedClassBuilder asyncOperation(image, "OrvaneEngine", "AsyncOperation");
    asyncOperation.Parent(yield).CppType<AsyncOperation>();
    asyncOperation.AddField(
        {"m_Ptr", MONO_TYPE_I, intPtr, ORVANE_SCRIPT_FIELD_OFFSET(AsyncOperation, m_Ptr), FIELD_ATTRIBUTE_PRIVATE});
    ManagedClassBuilder(image, "OrvaneEngine", "SetupCoroutine")
        .Parent(defaults.objectClass)
        .Sealed()
        .Method<&InvokeMember>("InvokeMember", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
    ManagedClassBuilder(image, "OrvaneEngine", "BitStream").Parent(defaults.objectClass).Sealed().CppType<BitStream>();
    ManagedClassBuilder waitForSeconds(image, "OrvaneEngine", "WaitForSeconds");
    waitForSeconds.Parent(yield).Sealed().CppType<WaitForSeconds>();
    waitForSeconds.AddField({"m_Seconds", MONO_TYPE_R4, mono_orvane_class_for_cpp_type(typeid(float)),
                             ORVANE_SCRIPT_FIELD_OFFSET(WaitForSeconds, m_Seconds), FIELD_ATTRIBUTE_PRIVATE});
    ManagedClassBuilder(image, "OrvaneEngine", "WaitForEndOfFrame").Parent(yield).Sealed().CppType<WaitForEndOfFrame>();
    ManagedClassBuilder(image, "OrvaneEngine", "WaitForFixedUpdate")
        .Parent(yield)
        .Sealed()
        .CppType<WaitForFixedUpdate>();

    // ---- Attributes ----
    MonoClass* attribute = mono_orvane_class_for_cpp_type(typeid(System::Attribute));
    ManagedClassBuilder(image, "OrvaneEngine", "SerializeField").Parent(attribute).Sealed().CppType<SerializeField>();
    ManagedClassBuilder(image, "OrvaneEngine", "SerializePrivateVariables")
        .Parent(attribute)
        .Sealed()
        .CppType<SerializePrivateVariables>();
    // Marks the script methods that peers may call remotely.
    ManagedClassBuilder(image, "OrvaneEngine", "RPC").Parent(attribute).Sealed();
    ManagedClassBuilder requireComponent(image, "OrvaneEngine", "RequireComponent");
    requireComponent.Parent(attribute).Sealed().CppType<RequireComponent>();
    using Type = System::Type;
    requireComponent.Method<static_cast<void (RequireComponent::*)(Type*)>(&RequireComponent::Construct)>(".ctor");
    requireComponent.Method<static_cast<void (RequireComponent::*)(Type*, Type*)>(&RequireComponent::Construct)>(
        ".ctor");
    requireComponent.Method<static_cast<void (RequireComponent::*)(Type*, Type*, Type*)>(&RequireComponent::Construct)>(
        ".ctor");
    requireComponent.AddField({"m_Type0", MONO_TYPE_CLASS, defaults.typeClass,
                               ORVANE_SCRIPT_FIELD_OFFSET(RequireComponent, m_Type0), FIELD_ATTRIBUTE_PUBLIC});
    requireComponent.AddField({"m_Type1", MONO_TYPE_CLASS, defaults.typeClass,
                               ORVANE_SCRIPT_FIELD_OFFSET(RequireComponent, m_Type1), FIELD_ATTRIBUTE_PUBLIC});
    requireComponent.AddField({"m_Type2", MONO_TYPE_CLASS, defaults.typeClass,
                               ORVANE_SCRIPT_FIELD_OFFSET(RequireComponent, m_Type2), FIELD_ATTRIBUTE_PUBLIC});

    // ---- Value types ----
    RegisterEngineValueType<Layout::Vector2>(image, "Vector2");
    RegisterEngineValueType<Layout::Vector3>(image, "Vector3");
    RegisterEngineValueType<Layout::Vector4>(image, "Vector4");
    RegisterEngineValueType<ContactPoint>(image, "ContactPoint");
    RegisterEngineValueType<ContactPoint2D>(image, "ContactPoint2D");
    RegisterEngineValueType<Layout::Quaternion>(image, "Quaternion");
    RegisterEngineValueType<Layout::Color>(image, "Color");
    RegisterEngineValueType<Layout::Color32>(image, "Color32");
    RegisterEngineValueType<Layout::Rect>(image, "Rect");
    RegisterEngineValueType<Layout::Matrix4x4>(image, "Matrix4x4");
    RegisterEngineValueType<Layout::Bounds>(image, "Bounds");
    RegisterEngineValueType<Layout::LayerMask>(image, "LayerMask");
    RegisterEngineValueType<Layout::NetworkPlayer>(image, "NetworkPlayer");
    RegisterEngineValueType<Layout::NetworkViewID>(image, "NetworkViewID");
    RegisterEngineValueType<Layout::NetworkMessageInfo>(image, "NetworkMessageInfo");

    // ---- Stack traces ----
    // The least the engine needs; the script API gives the class its whole body.
    ManagedClassBuilder(image, "OrvaneEngine", "StackTraceUtility")
        .Parent(defaults.objectClass)
        .Sealed()
        .Method<&ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal",
                                                     METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
}
