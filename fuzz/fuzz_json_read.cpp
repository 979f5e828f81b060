// JSON text from scripts, files and servers read into a script object through JsonUtility:
// FromJson into a new object and FromJsonOverwrite into one that already holds data. The
// class has every field family (scalars, strings, engine value types, curves, nested objects,
// arrays and lists of them, engine-object references). Any text must be refused with a
// script exception or read, never crash, overrun or recurse without bound.
// Input: the text.
#include "fuzz/FuzzScriptClasses.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/JSONSerialize/JSONUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace JsonReadFuzz
{
struct FuzzJsonFields : MonoObject
{
    FUZZ_SHARED_FIELD_MEMBERS;
    uint16_t m_Char = 0;
    uint32_t m_UInt = 0;
    uint64_t m_ULong = 0;
    float m_Float = 0;
    OrvaneEngine::Layout::Quaternion m_Rotation{};
    OrvaneEngine::Layout::Color m_Color{};
    OrvaneEngine::Layout::Rect m_Area{};
    OrvaneEngine::Layout::Matrix4x4 m_Matrix{};
    OrvaneEngine::Layout::LayerMask m_Mask{};
    ScriptRef<ScriptingAnimationCurve> m_Curve;
    ScriptRef<ScriptingGradient> m_Gradient;
};

#define FUZZ_FIELD(MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(FuzzJsonFields, MEMBER)

MonoClass* RegisterFuzzClass()
{
    const FuzzScriptClasses::Classes shared = FuzzScriptClasses::RegisterSharedClasses();
    auto system = [](const char* name) { return FuzzScriptClasses::Classes::System(name); };
    auto engine = [&shared](const char* name) { return shared.Engine(name); };

    ManagedClassBuilder fields(shared.image, "Fuzz", "JsonFields");
    fields.Parent(mono_orvane_defaults().objectClass).Serializable().CppType<FuzzJsonFields>();
    FuzzScriptClasses::AddSharedFields<FuzzJsonFields>(fields, shared);
    // The kinds only JSON text reaches: the other integer widths, single floats, rotations,
    // colours, rectangles, matrices, layer masks, a single curve and gradients.
    auto add = [&fields](const char* name, int code, MonoClass* klass, int offset)
    { FuzzScriptClasses::AddField(fields, name, code, klass, offset); };
    add("m_Char", MONO_TYPE_CHAR, system("Char"), FUZZ_FIELD(m_Char));
    add("m_UInt", MONO_TYPE_U4, system("UInt32"), FUZZ_FIELD(m_UInt));
    add("m_ULong", MONO_TYPE_U8, system("UInt64"), FUZZ_FIELD(m_ULong));
    add("m_Float", MONO_TYPE_R4, system("Single"), FUZZ_FIELD(m_Float));
    add("m_Rotation", MONO_TYPE_VALUETYPE, engine("Quaternion"), FUZZ_FIELD(m_Rotation));
    add("m_Color", MONO_TYPE_VALUETYPE, engine("Color"), FUZZ_FIELD(m_Color));
    add("m_Area", MONO_TYPE_VALUETYPE, engine("Rect"), FUZZ_FIELD(m_Area));
    add("m_Matrix", MONO_TYPE_VALUETYPE, engine("Matrix4x4"), FUZZ_FIELD(m_Matrix));
    add("m_Mask", MONO_TYPE_VALUETYPE, engine("LayerMask"), FUZZ_FIELD(m_Mask));
    add("m_Curve", MONO_TYPE_CLASS, engine("AnimationCurve"), FUZZ_FIELD(m_Curve));
    add("m_Gradient", MONO_TYPE_CLASS, engine("Gradient"), FUZZ_FIELD(m_Gradient));
    FillCoreScriptingClasses();
    return fields;
}

#undef FUZZ_FIELD

// A refused text is a script exception: the expected outcome, not a finding.
template<class Call>
void Guarded(Call&& call)
{
    try
    {
        call();
    }
    catch (const MonoException&)
    {
    }
}
} // namespace JsonReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace JsonReadFuzz;
    static MonoClass* klass = FuzzScriptClasses::StartQuietly(RegisterFuzzClass);
    static MonoObject* type = mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
    ICallString text;
    text.str = scripting_string_new(reinterpret_cast<const char*>(data), size);
    Guarded([&] { JsonUtility_CUSTOM_FromJson(text, type); });
    // Overwriting an object that holds arrays, nested objects and wrappers already.
    MonoObject* target = mono_object_new(mono_domain_get(), klass);
    mono_runtime_object_init(target);
    Guarded([&] { JsonUtility_CUSTOM_FromJsonOverwrite(text, target); });
    Guarded([&] { JsonUtility_CUSTOM_FromJsonOverwrite(text, target); });
    // What was read is written back for one input in sixteen (by length): writing the whole
    // object costs several times more than reading a small text, and the reads are what this
    // target is for. The indented form, made from the compact one, only adds white space to it;
    // it is compared for one input in thirty-two.
    if (size % 16 == 0)
    {
        Guarded(
            [&]
            {
                ScriptingStringPtr compact = JsonUtility_CUSTOM_ToJson(target, 0);
                if (mono_string_length(compact) < 2)
                    __builtin_trap();
                if (size % 32 != 0)
                    return;
                ScriptingStringPtr pretty = JsonUtility_CUSTOM_ToJson(target, 1);
                if (mono_string_length(pretty) < mono_string_length(compact))
                    __builtin_trap();
            });
    }
    // The collector frees the objects and everything they made.
    mono_gc_collect(0);
    return 0;
}
