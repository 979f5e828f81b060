/*
 * Gives C++ callers a static face on the JNI function table, with references and IDs passed as
 * plain JNIRef values. Arguments and results go through unchanged, so JNI's own rules on threads,
 * reference lifetime and pending exceptions fall on the caller. Operations that exist once per
 * value type are stamped out by two macros run over type lists, while the void and object-array
 * ones are written by hand. Code that wants Java errors raised as managed exceptions has to go
 * through another layer.
 */
#pragma once
// OrvaneEngine.AndroidJNI: the raw JNI surface of the Android bridge, one static operation per
// JNI function plus whole-array conversions both ways. Each forwards to the native table
// (AndroidJNINative.h); nothing here checks for a pending Java exception.
#include "scripting-api/Android/AndroidJNINative.h"

namespace OrvaneEngine
{
// Holds no state: every member is static and fetches the native table anew through
// AndroidJNINative().
class AndroidJNI
{
public:
    // JNI ties its environment to a thread, so a native thread must attach before it makes other
    // JNI calls.
    static int32_t AttachCurrentThread() { return AndroidJNINative().AttachCurrentThread(); }
    // Detaching ends the thread's local references. What must outlive it has to be a global
    // reference.
    static int32_t DetachCurrentThread() { return AndroidJNINative().DetachCurrentThread(); }
    static int32_t GetVersion() { return AndroidJNINative().GetVersion(); }
    // Opens a scope for local references and must be paired with PopLocalFrame. JNI reports
    // success as 0 and failure as a negative number.
    static int32_t PushLocalFrame(int32_t capacity) { return AndroidJNINative().PushLocalFrame(capacity); }
    // Frees the local references made since the matching push. The one passed in survives as a new
    // reference in the outer frame, and the old value must not be used afterwards; pass 0 when
    // nothing is kept.
    static JNIRef PopLocalFrame(JNIRef result) { return AndroidJNINative().PopLocalFrame(result); }
    static int32_t EnsureLocalCapacity(int32_t capacity) { return AndroidJNINative().EnsureLocalCapacity(capacity); }
    // JNI wants slashes in the name, as in java/lang/String, not the dots of Java source.
    static JNIRef FindClass(const std::string& name) { return AndroidJNINative().FindClass(name); }
    // Zero for java.lang.Object and for interfaces, which have no superclass.
    static JNIRef GetSuperclass(JNIRef klass) { return AndroidJNINative().GetSuperclass(klass); }
    // The order matters: it asks whether a value of class a can be cast to class b.
    static bool IsAssignableFrom(JNIRef a, JNIRef b) { return AndroidJNINative().IsAssignableFrom(a, b); }
    // Turns a java.lang.reflect Method or Constructor object into a method ID. The reflected
    // object remains a reference the caller must release.
    static JNIRef FromReflectedMethod(JNIRef method) { return AndroidJNINative().FromReflectedMethod(method); }
    static JNIRef FromReflectedField(JNIRef field) { return AndroidJNINative().FromReflectedField(field); }
    // isStatic has to agree with how the ID was obtained, as the ID alone does not tell.
    static JNIRef ToReflectedMethod(JNIRef klass, JNIRef id, bool isStatic)
    {
        return AndroidJNINative().ToReflectedMethod(klass, id, isStatic);
    }
    static JNIRef ToReflectedField(JNIRef klass, JNIRef id, bool isStatic)
    {
        return AndroidJNINative().ToReflectedField(klass, id, isStatic);
    }
    // Leaves the exception pending on the Java side. C++ execution carries on after the call, so
    // the caller must return or clear it.
    static int32_t Throw(JNIRef throwable) { return AndroidJNINative().Throw(throwable); }
    static int32_t ThrowNew(JNIRef klass, const std::string& message)
    {
        return AndroidJNINative().ThrowNew(klass, message);
    }
    // Returns a new local reference, or 0 when nothing is pending. Reading the exception does not
    // clear it.
    static JNIRef ExceptionOccurred() { return AndroidJNINative().ExceptionOccurred(); }
    static void ExceptionDescribe() { AndroidJNINative().ExceptionDescribe(); }
    // Few JNI calls are allowed while an exception is pending, so clear it before going on with
    // other work.
    static void ExceptionClear() { AndroidJNINative().ExceptionClear(); }
    // JNI ends the process here, so no code should count on running after it.
    static void FatalError(const std::string& message) { AndroidJNINative().FatalError(message); }
    // A global reference stays valid across frames and threads and keeps its object alive until
    // DeleteGlobalRef is called on it.
    static JNIRef NewGlobalRef(JNIRef object) { return AndroidJNINative().NewGlobalRef(object); }
    static JNIRef NewLocalRef(JNIRef object) { return AndroidJNINative().NewLocalRef(object); }
    static void DeleteGlobalRef(JNIRef object) { AndroidJNINative().DeleteGlobalRef(object); }
    // Long loops need this: local references otherwise pile up until the native frame returns, and
    // the table that holds them is limited.
    static void DeleteLocalRef(JNIRef object) { AndroidJNINative().DeleteLocalRef(object); }
    // Two references to one object can have different values, so comparing them with == does not
    // answer this.
    static bool IsSameObject(JNIRef a, JNIRef b) { return AndroidJNINative().IsSameObject(a, b); }
    // Allocates without running a constructor, so fields hold Java's defaults.
    static JNIRef AllocObject(JNIRef klass) { return AndroidJNINative().AllocObject(klass); }
    // The constructor ID comes from GetMethodID with the name <init> and a void result. The slots
    // in args must match its signature in number and type, since JNI does not check them.
    static JNIRef NewObject(JNIRef klass, JNIRef constructorID, const JValueArray& args)
    {
        return AndroidJNINative().NewObject(klass, constructorID, args);
    }
    static JNIRef GetObjectClass(JNIRef object) { return AndroidJNINative().GetObjectClass(object); }
    // JNI answers true for a null object, as null can be cast to any class.
    static bool IsInstanceOf(JNIRef object, JNIRef klass) { return AndroidJNINative().IsInstanceOf(object, klass); }
    // The result is an ID, not a reference: it must not be passed to a delete call, and it holds
    // for as long as the class stays loaded. An unknown name leaves a NoSuchMethodError pending.
    static JNIRef GetMethodID(JNIRef klass, const std::string& name, const std::string& signature)
    {
        return AndroidJNINative().GetMethodID(klass, name, signature);
    }
    static JNIRef GetFieldID(JNIRef klass, const std::string& name, const std::string& signature)
    {
        return AndroidJNINative().GetFieldID(klass, name, signature);
    }
    // Static members have their own lookup; GetMethodID does not find them.
    static JNIRef GetStaticMethodID(JNIRef klass, const std::string& name, const std::string& signature)
    {
        return AndroidJNINative().GetStaticMethodID(klass, name, signature);
    }
    static JNIRef GetStaticFieldID(JNIRef klass, const std::string& name, const std::string& signature)
    {
        return AndroidJNINative().GetStaticFieldID(klass, name, signature);
    }
    static JNIRef NewStringUTF(const JavaString& text) { return AndroidJNINative().NewStringUTF(text); }
    // Counts bytes of modified UTF-8, not characters: a string holding just an e with an acute
    // accent has length 2.
    static int32_t GetStringUTFLength(JNIRef string) { return AndroidJNINative().GetStringUTFLength(string); }
    static JavaString GetStringUTFChars(JNIRef string) { return AndroidJNINative().GetStringUTFChars(string); }
    // Void calls are written out because the macro below also makes field accessors, and no field
    // or parameter can have type void.
    static void CallVoidMethod(JNIRef object, JNIRef methodID, const JValueArray& args)
    {
        AndroidJNINative().CallVoidMethod(object, methodID, args);
    }
    static void CallStaticVoidMethod(JNIRef klass, JNIRef methodID, const JValueArray& args)
    {
        AndroidJNINative().CallStaticVoidMethod(klass, methodID, args);
    }
// Makes six operations for a value type: instance and static calls, then instance and static field
// reads and writes. A Name of Int, for example, yields CallIntMethod, CallStaticIntMethod,
// GetIntField, SetIntField, GetStaticIntField and SetStaticIntField. The native table must have a
// member of the same name for each of them, or the header does not compile.
#define ORVANE_JNI_RAW_VALUE(Name, Type)                                                                               \
    static Type Call##Name##Method(JNIRef object, JNIRef methodID, const JValueArray& args)                            \
    {                                                                                                                  \
        return AndroidJNINative().Call##Name##Method(object, methodID, args);                                          \
    }                                                                                                                  \
    static Type CallStatic##Name##Method(JNIRef klass, JNIRef methodID, const JValueArray& args)                       \
    {                                                                                                                  \
        return AndroidJNINative().CallStatic##Name##Method(klass, methodID, args);                                     \
    }                                                                                                                  \
    static Type Get##Name##Field(JNIRef object, JNIRef fieldID)                                                        \
    {                                                                                                                  \
        return AndroidJNINative().Get##Name##Field(object, fieldID);                                                   \
    }                                                                                                                  \
    static void Set##Name##Field(JNIRef object, JNIRef fieldID, Type value)                                            \
    {                                                                                                                  \
        AndroidJNINative().Set##Name##Field(object, fieldID, value);                                                   \
    }                                                                                                                  \
    static Type GetStatic##Name##Field(JNIRef klass, JNIRef fieldID)                                                   \
    {                                                                                                                  \
        return AndroidJNINative().GetStatic##Name##Field(klass, fieldID);                                              \
    }                                                                                                                  \
    static void SetStatic##Name##Field(JNIRef klass, JNIRef fieldID, Type value)                                       \
    {                                                                                                                  \
        AndroidJNINative().SetStatic##Name##Field(klass, fieldID, value);                                              \
    }
    // The list macro applies the template to its Name and Type pairs, so a type added to the list
    // gains the whole set at once. The #undef keeps the helper out of files that include this
    // header.
    ORVANE_JNI_VALUES(ORVANE_JNI_RAW_VALUE)
#undef ORVANE_JNI_RAW_VALUE
#define ORVANE_JNI_RAW_ARRAY(Name, Type)                                                                               \
    static JNIRef To##Name##Array(const std::vector<Type>& array)                                                      \
    {                                                                                                                  \
        return AndroidJNINative().To##Name##Array(array);                                                              \
    }                                                                                                                  \
    static std::optional<std::vector<Type>> From##Name##Array(JNIRef array)                                            \
    {                                                                                                                  \
        return AndroidJNINative().From##Name##Array(array);                                                            \
    }                                                                                                                  \
    static JNIRef New##Name##Array(int32_t length)                                                                     \
    {                                                                                                                  \
        return AndroidJNINative().New##Name##Array(length);                                                            \
    }                                                                                                                  \
    static Type Get##Name##ArrayElement(JNIRef array, int32_t index)                                                   \
    {                                                                                                                  \
        return AndroidJNINative().Get##Name##ArrayElement(array, index);                                               \
    }                                                                                                                  \
    static void Set##Name##ArrayElement(JNIRef array, int32_t index, Type value)                                       \
    {                                                                                                                  \
        AndroidJNINative().Set##Name##ArrayElement(array, index, value);                                               \
    }
    ORVANE_JNI_PRIMITIVES(ORVANE_JNI_RAW_ARRAY)
#undef ORVANE_JNI_RAW_ARRAY
    static JNIRef ToObjectArray(const std::vector<JNIRef>& array, JNIRef elementClass)
    {
        return AndroidJNINative().ToObjectArray(array, elementClass);
    }
    // Managed: the element class is zero.
    static JNIRef ToObjectArray(const std::vector<JNIRef>& array)
    {
        return ToObjectArray(array, 0);
    }
    // The optional keeps the case of no array apart from an array with no elements.
    static std::optional<std::vector<JNIRef>> FromObjectArray(JNIRef array)
    {
        return AndroidJNINative().FromObjectArray(array);
    }
    // Every slot starts as the initial reference; 0 leaves them null.
    static JNIRef NewObjectArray(int32_t length, JNIRef elementClass, JNIRef initial)
    {
        return AndroidJNINative().NewObjectArray(length, elementClass, initial);
    }
    // Works on object and primitive arrays alike.
    static int32_t GetArrayLength(JNIRef array)
    {
        return AndroidJNINative().GetArrayLength(array);
    }
    // Each read makes a new local reference, so a loop over a long array should delete it on every
    // pass.
    static JNIRef GetObjectArrayElement(JNIRef array, int32_t index)
    {
        return AndroidJNINative().GetObjectArrayElement(array, index);
    }
    // The array keeps its own hold on the value, so the caller still has to release the reference
    // it passed.
    static void SetObjectArrayElement(JNIRef array, int32_t index, JNIRef value)
    {
        AndroidJNINative().SetObjectArrayElement(array, index, value);
    }
};
} // namespace OrvaneEngine
