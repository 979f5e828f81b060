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

namespace ScriptFieldsFuzz
{
struct FuzzFields : OrvaneEngine::MonoBehaviour
{
    FUZZ_SHARED_FIELD_MEMBERS;
};

MonoClass* RegisterFuzzClass()
{
    const FuzzScriptClasses::Classes shared = FuzzScriptClasses::RegisterSharedClasses();
    ManagedClassBuilder fields(shared.image, "Fuzz", "Fields");
    fields.Parent(shared.Engine("MonoBehaviour")).CppType<FuzzFields>();
    FuzzScriptClasses::AddSharedFields<FuzzFields>(fields, shared);
    FillCoreScriptingClasses();
    return fields;
}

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
    CachedReader& cache =
        reader.Init(tree->Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    if (reader.BeginTransfer("Base", "Fields", nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, instance, klass, ScriptCache(klass));
        reader.EndTransfer();
    }
    cache.End();
}
} // namespace ScriptFieldsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ScriptFieldsFuzz;
    static MonoClass* klass = FuzzScriptClasses::StartQuietly(RegisterFuzzClass);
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
