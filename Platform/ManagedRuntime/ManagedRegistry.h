#pragma once
// The registry the runtime answers from. Each module's registration function creates its
// assembly image and describes its classes with ManagedClassBuilder, once, before scripts
// run: parent, flags, interfaces, attributes, factory, own methods in order and own fields.
// Registration happens on one thread; everything is read-only afterwards.
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Platform/ManagedRuntime/MonoObject.h"

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

// The image of an assembly file ("OrvaneEngine.dll"), created on first use.
MonoImage* mono_orvane_register_image(const char* fileName);

// Visits every class of the image, in the order they were registered.
void mono_orvane_for_each_class(MonoImage* image, void (*visit)(MonoClass* klass, void* context), void* context);

// The class registered for a C++ type (a script class, a value type, a primitive); null
// when none is.
MonoClass* mono_orvane_class_for_cpp_type(const std::type_info& type);

// Told of a class each time a registration gives it a parent (null: no one is told). A table
// built from the registered classes earlier (the engine's class-ID table) takes in a class
// registered after it was built through this, instead of answering for it with the class's
// base.
using MonoClassParentedHook = void (*)(MonoClass* klass);
void mono_orvane_set_class_parented_hook(MonoClassParentedHook hook);

// Classes of the core library the runtime itself needs, set by its registration.
struct MonoDefaults
{
    MonoImage* corlib = nullptr;
    MonoClass* objectClass = nullptr;
    MonoClass* stringClass = nullptr;
    MonoClass* typeClass = nullptr;
    MonoClass* arrayClass = nullptr;
    MonoClass* enumClass = nullptr;
    MonoClass* valueTypeClass = nullptr;
    MonoClass* booleanClass = nullptr;
    MonoClass* exceptionClass = nullptr;
};
MonoDefaults& mono_orvane_defaults();

// The shared boxed values of a boolean result (kept for the registry's lifetime).
MonoObject* mono_orvane_box_boolean(bool value);
// Raised by bound code called on a null target or on an object of another C++ type.
[[noreturn]] void mono_orvane_raise_invalid_target(MonoMethod* method, MonoObject* self);

// Tests only: frees the objects waiting for collection, every handle and internal call, and
// forgets every image and class (their memory is kept, so a stale handle never dangles).
void ResetManagedRuntimeForTests();

class ManagedClassBuilder
{
public:
    // The one way a class comes to exist: the class the image already names (declared by its
    // descriptors without code, or by an earlier registration), or a new one. Describing a
    // class again keeps one of each member: a method or field of the same name (and
    // parameters) takes the place of the old one, and an interface is not added twice.
    // Attributes are added as given, since a class may declare one several times.
    ManagedClassBuilder(MonoImage* image, const char* nameSpace, const char* name);
    explicit ManagedClassBuilder(MonoClass* existing) : m_Class(existing) {}
    // A constructed generic class: always a new class, named as its definition.
    static ManagedClassBuilder NewGenericInstance(MonoImage* image, MonoClass* definition);

    MonoClass* Get() const { return m_Class; }
    operator MonoClass*() const { return m_Class; }

    ManagedClassBuilder& Parent(MonoClass* parent);
    ManagedClassBuilder& Flags(uint32_t flags);
    ManagedClassBuilder& Abstract();
    ManagedClassBuilder& Interface();
    ManagedClassBuilder& Sealed();
    ManagedClassBuilder& Serializable();
    // The element type code of the class's own type (MONO_TYPE_CLASS by default).
    ManagedClassBuilder& TypeCode(int typeCode);
    // A value type whose value is size bytes (boxed values hold a copy).
    ManagedClassBuilder& ValueType(int size);
    ManagedClassBuilder& Enum(MonoClass* baseClass);
    ManagedClassBuilder& GenericDefinition();
    ManagedClassBuilder& NestedIn(MonoClass* enclosing);
    ManagedClassBuilder& Implements(MonoClass* interfaceClass);
    // An attribute the class declares, with the arguments of the constructor that makes it.
    ManagedClassBuilder& Attribute(MonoClass* attributeClass, std::vector<MonoAttributeArgument> arguments = {});
    // How the liveness walk finds references held outside registered fields.
    ManagedClassBuilder& LivenessVisit(MonoLivenessVisit visit);
    // The C++ type of the class's objects (or values): its factory, size and type lookup.
    template<class T>
    ManagedClassBuilder& CppType();
    // One more C++ type for the same class (int64_t and long long).
    template<class T>
    ManagedClassBuilder& AlsoCppType()
    {
        MapCppType(typeid(T));
        return *this;
    }
    // Objects made by a factory of another class's C++ type (a class without its own).
    ManagedClassBuilder& Factory(MonoObjectFactory factory, int instanceSize);

    struct MethodSpec
    {
        const char* name;
        uint32_t flags = METHOD_ATTRIBUTE_PUBLIC;
        std::vector<MonoClass*> params = {};
        MonoClass* returnClass = nullptr; // null for void
        MonoMethodInvoker invoker = nullptr;
        const void* userData = nullptr;
        std::vector<MonoCustomAttribute> attributes = {};
        bool isGenericDefinition = false;
        bool isInflated = false;
        bool hasSignature = true;
        MonoMethodCallWithoutArguments callWithoutArguments = nullptr; // bound code without parameters
    };
    // A method of the same name and parameter classes as one the class has already, or of the
    // same name as a code-less one, takes its place: the new flags, signature and code.
    MonoMethod* AddMethod(const MethodSpec& spec);
    // A method bound to C++ code (MethodBinding.h): a member function for an instance
    // method, a free or static function for a static one.
    template<auto Function>
    ManagedClassBuilder& Method(const char* name, uint32_t flags = METHOD_ATTRIBUTE_PUBLIC);

    struct FieldSpec
    {
        const char* name;
        int typeCode;
        MonoClass* klass; // element class for array type codes
        int offset = 0;
        uint32_t flags = FIELD_ATTRIBUTE_PUBLIC;
        std::vector<MonoCustomAttribute> attributes = {};
        void* staticData = nullptr;
        int rank = 0; // arrays: 1 for MONO_TYPE_SZARRAY
    };
    MonoClassField* AddField(const FieldSpec& spec);

private:
    void SetCppType(const std::type_info& type, MonoObjectFactory factory, int size);
    void MapCppType(const std::type_info& type);

    MonoClass* m_Class;
};

namespace ManagedRegistryDetail
{
template<class T>
MonoObject* MakeObject(MonoClass*) noexcept
{
    return new T();
}
} // namespace ManagedRegistryDetail

template<class T>
ManagedClassBuilder& ManagedClassBuilder::CppType()
{
    if constexpr (std::is_base_of_v<MonoObject, T>)
        SetCppType(typeid(T), &ManagedRegistryDetail::MakeObject<T>, static_cast<int>(sizeof(T)));
    else
        SetCppType(typeid(T), nullptr, static_cast<int>(sizeof(T)));
    return *this;
}

// Offset of a field of a script class from the object's start. Script classes derive from
// MonoObject, which has a virtual table, so offsetof is conditionally supported; the host
// compiler supports it for single, non-virtual inheritance.
#define ORVANE_SCRIPT_FIELD_OFFSET(TYPE, MEMBER)                                                                       \
    (                                                                                                                  \
        []() -> int                                                                                                    \
        {                                                                                                              \
            _Pragma("GCC diagnostic push") _Pragma(                                                                    \
                "GCC diagnostic ignored \"-Winvalid-offsetof\"") return static_cast<int>(offsetof(TYPE, MEMBER));      \
            _Pragma("GCC diagnostic pop")                                                                              \
        }())
