#pragma once
// The handles of the scripting runtime and the metadata codes they carry. Light enough for
// any header that passes handles around; the descriptors are in MonoMetadata.h.
#include <cstdint>

struct MonoObject;
struct MonoString;
struct MonoArray;
struct MonoException;
struct MonoClass;
struct MonoMethod;
struct MonoMethodSignature;
struct MonoClassField;
struct MonoType;
struct MonoImage;
struct MonoDomain;
struct MonoThread;
struct MonoCustomAttrInfo;

// Element type codes of the metadata standard.
enum MonoTypeEnum : int
{
    MONO_TYPE_END = 0x00,
    MONO_TYPE_VOID = 0x01,
    MONO_TYPE_BOOLEAN = 0x02,
    MONO_TYPE_CHAR = 0x03,
    MONO_TYPE_I1 = 0x04,
    MONO_TYPE_U1 = 0x05,
    MONO_TYPE_I2 = 0x06,
    MONO_TYPE_U2 = 0x07,
    MONO_TYPE_I4 = 0x08,
    MONO_TYPE_U4 = 0x09,
    MONO_TYPE_I8 = 0x0a,
    MONO_TYPE_U8 = 0x0b,
    MONO_TYPE_R4 = 0x0c,
    MONO_TYPE_R8 = 0x0d,
    MONO_TYPE_STRING = 0x0e,
    MONO_TYPE_PTR = 0x0f,
    MONO_TYPE_VALUETYPE = 0x11,
    MONO_TYPE_CLASS = 0x12,
    MONO_TYPE_ARRAY = 0x14,
    MONO_TYPE_GENERICINST = 0x15,
    MONO_TYPE_I = 0x18,
    MONO_TYPE_U = 0x19,
    MONO_TYPE_OBJECT = 0x1c,
    MONO_TYPE_SZARRAY = 0x1d,
};

// Class flags (type attributes).
enum : uint32_t
{
    TYPE_ATTRIBUTE_PUBLIC = 0x00000001,
    TYPE_ATTRIBUTE_INTERFACE = 0x00000020,
    TYPE_ATTRIBUTE_ABSTRACT = 0x00000080,
    TYPE_ATTRIBUTE_SEALED = 0x00000100,
    TYPE_ATTRIBUTE_SERIALIZABLE = 0x00002000,
};

// Field flags (field attributes); the access kind is flags & FIELD_ATTRIBUTE_FIELD_ACCESS_MASK.
enum : uint32_t
{
    FIELD_ATTRIBUTE_FIELD_ACCESS_MASK = 0x0007,
    FIELD_ATTRIBUTE_PRIVATE = 0x0001,
    FIELD_ATTRIBUTE_FAMILY = 0x0004,
    FIELD_ATTRIBUTE_PUBLIC = 0x0006,
    FIELD_ATTRIBUTE_STATIC = 0x0010,
    FIELD_ATTRIBUTE_INIT_ONLY = 0x0020,
    FIELD_ATTRIBUTE_LITERAL = 0x0040,
    FIELD_ATTRIBUTE_NOT_SERIALIZED = 0x0080,
};

// Method flags (method attributes).
enum : uint32_t
{
    METHOD_ATTRIBUTE_PRIVATE = 0x0001,
    METHOD_ATTRIBUTE_FAMILY = 0x0004,
    METHOD_ATTRIBUTE_PUBLIC = 0x0006,
    METHOD_ATTRIBUTE_STATIC = 0x0010,
    METHOD_ATTRIBUTE_VIRTUAL = 0x0040,
};

// A registered method's code: self is null for a static method; args holds one pointer per
// parameter (to the value for value types, the object itself for references). A managed
// exception is thrown as a C++ exception; the runtime's invoke catches it.
using MonoMethodInvoker = MonoObject* (*)(MonoMethod* method, MonoObject* self, void** args);
// The same code called without arguments, the result dropped, on the thread's script frames as
// an invoke would be; what it throws passes through. Its parameters are those of a listener
// delegate's call, which takes it as its own code: (self, method).
using MonoMethodCallWithoutArguments = void (*)(void* self, const void* method);
// Makes an object of a class without running a constructor. Never throws.
using MonoObjectFactory = MonoObject* (*)(MonoClass* klass) noexcept;
// A class's own visit of the references its objects hold outside registered fields.
using MonoLivenessVisit = void (*)(MonoObject* object, void (*add)(MonoObject* reference, void* walk), void* walk);
