/*
 * Stateless JNI functions that script handles and helpers call in a fixed sequence: get a class,
 * get a method or field ID from it, then pass both to a call or field function. JNI permits very
 * few calls while a Java exception is pending, so checking after each step keeps one failure from
 * spoiling the next. The functions for each value type come from macros applied to the type lists
 * ORVANE_JNI_VALUES and ORVANE_JNI_PRIMITIVES, so a new row there also needs matching definitions
 * for the names it generates.
 */
#pragma once
// OrvaneEngine.AndroidJNISafe: the JNI operations the bridge uses, each a raw call followed,
// also when the raw call raised, by a check for a pending Java exception, which is cleared
// and raised as AndroidJavaException (replacing the raw call's own error). Releasing a
// reference makes no check and skips zero.
#include "scripting-api/Android/AndroidJNINative.h"

namespace OrvaneEngine
{
class AndroidJNISafe
{
public:
    // The Java names the check uses (lookup form and descriptors).
    static constexpr const char* kThrowableClass = "java/lang/Throwable";
    // getStackTraceString is a static method of this class that takes the throwable as its
    // argument, while toString is an instance method called on the throwable itself.
    static constexpr const char* kStackTraceClass = "android/util/Log";
    static constexpr const char* kToStringName = "toString";
    static constexpr const char* kToStringSignature = "()Ljava/lang/String;";
    static constexpr const char* kStackTraceName = "getStackTraceString";
    static constexpr const char* kStackTraceSignature = "(Ljava/lang/Throwable;)Ljava/lang/String;";

    // The exception must be cleared before its text can be read, because toString and
    // getStackTraceString are themselves JNI calls.
    static void CheckException();
    static void DeleteGlobalRef(JNIRef object);
    // Takes local references only; a global one must go to DeleteGlobalRef.
    static void DeleteLocalRef(JNIRef object);
    static JNIRef NewStringUTF(const JavaString& text);
    static JavaString GetStringUTFChars(JNIRef string);
    static JNIRef GetObjectClass(JNIRef object);
    static JNIRef FindClass(const std::string& name);
    // The ID travels as a JNIRef but is not a reference, so it must not be given to either Delete
    // function.
    static JNIRef GetMethodID(JNIRef klass, const std::string& name, const std::string& signature);
    static JNIRef GetStaticMethodID(JNIRef klass, const std::string& name, const std::string& signature);
    static JNIRef GetFieldID(JNIRef klass, const std::string& name, const std::string& signature);
    static JNIRef GetStaticFieldID(JNIRef klass, const std::string& name, const std::string& signature);
    static JNIRef FromReflectedMethod(JNIRef method);
    static JNIRef FromReflectedField(JNIRef field);
    static JNIRef NewObject(JNIRef klass, JNIRef constructorID, const JValueArray& args);
    static void CallVoidMethod(JNIRef object, JNIRef methodID, const JValueArray& args);
    static void CallStaticVoidMethod(JNIRef klass, JNIRef methodID, const JValueArray& args);
#define ORVANE_JNI_SAFE_VALUE(Name, Type)                                                                              \
    static Type Call##Name##Method(JNIRef object, JNIRef methodID, const JValueArray& args);                           \
    static Type CallStatic##Name##Method(JNIRef klass, JNIRef methodID, const JValueArray& args);                      \
    static Type Get##Name##Field(JNIRef object, JNIRef fieldID);                                                       \
    static void Set##Name##Field(JNIRef object, JNIRef fieldID, Type value);                                           \
    static Type GetStatic##Name##Field(JNIRef klass, JNIRef fieldID);                                                  \
    static void SetStatic##Name##Field(JNIRef klass, JNIRef fieldID, Type value);
    // A row (Int, int32_t) declares CallIntMethod, CallStaticIntMethod, GetIntField, SetIntField,
    // GetStaticIntField and SetStaticIntField. Void calls are written by hand above because a
    // field cannot have type void.
    ORVANE_JNI_VALUES(ORVANE_JNI_SAFE_VALUE)
#undef ORVANE_JNI_SAFE_VALUE
#define ORVANE_JNI_SAFE_ARRAY(Name, Type)                                                                              \
    static JNIRef To##Name##Array(const std::vector<Type>& array);                                                     \
    static std::optional<std::vector<Type>> From##Name##Array(JNIRef array);
    ORVANE_JNI_PRIMITIVES(ORVANE_JNI_SAFE_ARRAY)
#undef ORVANE_JNI_SAFE_ARRAY
    static JNIRef ToObjectArray(const std::vector<JNIRef>& array);
    static JNIRef ToObjectArray(const std::vector<JNIRef>& array, JNIRef elementClass);
    // The optional keeps the absence of an array distinct from an array of length zero.
    static std::optional<std::vector<JNIRef>> FromObjectArray(JNIRef array);
    static JNIRef GetObjectArrayElement(JNIRef array, int32_t index);
    static int32_t GetArrayLength(JNIRef array);
};
} // namespace OrvaneEngine
