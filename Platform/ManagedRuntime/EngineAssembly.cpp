#include "Platform/ManagedRuntime/EngineAssembly.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"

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
    ManagedClassBuilder(image, "OrvaneEngine", "Collision").Parent(defaults.objectClass);
    ManagedClassBuilder(image, "OrvaneEngine", "Collision2D").Parent(defaults.objectClass);

    RegisterEngineException<OrvaneException>(image, "OrvaneException");
    RegisterEngineException<MissingComponentException>(image, "MissingComponentException");
    RegisterEngineException<UnassignedReferenceException>(image, "UnassignedReferenceException");
    RegisterEngineException<MissingReferenceException>(image, "MissingReferenceException");

    // ---- Coroutines and wait instructions ----
    MonoClass* yield = ManagedClassBuilder(image, "OrvaneEngine", "YieldInstruction")
                           .Parent(defaults.objectClass)
                           .CppType<YieldInstruction>();
    ManagedClassBuilder(image, "OrvaneEngine", "Coroutine").Parent(yield).Sealed().CppType<Coroutine>();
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
    ManagedClassBuilder requireComponent(image, "OrvaneEngine", "RequireComponent");
    requireComponent.Parent(attribute).Sealed().CppType<RequireComponent>();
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
    RegisterEngineValueType<Layout::Quaternion>(image, "Quaternion");
    RegisterEngineValueType<Layout::Color>(image, "Color");
    RegisterEngineValueType<Layout::Color32>(image, "Color32");
    RegisterEngineValueType<Layout::Rect>(image, "Rect");
    RegisterEngineValueType<Layout::Matrix4x4>(image, "Matrix4x4");
    RegisterEngineValueType<Layout::Bounds>(image, "Bounds");
    RegisterEngineValueType<Layout::LayerMask>(image, "LayerMask");

    // ---- Stack traces ----
    // The least the engine needs; the script API gives the class its whole body.
    ManagedClassBuilder(image, "OrvaneEngine", "StackTraceUtility")
        .Parent(defaults.objectClass)
        .Sealed()
        .Method<&ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal",
                                                     METHOD_ATTRIBUTE_PRIVATE | METHOD_ATTRIBUTE_STATIC);
}
