#include "scripting-api/Android/AndroidJNISafe.h"

#include "scripting-api/Android/AndroidJNI.h"
#include "scripting-api/Android/AndroidJavaException.h"

#include <type_traits>

namespace OrvaneEngine
{
namespace
{
// The raw call, then the exception check whether the call returned or raised.
template<class Raw>
auto Safe(Raw raw) -> decltype(raw())
{
    using Result = decltype(raw());
    try
    {
        if constexpr (std::is_void_v<Result>)
        {
            raw();
            AndroidJNISafe::CheckException();
        }
        else
        {
            Result result = raw();
            AndroidJNISafe::CheckException();
            return result;
        }
    }
    catch (const AndroidJavaException&)
    {
        throw;
    }
    catch (...)
    {
        AndroidJNISafe::CheckException();
        throw;
    }
}

// Deletes the references of the report when it ends, however it ends.
struct ReportReferences
{
    JNIRef throwable = 0;
    JNIRef throwableClass = 0;
    JNIRef stackTraceClass = 0;
    ~ReportReferences()
    {
        AndroidJNISafe::DeleteLocalRef(throwable);
        AndroidJNISafe::DeleteLocalRef(throwableClass);
        AndroidJNISafe::DeleteLocalRef(stackTraceClass);
    }
};
} // namespace

void AndroidJNISafe::CheckException()
{
    const JNIRef throwable = AndroidJNI::ExceptionOccurred();
    if (throwable == 0)
        return;
    // Cleared before any further Java call; the calls of the report are raw, so an exception
    // they cause stays pending for the next check.
    AndroidJNI::ExceptionClear();
    ReportReferences references;
    references.throwable = throwable;
    references.throwableClass = AndroidJNI::FindClass(kThrowableClass);
    references.stackTraceClass = AndroidJNI::FindClass(kStackTraceClass);
    const JNIRef toString = AndroidJNI::GetMethodID(references.throwableClass, kToStringName, kToStringSignature);
    const JNIRef stackTrace =
        AndroidJNI::GetStaticMethodID(references.stackTraceClass, kStackTraceName, kStackTraceSignature);
    const JavaString message = AndroidJNI::CallStringMethod(throwable, toString, JValueArray());
    jvalue argument{};
    argument.l = throwable;
    const JavaString trace =
        AndroidJNI::CallStaticStringMethod(references.stackTraceClass, stackTrace, JValueArray{argument});
    throw AndroidJavaException(message.value_or(std::string()), trace.value_or(std::string()));
}

void AndroidJNISafe::DeleteGlobalRef(JNIRef object)
{
    if (object != 0)
        AndroidJNI::DeleteGlobalRef(object);
}

void AndroidJNISafe::DeleteLocalRef(JNIRef object)
{
    if (object != 0)
        AndroidJNI::DeleteLocalRef(object);
}

JNIRef AndroidJNISafe::NewStringUTF(const JavaString& text)
{
    return Safe([&] { return AndroidJNI::NewStringUTF(text); });
}

JavaString AndroidJNISafe::GetStringUTFChars(JNIRef string)
{
    return Safe([&] { return AndroidJNI::GetStringUTFChars(string); });
}

JNIRef AndroidJNISafe::GetObjectClass(JNIRef object)
{
    return Safe([&] { return AndroidJNI::GetObjectClass(object); });
}

JNIRef AndroidJNISafe::FindClass(const std::string& name)
{
    return Safe([&] { return AndroidJNI::FindClass(name); });
}

JNIRef AndroidJNISafe::GetMethodID(JNIRef klass, const std::string& name, const std::string& signature)
{
    return Safe([&] { return AndroidJNI::GetMethodID(klass, name, signature); });
}

JNIRef AndroidJNISafe::GetStaticMethodID(JNIRef klass, const std::string& name, const std::string& signature)
{
    return Safe([&] { return AndroidJNI::GetStaticMethodID(klass, name, signature); });
}

JNIRef AndroidJNISafe::GetFieldID(JNIRef klass, const std::string& name, const std::string& signature)
{
    return Safe([&] { return AndroidJNI::GetFieldID(klass, name, signature); });
}

JNIRef AndroidJNISafe::GetStaticFieldID(JNIRef klass, const std::string& name, const std::string& signature)
{
    return Safe([&] { return AndroidJNI::GetStaticFieldID(klass, name, signature); });
}

JNIRef AndroidJNISafe::FromReflectedMethod(JNIRef method)
{
    return Safe([&] { return AndroidJNI::FromReflectedMethod(method); });
}

JNIRef AndroidJNISafe::FromReflectedField(JNIRef field)
{
    return Safe([&] { return AndroidJNI::FromReflectedField(field); });
}

JNIRef AndroidJNISafe::NewObject(JNIRef klass, JNIRef constructorID, const JValueArray& args)
{
    return Safe([&] { return AndroidJNI::NewObject(klass, constructorID, args); });
}

void AndroidJNISafe::CallVoidMethod(JNIRef object, JNIRef methodID, const JValueArray& args)
{
    Safe([&] { AndroidJNI::CallVoidMethod(object, methodID, args); });
}

void AndroidJNISafe::CallStaticVoidMethod(JNIRef klass, JNIRef methodID, const JValueArray& args)
{
    Safe([&] { AndroidJNI::CallStaticVoidMethod(klass, methodID, args); });
}

#define ORVANE_JNI_SAFE_VALUE_BODIES(Name, Type)                                                                       \
    Type AndroidJNISafe::Call##Name##Method(JNIRef object, JNIRef methodID, const JValueArray& args)                   \
    {                                                                                                                  \
        return Safe([&] { return AndroidJNI::Call##Name##Method(object, methodID, args); });                           \
    }                                                                                                                  \
    Type AndroidJNISafe::CallStatic##Name##Method(JNIRef klass, JNIRef methodID, const JValueArray& args)              \
    {                                                                                                                  \
        return Safe([&] { return AndroidJNI::CallStatic##Name##Method(klass, methodID, args); });                      \
    }                                                                                                                  \
    Type AndroidJNISafe::Get##Name##Field(JNIRef object, JNIRef fieldID)                                               \
    {                                                                                                                  \
        return Safe([&] { return AndroidJNI::Get##Name##Field(object, fieldID); });                                    \
    }                                                                                                                  \
    void AndroidJNISafe::Set##Name##Field(JNIRef object, JNIRef fieldID, Type value)                                   \
    {                                                                                                                  \
        Safe([&] { AndroidJNI::Set##Name##Field(object, fieldID, value); });                                           \
    }                                                                                                                  \
    Type AndroidJNISafe::GetStatic##Name##Field(JNIRef klass, JNIRef fieldID)                                          \
    {                                                                                                                  \
        return Safe([&] { return AndroidJNI::GetStatic##Name##Field(klass, fieldID); });                               \
    }                                                                                                                  \
    void AndroidJNISafe::SetStatic##Name##Field(JNIRef klass, JNIRef fieldID, Type value)                              \
    {                                                                                                                  \
        Safe([&] { AndroidJNI::SetStatic##Name##Field(klass, fieldID, value); });                                      \
    }
ORVANE_JNI_VALUES(ORVANE_JNI_SAFE_VALUE_BODIES)
#undef ORVANE_JNI_SAFE_VALUE_BODIES

#define ORVANE_JNI_SAFE_ARRAY_BODIES(Name, Type)                                                                       \
    JNIRef AndroidJNISafe::To##Name##Array(const std::vector<Type>& array)                                             \
    {                                                                                                                  \
        return Safe([&] { return AndroidJNI::To##Name##Array(array); });                                               \
    }                                                                                                                  \
    std::optional<std::vector<Type>> AndroidJNISafe::From##Name##Array(JNIRef array)                                   \
    {                                                                                                                  \
        return Safe([&] { return AndroidJNI::From##Name##Array(array); });                                             \
    }
ORVANE_JNI_PRIMITIVES(ORVANE_JNI_SAFE_ARRAY_BODIES)
#undef ORVANE_JNI_SAFE_ARRAY_BODIES

JNIRef AndroidJNISafe::ToObjectArray(const std::vector<JNIRef>& array)
{
    return Safe([&] { return AndroidJNI::ToObjectArray(array); });
}

JNIRef AndroidJNISafe::ToObjectArray(const std::vector<JNIRef>& array, JNIRef elementClass)
{
    return Safe([&] { return AndroidJNI::ToObjectArray(array, elementClass); });
}

std::optional<std::vector<JNIRef>> AndroidJNISafe::FromObjectArray(JNIRef array)
{
    return Safe([&] { return AndroidJNI::FromObjectArray(array); });
}

JNIRef AndroidJNISafe::GetObjectArrayElement(JNIRef array, int32_t index)
{
    return Safe([&] { return AndroidJNI::GetObjectArrayElement(array, index); });
}

int32_t AndroidJNISafe::GetArrayLength(JNIRef array)
{
    return Safe([&] { return AndroidJNI::GetArrayLength(array); });
}
} // namespace OrvaneEngine
