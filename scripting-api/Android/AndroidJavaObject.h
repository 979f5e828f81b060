#pragma once
// OrvaneEngine.AndroidJavaObject and AndroidJavaClass: script handles of a Java object and of
// a Java class, each owning JNI global references that it releases once. An operation on a
// released handle raises ObjectDisposedException naming the class rather than pass a dead
// reference on. Calls derive the method's signature from the argument values and, for the
// typed calls, from the result type, dispatched in one fixed order: int, bool, byte, short,
// long, float, double, char, then string, AndroidJavaClass, AndroidJavaObject. Classes are found
// by name through java.lang.Class's own lookup, so dotted and slashed names find the same class.
// Fields are found by name and the signature of the field type.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Android/AndroidJNINative.h"

#include <string>
#include <type_traits>
#include <vector>

namespace OrvaneEngine
{
class AndroidJavaClass;

// The result or field type of a script array whose elements are of a call type: converted
// from the Java array a call or field gives, and to one for a field store.
template<class Element>
struct ScriptArray
{
    ScriptRef<MonoArray> array;
};
template<class T>
struct IsScriptArray : std::false_type
{
};
template<class Element>
struct IsScriptArray<ScriptArray<Element>> : std::true_type
{
    using ElementType = Element;
};

class AndroidJavaObject : public MonoObject
{
public:
    // A handle of an existing Java object: new global references to it and to its class. A
    // zero reference raises the general exception.
    explicit AndroidJavaObject(JNIRef object);
    // A new Java object of the named class, made by the constructor the arguments select.
    AndroidJavaObject(const std::string& className, const std::vector<MonoObject*>& args);
    ~AndroidJavaObject() override;

    // An object handle of the named Java class's class object.
    static ScriptRef<AndroidJavaObject> FindClass(const std::string& className);
    // The class handle of java.lang.Class, found once and kept.
    static ScriptRef<AndroidJavaClass> get_JavaLangClass();
    static AndroidJavaClass* JavaLangClassForTests();
    static void ResetForTests();

    // Releases the object reference, then the class reference; later calls do nothing.
    void Dispose();
    virtual void Dispose(bool disposing);
    bool IsReleased() const { return m_Released; }

    JNIRef GetRawObject() const;
    JNIRef GetRawClass() const;

    void Call(const std::string& methodName, const std::vector<MonoObject*>& args);
    void CallStatic(const std::string& methodName, const std::vector<MonoObject*>& args);
    // ReturnType: int32_t, bool, uint8_t, int16_t, int64_t, float, double, uint16_t, JavaString,
    // ScriptRef<AndroidJavaClass>, ScriptRef<AndroidJavaObject>, or ScriptArray of one of them.
    template<class ReturnType>
    ReturnType Call(const std::string& methodName, const std::vector<MonoObject*>& args);
    template<class ReturnType>
    ReturnType CallStatic(const std::string& methodName, const std::vector<MonoObject*>& args);

    // FieldType as for the typed calls.
    template<class FieldType>
    FieldType Get(const std::string& fieldName);
    template<class FieldType>
    FieldType GetStatic(const std::string& fieldName);
    template<class FieldType>
    void Set(const std::string& fieldName, const FieldType& value);
    template<class FieldType>
    void SetStatic(const std::string& fieldName, const FieldType& value);

    // A new handle of a returned local reference, which is released in every case; zero
    // raises the constructor's exception.
    static ScriptRef<AndroidJavaObject> AndroidJavaObjectDeleteLocalRef(JNIRef localRef);
    static ScriptRef<AndroidJavaClass> AndroidJavaClassDeleteLocalRef(JNIRef localRef);

    static void Register();

protected:
    AndroidJavaObject() = default;
    void CheckNotReleased() const;
    virtual const char* ClassName() const { return "AndroidJavaObject"; }

    template<class FieldType>
    FieldType GetField(const std::string& fieldName, bool isStatic);
    template<class FieldType>
    void SetField(const std::string& fieldName, const FieldType& value, bool isStatic);
    template<class ReturnType>
    ReturnType TypedCall(const std::string& methodName, const std::vector<MonoObject*>& args, bool isStatic);
    // The script class of a result type, for its signature.
    template<class T>
    static MonoClass* ResultClass();
    static MonoClass* CorlibClass(const char* name);
    static MonoClass* ArrayClassOf(MonoClass* element);
    static MonoClass* HandleClass(const char* name);
    void VoidCall(const std::string& methodName, const std::vector<MonoObject*>& args, bool isStatic);

    bool m_Released = false;
    JNIRef m_ObjectRef = 0;
    JNIRef m_ClassRef = 0;
};

class AndroidJavaClass : public AndroidJavaObject
{
public:
    // A handle of a Java class: a new global reference to it. A zero reference raises the
    // general exception.
    explicit AndroidJavaClass(JNIRef klass);
    explicit AndroidJavaClass(const std::string& className);

protected:
    const char* ClassName() const override { return "AndroidJavaClass"; }
};

// ---- Typed calls ----

template<class T>
MonoClass* AndroidJavaObject::ResultClass()
{
    if constexpr (std::is_same_v<T, int32_t>)
        return CorlibClass("Int32");
    else if constexpr (std::is_same_v<T, bool>)
        return CorlibClass("Boolean");
    else if constexpr (std::is_same_v<T, uint8_t>)
        return CorlibClass("Byte");
    else if constexpr (std::is_same_v<T, int16_t>)
        return CorlibClass("Int16");
    else if constexpr (std::is_same_v<T, int64_t>)
        return CorlibClass("Int64");
    else if constexpr (std::is_same_v<T, float>)
        return CorlibClass("Single");
    else if constexpr (std::is_same_v<T, double>)
        return CorlibClass("Double");
    else if constexpr (std::is_same_v<T, uint16_t>)
        return CorlibClass("Char");
    else if constexpr (std::is_same_v<T, JavaString>)
        return CorlibClass("String");
    else if constexpr (std::is_same_v<T, ScriptRef<AndroidJavaClass>>)
        return HandleClass("AndroidJavaClass");
    else if constexpr (IsScriptArray<T>::value)
        return ArrayClassOf(ResultClass<typename IsScriptArray<T>::ElementType>());
    else
    {
        static_assert(std::is_same_v<T, ScriptRef<AndroidJavaObject>>, "no JNI family for this result type");
        return HandleClass("AndroidJavaObject");
    }
}

namespace AndroidJavaCalls
{
JNIRef MethodID(JNIRef klass, const std::string& name, const std::vector<MonoObject*>& args, MonoClass* result,
                bool isStatic);
// The JNI argument array, released when the call ends however it ends.
class ArgumentArray
{
public:
    explicit ArgumentArray(const std::vector<MonoObject*>& args);
    ~ArgumentArray();
    const JValueArray& Values() const { return m_Values; }

private:
    const std::vector<MonoObject*>& m_Args;
    JValueArray m_Values;
};
JNIRef FieldID(JNIRef klass, const std::string& name, MonoClass* type, bool isStatic);
#define ORVANE_JNI_CALL_DECLARATION(Name, Type)                                                                        \
    Type Call##Name(JNIRef target, JNIRef id, const JValueArray& args, bool isStatic);                                 \
    Type Get##Name(JNIRef target, JNIRef id, bool isStatic);                                                           \
    void Set##Name(JNIRef target, JNIRef id, Type value, bool isStatic);
ORVANE_JNI_VALUES(ORVANE_JNI_CALL_DECLARATION)
#undef ORVANE_JNI_CALL_DECLARATION
// A script array of the array class's elements converted from a returned local reference,
// which is released however the conversion ends.
ScriptRef<MonoArray> ArrayFromLocalRef(MonoClass* arrayClass, JNIRef localRef);
// The script array converted to a Java array, stored, and the converted reference released.
void SetArray(JNIRef target, JNIRef id, MonoArray* value, bool isStatic);
} // namespace AndroidJavaCalls

template<class ReturnType>
ReturnType AndroidJavaObject::TypedCall(const std::string& methodName, const std::vector<MonoObject*>& args,
                                        bool isStatic)
{
    CheckNotReleased();
    const JNIRef id = AndroidJavaCalls::MethodID(m_ClassRef, methodName, args, ResultClass<ReturnType>(), isStatic);
    const AndroidJavaCalls::ArgumentArray jniArgs(args);
    const JNIRef target = isStatic ? m_ClassRef : m_ObjectRef;
    const JValueArray& values = jniArgs.Values();
    if constexpr (std::is_same_v<ReturnType, int32_t>)
        return AndroidJavaCalls::CallInt(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, bool>)
        return AndroidJavaCalls::CallBoolean(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, uint8_t>)
        return AndroidJavaCalls::CallByte(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, int16_t>)
        return AndroidJavaCalls::CallShort(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, int64_t>)
        return AndroidJavaCalls::CallLong(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, float>)
        return AndroidJavaCalls::CallFloat(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, double>)
        return AndroidJavaCalls::CallDouble(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, uint16_t>)
        return AndroidJavaCalls::CallChar(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, JavaString>)
        return AndroidJavaCalls::CallString(target, id, values, isStatic);
    else if constexpr (std::is_same_v<ReturnType, ScriptRef<AndroidJavaClass>>)
        return AndroidJavaClassDeleteLocalRef(AndroidJavaCalls::CallObject(target, id, values, isStatic));
    else if constexpr (IsScriptArray<ReturnType>::value)
        return ReturnType{AndroidJavaCalls::ArrayFromLocalRef(
            ResultClass<ReturnType>(), AndroidJavaCalls::CallObject(target, id, values, isStatic))};
    else
        return AndroidJavaObjectDeleteLocalRef(AndroidJavaCalls::CallObject(target, id, values, isStatic));
}

template<class ReturnType>
ReturnType AndroidJavaObject::Call(const std::string& methodName, const std::vector<MonoObject*>& args)
{
    return TypedCall<ReturnType>(methodName, args, false);
}

template<class ReturnType>
ReturnType AndroidJavaObject::CallStatic(const std::string& methodName, const std::vector<MonoObject*>& args)
{
    return TypedCall<ReturnType>(methodName, args, true);
}

template<class FieldType>
FieldType AndroidJavaObject::GetField(const std::string& fieldName, bool isStatic)
{
    CheckNotReleased();
    const JNIRef id = AndroidJavaCalls::FieldID(m_ClassRef, fieldName, ResultClass<FieldType>(), isStatic);
    const JNIRef target = isStatic ? m_ClassRef : m_ObjectRef;
    if constexpr (std::is_same_v<FieldType, int32_t>)
        return AndroidJavaCalls::GetInt(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, bool>)
        return AndroidJavaCalls::GetBoolean(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, uint8_t>)
        return AndroidJavaCalls::GetByte(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, int16_t>)
        return AndroidJavaCalls::GetShort(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, int64_t>)
        return AndroidJavaCalls::GetLong(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, float>)
        return AndroidJavaCalls::GetFloat(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, double>)
        return AndroidJavaCalls::GetDouble(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, uint16_t>)
        return AndroidJavaCalls::GetChar(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, JavaString>)
        return AndroidJavaCalls::GetString(target, id, isStatic);
    else if constexpr (std::is_same_v<FieldType, ScriptRef<AndroidJavaClass>>)
        return AndroidJavaClassDeleteLocalRef(AndroidJavaCalls::GetObject(target, id, isStatic));
    else if constexpr (IsScriptArray<FieldType>::value)
        return FieldType{AndroidJavaCalls::ArrayFromLocalRef(ResultClass<FieldType>(),
                                                             AndroidJavaCalls::GetObject(target, id, isStatic))};
    else
        return AndroidJavaObjectDeleteLocalRef(AndroidJavaCalls::GetObject(target, id, isStatic));
}

template<class FieldType>
void AndroidJavaObject::SetField(const std::string& fieldName, const FieldType& value, bool isStatic)
{
    CheckNotReleased();
    const JNIRef id = AndroidJavaCalls::FieldID(m_ClassRef, fieldName, ResultClass<FieldType>(), isStatic);
    const JNIRef target = isStatic ? m_ClassRef : m_ObjectRef;
    if constexpr (std::is_same_v<FieldType, int32_t>)
        AndroidJavaCalls::SetInt(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, bool>)
        AndroidJavaCalls::SetBoolean(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, uint8_t>)
        AndroidJavaCalls::SetByte(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, int16_t>)
        AndroidJavaCalls::SetShort(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, int64_t>)
        AndroidJavaCalls::SetLong(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, float>)
        AndroidJavaCalls::SetFloat(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, double>)
        AndroidJavaCalls::SetDouble(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, uint16_t>)
        AndroidJavaCalls::SetChar(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, JavaString>)
        AndroidJavaCalls::SetString(target, id, value, isStatic);
    else if constexpr (std::is_same_v<FieldType, ScriptRef<AndroidJavaClass>>)
        AndroidJavaCalls::SetObject(target, id, value ? value->GetRawClass() : 0, isStatic);
    else if constexpr (IsScriptArray<FieldType>::value)
        AndroidJavaCalls::SetArray(target, id, value.array.Get(), isStatic);
    else
        AndroidJavaCalls::SetObject(target, id, value ? value->GetRawObject() : 0, isStatic);
}

template<class FieldType>
FieldType AndroidJavaObject::Get(const std::string& fieldName)
{
    return GetField<FieldType>(fieldName, false);
}

template<class FieldType>
FieldType AndroidJavaObject::GetStatic(const std::string& fieldName)
{
    return GetField<FieldType>(fieldName, true);
}

template<class FieldType>
void AndroidJavaObject::Set(const std::string& fieldName, const FieldType& value)
{
    SetField<FieldType>(fieldName, value, false);
}

template<class FieldType>
void AndroidJavaObject::SetStatic(const std::string& fieldName, const FieldType& value)
{
    SetField<FieldType>(fieldName, value, true);
}
} // namespace OrvaneEngine
