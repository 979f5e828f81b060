#pragma once
// The descriptors behind the runtime's handles: assemblies (images), classes, their methods
// and fields, and types. They are filled once by each module's registration function
// (ManagedRegistry.h) and read through the runtime's operations (ManagedRuntime.h).
#include "Platform/ManagedRuntime/MonoTypes.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// A type: an element type code and the class it names. For a one-dimensional array
// (MONO_TYPE_SZARRAY) or a multi-dimensional one (MONO_TYPE_ARRAY) the class is the element
// class and rank the array's rank.
struct MonoType
{
    int type = MONO_TYPE_CLASS;
    MonoClass* klass = nullptr;
    int rank = 0;
};

// One constructor argument of a declared attribute: what the attributes of the script
// libraries take, a type (null for a slot left empty), a 32-bit integer or a string.
struct MonoAttributeArgument
{
    enum class Kind
    {
        kType,
        kInt32,
        kString,
        kSingle,
        kBoolean,
    };
    MonoAttributeArgument(std::nullptr_t) {}
    MonoAttributeArgument(MonoClass* type) : type(type) {}
    MonoAttributeArgument(int32_t value) : kind(Kind::kInt32), int32(value) {}
    MonoAttributeArgument(float value) : kind(Kind::kSingle), single(value) {}
    MonoAttributeArgument(bool value) : kind(Kind::kBoolean), boolean(value) {}
    MonoAttributeArgument(std::string value) : kind(Kind::kString), text(std::move(value)) {}
    MonoAttributeArgument(const char* value) : kind(Kind::kString), text(value != nullptr ? value : "") {}

    Kind kind = Kind::kType;
    MonoClass* type = nullptr;
    int32_t int32 = 0;
    float single = 0.0f;
    bool boolean = false;
    std::string text;
};

// An attribute as a class, method or field declares it: its class and the arguments its
// constructor is called with when the attribute is read as an object.
struct MonoCustomAttribute
{
    MonoCustomAttribute(MonoClass* klass, std::vector<MonoAttributeArgument> arguments = {})
        : klass(klass), arguments(std::move(arguments))
    {
    }

    MonoClass* klass = nullptr;
    std::vector<MonoAttributeArgument> arguments;
};

struct MonoMethodSignature
{
    bool hasThis = false;
    MonoType* returnType = nullptr; // null for void
    std::vector<MonoType*> params;
};

struct MonoMethod
{
    std::string name;
    MonoClass* klass = nullptr; // the declaring class
    uint32_t flags = 0;         // METHOD_ATTRIBUTE_*
    MonoMethodSignature signature;
    // False for a method whose signature cannot be loaded (the loader reports an error).
    bool hasSignature = true;
    bool isGenericDefinition = false;
    bool isInflated = false;
    std::vector<MonoCustomAttribute> attributes;
    MonoMethodInvoker invoker = nullptr;
    const void* userData = nullptr; // for the invoker
    // For a bound method without parameters: its code called directly (null otherwise).
    MonoMethodCallWithoutArguments callWithoutArguments = nullptr;
};

struct MonoClassField
{
    std::string name;
    MonoClass* parent = nullptr; // the declaring class
    MonoType type;
    int offset = 0;             // from the object's start; for value types from the value's start
    uint32_t flags = 0;         // FIELD_ATTRIBUTE_*
    void* staticData = nullptr; // the storage of a static field
    std::vector<MonoCustomAttribute> attributes;
};

struct MonoClass
{
    MonoImage* image = nullptr;
    std::string nameSpace;
    std::string name;
    MonoClass* parent = nullptr;
    MonoClass* nestingType = nullptr;
    uint32_t flags = TYPE_ATTRIBUTE_PUBLIC; // TYPE_ATTRIBUTE_*
    bool isValueType = false;
    bool isEnum = false;
    MonoClass* enumBaseClass = nullptr;
    bool isGenericDefinition = false;
    MonoClass* genericDefinition = nullptr; // set on a constructed generic class
    std::vector<MonoClass*> interfaces;
    std::vector<MonoCustomAttribute> attributes;
    void* userData = nullptr;

    MonoObjectFactory factory = nullptr;
    const std::type_info* cppType = nullptr;
    int instanceSize = 0; // a reference type's whole object; a value type's value

    MonoType byvalType;
    std::vector<std::unique_ptr<MonoMethod>> methods;
    std::vector<std::unique_ptr<MonoClassField>> fields;

    // Array classes: the element class and rank; arrays of this class by rank, made on demand.
    MonoClass* elementClass = nullptr;
    int rank = 0;
    std::unique_ptr<MonoClass> arrayClasses[3];

    // The managed type object, made on demand under the lazy-creation lock; once set it never
    // changes, so a reader that sees it set needs no lock.
    std::atomic<MonoObject*> typeObject{nullptr};

    // The liveness walk's way into containers whose references are not fields: hands each
    // held reference to add.
    MonoLivenessVisit livenessVisit = nullptr;
};

struct MonoImage
{
    std::string fileName; // "mscorlib.dll"
    std::string name;     // "mscorlib"
    std::vector<std::unique_ptr<MonoClass>> classes;
    // The classes found by name (all but generic instances), keyed by ClassNameKey of their
    // namespace and name; kept as classes are declared, so a lookup by name needs no scan.
    std::unordered_multimap<size_t, MonoClass*> classesByName;
};

inline size_t ClassNameKey(std::string_view nameSpace, std::string_view name)
{
    const size_t h = std::hash<std::string_view>{}(nameSpace);
    return h ^ (std::hash<std::string_view>{}(name) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
