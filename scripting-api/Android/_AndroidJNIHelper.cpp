/*
 * Converts values between the managed runtime and Java, and carries calls from Java proxies into
 * script. Box turns a managed value into a Java handle, and Unbox goes the other way by asking the
 * object for its Java class name; arrays are unboxed element by element, with Unbox and UnboxArray
 * calling each other. InvokeJavaProxyMethod wraps incoming Java arguments in handles, lets the
 * proxy run the method and returns a fresh local reference to the result. JNI local references
 * obtained on the way are handed to handles that delete them, so that loops do not pile them up.
 */
#include "scripting-api/Android/_AndroidJNIHelper.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNIPrimitives.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/Android/AndroidJavaObject.h"
#include "scripting-api/Android/AndroidJavaProxy.h"
#include "scripting-api/Android/AndroidJavaRunnableProxy.h"
#include "scripting-api/Android/AndroidReflection.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cstring>
#include <string>
#include <vector>

namespace OrvaneEngine
{
namespace
{
constexpr const char* kJavaStringClass = "java.lang.String";
constexpr const char* kJavaClassClass = "java.lang.Class";
constexpr const char* kJavaArrayUtility = "java.lang.reflect.Array";

// Marked noreturn so that callers such as Box and ElementClassOf can end on it without returning a
// value.
[[noreturn]] void RaiseUnknownArgument(const std::string& typeName)
{
    throw System::Exception("JNI: Unknown argument type '" + typeName + "'");
}

// The box is filled from the bytes of value, so T must have the size and layout of the managed
// class that info names. That is why the switch below spells out a type for each kind.
template<class T>
ScriptRef<MonoObject> BoxedAs(const AndroidJNIPrimitives::PrimitiveInfo& info, T value)
{
    return mono_value_box(mono_domain_get(), AndroidJNIPrimitives::ClassOf(info), &value);
}

// The wrapper's accessor through the typed call of the primitive's own type.
ScriptRef<MonoObject> PrimitiveValueOf(AndroidJavaObject& object, const AndroidJNIPrimitives::PrimitiveInfo& info)
{
    using AndroidJNIPrimitives::Primitive;
    switch (info.kind)
    {
    case Primitive::kInt:
        return BoxedAs(info, object.Call<int32_t>(info.accessor, {}));
    case Primitive::kBool:
        return BoxedAs(info, object.Call<bool>(info.accessor, {}));
    case Primitive::kByte:
        return BoxedAs(info, object.Call<uint8_t>(info.accessor, {}));
    case Primitive::kShort:
        return BoxedAs(info, object.Call<int16_t>(info.accessor, {}));
    case Primitive::kLong:
        return BoxedAs(info, object.Call<int64_t>(info.accessor, {}));
    case Primitive::kFloat:
        return BoxedAs(info, object.Call<float>(info.accessor, {}));
    case Primitive::kDouble:
        return BoxedAs(info, object.Call<double>(info.accessor, {}));
    case Primitive::kChar:
        return BoxedAs(info, object.Call<uint16_t>(info.accessor, {}));
    // No accessor belongs to this kind, so it leaves the switch and yields null.
    case Primitive::kNone:
        break;
    }
    return nullptr;
}

// An absent Java string becomes a null reference, whereas a present but empty one still becomes a
// string object.
MonoObject* StringOf(const JavaString& text)
{
    return text ? reinterpret_cast<MonoObject*>(mono_string_new_wrapper(text->c_str())) : nullptr;
}

// The runtime's untyped element store: a value that does not fit the element type is refused.
void StoreElement(MonoArray* array, MonoClass* elementClass, uintptr_t index, MonoObject* value)
{
    if (mono_class_is_valuetype(elementClass))
    {
        // A value-type slot cannot hold null, and its class must be the same, not just
        // convertible: a boxed Int32 is refused by an Int64 array, since the copy below moves raw
        // bytes of the element's size.
        if (value == nullptr || mono_object_get_class(value) != elementClass)
            throw System::InvalidCastException("Specified cast is not valid.");
        const int size = mono_class_array_element_size(elementClass);
        std::memcpy(mono_array_addr_with_size(array, size, index), mono_object_unbox(value), static_cast<size_t>(size));
        return;
    }
    // Null is allowed for reference elements, and an object of a derived class fits as well.
    if (value != nullptr && !AndroidReflection::IsAssignableFrom(elementClass, mono_object_get_class(value)))
        throw System::InvalidCastException("Specified cast is not valid.");
    // References are stored through the write barrier, so that the garbage collector learns of the
    // new link from the array to the value. A plain pointer write could leave the value unseen by
    // a generational collection.
    mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(void*), index), value);
}

// The element class of a Java array's component, by its reported name. Primitive names are
// matched in their reported form ("int") as well as as descriptors ("I").
MonoClass* ElementClassOf(const std::string& componentName, bool isPrimitive)
{
    if (isPrimitive)
    {
        for (const AndroidJNIPrimitives::PrimitiveInfo& info : AndroidJNIPrimitives::kPrimitives)
            if (componentName == info.javaName || componentName == info.descriptor)
                return AndroidJNIPrimitives::ClassOf(info);
        // Reached when a component that Java reports as primitive has no entry in the table;
        // guessing an element size would corrupt the copy.
        RaiseUnknownArgument(componentName);
    }
    if (componentName == kJavaStringClass)
        return mono_orvane_defaults().stringClass;
    if (componentName == kJavaClassClass)
        return EngineClass("AndroidJavaClass");
    // Any other component type is held as a plain Java handle.
    return EngineClass("AndroidJavaObject");
}
} // namespace

// The tests run from specific to general and the first match wins; a value that matches none
// raises an error with its type name. Null stays null and is not an error.
ScriptRef<AndroidJavaObject> _AndroidJNIHelper::Box(MonoObject* value)
{
    if (value == nullptr)
        return nullptr;
    MonoClass* klass = mono_object_get_class(value);
    if (AndroidReflection::IsPrimitive(klass))
    {
        // The runtime may call a type primitive that has no entry in the table, so the result is
        // checked before use.
        const AndroidJNIPrimitives::PrimitiveInfo* info = AndroidJNIPrimitives::PrimitiveOf(klass);
        if (info == nullptr)
            RaiseUnknownArgument(AndroidJNIPrimitives::TypeNameOf(klass));
        // Builds the Java wrapper object through its constructor: the Int32 value 5 becomes a new
        // java.lang.Integer made from 5.
        return Scripting::New<AndroidJavaObject>(info->javaWrapper, std::vector<MonoObject*>{value});
    }
    if (dynamic_cast<MonoString*>(value) != nullptr)
        return Scripting::New<AndroidJavaObject>(kJavaStringClass, std::vector<MonoObject*>{value});
    // Tested before AndroidJavaObject, so a class handle is boxed through its raw class reference
    // and not returned as it is.
    if (auto* javaClass = dynamic_cast<AndroidJavaClass*>(value))
        return Scripting::New<AndroidJavaObject>(javaClass->GetRawClass());
    // Already a Java handle, so the same object is returned and no second one is made.
    if (auto* object = dynamic_cast<AndroidJavaObject*>(value))
        return object;
    // The conversion gives a local reference, which the handle takes over and deletes. The proxy
    // and runnable cases below work the same way.
    if (auto* array = dynamic_cast<MonoArray*>(value))
        return AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(AndroidJNIHelper::ConvertToJNIArray(array));
    if (auto* proxy = dynamic_cast<AndroidJavaProxy*>(value))
        return AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(AndroidJNIHelper::CreateJavaProxy(proxy));
    if (auto* runnable = dynamic_cast<AndroidJavaRunnable*>(value))
        return AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(AndroidJNIHelper::CreateJavaRunnable(runnable));
    RaiseUnknownArgument(AndroidJNIPrimitives::TypeNameOf(klass));
}

ScriptRef<MonoObject> _AndroidJNIHelper::Unbox(AndroidJavaObject* object)
{
    if (object == nullptr)
        return nullptr;
    // The class handle is left to its own release, as the lookup leaves it.
    const ScriptRef<AndroidJavaObject> javaClass = object->Call<ScriptRef<AndroidJavaObject>>("getClass", {});
    const std::string className = javaClass->Call<JavaString>("getName", {}).value_or(std::string());
    // The class name selects the table entry, and its accessor fetches the value: for
    // java.lang.Integer holding 12, intValue is called and the result is a boxed Int32 of 12.
    for (const AndroidJNIPrimitives::PrimitiveInfo& info : AndroidJNIPrimitives::kPrimitives)
        if (className == info.javaWrapper)
            return PrimitiveValueOf(*object, info);
    if (className == kJavaStringClass)
        return StringOf(object->Call<JavaString>("toString", {}));
    if (className == kJavaClassClass)
        return Scripting::New<AndroidJavaClass>(object->GetRawObject());
    // Asked only after the name checks, since an array has no single fixed class name to compare
    // with; it also costs another call into Java.
    if (javaClass->Call<bool>("isArray", {}))
        return UnboxArray(object);
    // An object of any other class has no managed counterpart and is returned as the handle it
    // came in.
    return object;
}

ScriptRef<MonoArray> _AndroidJNIHelper::UnboxArray(AndroidJavaObject* object)
{
    if (object == nullptr)
        return nullptr;
    const ScriptRef<AndroidJavaClass> utility = Scripting::New<AndroidJavaClass>(kJavaArrayUtility);
    const ScriptRef<AndroidJavaObject> arrayClass = object->Call<ScriptRef<AndroidJavaObject>>("getClass", {});
    const ScriptRef<AndroidJavaObject> component =
        arrayClass->Call<ScriptRef<AndroidJavaObject>>("getComponentType", {});
    const std::string componentName = component->Call<JavaString>("getName", {}).value_or(std::string());
    const int32_t length = utility->Call<int32_t>("getLength", {object});
    // The managed element class is fixed once from the component type, before any element is read;
    // each unboxed element must then fit it or StoreElement raises.
    MonoClass* elementClass = ElementClassOf(componentName, component->Call<bool>("isPrimitive", {}));
    const ScriptRef<MonoArray> array = AndroidJNIPrimitives::NewArrayOfJavaLength(elementClass, length);
    MonoClass* handleClass = EngineClass("AndroidJavaObject");
    const JNIRef utilityClass = utility->GetRawClass();
    for (int32_t i = 0; i < length; ++i)
    {
        // Boxed anew in every pass, because the argument list takes objects and the index changes.
        MonoObject* index =
            mono_value_box(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Int32"), &i);
        const std::vector<MonoObject*> args{object, index};
        // The method is found from the argument types together with the handle class as return
        // type, so each element arrives as a Java object, including those of primitive arrays, and
        // Unbox turns it back into a value.
        const JNIRef id = AndroidJavaCalls::MethodID(utilityClass, "get", args, handleClass, true);
        // A named local, so that the converted arguments stay alive until the call below has
        // returned.
        const AndroidJavaCalls::ArgumentArray jniArgs(args);
        const JNIRef element = AndroidJavaCalls::CallObject(utilityClass, id, jniArgs.Values(), true);
        // A null element stays null rather than fail as a handle made on a zero reference.
        const ScriptRef<AndroidJavaObject> handle =
            element != 0 ? AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(element) : nullptr;
        // An element that is itself a Java array leads back into UnboxArray through this call; for
        // a null handle, Unbox gives null.
        const ScriptRef<MonoObject> value = Unbox(handle.Get());
        StoreElement(array.Get(), elementClass, static_cast<uintptr_t>(i), value.Get());
    }
    return array;
}

JNIRef _AndroidJNIHelper::CreateJavaRunnable(ScriptRef<AndroidJavaRunnable> runnable)
{
    // The callback is wrapped in a proxy for the Runnable interface, so runnables take the same
    // path as other proxies. The local reference holds the new proxy while the Java side is
    // created.
    const ScriptRef<AndroidJavaRunnableProxy> proxy = Scripting::New<AndroidJavaRunnableProxy>(std::move(runnable));
    return AndroidJNIHelper::CreateJavaProxy(proxy.Get());
}

// The handle is a number that is passed on to Java with the interface class. Both the proxy and
// its interface class are checked first, as the call below reads through them.
JNIRef _AndroidJNIHelper::CreateJavaProxy(int32_t delegateHandle, AndroidJavaProxy* proxy)
{
    if (proxy == nullptr || proxy->GetInterfaceClass() == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return AndroidReflection::NewProxyInstance(delegateHandle, proxy->GetInterfaceClass()->GetRawClass());
}

// Takes raw JNI references for the name and the argument array and gives back a local reference,
// or zero when the method has no result. Exceptions raised by the proxy's method are not caught
// here and pass on to the caller.
JNIRef _AndroidJNIHelper::InvokeJavaProxyMethod(AndroidJavaProxy* proxy, JNIRef methodName, JNIRef args)
{
    if (proxy == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    // A zero array reference means a call without arguments, so its length is not asked for.
    const int32_t count = args != 0 ? AndroidJNISafe::GetArrayLength(args) : 0;
    if (count < 0)
        throw System::Exception("JNI: the Java array's length " + std::to_string(count) + " is not usable");
    std::vector<ScriptRef<AndroidJavaObject>> javaArgs;
    for (int32_t i = 0; i < count; ++i)
    {
        // Null elements are kept as empty handles, so that positions and the argument count still
        // match the method's parameters: (x, null) stays two arguments.
        const JNIRef element = AndroidJNISafe::GetObjectArrayElement(args, i);
        // The handle holds its own global references; the element's local one goes at once.
        javaArgs.push_back(element != 0 ? AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(element) : nullptr);
    }
    const std::string name = AndroidJNI::GetStringUTFChars(methodName).value_or(std::string());
    const ScriptRef<AndroidJavaObject> result = proxy->Invoke(name, javaArgs);
    if (!result)
        return 0;
    // Disposes the result handle on leaving the function, also when creating the local reference
    // raises, without waiting for a garbage collection.
    struct ResultDispose
    {
        AndroidJavaObject* handle;
        ~ResultDispose() { handle->Dispose(); }
    } dispose{result.Get()};
    // The return value is made before the destructor of dispose runs, so the new local reference
    // is taken while the handle's own is still valid, and it outlives the handle.
    return AndroidJNI::NewLocalRef(result->GetRawObject());
}
} // namespace OrvaneEngine
