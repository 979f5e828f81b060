// The fields of a script object read from outside bytes, as scene files and bundles hold
// them: streamed, byte-swapped, and through the safe reader against the class's own type
// tree. The class has every field family (values, strings, engine references, structs,
// nested objects, arrays and lists of values, strings and nested objects, native-described
// values). Any bytes must be read without leaving the data, without unbounded allocation
// and without making more objects than the bytes can describe.
// Input: one selector byte (bits 0-1 the read: streamed, swapped, safe, safe swapped), then
// the object's data. The streamed read runs twice on the same object, so that the second one
// meets the arrays the first one made (of the stored lengths, the case read in place).
#include "fuzz/FuzzScriptClasses.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace
{
using FuzzScriptClasses::FuzzLeaf;
using FuzzScriptClasses::FuzzPoint;

struct FuzzFields : OrvaneEngine::MonoBehaviour
{
    bool m_Bool = false;
    uint8_t m_Byte = 0;
    int16_t m_Short = 0;
    int32_t m_Int = 0;
    int64_t m_Long = 0;
    double m_Double = 0;
    ScriptRef<MonoString> m_String;
    OrvaneEngine::Layout::Vector3 m_Position{};
    OrvaneEngine::Layout::Color32 m_Tint{};
    OrvaneEngine::Layout::Bounds m_Bounds{};
    uint8_t m_Mode = 0;
    ScriptRef<MonoObject> m_Target;
    FuzzPoint m_Point{};
    ScriptRef<FuzzLeaf> m_Leaf;
    ScriptRef<MonoArray> m_Floats;
    ScriptRef<MonoArray> m_Bools;
    ScriptRef<System::Collections::Generic::ListBase> m_Names;
    ScriptRef<MonoArray> m_Leaves;
    ScriptRef<System::Collections::Generic::ListBase> m_Points;
    ScriptRef<MonoArray> m_Targets;
    ScriptRef<ScriptingRectOffset> m_Offset;
    ScriptRef<MonoArray> m_Curves;
};

#define FUZZ_FIELD(TYPE, MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(TYPE, MEMBER)

MonoClass* RegisterFuzzClass()
{
    const FuzzScriptClasses::Classes shared = FuzzScriptClasses::RegisterSharedClasses();
    auto system = [](const char* name) { return FuzzScriptClasses::Classes::System(name); };
    auto engine = [&shared](const char* name) { return shared.Engine(name); };
    MonoImage* image = shared.image;
    MonoClass* point = shared.point;
    MonoClass* leaf = shared.leaf;
    MonoClass* mode = shared.mode;

    ManagedClassBuilder fields(image, "Fuzz", "Fields");
    fields.Parent(engine("MonoBehaviour")).CppType<FuzzFields>();
    auto add = [&](const char* name, int code, MonoClass* klass, int offset, int rank = 0) {
        fields.AddField({name, code, klass, offset, FIELD_ATTRIBUTE_PUBLIC, {}, nullptr, rank});
    };
    add("m_Bool", MONO_TYPE_BOOLEAN, system("Boolean"), FUZZ_FIELD(FuzzFields, m_Bool));
    add("m_Byte", MONO_TYPE_U1, system("Byte"), FUZZ_FIELD(FuzzFields, m_Byte));
    add("m_Short", MONO_TYPE_I2, system("Int16"), FUZZ_FIELD(FuzzFields, m_Short));
    add("m_Int", MONO_TYPE_I4, system("Int32"), FUZZ_FIELD(FuzzFields, m_Int));
    add("m_Long", MONO_TYPE_I8, system("Int64"), FUZZ_FIELD(FuzzFields, m_Long));
    add("m_Double", MONO_TYPE_R8, system("Double"), FUZZ_FIELD(FuzzFields, m_Double));
    add("m_String", MONO_TYPE_STRING, system("String"), FUZZ_FIELD(FuzzFields, m_String));
    add("m_Position", MONO_TYPE_VALUETYPE, engine("Vector3"), FUZZ_FIELD(FuzzFields, m_Position));
    add("m_Tint", MONO_TYPE_VALUETYPE, engine("Color32"), FUZZ_FIELD(FuzzFields, m_Tint));
    add("m_Bounds", MONO_TYPE_VALUETYPE, engine("Bounds"), FUZZ_FIELD(FuzzFields, m_Bounds));
    add("m_Mode", MONO_TYPE_VALUETYPE, mode, FUZZ_FIELD(FuzzFields, m_Mode));
    add("m_Target", MONO_TYPE_CLASS, engine("GameObject"), FUZZ_FIELD(FuzzFields, m_Target));
    add("m_Point", MONO_TYPE_VALUETYPE, point, FUZZ_FIELD(FuzzFields, m_Point));
    add("m_Leaf", MONO_TYPE_CLASS, leaf, FUZZ_FIELD(FuzzFields, m_Leaf));
    add("m_Floats", MONO_TYPE_SZARRAY, system("Single"), FUZZ_FIELD(FuzzFields, m_Floats), 1);
    add("m_Bools", MONO_TYPE_SZARRAY, system("Boolean"), FUZZ_FIELD(FuzzFields, m_Bools), 1);
    add("m_Names", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(system("String")),
        FUZZ_FIELD(FuzzFields, m_Names));
    add("m_Leaves", MONO_TYPE_SZARRAY, leaf, FUZZ_FIELD(FuzzFields, m_Leaves), 1);
    add("m_Points", MONO_TYPE_GENERICINST, mono_orvane_generic_list_class(point), FUZZ_FIELD(FuzzFields, m_Points));
    add("m_Targets", MONO_TYPE_SZARRAY, engine("GameObject"), FUZZ_FIELD(FuzzFields, m_Targets), 1);
    add("m_Offset", MONO_TYPE_CLASS, engine("RectOffset"), FUZZ_FIELD(FuzzFields, m_Offset));
    add("m_Curves", MONO_TYPE_SZARRAY, engine("AnimationCurve"), FUZZ_FIELD(FuzzFields, m_Curves), 1);
    FillCoreScriptingClasses();
    return fields;
}

#undef FUZZ_FIELD

// The class's queues are built once, as in the engine, and kept for the process.
const MonoScriptCache* ScriptCache(MonoClass* klass)
{
    static MonoScriptCache* cache = new MonoScriptCache(1, klass);
    return cache;
}

template<bool kSwap>
void StreamedRead(const dynamic_array<uint8_t>& bytes, MonoObject* instance, MonoClass* klass)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    TransferScriptingObject(reader, instance, klass, ScriptCache(klass));
    cache.End();
}

void SafeRead(const dynamic_array<uint8_t>& bytes, MonoObject* instance, MonoClass* klass, bool swap)
{
    static TypeTree* tree = [instance, klass]
    {
        auto* made = new TypeTree();
        ProxyTransfer proxy(*made, 0, nullptr, 0);
        proxy.BeginTransfer("Base", "Fields", nullptr, 0);
        TransferScriptingObject(proxy, instance, klass, nullptr);
        proxy.EndTransfer();
        return made;
    }();
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree->Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    if (reader.BeginTransfer("Base", "Fields", nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, instance, klass, ScriptCache(klass));
        reader.EndTransfer();
    }
    cache.End();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MonoClass* klass = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        return RegisterFuzzClass();
    }();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    MonoObject* instance = mono_object_new(mono_domain_get(), klass);
    mono_runtime_object_init(instance);
    switch (data[0] & 3)
    {
    case 0:
        StreamedRead<false>(bytes, instance, klass);
        StreamedRead<false>(bytes, instance, klass);
        break;
    case 1:
        StreamedRead<true>(bytes, instance, klass);
        break;
    default:
        SafeRead(bytes, instance, klass, (data[0] & 3) == 3);
        break;
    }
    // The collector frees the object and everything it made.
    mono_gc_collect(0);
    return 0;
}
