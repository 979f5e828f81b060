#pragma once
// The eight script primitives the bridge handles, in the fixed order of every dispatch, with
// what each is called on the Java side: its descriptor, its boxed wrapper class (reported
// form), the wrapper's accessor and the primitive's own reported name.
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
};

inline constexpr PrimitiveInfo kPrimitives[] = {
    {"Int32", Primitive::kInt, "I", "java.lang.Integer", "intValue", "int"},
    {"Boolean", Primitive::kBool, "Z", "java.lang.Boolean", "booleanValue", "boolean"},
    {"Byte", Primitive::kByte, "B", "java.lang.Byte", "byteValue", "byte"},
    {"Int16", Primitive::kShort, "S", "java.lang.Short", "shortValue", "short"},
    {"Int64", Primitive::kLong, "J", "java.lang.Long", "longValue", "long"},
    {"Single", Primitive::kFloat, "F", "java.lang.Float", "floatValue", "float"},
    {"Double", Primitive::kDouble, "D", "java.lang.Double", "doubleValue", "double"},
    {"Char", Primitive::kChar, "C", "java.lang.Character", "charValue", "char"},
};

inline MonoClass* ClassOf(const PrimitiveInfo& info)
{
    return mono_class_from_name(mono_get_corlib(), "System", info.className);
}

// Null for any other class.
inline const PrimitiveInfo* PrimitiveOf(MonoClass* klass)
{
    for (const PrimitiveInfo& info : kPrimitives)
        if (klass == ClassOf(info))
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
} // namespace OrvaneEngine::AndroidJNIPrimitives
