/*
 * Implements the script handles of Java objects and classes, plus the non-template helpers behind
 * their typed calls and fields. A handle turns the local references JNI returns into global ones
 * it owns, and Dispose gives them up once. A call checks that the handle is live, finds the ID
 * from a signature, converts the arguments and goes through AndroidJNISafe, with small guard
 * structs releasing temporaries even when an exception passes. Lookup by class name runs through
 * one shared java.lang.Class handle, created on first use.
 */
#include "scripting-api/Android/AndroidJavaObject.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJNIHelper.h"
#include "scripting-api/Android/AndroidJNISafe.h"
#include "scripting-api/EngineClassRegistration.h"

#include <string>

namespace OrvaneEngine
{
AndroidJavaObject::AndroidJavaObject(JNIRef object)
{
    if (object == 0)
        throw System::Exception("JNI: Init'd AndroidJavaObject with null ptr!");
    const JNIRef klass = AndroidJNISafe::GetObjectClass(object);
    // Local references die with the native frame and are tied to their thread, so the handle keeps
    // global ones. The local class reference is dropped once its global copy exists, since local
    // references otherwise pile up until control returns to Java.
    m_ObjectRef = AndroidJNI::NewGlobalRef(object);
    m_ClassRef = AndroidJNI::NewGlobalRef(klass);
    AndroidJNISafe::DeleteLocalRef(klass);
}

namespace
{
// Shared by every FindClass call. Disposing this handle would break later lookups, because it
// stays non-null here and is not made again.
ScriptRef<AndroidJavaClass> s_JavaLangClass;

// Disposes a temporary handle when the operation ends, however it ends.
struct TemporaryHandle
{
    ScriptRef<AndroidJavaObject> handle;
    ~TemporaryHandle()
    {
        if (handle)
            handle->Dispose();
    }
};
} // namespace

AndroidJavaObject::AndroidJavaObject(const std::string& className, const std::vector<MonoObject*>& args)
{
    const TemporaryHandle found{FindClass(className)};
    // The found handle wraps a java.lang.Class instance, so its raw object is the wanted class.
    // Its raw class would be java.lang.Class itself.
    m_ClassRef = AndroidJNI::NewGlobalRef(found.handle->GetRawObject());
    // Must stay in scope until NewObject has returned, because its destructor releases the
    // converted arguments.
    const AndroidJavaCalls::ArgumentArray jniArgs(args);
    const JNIRef constructor = AndroidJNIHelper::GetConstructorID(m_ClassRef, AndroidJNIHelper::GetSignature(args));
    const JNIRef local = AndroidJNISafe::NewObject(m_ClassRef, constructor, jniArgs.Values());
    m_ObjectRef = AndroidJNI::NewGlobalRef(local);
    AndroidJNISafe::DeleteLocalRef(local);
}

AndroidJavaClass::AndroidJavaClass(const std::string& className)
{
    const TemporaryHandle found{FindClass(className)};
    m_ClassRef = AndroidJNI::NewGlobalRef(found.handle->GetRawObject());
    // A class handle has no instance. The zero is skipped on release, and static calls and fields
    // use m_ClassRef instead.
    m_ObjectRef = 0;
}

ScriptRef<AndroidJavaObject> AndroidJavaObject::FindClass(const std::string& className)
{
    // Class.forName expects dots, so "java/lang/String" becomes "java.lang.String"; a name already
    // dotted passes unchanged.
    std::string dotted = className;
    for (char& c : dotted)
        if (c == '/')
            c = '.';
    MonoObject* name = reinterpret_cast<MonoObject*>(mono_string_new_wrapper(dotted.c_str()));
    // For an unknown class forName throws in Java, which reaches the caller as
    // AndroidJavaException.
    return get_JavaLangClass()->CallStatic<ScriptRef<AndroidJavaObject>>("forName", {name});
}

ScriptRef<AndroidJavaClass> AndroidJavaObject::get_JavaLangClass()
{
    // Uses the JNI lookup directly, with a slashed name, because FindClass needs this very handle
    // and would recurse. The handle is assigned only on success, so a failed lookup is tried again
    // next time.
    if (!s_JavaLangClass)
        // The lookup's local reference is released once the handle holds its global one.
        s_JavaLangClass = AndroidJavaClassDeleteLocalRef(AndroidJNISafe::FindClass("java/lang/Class"));
    return s_JavaLangClass;
}

AndroidJavaClass* AndroidJavaObject::JavaLangClassForTests()
{
    // Returns the cached handle without triggering the lookup, so it is null until the first use
    // or after a reset.
    return s_JavaLangClass.Get();
}

void AndroidJavaObject::ResetForTests()
{
    s_JavaLangClass = nullptr;
}

AndroidJavaObject::~AndroidJavaObject()
{
    // The finaliser's release; a failure here has no caller to reach.
    try
    {
        // Inside a destructor a virtual call stops at this class, so an override in a derived
        // class would not run here.
        Dispose(true);
    }
    catch (...)
    {
    }
}

void AndroidJavaObject::Dispose()
{
    Dispose(true);
}

void AndroidJavaObject::Dispose(bool)
{
    if (m_Released)
        return;
    // Set before the references are deleted, so a repeated Dispose, or the destructor after an
    // explicit Dispose, cannot delete them twice.
    m_Released = true;
    AndroidJNISafe::DeleteGlobalRef(m_ObjectRef);
    AndroidJNISafe::DeleteGlobalRef(m_ClassRef);
}

void AndroidJavaObject::CheckNotReleased() const
{
    // ClassName is virtual, so a released class handle reports "AndroidJavaClass was disposed."
    if (m_Released)
        throw System::ObjectDisposedException(std::string(ClassName()) + " was disposed.");
}

JNIRef AndroidJavaObject::GetRawObject() const
{
    CheckNotReleased();
    // Zero for an AndroidJavaClass; the class reference comes from GetRawClass.
    return m_ObjectRef;
}

JNIRef AndroidJavaObject::GetRawClass() const
{
    CheckNotReleased();
    return m_ClassRef;
}

AndroidJavaClass::AndroidJavaClass(JNIRef klass)
{
    if (klass == 0)
        throw System::Exception("JNI: Init'd AndroidJavaClass with null ptr!");
    m_ClassRef = AndroidJNI::NewGlobalRef(klass);
    m_ObjectRef = 0;
}

MonoClass* AndroidJavaObject::CorlibClass(const char* name)
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}

MonoClass* AndroidJavaObject::ArrayClassOf(MonoClass* element)
{
    // Rank 1 gives a one-dimensional array class, for example Int32[] from Int32.
    return mono_array_class_get(element, 1);
}

MonoClass* AndroidJavaObject::HandleClass(const char* name)
{
    return EngineClass(name);
}

JNIRef AndroidJavaCalls::MethodID(JNIRef klass, const std::string& name, const std::vector<MonoObject*>& args,
                                  MonoClass* result, bool isStatic)
{
    // A null result class means a call that returns nothing, as VoidCall passes it. Typed calls
    // pass their result class so that it becomes part of the signature.
    const std::string signature =
        result != nullptr ? AndroidJNIHelper::GetSignature(args, result) : AndroidJNIHelper::GetSignature(args);
    return AndroidJNIHelper::GetMethodID(klass, name, signature, isStatic);
}

// Keeps a reference to the caller's vector, not a copy, and needs it again in the destructor. The
// vector must therefore outlive this object and stay unchanged meanwhile.
AndroidJavaCalls::ArgumentArray::ArgumentArray(const std::vector<MonoObject*>& args)
    : m_Args(args), m_Values(AndroidJNIHelper::CreateJNIArgArray(args))
{
}

AndroidJavaCalls::ArgumentArray::~ArgumentArray()
{
    AndroidJNIHelper::DeleteJNIArgArray(m_Args, m_Values);
}

JNIRef AndroidJavaCalls::FieldID(JNIRef klass, const std::string& name, MonoClass* type, bool isStatic)
{
    // Passes the type's reflection object rather than a value, so the signature describes the
    // declared field type even when the stored value is null.
    const std::string signature =
        AndroidJNIHelper::GetSignature(mono_type_get_object(mono_domain_get(), mono_class_get_type(type)));
    return AndroidJNIHelper::GetFieldID(klass, name, signature, isStatic);
}

#define ORVANE_JNI_CALL_DEFINITION(Name, Type)                                                                         \
    Type AndroidJavaCalls::Call##Name(JNIRef target, JNIRef id, const JValueArray& args, bool isStatic)                \
    {                                                                                                                  \
        return isStatic ? AndroidJNISafe::CallStatic##Name##Method(target, id, args)                                   \
                        : AndroidJNISafe::Call##Name##Method(target, id, args);                                        \
    }                                                                                                                  \
    Type AndroidJavaCalls::Get##Name(JNIRef target, JNIRef id, bool isStatic)                                          \
    {                                                                                                                  \
        return isStatic ? AndroidJNISafe::GetStatic##Name##Field(target, id)                                           \
                        : AndroidJNISafe::Get##Name##Field(target, id);                                                \
    }                                                                                                                  \
    void AndroidJavaCalls::Set##Name(JNIRef target, JNIRef id, Type value, bool isStatic)                              \
    {                                                                                                                  \
        if (isStatic)                                                                                                  \
            AndroidJNISafe::SetStatic##Name##Field(target, id, value);                                                 \
        else                                                                                                           \
            AndroidJNISafe::Set##Name##Field(target, id, value);                                                       \
    }
// For the row Int this defines CallInt, GetInt and SetInt. The target must agree with isStatic: a
// class reference when true, an object reference when false.
ORVANE_JNI_VALUES(ORVANE_JNI_CALL_DEFINITION)
#undef ORVANE_JNI_CALL_DEFINITION

ScriptRef<MonoArray> AndroidJavaCalls::ArrayFromLocalRef(MonoClass* arrayClass, JNIRef localRef)
{
    struct Release
    {
        JNIRef reference;
        ~Release() { AndroidJNISafe::DeleteLocalRef(reference); }
    } release{localRef};
    // The converter wants the element class, so an Int32[] array class passes Int32. The guard
    // runs after the result is built, so the Java array is still valid during conversion.
    return AndroidJNIHelper::ConvertFromJNIArray(arrayClass->elementClass, localRef);
}

void AndroidJavaCalls::SetArray(JNIRef target, JNIRef id, MonoArray* value, bool isStatic)
{
    // A null script array stores Java null. Otherwise the field holds its own reference to the
    // Java array after the store, so the local one can be released.
    const JNIRef converted = value != nullptr ? AndroidJNIHelper::ConvertToJNIArray(value) : 0;
    struct Release
    {
        JNIRef reference;
        ~Release() { AndroidJNISafe::DeleteLocalRef(reference); }
    } release{converted};
    SetObject(target, id, converted, isStatic);
}

void AndroidJavaObject::VoidCall(const std::string& methodName, const std::vector<MonoObject*>& args, bool isStatic)
{
    CheckNotReleased();
    // The ID is found before the arguments are converted, so a failed lookup leaves no argument
    // references to release.
    const JNIRef id = AndroidJavaCalls::MethodID(m_ClassRef, methodName, args, nullptr, isStatic);
    const AndroidJavaCalls::ArgumentArray jniArgs(args);
    if (isStatic)
        AndroidJNISafe::CallStaticVoidMethod(m_ClassRef, id, jniArgs.Values());
    else
        AndroidJNISafe::CallVoidMethod(m_ObjectRef, id, jniArgs.Values());
}

void AndroidJavaObject::Call(const std::string& methodName, const std::vector<MonoObject*>& args)
{
    VoidCall(methodName, args, false);
}

void AndroidJavaObject::CallStatic(const std::string& methodName, const std::vector<MonoObject*>& args)
{
    VoidCall(methodName, args, true);
}

namespace
{
// Releases a returned local reference when wrapping it ends, however it ends.
struct LocalRelease
{
    JNIRef reference;
    ~LocalRelease() { AndroidJNISafe::DeleteLocalRef(reference); }
};
} // namespace

ScriptRef<AndroidJavaObject> AndroidJavaObject::AndroidJavaObjectDeleteLocalRef(JNIRef localRef)
{
    const LocalRelease release{localRef};
    // The new handle takes its own global references, so the local one can go afterwards. A Java
    // null from a typed call or field therefore raises an exception here instead of giving an
    // empty handle.
    return Scripting::New<AndroidJavaObject>(localRef);
}

ScriptRef<AndroidJavaClass> AndroidJavaObject::AndroidJavaClassDeleteLocalRef(JNIRef localRef)
{
    const LocalRelease release{localRef};
    return Scripting::New<AndroidJavaClass>(localRef);
}

void AndroidJavaObject::Register()
{
    // The object class is registered first because its MonoClass is the parent of
    // AndroidJavaClass. Both names must match those ResultClass passes to HandleClass.
    MonoClass* object = EngineClassBuilder("OrvaneEngine", "AndroidJavaObject")
                            .Parent(mono_orvane_defaults().objectClass)
                            .AlsoCppType<AndroidJavaObject>()
                            .Get();
    EngineClassBuilder("OrvaneEngine", "AndroidJavaClass").Parent(object).AlsoCppType<AndroidJavaClass>();
}
} // namespace OrvaneEngine
