#pragma once
// The script classes the script-field fuzz targets share: the engine library loaded, and a
// struct, a nested class and a byte enum that their field classes hold.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"

#include <cstddef>
#include <cstdint>

namespace FuzzScriptClasses
{
struct FuzzPoint
{
    int32_t x;
    float y;
};

struct FuzzLeaf : MonoObject
{
    int32_t m_Value = 0;
    ScriptRef<MonoString> m_Label;
    ScriptRef<MonoArray> m_Bytes;
};

struct Classes
{
    MonoImage* image = nullptr;
    MonoClass* point = nullptr;
    MonoClass* leaf = nullptr;
    MonoClass* mode = nullptr;

    static MonoClass* System(const char* name) { return mono_class_from_name(mono_get_corlib(), "System", name); }
    MonoClass* Engine(const char* name) const { return mono_class_from_name(image, "OrvaneEngine", name); }
};

// Loads the engine library on this thread and registers "Fuzz.Point", "Fuzz.Leaf" and
// "Fuzz.Mode" in it.
inline Classes RegisterSharedClasses()
{
    RegisterManagedEngineAssembly();
    mono_thread_attach(mono_domain_get());
    Classes classes;
    classes.image = mono_orvane_register_image("OrvaneEngine.dll");
    RegisterNativeValueWrapperClasses(classes.image);
    MonoClass* object = mono_orvane_defaults().objectClass;
    classes.point =
        ManagedClassBuilder(classes.image, "Fuzz", "Point").ValueType(int(sizeof(FuzzPoint))).Serializable();
    ManagedClassBuilder(classes.point)
        .AddField({"x", MONO_TYPE_I4, Classes::System("Int32"), int(offsetof(FuzzPoint, x))});
    ManagedClassBuilder(classes.point)
        .AddField({"y", MONO_TYPE_R4, Classes::System("Single"), int(offsetof(FuzzPoint, y))});
    classes.leaf = ManagedClassBuilder(classes.image, "Fuzz", "Leaf").Parent(object).Serializable().CppType<FuzzLeaf>();
    ManagedClassBuilder(classes.leaf)
        .AddField({"m_Value", MONO_TYPE_I4, Classes::System("Int32"), ORVANE_SCRIPT_FIELD_OFFSET(FuzzLeaf, m_Value)});
    ManagedClassBuilder(classes.leaf)
        .AddField(
            {"m_Label", MONO_TYPE_STRING, Classes::System("String"), ORVANE_SCRIPT_FIELD_OFFSET(FuzzLeaf, m_Label)});
    ManagedClassBuilder(classes.leaf)
        .AddField({"m_Bytes",
                   MONO_TYPE_SZARRAY,
                   Classes::System("Byte"),
                   ORVANE_SCRIPT_FIELD_OFFSET(FuzzLeaf, m_Bytes),
                   FIELD_ATTRIBUTE_PUBLIC,
                   {},
                   nullptr,
                   1});
    classes.mode = ManagedClassBuilder(classes.image, "Fuzz", "Mode").Enum(Classes::System("Byte")).CppType<uint8_t>();
    return classes;
}
} // namespace FuzzScriptClasses
