/*
 * Describes C++ structs to the script runtime by hand, so that a script field is a name, a type
 * code, a class and a byte offset into a C++ object. StartQuietly brings the engine up and then
 * leaves registration to the target's callback. That callback can take the handles from
 * RegisterSharedClasses and pass them to AddSharedFields<T>, where T has expanded
 * FUZZ_SHARED_FIELD_MEMBERS. The struct members and the registered fields are tied only by offset,
 * so a change to one side has to be made on the other too.
 */
#pragma once
// The script classes the script-field fuzz targets share: the engine library loaded, and a
// struct, a nested class and a byte enum that their field classes hold.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace FuzzScriptClasses
{
// A value type with no object header: a field or list of this class holds the 8 bytes themselves,
// x at offset 0 and y at offset 4.
struct FuzzPoint
{
    int32_t x;
    float y;
};

// A reference type: deriving from MonoObject puts the object header in front of the members, and a
// field of this class holds a reference that may be null.
struct FuzzLeaf : MonoObject
{
    int32_t m_Value = 0;
    ScriptRef<MonoString> m_Label;
    // Registered below as a one-dimensional array of Byte; the C++ type alone does not say what
    // the elements are.
    ScriptRef<MonoArray> m_Bytes;
};

// Handles to the registered classes, null until RegisterSharedClasses fills them. The struct has
// no destructor and owns nothing, so it can be returned and copied by value.
struct Classes
{
    MonoImage* image = nullptr;
    MonoClass* point = nullptr;
    MonoClass* leaf = nullptr;
    MonoClass* mode = nullptr;

    static MonoClass* System(const char* name) { return mono_class_from_name(mono_get_corlib(), "System", name); }
    // Looks in image, so it is of use only once that is set; System goes through the core library
    // instead and needs no instance.
    MonoClass* Engine(const char* name) const { return mono_class_from_name(image, "OrvaneEngine", name); }
};

// Loads the engine library on this thread and registers "Fuzz.Point", "Fuzz.Leaf" and
// "Fuzz.Mode" in it.
inline Classes RegisterSharedClasses()
{
    RegisterManagedEngineAssembly();
    // The runtime expects a thread to be attached to a domain before it works with managed
    // objects, so this comes ahead of the class building.
    mono_thread_attach(mono_domain_get());
    Classes classes;
    classes.image = mono_orvane_register_image("OrvaneEngine.dll");
    // Goes into the same image that Engine() searches, and before any field class asks for its
    // engine types.
    RegisterNativeValueWrapperClasses(classes.image);
    MonoClass* object = mono_orvane_defaults().objectClass;
    // The size is given explicitly because a value type is stored inline: a wrong one would
    // misplace the elements of a list of points.
    classes.point =
        ManagedClassBuilder(classes.image, "Fuzz", "Point").ValueType(int(sizeof(FuzzPoint))).Serializable();
    // Each builder chain ends as a plain MonoClass*, so a new builder is opened on that handle to
    // add a field.
    ManagedClassBuilder(classes.point)
        .AddField({"x", MONO_TYPE_I4, Classes::System("Int32"), int(offsetof(FuzzPoint, x))});
    ManagedClassBuilder(classes.point)
        .AddField({"y", MONO_TYPE_R4, Classes::System("Single"), int(offsetof(FuzzPoint, y))});
    classes.leaf = ManagedClassBuilder(classes.image, "Fuzz", "Leaf").Parent(object).Serializable().CppType<FuzzLeaf>();
    // FuzzLeaf has a base class, so its offsets come from the script offset macro; plain offsetof
    // is only guaranteed for standard-layout types such as FuzzPoint.
    ManagedClassBuilder(classes.leaf)
        .AddField({"m_Value", MONO_TYPE_I4, Classes::System("Int32"), ORVANE_SCRIPT_FIELD_OFFSET(FuzzLeaf, m_Value)});
    ManagedClassBuilder(classes.leaf)
        .AddField(
            {"m_Label", MONO_TYPE_STRING, Classes::System("String"), ORVANE_SCRIPT_FIELD_OFFSET(FuzzLeaf, m_Label)});
    // For an array the class given is that of the element, here Byte, and the closing 1 is the
    // rank. The values between are spelled out because the rank comes last.
    ManagedClassBuilder(classes.leaf)
        .AddField({"m_Bytes",
                   MONO_TYPE_SZARRAY,
                   Classes::System("Byte"),
                   ORVANE_SCRIPT_FIELD_OFFSET(FuzzLeaf, m_Bytes),
                   FIELD_ATTRIBUTE_PUBLIC,
                   {},
                   nullptr,
                   1});
    // The underlying type appears twice here, as Byte and as uint8_t, and again as the uint8_t
    // m_Mode in the shared members; all three have to agree.
    classes.mode = ManagedClassBuilder(classes.image, "Fuzz", "Mode").Enum(Classes::System("Byte")).CppType<uint8_t>();
    return classes;
}
// A target's start, once a process: the engine's log silenced (a refused input logs, which is
// no finding), the object model up, then the target's field class registered.
inline MonoClass* StartQuietly(MonoClass* (*registerFieldClass)())
{
    // Set before the object model starts, so that messages logged during start-up reach this
    // handler as well.
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel();
    // Runs last because registering classes needs the object model. No guard stops a second call
    // from repeating all three steps, so the caller has to keep it to one.
    return registerFieldClass();
}

// One public field of a script class; rank 1 for an array.
inline void AddField(ManagedClassBuilder& fields, const char* name, int code, MonoClass* klass, int offset,
                     int rank = 0)
{
    // With rank 1, klass is the element class: m_Floats passes Single, not an array class.
    fields.AddField({name, code, klass, offset, FIELD_ATTRIBUTE_PUBLIC, {}, nullptr, rank});
}

// The C++ members behind the fields AddSharedFields registers, for a field class to expand
// among its own. Where they sit in the object does not matter: the fields are read by offset.
#define FUZZ_SHARED_FIELD_MEMBERS                                                                                      \
    bool m_Bool = false;                                                                                               \
    uint8_t m_Byte = 0;                                                                                                \
    int16_t m_Short = 0;                                                                                               \
    int32_t m_Int = 0;                                                                                                 \
    int64_t m_Long = 0;                                                                                                \
    double m_Double = 0;                                                                                               \
    ScriptRef<MonoString> m_String;                                                                                    \
    OrvaneEngine::Layout::Vector3 m_Position{};                                                                        \
    OrvaneEngine::Layout::Color32 m_Tint{};                                                                            \
    OrvaneEngine::Layout::Bounds m_Bounds{};                                                                           \
    uint8_t m_Mode = 0;                                                                                                \
    ScriptRef<MonoObject> m_Target;                                                                                    \
    FuzzScriptClasses::FuzzPoint m_Point{};                                                                            \
    ScriptRef<FuzzScriptClasses::FuzzLeaf> m_Leaf;                                                                     \
    ScriptRef<MonoArray> m_Floats;                                                                                     \
    ScriptRef<MonoArray> m_Bools;                                                                                      \
    ScriptRef<System::Collections::Generic::ListBase> m_Names;                                                         \
    ScriptRef<MonoArray> m_Leaves;                                                                                     \
    ScriptRef<System::Collections::Generic::ListBase> m_Points;                                                        \
    ScriptRef<MonoArray> m_Targets;                                                                                    \
    ScriptRef<ScriptingRectOffset> m_Offset;                                                                           \
    ScriptRef<MonoArray> m_Curves

// The fields every fuzzed field class holds, in the order the stored seeds were written in. T is
// the class's C++ side; a target adds the fields only it has after these.
template<class T>
void AddSharedFields(ManagedClassBuilder& fields, const Classes& classes)
{
    auto system = [](const char* name) { return Classes::System(name); };
    auto engine = [&classes](const char* name) { return classes.Engine(name); };
    // Forwards to one builder, so fields join the class in the order of the calls below.
    auto add = [&fields](const char* name, int code, MonoClass* klass, int offset, int rank = 0)
    { AddField(fields, name, code, klass, offset, rank); };
    // The macro takes only the offset from T. A member T lacks fails to compile, but a type code
    // of the wrong width, such as I4 for the int16_t m_Short, would compile and reach into the
    // neighbouring bytes.
    add("m_Bool", MONO_TYPE_BOOLEAN, system("Boolean"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Bool));
    add("m_Byte", MONO_TYPE_U1, system("Byte"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Byte));
    add("m_Short", MONO_TYPE_I2, system("Int16"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Short));
    add("m_Int", MONO_TYPE_I4, system("Int32"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Int));
    add("m_Long", MONO_TYPE_I8, system("Int64"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Long));
    add("m_Double", MONO_TYPE_R8, system("Double"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Double));
    add("m_String", MONO_TYPE_STRING, system("String"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_String));
    // The three engine structs lie inline in the object, so their Layout types must match the size
    // and field order of the classes named here.
    add("m_Position", MONO_TYPE_VALUETYPE, engine("Vector3"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Position));
    add("m_Tint", MONO_TYPE_VALUETYPE, engine("Color32"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Tint));
    add("m_Bounds", MONO_TYPE_VALUETYPE, engine("Bounds"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Bounds));
    // An enum field is declared as a value type; its class, not the type code, tells that one byte
    // is stored.
    add("m_Mode", MONO_TYPE_VALUETYPE, classes.mode, ORVANE_SCRIPT_FIELD_OFFSET(T, m_Mode));
    // The C++ member is a plain MonoObject reference; GameObject is known only from the class
    // given here.
    add("m_Target", MONO_TYPE_CLASS, engine("GameObject"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Target));
    add("m_Point", MONO_TYPE_VALUETYPE, classes.point, ORVANE_SCRIPT_FIELD_OFFSET(T, m_Point));
    // Holds the same kind of nested data as m_Point but through a reference, which covers the null
    // case too.
    add("m_Leaf", MONO_TYPE_CLASS, classes.leaf, ORVANE_SCRIPT_FIELD_OFFSET(T, m_Leaf));
    add("m_Floats", MONO_TYPE_SZARRAY, system("Single"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Floats), 1);
    add("m_Bools", MONO_TYPE_SZARRAY, system("Boolean"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Bools), 1);
    // A list takes the constructed List class and rank 0, unlike an array, which takes its element
    // class and rank 1.
    add("m_Names", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(system("String")),
        ORVANE_SCRIPT_FIELD_OFFSET(T, m_Names));
    add("m_Leaves", MONO_TYPE_SZARRAY, classes.leaf, ORVANE_SCRIPT_FIELD_OFFSET(T, m_Leaves), 1);
    // A list of a value type keeps the points themselves in its storage, where m_Leaves holds
    // references.
    add("m_Points", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(classes.point),
        ORVANE_SCRIPT_FIELD_OFFSET(T, m_Points));
    add("m_Targets", MONO_TYPE_SZARRAY, engine("GameObject"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Targets), 1);
    add("m_Offset", MONO_TYPE_CLASS, engine("RectOffset"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Offset));
    add("m_Curves", MONO_TYPE_SZARRAY, engine("AnimationCurve"), ORVANE_SCRIPT_FIELD_OFFSET(T, m_Curves), 1);
}
} // namespace FuzzScriptClasses
