/*
 * Builds the class table of the managed core library by hand, tying managed names to C++ types.
 * RegisterManagedCorlib goes from base classes to derived ones, since each builder needs its
 * parent's MonoClass, and stores the classes used elsewhere in the shared defaults.
 * mono_orvane_generic_list_class depends on that table: it takes the registered List`1 definition
 * and makes one list class for each element class asked for. The random generator at the end
 * stands apart from the registry.
 */
#include "Platform/ManagedRuntime/Corlib.h"

#include "Platform/ManagedRuntime/Console.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"

namespace
{
constexpr const char* kCorlibFileName = "mscorlib.dll";

// The value size comes from T and the type code from the caller, so the two must describe the same
// type: int16_t goes with MONO_TYPE_I2. The builder converts to the class it built on return.
template<class T>
MonoClass* RegisterCorlibPrimitive(MonoImage* image, const char* name, int typeCode)
{
    return ManagedClassBuilder(image, "System", name).ValueType(sizeof(T)).TypeCode(typeCode).Sealed().CppType<T>();
}

// T links the managed exception class to its C++ type; parent must already be registered.
template<class T>
MonoClass* RegisterCorlibException(MonoImage* image, const char* nameSpace, const char* name, MonoClass* parent)
{
    return ManagedClassBuilder(image, nameSpace, name).Parent(parent).Serializable().CppType<T>();
}

// Registers a name and a parent only, with no C++ type, size or fields.
MonoClass* RegisterCorlibStub(MonoImage* image, const char* nameSpace, const char* name, MonoClass* parent)
{
    return ManagedClassBuilder(image, nameSpace, name).Parent(parent);
}
} // namespace

void RegisterManagedCorlib()
{
    // An image that is already loaded means the work is done, so repeated calls change nothing.
    if (mono_orvane_image_loaded(kCorlibFileName) != nullptr)
        return;
    MonoImage* image = mono_orvane_register_image(kCorlibFileName);
    MonoDefaults& defaults = mono_orvane_defaults();
    defaults.corlib = image;

    // The root of the hierarchy, registered first because the classes below name it as their
    // parent.
    MonoClass* object = ManagedClassBuilder(image, "System", "Object").CppType<MonoObject>().TypeCode(MONO_TYPE_OBJECT);
    defaults.objectClass = object;
    // Enum derives from ValueType, so this one has to come before it.
    defaults.valueTypeClass = ManagedClassBuilder(image, "System", "ValueType").Parent(object).Abstract();
    defaults.enumClass = ManagedClassBuilder(image, "System", "Enum").Parent(defaults.valueTypeClass).Abstract();

    defaults.booleanClass = RegisterCorlibPrimitive<bool>(image, "Boolean", MONO_TYPE_BOOLEAN);
    RegisterCorlibPrimitive<char16_t>(image, "Char", MONO_TYPE_CHAR);
    RegisterCorlibPrimitive<uint8_t>(image, "Byte", MONO_TYPE_U1);
    RegisterCorlibPrimitive<int8_t>(image, "SByte", MONO_TYPE_I1);
    RegisterCorlibPrimitive<int16_t>(image, "Int16", MONO_TYPE_I2);
    RegisterCorlibPrimitive<uint16_t>(image, "UInt16", MONO_TYPE_U2);
    RegisterCorlibPrimitive<int32_t>(image, "Int32", MONO_TYPE_I4);
    RegisterCorlibPrimitive<uint32_t>(image, "UInt32", MONO_TYPE_U4);
    // int64_t may be long, and long long is then a distinct C++ type of the same size. Naming both
    // lets a lookup by either type find Int64; the next statement does the same for UInt64.
    ManagedClassBuilder(RegisterCorlibPrimitive<int64_t>(image, "Int64", MONO_TYPE_I8)).AlsoCppType<long long>();
    ManagedClassBuilder(RegisterCorlibPrimitive<uint64_t>(image, "UInt64", MONO_TYPE_U8))
        .AlsoCppType<unsigned long long>();
    RegisterCorlibPrimitive<float>(image, "Single", MONO_TYPE_R4);
    RegisterCorlibPrimitive<double>(image, "Double", MONO_TYPE_R8);
    RegisterCorlibPrimitive<void*>(image, "IntPtr", MONO_TYPE_I);
    // Eight bytes wide, registered without a C++ type or a type code.
    ManagedClassBuilder(image, "System", "DateTime").ValueType(8).Sealed();

    defaults.stringClass = ManagedClassBuilder(image, "System", "String")
                               .Parent(object)
                               .TypeCode(MONO_TYPE_STRING)
                               .Sealed()
                               .CppType<MonoString>();
    defaults.typeClass = ManagedClassBuilder(image, "System", "Type").Parent(object).CppType<System::Type>();
    defaults.arrayClass = ManagedClassBuilder(image, "System", "Array").Parent(object).Abstract().CppType<MonoArray>();
    // Kept in a local because the two attribute classes below derive from it.
    MonoClass* attribute =
        ManagedClassBuilder(image, "System", "Attribute").Parent(object).Abstract().CppType<System::Attribute>();
    ManagedClassBuilder(image, "System", "SerializableAttribute").Parent(attribute).Sealed();
    ManagedClassBuilder(image, "System", "NonSerializedAttribute").Parent(attribute).Sealed();
    MonoClass* delegate =
        ManagedClassBuilder(image, "System", "Delegate").Parent(object).Abstract().CppType<System::Delegate>();
    ManagedClassBuilder(image, "System", "MulticastDelegate")
        .Parent(delegate)
        .Abstract()
        .CppType<System::MulticastDelegate>();

    // ---- Exceptions ----
    MonoClass* exception = RegisterCorlibException<System::Exception>(image, "System", "Exception", object);
    defaults.exceptionClass = exception;
    MonoClass* systemException =
        RegisterCorlibException<System::SystemException>(image, "System", "SystemException", exception);
    MonoClass* argument =
        RegisterCorlibException<System::ArgumentException>(image, "System", "ArgumentException", systemException);
    RegisterCorlibException<System::ArgumentNullException>(image, "System", "ArgumentNullException", argument);
    RegisterCorlibException<System::ArgumentOutOfRangeException>(image, "System", "ArgumentOutOfRangeException",
                                                                 argument);
    RegisterCorlibException<System::NullReferenceException>(image, "System", "NullReferenceException", systemException);
    RegisterCorlibException<System::IndexOutOfRangeException>(image, "System", "IndexOutOfRangeException",
                                                              systemException);
    // ObjectDisposedException derives from this class and not directly from SystemException.
    MonoClass* invalidOperation = RegisterCorlibException<System::InvalidOperationException>(
        image, "System", "InvalidOperationException", systemException);
    RegisterCorlibException<System::ObjectDisposedException>(image, "System", "ObjectDisposedException",
                                                             invalidOperation);
    RegisterCorlibException<System::InvalidCastException>(image, "System", "InvalidCastException", systemException);
    RegisterCorlibException<System::NotSupportedException>(image, "System", "NotSupportedException", systemException);
    RegisterCorlibException<System::NotImplementedException>(image, "System", "NotImplementedException",
                                                             systemException);
    RegisterCorlibException<System::MissingMethodException>(image, "System", "MissingMethodException", systemException);
    MonoClass* format =
        RegisterCorlibException<System::FormatException>(image, "System", "FormatException", systemException);
    RegisterCorlibException<System::UriFormatException>(image, "System", "UriFormatException", format);
    MonoClass* arithmetic =
        RegisterCorlibException<System::ArithmeticException>(image, "System", "ArithmeticException", systemException);
    RegisterCorlibException<System::OverflowException>(image, "System", "OverflowException", arithmetic);
    RegisterCorlibException<System::DivideByZeroException>(image, "System", "DivideByZeroException", arithmetic);
    RegisterCorlibException<System::Security::SecurityException>(image, "System.Security", "SecurityException",
                                                                 systemException);
    // Derives from Exception itself, unlike its neighbours, so a test for SystemException does not
    // match it.
    RegisterCorlibException<System::Reflection::TargetInvocationException>(image, "System.Reflection",
                                                                           "TargetInvocationException", exception);

    ManagedClassBuilder(image, "System", "Random").Parent(object).AlsoCppType<System::Random>();

    ManagedClassBuilder(image, "System.IO", "TextWriter")
        .Parent(object)
        .Abstract()
        .AlsoCppType<System::IO::TextWriter>();

    // ---- Interfaces and collections ----
    ManagedClassBuilder(image, "System", "IDisposable")
        .Interface()
        .CppType<System::IDisposable>()
        .Method<&System::IDisposable::Dispose>("Dispose", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL);
    using System::Collections::IEnumerator;
    // The interface's methods are bound to the C++ virtual functions. The class is kept because
    // the enumerator routine registered next is given it.
    MonoClass* iEnumerator =
        ManagedClassBuilder(image, "System.Collections", "IEnumerator")
            .Interface()
            .CppType<IEnumerator>()
            .Method<&IEnumerator::MoveNext>("MoveNext", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL)
            .Method<&IEnumerator::get_Current>("get_Current", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL)
            .Method<&IEnumerator::Reset>("Reset", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL);
    RegisterManagedEnumeratorRoutine(image, iEnumerator);
    // Both interfaces come before the collections that implement them.
    MonoClass* list = ManagedClassBuilder(image, "System.Collections", "IList").Interface();
    MonoClass* dictionary = ManagedClassBuilder(image, "System.Collections", "IDictionary").Interface();
    ManagedClassBuilder(RegisterCorlibStub(image, "System.Collections", "ArrayList", object)).Implements(list);
    ManagedClassBuilder(RegisterCorlibStub(image, "System.Collections", "Hashtable", object)).Implements(dictionary);

    using System::Collections::Generic::ListBase;
    // The open definition, where `1 stands for one type parameter. Lists for a given element class
    // are made from it later, and its fields are copied then, so a field added here reaches those
    // classes too.
    ManagedClassBuilder genericList(image, "System.Collections.Generic", "List`1");
    genericList.Parent(object).Serializable().GenericDefinition().Implements(list);
    // Found through its C++ type, which works only because Int32 was registered above.
    MonoClass* int32 = mono_orvane_class_for_cpp_type(typeid(int32_t));
    // A static literal takes no room in an instance, hence the offset 0.
    genericList.AddField({"_defaultCapacity", MONO_TYPE_I4, int32, 0,
                          FIELD_ATTRIBUTE_PRIVATE | FIELD_ATTRIBUTE_STATIC | FIELD_ATTRIBUTE_LITERAL});
    // Offsets are taken from ListBase, so they follow the C++ layout if its members move. The
    // element class is object only in the definition.
    genericList.AddField(
        {"_items", MONO_TYPE_SZARRAY, object, ORVANE_SCRIPT_FIELD_OFFSET(ListBase, _items), FIELD_ATTRIBUTE_PRIVATE});
    genericList.AddField(
        {"_size", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(ListBase, _size), FIELD_ATTRIBUTE_PRIVATE});
    genericList.AddField(
        {"_version", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(ListBase, _version), FIELD_ATTRIBUTE_PRIVATE});
    genericList.AddField({"_syncRoot", MONO_TYPE_OBJECT, object, ORVANE_SCRIPT_FIELD_OFFSET(ListBase, _syncRoot),
                          FIELD_ATTRIBUTE_PRIVATE});
}

// Returns the list class for elementClass, making it on first use. Asking twice with the Int32
// class builds it once and finds the same class the second time. Null comes back for a null
// element class or when List`1 is not registered.
MonoClass* mono_orvane_generic_list_class(MonoClass* elementClass)
{
    MonoImage* corlib = mono_get_corlib();
    MonoClass* definition = mono_class_from_name(corlib, "System.Collections.Generic", "List`1");
    if (elementClass == nullptr || definition == nullptr)
        return nullptr;
    // Both must match: the definition alone would also accept a list of another element class.
    for (const auto& klass : corlib->classes)
        if (klass->genericDefinition == definition && klass->elementClass == elementClass)
            return klass.get();
    using System::Collections::Generic::ListBase;
    ManagedClassBuilder constructed = ManagedClassBuilder::NewGenericInstance(corlib, definition);
    // The factory makes a plain ListBase whatever the element class is, so one size and one set of
    // field offsets fit every constructed list.
    constructed.Parent(definition->parent)
        .Serializable()
        .Factory(&ManagedRegistryDetail::MakeObject<ListBase>, static_cast<int>(sizeof(ListBase)));
    // Copies the definition's fields in order. The empty braces leave one member at its default so
    // that the static data and the rank after it land in their own places.
    for (const auto& field : definition->fields)
        constructed.AddField({field->name.c_str(),
                              field->type.type,
                              field->type.klass,
                              field->offset,
                              field->flags,
                              {},
                              field->staticData,
                              field->type.rank});
    // The search above compares this value, so without it the next call would build a second
    // class.
    constructed.Get()->elementClass = elementClass;
    // The element array's field names the element class.
    for (const auto& field : constructed.Get()->fields)
        if (field->name == "_items")
            field->type.klass = elementClass;
    return constructed;
}

namespace System
{
// Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes 4294967295
// before the multiplication. The added constant gives seed 0 a nonzero state, which matters
// because shifts and xors alone cannot leave zero.
Random::Random(int seed) : m_State(uint64_t(uint32_t(seed)) * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

// Each byte advances the state by one step, so a seed fixes the whole sequence: two calls for 2
// bytes give the same bytes as one call for 4. A count of 0 leaves buffer and state alone.
void Random::NextBytes(uint8_t* buffer, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        m_State ^= m_State >> 12;
        m_State ^= m_State << 25;
        m_State ^= m_State >> 27;
        // The product's top 8 bits become the byte; the state itself keeps its value from before
        // the multiplication.
        buffer[i] = uint8_t((m_State * 0x2545F4914F6CDD1Dull) >> 56);
    }
}
} // namespace System
