#pragma once
// The eight script primitives the bridge handles, in the fixed order of every dispatch, with
// what each is called on the Java side: its descriptor, its boxed wrapper class (reported
// form), the wrapper's accessor and the primitive's own reported name.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"

#include <string>

namespace OrvaneEngine::AndroidJNIPrimitives
{
enum class Primitive
{
    kNone,
    kInt,
    kBool,
    kByte,
    kShort,
    kLong,
    kFloat,
    kDouble,
    kChar,
};

struct PrimitiveInfo
{
    const char* className; // in the core library's System namespace
    Primitive kind;
    const char* descriptor;
    const char* javaWrapper;
    const char* accessor;
    const char* javaName;
    int typeCode; // the class's element type code
};

inline constexpr PrimitiveInfo kPrimitives[] = {
    {"Int32", Primitive::kInt, "I", "java.lang.Integer", "intValue", "int", MONO_TYPE_I4},
    {"Boolean", Primitive::kBool, "Z", "java.lang.Boolean", "booleanValue", "boolean", MONO_TYPE_BOOLEAN},
    {"Byte", Primitive::kByte, "B", "java.lang.Byte", "byteValue", "byte", MONO_TYPE_U1},
    {"Int16", Primitive::kShort, "S", "java.lang.Short", "shortValue", "short", MONO_TYPE_I2},
    {"Int64", Primitive::kLong, "J", "java.lang.Long", "longValue", "long", MONO_TYPE_I8},
    {"Single", Primitive::kFloat, "F", "java.lang.Float", "floatValue", "float", MONO_TYPE_R4},
    {"Double", Primitive::kDouble, "D", "java.lang.Double", "doubleValue", "double", MONO_TYPE_R8},
    {"Char", Primitive::kChar, "C", "java.lang.Character", "charValue", "char", MONO_TYPE_CHAR},
};

inline MonoClass* ClassOf(const PrimitiveInfo& info)
{
    return mono_class_from_name(mono_get_corlib(), "System", info.className);
}

// Null for any other class. Told by the class's type code, not its name: a name lookup scans
// the core library's classes, and every argument of every Java call comes this way.
inline const PrimitiveInfo* PrimitiveOf(MonoClass* klass)
{
    if (klass == nullptr || mono_class_get_image(klass) != mono_get_corlib() || mono_class_is_enum(klass))
        return nullptr;
    const int code = mono_type_get_type(mono_class_get_type(klass));
    for (const PrimitiveInfo& info : kPrimitives)
        if (code == info.typeCode)
            return &info;
    return nullptr;
}

// A class's full name as error texts give it ("System.Int32"), "null" for none.
inline std::string TypeNameOf(MonoClass* klass)
{
    if (klass == nullptr)
        return "null";
    char* name = mono_type_get_name(mono_class_get_type(klass));
    std::string text = name != nullptr ? name : "";
    mono_free(name);
    return text;
}

// A new script array of a length the Java side reported, checked before anything is
// allocated: a negative or unallocatable one raises the general exception.
inline MonoArray* NewArrayOfJavaLength(MonoClass* elementClass, int32_t length)
{
    MonoArray* array =
        length >= 0 ? mono_array_new(mono_domain_get(), elementClass, static_cast<uintptr_t>(length)) : nullptr;
    if (array == nullptr)
        throw System::Exception("JNI: the Java array's length " + std::to_string(length) + " is not usable");
    return array;
}
} // namespace OrvaneEngine::AndroidJNIPrimitives
